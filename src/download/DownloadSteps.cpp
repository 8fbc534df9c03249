// The small rules every download keeps.

#include "download/DownloadSteps.h"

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

bool TBodyLimit::Admits(std::int64_t Total, bool Room)
{
    if (!Holds(Total))
        return false;
    if (!Room)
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

TDownloadFailure FolderFailure(int Error)
{
    return Error == ELOOP ? TDownloadFailure::LinkedFolder : TDownloadFailure::CannotWrite;
}

TDownloadFailure PlaceFailure(int Error, bool ReplaceExisting)
{
    if (Error == 0)
        return TDownloadFailure::None;
    if (Error == EEXIST && !ReplaceExisting)
        return TDownloadFailure::NameTaken;
    return TDownloadFailure::CannotWrite;
}
