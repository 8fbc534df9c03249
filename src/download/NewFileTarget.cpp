// The new-file target: a temporary file that becomes the target only whole.

#include "download/NewFileTarget.h"

#include "download/DownloadSteps.h"

TNewFileTarget::TNewFileTarget(const std::string &TargetPath, const std::string &Within,
                               const std::optional<TTagRequest> &Tags)
    : FTargetPath(TargetPath), FWithin(Within), FTags(Tags)
{
}

TDownloadFailure TNewFileTarget::Open(int &Error)
{
    if ((Error = OpenTargetPlace(FTargetPath, FWithin, FPlace)) != 0)
        return FolderFailure(Error);
    if ((Error = FTemporary.Create(FPlace.Folder, FPlace.Name)) != 0)
        return TDownloadFailure::CannotWrite;
    return TDownloadFailure::None;
}

int TNewFileTarget::Restart()
{
    return Truncate(FTemporary.File(), 0);
}

int TNewFileTarget::WriteAt(std::int64_t Offset, const TReplyHead &)
{
    return SeekTo(FTemporary.File(), Offset);
}

bool TNewFileTarget::Fits(std::int64_t Length) const
{
    return FitsFreeSpace(FTemporary.File(), Length);
}

// The commit syncs the file itself, on its way into place.
int TNewFileTarget::Sync(std::int64_t Written, std::int64_t &Size)
{
    Size = Written;
    return 0;
}

// A file the tag step damaged goes with this object.
int TNewFileTarget::Commit(bool Replace)
{
    if (const int Error = FTags.Apply(FTemporary.File()); Error != 0)
        return Error;
    return FTemporary.Commit(Replace);
}

// The temporary file goes with this object.
void TNewFileTarget::Abandon(const TDownloadResult &) {}
