// DownloadToOutput: the download loop with its body onto an open output.

#include "download/OutputDownload.h"

#include "download/DownloadLoop.h"

TDownloadResult DownloadToOutput(const std::string &URL, const THandle &Output,
                                 const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    return RunDownloadToOutput(URL, Output, Settings, Options);
}
