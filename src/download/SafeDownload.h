#pragma once

// DownloadToFile: a download that never leaves a damaged file under the target's name.

#include "download/DownloadTypes.h"
#include "net/HTTPSettings.h"

#include <string>

// Fetches URL into TargetPath without ever leaving a damaged file there.
//
// The body streams into a hidden temporary file beside the target. Only a
// complete 200 response with a body, after up to MaxRedirects redirects,
// becomes the target, by an atomic rename once the data is on disk. On every failure the
// temporary file is removed and a file already under the target name keeps
// its bytes.
TDownloadResult DownloadToFile(const std::string &URL, const std::string &TargetPath,
                               const THTTPSettings &Settings = {},
                               const TDownloadOptions &Options = {});
