#pragma once

// DownloadToOutput: a download whose body goes onto an output open already.

#include "download/DownloadTypes.h"
#include "net/HTTPSettings.h"
#include "platform/Files.h"

#include <string>

// Fetches URL onto Output (the standard output, a pipe as often as a file),
// which must stay open until it returns. Only the body of a 200, after up to
// MaxRedirects redirects, goes there, as it comes: nothing is kept to be put
// in place, no file is synced and no folder touched. What went out stays out
// when the transfer fails later; TDownloadResult::BytesSent says how much, and
// a write the output refuses ends the download CannotWrite with its errno
// (EPIPE when the reader went away).
TDownloadResult DownloadToOutput(const std::string &URL, const THandle &Output,
                                 const THTTPSettings &Settings = {},
                                 const TDownloadOptions &Options = {});
