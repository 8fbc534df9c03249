// The partial-file target: its open and lock, its validator, and what stays
// of it after a failure.

#include "download/PartialFileTarget.h"

#include "download/DownloadSteps.h"
#include "download/PartialNames.h"

#include <cerrno>
#include <utility>

namespace
{
// The errno values by which OpenOwnFile refuses a file that is not ours.
bool IsForeignFile(int Error)
{
    return Error == ELOOP || Error == ENODEV || Error == EISDIR || Error == EMLINK ||
           Error == EPERM;
}

bool IsFullDisk(const TDownloadResult &Result)
{
    if (Result.Failure == TDownloadFailure::NoRoom)
        return true;
    if (Result.ErrorNumber == EDQUOT)
        return Result.Failure == TDownloadFailure::CannotWrite;
    return Result.Failure == TDownloadFailure::CannotWrite && Result.ErrorNumber == ENOSPC;
}
} // namespace

TPartialFileTarget::TPartialFileTarget(const std::string &TargetPath, const std::string &Within,
                                       bool KeepOnFullDisk, const std::optional<TTagRequest> &Tags)
    : FTargetPath(TargetPath), FWithin(Within), FKeepOnFullDisk(KeepOnFullDisk), FTags(Tags)
{
}

TDownloadFailure TPartialFileTarget::Open(int &Error)
{
    if ((Error = OpenTargetPlace(FTargetPath, FWithin, FPlace)) != 0)
        return FolderFailure(Error);
    FPartialName = PartialFileName(FPlace.Name);
    if (const TDownloadFailure Failure = OpenAndLock(Error); Failure != TDownloadFailure::None)
        return Failure;
    if ((Error = FileSize(FPartial, FHeld.Bytes)) != 0)
        return TDownloadFailure::CannotWrite;
    if (FHeld.Bytes > 0)
        ReadValidator();
    return TDownloadFailure::None;
}

TDownloadFailure TPartialFileTarget::OpenAndLock(int &Error)
{
    for (int Attempt = 0;; ++Attempt)
    {
        THandle File;
        if ((Error = OpenOwnFile(FPlace.Folder, FPartialName, true, File)) != 0)
            return IsForeignFile(Error) ? TDownloadFailure::NotOwnFile
                                        : TDownloadFailure::CannotWrite;
        if ((Error = LockFile(File)) != 0)
            return Error == EWOULDBLOCK ? TDownloadFailure::PartialFileBusy
                                        : TDownloadFailure::CannotWrite;
        // Between the open and the lock another run may have put its file in
        // place or removed it: only the file under the name is ours to use.
        if (NamesFile(FPlace.Folder, FPartialName, File))
        {
            FPartial = std::move(File);
            return TDownloadFailure::None;
        }
        if (Attempt == 3)
        {
            Error = EBUSY;
            return TDownloadFailure::CannotWrite;
        }
    }
}

// The validator is ours or nothing: one that is not a file of ours is not read.
void TPartialFileTarget::ReadValidator()
{
    THandle File;
    std::string Bytes;
    if (OpenOwnFile(FPlace.Folder, ValidatorFileName(FPartialName), false, File) != 0 ||
        ReadStart(File, MaxValidator + 1, Bytes) != 0)
        return;
    if (!Bytes.empty() && Bytes.back() == '\n')
        Bytes.pop_back();
    if (IsSendableValidator(Bytes))
        FHeld.Validator = std::move(Bytes);
}

// Kept beside the partial file for the next run, since the bytes are this reply's.
void TPartialFileTarget::SaveValidator(const TReplyHead &Head)
{
    std::string Value = ReplyValidator(Head);
    if (Value.empty())
    {
        FHeld.Validator.clear();
        RemoveValidator();
        return;
    }
    THandle File;
    const std::string Line = Value + "\n";
    if (OpenOwnFile(FPlace.Folder, ValidatorFileName(FPartialName), true, File) != 0 ||
        Truncate(File, 0) != 0 || WriteAll(File, Line.data(), Line.size()) != 0)
    {
        FHeld.Validator.clear();
        return;
    }
    FHeld.Validator = std::move(Value);
}

void TPartialFileTarget::RemoveValidator()
{
    THandle File;
    const std::string Name = ValidatorFileName(FPartialName);
    if (OpenOwnFile(FPlace.Folder, Name, false, File) == 0)
        RemoveFile(FPlace.Folder, Name);
}

int TPartialFileTarget::Restart()
{
    if (const int Error = Truncate(FPartial, 0); Error != 0)
        return Error;
    FHeld = {}; // the validator named the bytes that are gone
    return 0;
}

int TPartialFileTarget::WriteAt(std::int64_t Offset, const TReplyHead &Head)
{
    if (Offset == 0)
        SaveValidator(Head);
    return SeekTo(FPartial, Offset);
}

bool TPartialFileTarget::Fits(std::int64_t Length) const
{
    return FitsFreeSpace(FPartial, Length);
}

int TPartialFileTarget::Sync(std::int64_t, std::int64_t &Size)
{
    if (const int Error = SyncFile(FPartial); Error != 0)
        return Error;
    return FileSize(FPartial, Size);
}

int TPartialFileTarget::PutTag()
{
    if (const int Error = FTags.Apply(FPartial); Error != 0)
        return Error;
    return FTags.Result().Outcome == TTagOutcome::Written ? SyncFile(FPartial) : 0;
}

int TPartialFileTarget::Commit(bool Replace)
{
    // Still locked, so no run of ours moves the name; anyone else's file
    // under it is not put in place.
    if (!NamesFile(FPlace.Folder, FPartialName, FPartial))
        return ESTALE;
    if (const int Error = PutTag(); Error != 0)
    {
        Restart();
        RemoveValidator();
        return Error;
    }
    if (const int Error = PlaceFile(FPlace.Folder, FPartialName, FPlace.Name, Replace); Error != 0)
        return Error;
    RemoveValidator();
    SyncFolder(FPlace.Folder);
    FPartial.Close();
    return 0;
}

void TPartialFileTarget::Abandon(const TDownloadResult &Result)
{
    if (!FPartial.Valid())
        return; // a file not opened is not ours
    std::int64_t Size = 0;
    const bool Useless = FileSize(FPartial, Size) == 0 && Size == 0;
    if (Useless || Result.Failure == TDownloadFailure::TooLarge ||
        Result.Failure == TDownloadFailure::NameTaken || (IsFullDisk(Result) && !FKeepOnFullDisk))
    {
        if (NamesFile(FPlace.Folder, FPartialName, FPartial))
            RemoveFile(FPlace.Folder, FPartialName);
        RemoveValidator();
    }
    FPartial.Close();
}
