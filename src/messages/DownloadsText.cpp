// The words of the list of downloads.

#include "messages/DownloadsText.h"

#include "messages/FailureText.h"
#include "messages/ProgressText.h"
#include "messages/ReportText.h"

// Turns download states and progress figures into the cells, labels and messages of the downloads
// window. Numbers are formatted by ProgressText and failure reasons come from FailureText, so this
// code only chooses and joins the pieces. A figure that is not known yields a shorter or an empty
// cell instead of a made-up value.
const char *DownloadsTitleText()
{
    return "Загрузки";
}

const char *ShowDownloadsActionText()
{
    return "Загрузки…";
}

const char *DownloadColumnText(TDownloadColumn Column)
{
    // There is no default, so a compiler that checks enum switches can point out a column added
    // without a title.
    switch (Column)
    {
    case TDownloadColumn::FileName:
        return "Файл";
    case TDownloadColumn::Folder:
        return "Папка";
    case TDownloadColumn::Size:
        return "Размер";
    case TDownloadColumn::Percent:
        return "Готово";
    case TDownloadColumn::Speed:
        return "Скорость";
    case TDownloadColumn::State:
        return "Состояние";
    }
    return "";
}

// Result matters in two states only: Saved looks at Tagging, and Failed hands the whole of it to
// DownloadFailureText.
std::string DownloadStateText(TDownloadState State, const TDownloadResult &Result)
{
    switch (State)
    {
    case TDownloadState::Waiting:
        return "ждёт";
    case TDownloadState::Running:
        return "загружается";
    case TDownloadState::Saved:
        // Saved as the server sent it: no failure, only why its tags were left.
        return Result.Tagging == TTagOutcome::NotMP3 ? "загружен: " + NotMP3Text() : "загружен";
    case TDownloadState::Failed:
        return "не загружен: " + DownloadFailureText(Result);
    case TDownloadState::Cancelled:
        return "отменён";
    }
    return "";
}

std::string DownloadSizeText(const TProgressFigures &Figures)
{
    std::string Text = SizeText(Figures.Received);
    // A total of 0 counts as unknown, and the cell then shows the received size alone.
    if (Figures.Total > 0)
        Text += " из " + SizeText(Figures.Total);
    return Text;
}

std::string DownloadPercentText(const TProgressFigures &Figures)
{
    // Tests whether a percentage is present, not its value: a present 0 still reads "0%".
    return Figures.Percent ? std::to_string(*Figures.Percent) + "%" : std::string();
}

std::string DownloadSpeedText(const TProgressFigures &Figures)
{
    return Figures.BytesPerSecond ? SpeedText(*Figures.BytesPerSecond) : std::string();
}

const char *CancelDownloadText()
{
    return "Отменить";
}

const char *RetryDownloadText()
{
    return "Повторить";
}

const char *ShowInFolderText()
{
    return "Показать в папке";
}

const char *CancelAllDownloadsText()
{
    return "Отменить все";
}

std::string NoFolderProgramText(const std::string &Folder)
{
    return "Не удалось открыть папку «" + Folder + "»: в системе не задана программа для папок";
}
