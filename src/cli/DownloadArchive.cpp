// The download archive's file: read once, then added to a line at a time.

#include "cli/DownloadArchive.h"

#include "messages/FailureText.h"

#include <cerrno>
#include <fstream>

TDownloadArchive::~TDownloadArchive()
{
    if (FFile != nullptr)
        std::fclose(FFile);
}

bool TDownloadArchive::Open(const std::string &Path, std::string &Problem)
{
    {
        std::ifstream In(Path);
        std::string Line;
        while (std::getline(In, Line))
        {
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            if (!Line.empty())
                FSeen.insert(Line);
        }
    }
    FFile = std::fopen(Path.c_str(), "a");
    if (FFile == nullptr)
    {
        Problem = ErrorNumberText(errno, TFileAction::Write);
        return false;
    }
    return true;
}

void TDownloadArchive::Record(const std::string &Address)
{
    std::string Line = Address;
    // A line end would split the record and could forge another.
    if (FFile == nullptr || Line.find_first_of("\r\n") != std::string::npos)
        return;
    std::lock_guard Guard(FLock);
    if (!FSeen.insert(Line).second)
        return;
    Line += '\n';
    std::fwrite(Line.data(), 1, Line.size(), FFile);
    std::fflush(FFile);
}
