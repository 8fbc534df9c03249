// ResumeToFile: the download loop with its body in a visible ".part" beside
// the target, continued by Range requests.

#include "download/ResumeDownload.h"

#include "download/DownloadLoop.h"
#include "download/FileNames.h"
#include "text/Utf8Cut.h"

std::string ResumeFilePath(const std::string &TargetPath)
{
    static const std::string Suffix = ".part";
    const auto Slash = TargetPath.rfind('/');
    const std::size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
    // Cut as the target's own name is, and the same way every time, so a
    // later run finds the partial file again.
    const std::string_view Name = CutAtCharacter(std::string_view(TargetPath).substr(NameStart),
                                                 MaxFileNameBytes - Suffix.size());
    return TargetPath.substr(0, NameStart) + std::string(Name) + Suffix;
}

TDownloadResult ResumeToFile(const std::string &URL, const std::string &TargetPath,
                             const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    return RunDownload(URL, TargetPath, Settings, Options, TBodyPolicy::PartialFile);
}
