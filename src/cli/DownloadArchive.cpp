// The download archive's file: read once, then added to a line at a time.

#include "cli/DownloadArchive.h"

#include "cli/UserFiles.h"
#include "messages/FailureText.h"

#include <cerrno>
#include <cstddef>
#include <utility>

TDownloadArchive::~TDownloadArchive() = default;

bool TDownloadArchive::Open(const std::string &Path, std::string &Problem)
{
    if (!OpenUserFile(Path, true, FFile, Problem))
        return false;
    std::string Content;
    if (const int Error = ReadRest(FFile, Content); Error != 0)
    {
        Problem = ErrorNumberText(Error, TFileAction::Read);
        FFile.Close();
        return false;
    }
    for (std::size_t From = 0; From < Content.size();)
    {
        std::size_t End = Content.find('\n', From);
        if (End == std::string::npos)
            End = Content.size();
        std::string Line = Content.substr(From, End - From);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        if (!Line.empty())
            FSeen.insert(std::move(Line));
        From = End + 1;
    }
    return true;
}

bool TDownloadArchive::EndsInLineEnd() const
{
    std::int64_t Size = 0;
    if (FileSize(FFile, Size) != 0 || Size == 0)
        return true;
    std::string Last;
    return ReadAt(FFile, Size - 1, 1, Last) != 0 || Last.size() != 1 || Last == "\n";
}

void TDownloadArchive::Record(const std::string &Address)
{
    // A line end would split the record and could forge another.
    if (!FFile.Valid() || Address.find_first_of("\r\n") != std::string::npos)
        return;
    std::lock_guard Guard(FLock);
    if (!FSeen.insert(Address).second)
        return;
    // Asked again at each record: another run may have added a line without its end meanwhile.
    const std::string Line = (EndsInLineEnd() ? "" : "\n") + Address + "\n";
    WriteAll(FFile, Line.data(), Line.size());
}
