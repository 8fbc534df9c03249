#pragma once

// The Russian words for why a request, a download or a file failed: one table
// for the outcomes of a request, one for errno, shared by every report.

#include "download/DownloadTypes.h"
#include "net/HTTPOutcome.h"

#include <string>

// How a request ended, as the end of a sentence: "сервер не отвечает".
std::string OutcomeText(THTTPOutcome Outcome);

// What the program was doing with a file when errno came: a missing name
// means the file itself when reading it, its folder when making it.
enum class TFileAction
{
    Read,  // a file the user named, opened to read
    Write, // a file made, replaced or added to
};

// An errno as the end of a sentence: "на диске нет места"; one the table does
// not know reads "ошибка N".
std::string ErrorNumberText(int ErrorNumber, TFileAction Action);

// Why the program does not start: a standard stream is closed, and the
// stand-in that keeps its place could not be opened (errno).
std::string ClosedStreamText(int ErrorNumber);

// Why the program does not start: libcurl's global set-up failed. The end of
// a sentence, as ClosedStreamText: "сетевая библиотека не запустилась".
const char *NetworkStartText();

// Why a download did not produce its file: "сервер ответил кодом 404".
std::string DownloadFailureText(const TDownloadResult &Result);
