#pragma once

// RunDownload: the one loop of a download, from its address through redirects
// to a file under the target's name or onto an output (DownloadToOutput, in
// OutputDownload.h), whichever way its body is kept.

#include "download/DownloadTypes.h"
#include "net/HTTPSettings.h"

#include <string>

// Fetches URL into TargetPath, the body kept as Policy says (NewFile or
// PartialFile). Follows up to MaxRedirects redirects; only a whole file of a
// 2xx becomes the target, and a failure leaves the target as it was.
TDownloadResult RunDownload(const std::string &URL, const std::string &TargetPath,
                            const THTTPSettings &Settings, const TDownloadOptions &Options,
                            TBodyPolicy Policy);
