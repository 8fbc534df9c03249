#pragma once

// The sentences that report a failed download, in the window and on the
// terminal; both end in the same DownloadFailureText (UTF-8).

#include "download/SafeDownload.h"

#include <string>

// The window's report: «Не удалось загрузить файл "a.mp3": сервер не отвечает».
std::string DownloadReportText(const std::string &FileName, const TDownloadResult &Result);

// The terminal's line: «Не загружен: a.mp3: сервер не отвечает».
std::string NotDownloadedLine(const std::string &FileName, const TDownloadResult &Result);
