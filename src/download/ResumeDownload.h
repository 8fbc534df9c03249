#pragma once

// ResumeToFile: a download that can pick up where an interrupted one ended.

#include "download/DownloadTypes.h"
#include "download/PartialNames.h"
#include "net/HTTPSettings.h"

#include <string>

// Fetches URL into TargetPath through a visible partial file (see
// ResumeFilePath) that outlives a failure. The partial file is opened only
// when it is a regular file of ours with one name, never through a link, and
// is locked while in use: a partial file another download holds is left
// alone (PartialFileBusy). When it holds bytes, the request asks for the rest
// (Range, with If-Range and the first reply's validator when it gave one); a
// 206 whose Content-Range starts where the partial file ends is appended
// unless it names another validator than the one sent, and any other 2xx
// starts the partial file over. The partial file becomes the target
// by a rename only once its size matches the length the server gave, so a
// damaged file never takes the target's name. A failed or interrupted
// download keeps the partial file for the next try, unless the disk was full
// and TDownloadOptions::KeepPartialFiles was not asked.
TDownloadResult ResumeToFile(const std::string &URL, const std::string &TargetPath,
                             const THTTPSettings &Settings = {},
                             const TDownloadOptions &Options = {});
