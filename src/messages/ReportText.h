#pragma once

// The sentences that report a failed download, in the window and on the
// terminal; both end in the same DownloadFailureText (UTF-8).

#include "download/SafeDownload.h"

#include <string>

// The window's report: «Не удалось загрузить файл "a.mp3": сервер не отвечает».
std::string DownloadReportText(const std::string &FileName, const TDownloadResult &Result);

// The start of a batch's summary, the same in both programs: «Загружено: N,
// пропущено: N, с ошибкой: N» (the caller adds what else it counts and ".").
std::string DownloadTallyText(int Downloaded, int Skipped, int Failed);

// The terminal's line: «Не загружен: a.mp3: сервер не отвечает».
std::string NotDownloadedLine(const std::string &FileName, const TDownloadResult &Result);

// The terminal's line when a download continues a partial file that holds
// Held (a size as shown): «Докачивается: a.mp3 с 1,0 МБ»; when the server gave
// nothing to tell a changed file by (Checked false), UncheckedResumeText follows.
std::string ResumeLine(const std::string &FileName, const std::string &Held, bool Checked);

// «нельзя проверить, не изменился ли файл на сервере»
std::string UncheckedResumeText();

// The terminal's line when the reply that continues a partial file gives
// nothing to tell a changed file by, though the request asked with one:
// «a.mp3: нельзя проверить, не изменился ли файл на сервере».
std::string UncheckedRestLine(const std::string &FileName);

// The terminal's line when the server does not continue a partial file (it
// sends the whole file instead) and the download starts over:
// «a.mp3: сервер не продолжает загрузку: файл загружается заново».
std::string StartOverLine(const std::string &FileName);

// The terminal's line when tags were asked for and the file is saved as it
// came, since it cannot be read as MP3:
// «a.mp3: не читается как MP3, теги не тронуты».
std::string NotTaggedLine(const std::string &FileName);
// Its words after the name, which the window's list of downloads shows too.
std::string NotMP3Text();
