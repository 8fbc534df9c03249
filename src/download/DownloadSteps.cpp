// The small rules every download keeps.

#include "download/DownloadSteps.h"

#include "download/FolderPlus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool IsRedirect(int Status)
{
    return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308;
}

bool Raised(const std::atomic<bool> *Flag)
{
    return Flag != nullptr && Flag->load();
}

TDownloadResult &Failed(TDownloadResult &Result, TDownloadFailure Failure, int ErrorNumber)
{
    Result.Failure = Failure;
    Result.ErrorNumber = ErrorNumber;
    Result.BytesWritten = 0;
    return Result;
}

TDownloadResult &FailedTransfer(TDownloadResult &Result, THTTPOutcome Outcome)
{
    Result.Outcome = Outcome;
    return Failed(Result, TDownloadFailure::Transfer);
}

TDownloadResult &FailedWrite(TDownloadResult &Result, TDownloadFailure Refusal, int Error)
{
    if (Refusal != TDownloadFailure::None)
        return Failed(Result, Refusal);
    return Failed(Result, TDownloadFailure::CannotWrite, Error != 0 ? Error : EIO);
}

bool TBodyLimit::Admits(int Fd, std::int64_t Total, std::int64_t Offset)
{
    if (!Holds(Total))
        return false;
    if (!FitsFreeSpace(Fd, Total - Offset))
    {
        FRefusal = TDownloadFailure::NoRoom;
        return false;
    }
    return true;
}

bool TBodyLimit::Holds(std::int64_t Length)
{
    if (FLimit && Length > *FLimit)
    {
        FRefusal = TDownloadFailure::TooLarge;
        FRefusedSize = Length;
        return false;
    }
    return true;
}

TDownloadFailure PlaceFailure(int Error, bool ReplaceExisting)
{
    if (Error == 0)
        return TDownloadFailure::None;
    if (Error == EEXIST && !ReplaceExisting)
        return TDownloadFailure::NameTaken;
    return TDownloadFailure::CannotWrite;
}

void SyncFolderOf(const std::string &Path)
{
    const auto Slash = Path.rfind('/');
    const std::string Folder = Slash == std::string::npos ? "." : Path.substr(0, Slash + 1);
    const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0)
    {
        ::fsync(Fd);
        ::close(Fd);
    }
}
