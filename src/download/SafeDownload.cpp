// DownloadToFile: the download loop with its body in a new temporary file.

#include "download/SafeDownload.h"

#include "download/DownloadLoop.h"

TDownloadResult DownloadToFile(const std::string &URL, const std::string &TargetPath,
                               const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    return RunDownload(URL, TargetPath, Settings, Options, TBodyPolicy::NewFile);
}
