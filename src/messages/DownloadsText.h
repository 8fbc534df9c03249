#pragma once

// The words of the «Загрузки» window, the list of this run's downloads (UTF-8).

#include "download/DownloadTypes.h"
#include "download/Progress.h"

#include <string>

// The window's title, and the track view's menu item that opens it.
const char *DownloadsTitleText();      // «Загрузки»
const char *ShowDownloadsActionText(); // «Загрузки…»

// The table's columns, in their order.
enum class TDownloadColumn
{
    FileName,
    Folder,
    Size,
    Percent,
    Speed,
    State,
};
constexpr int DownloadColumnCount = 6;
const char *DownloadColumnText(TDownloadColumn Column);

// Where a download of the list stands.
enum class TDownloadState
{
    Waiting,   // «ждёт»: a whole-diary save has not come to it yet
    Running,   // «загружается»
    Saved,     // «загружен», and why its tags were left when asked for
    Failed,    // «не загружен: why», the reason the failure's box gives
    Cancelled, // «отменён»
};
// Result is read only for Failed and Saved.
std::string DownloadStateText(TDownloadState State, const TDownloadResult &Result);

// The size column: «1,5 МБ», or «1,5 МБ из 3,0 МБ» when the whole is known;
// the percent column «50%» or nothing; the speed column «1,5 МБ/с» or nothing.
std::string DownloadSizeText(const TProgressFigures &Figures);
std::string DownloadPercentText(const TProgressFigures &Figures);
std::string DownloadSpeedText(const TProgressFigures &Figures);

// The buttons under the table.
const char *CancelDownloadText();     // «Отменить»
const char *RetryDownloadText();      // «Повторить»
const char *ShowInFolderText();       // «Показать в папке»
const char *CancelAllDownloadsText(); // «Отменить все»

// No program of the system opens folders.
std::string NoFolderProgramText(const std::string &Folder);
