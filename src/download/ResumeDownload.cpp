// ResumeToFile: the download loop with its body in a visible ".part" beside
// the target, continued by Range requests.

#include "download/ResumeDownload.h"

#include "download/DownloadLoop.h"

TDownloadResult ResumeToFile(const std::string &URL, const std::string &TargetPath,
                             const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    return RunDownload(URL, TargetPath, Settings, Options, TBodyPolicy::PartialFile);
}
