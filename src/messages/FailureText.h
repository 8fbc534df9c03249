#pragma once

// The Russian words for why a request or a download failed, shared by the
// window's reports and the terminal program's lines.

#include "download/SafeDownload.h"
#include "net/HTTPSend.h"

#include <string>

// How a request ended, as the end of a sentence: "сервер не отвечает".
std::string OutcomeText(THTTPOutcome Outcome);

// Why a download did not produce its file: "сервер ответил кодом 404".
std::string DownloadFailureText(const TDownloadResult &Result);
