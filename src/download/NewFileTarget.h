#pragma once

// TNewFileTarget: a body kept in a new hidden file beside the target.

#include "download/BodyTarget.h"
#include "download/FolderPlus.h"
#include "download/TempFile.h"

#include <optional>
#include <string>

// The body goes into a temporary file made afresh in the target's folder,
// which is held open from Open to the commit; only Commit puts it under the
// target's name, and the file goes with this object otherwise.
class TNewFileTarget : public TBodyTarget
{
public:
    // Within, Tags: as TDownloadOptions::Within and Tags.
    TNewFileTarget(const std::string &TargetPath, const std::string &Within,
                   const std::optional<TTagRequest> &Tags = std::nullopt);

    TDownloadFailure Open(int &Error) override;
    int Restart() override;
    int WriteAt(std::int64_t Offset, const TReplyHead &Head) override;
    const THandle &File() const override { return FTemporary.File(); }
    bool Fits(std::int64_t Length) const override;
    int Sync(std::int64_t Written, std::int64_t &Size) override;
    // The tag goes into the temporary file before its sync and rename.
    int Commit(bool Replace) override;
    const TTagResult &Tagged() const override { return FTags.Result(); }
    void Abandon(const TDownloadResult &Result) override;

private:
    std::string FTargetPath;
    std::string FWithin;
    TTargetPlace FPlace; // before the file, which it outlives
    TTempFile FTemporary;
    TTagStep FTags;
};
