// ResumeToFile: the download loop with its body in a visible ".part" beside
// the target, continued by Range requests.

#include "download/ResumeDownload.h"

#include "download/DownloadLoop.h"
#include "download/FileNames.h"

std::string ResumeFilePath(const std::string &TargetPath)
{
    static const std::string Suffix = ".part";
    const auto Slash = TargetPath.rfind('/');
    const std::size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
    std::size_t End = TargetPath.size();
    // The same shortening every time, so a later run finds the partial file again.
    while (End - NameStart + Suffix.size() > static_cast<std::size_t>(MaxFileNameBytes) &&
           End > NameStart)
    {
        --End;
        while (End > NameStart && (static_cast<unsigned char>(TargetPath[End]) & 0xC0) == 0x80)
            --End;
    }
    return TargetPath.substr(0, End) + Suffix;
}

TDownloadResult ResumeToFile(const std::string &URL, const std::string &TargetPath,
                             const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    return RunDownload(URL, TargetPath, Settings, Options, TBodyPolicy::PartialFile);
}
