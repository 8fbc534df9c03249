// The whole-diary actions' words.

#include "messages/BatchText.h"

#include "messages/FailureText.h"
#include "messages/ReportText.h"

#include <algorithm>
#include <cstddef>
#include <memory>

const char *SaveTrackActionText()
{
    return "Скачать композицию…";
}

const char *SaveAllActionText()
{
    return "Скачать все композиции…";
}

const char *SavePlaylistActionText()
{
    return "Сохранить плейлист…";
}

const char *CopyAddressActionText()
{
    return "Копировать адрес композиции";
}

const char *FixTagsActionText()
{
    return "Исправлять теги";
}

const char *PlaylistFilterText()
{
    return "Плейлист M3U8 | *.m3u8";
}

const char *PlaylistFileName()
{
    return "Плейлист.m3u8";
}

std::string BatchReportText(int Saved, int Skipped, const std::vector<TBatchFailure> &Failures,
                            int MaxLines)
{
    // The terminal program's summary, in the same words.
    std::string Text = DownloadTallyText(Saved, Skipped, static_cast<int>(Failures.size())) + ".";
    const std::size_t Shown = std::min(Failures.size(), static_cast<std::size_t>(MaxLines));
    for (std::size_t I = 0; I < Shown; ++I)
        Text += "\n" + Failures[I].FileName + ": " + DownloadFailureText(Failures[I].Result);
    if (Shown < Failures.size())
        Text += "\n… и ещё " + std::to_string(Failures.size() - Shown);
    return Text;
}

std::string PlaylistFailureText(const std::string &Path, int ErrorNumber)
{
    return "Не удалось сохранить плейлист «" + Path +
           "»: " + ErrorNumberText(ErrorNumber, TFileAction::Write);
}
