// The download archive's file: read once, then added to a line at a time.

#include "cli/DownloadArchive.h"

#include "cli/UserFiles.h"
#include "messages/FailureText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

TDownloadArchive::~TDownloadArchive()
{
    if (FFd >= 0)
        ::close(FFd);
}

bool TDownloadArchive::Open(const std::string &Path, std::string &Problem)
{
    FFd = OpenUserFile(Path, O_RDWR | O_CREAT | O_APPEND, Problem);
    if (FFd < 0)
        return false;
    std::string Content;
    if (int Error = 0; !ReadAllFrom(FFd, Content, Error))
    {
        Problem = ErrorNumberText(Error, TFileAction::Read);
        ::close(FFd);
        FFd = -1;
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
    struct stat Info = {};
    if (::fstat(FFd, &Info) != 0 || Info.st_size == 0)
        return true;
    char Last = '\n';
    return ::pread(FFd, &Last, 1, Info.st_size - 1) != 1 || Last == '\n';
}

void TDownloadArchive::Record(const std::string &Address)
{
    // A line end would split the record and could forge another.
    if (FFd < 0 || Address.find_first_of("\r\n") != std::string::npos)
        return;
    std::lock_guard Guard(FLock);
    if (!FSeen.insert(Address).second)
        return;
    // Asked again at each record: another run may have added a line without its end meanwhile.
    const std::string Line = (EndsInLineEnd() ? "" : "\n") + Address + "\n";
    for (std::size_t Done = 0; Done < Line.size();)
    {
        const ssize_t Wrote = ::write(FFd, Line.data() + Done, Line.size() - Done);
        if (Wrote < 0 && errno == EINTR)
            continue;
        if (Wrote <= 0)
            return;
        Done += static_cast<std::size_t>(Wrote);
    }
}
