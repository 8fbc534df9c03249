#pragma once

// The words of the window's whole-diary actions: its menu, the report at the
// end of a batch of downloads, the playlist file (UTF-8).

#include "download/DownloadTypes.h"

#include <string>
#include <vector>

// The track view's menu, in its order.
const char *SaveTrackActionText();    // «Скачать композицию…»
const char *SaveAllActionText();      // «Скачать все композиции…»
const char *SavePlaylistActionText(); // «Сохранить плейлист…»
const char *CopyAddressActionText();  // «Копировать адрес композиции»
const char *FixTagsActionText();      // «Исправлять теги», checked or not

// The playlist's save dialog: its filter and the name it proposes.
const char *PlaylistFilterText();
const char *PlaylistFileName();

// One track of a batch that did not come, under the name it was to have.
struct TBatchFailure
{
    std::string FileName;
    TDownloadResult Result;
};

// Told once when a batch has ended with failures: the tally, then one line
// a failure ("name: why"), at most MaxLines of them and then how many more.
std::string BatchReportText(int Saved, int Skipped, const std::vector<TBatchFailure> &Failures,
                            int MaxLines = 20);

// The playlist file could not be written.
std::string PlaylistFailureText(const std::string &Path, int ErrorNumber);
