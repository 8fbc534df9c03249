#pragma once

// ResumeToFile: a download that can pick up where an interrupted one ended.

#include "download/DownloadTypes.h"
#include "net/HTTPSettings.h"

#include <string>

// The ".part" file a resumable download of TargetPath keeps beside it.
std::string ResumeFilePath(const std::string &TargetPath);

// Fetches URL into TargetPath through a visible TargetPath + ".part" that
// outlives a failure. When the partial file holds bytes, the request asks for the
// rest (Range); a 206 whose Content-Range starts where the partial file ends is
// appended, any other 2xx starts the partial file over. The partial file becomes the target
// by a rename only once its size matches the length the server gave, so a
// damaged file never takes the target's name. A failed or interrupted
// download keeps the partial file for the next try.
TDownloadResult ResumeToFile(const std::string &URL, const std::string &TargetPath,
                             const THTTPSettings &Settings = {},
                             const TDownloadOptions &Options = {});
