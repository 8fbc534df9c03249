#pragma once

// TPartialFileTarget: a body kept in the visible NAME.part, continued by a
// later try, with the validator of the reply its bytes came from.

#include "download/BodyTarget.h"
#include "download/FolderPlus.h"

#include <optional>
#include <string>

// The partial file is opened only when it is a regular file of ours with one
// name, never through a link, and is locked while in use; its validator sits
// in a hidden file beside it. Every file is reached from the target's folder,
// held open from Open to the commit.
class TPartialFileTarget : public TBodyTarget
{
public:
    // Within: as TDownloadOptions::Within; KeepOnFullDisk: as
    // TDownloadOptions::KeepPartialFiles; Tags: as TDownloadOptions::Tags.
    TPartialFileTarget(const std::string &TargetPath, const std::string &Within,
                       bool KeepOnFullDisk, const std::optional<TTagRequest> &Tags = std::nullopt);

    TDownloadFailure Open(int &Error) override;
    const THeld &Held() const override { return FHeld; }
    int Restart() override;
    // From the first byte the file is the reply's: its validator is kept for the next try.
    int WriteAt(std::int64_t Offset, const TReplyHead &Head) override;
    const THandle &File() const override { return FPartial; }
    bool Fits(std::int64_t Length) const override;
    int Sync(std::int64_t Written, std::int64_t &Size) override;
    // The tag goes into the whole partial file, synced again, before its
    // rename; a partial file the tag step damaged is emptied, so no later
    // try continues it.
    int Commit(bool Replace) override;
    const TTagResult &Tagged() const override { return FTags.Result(); }
    // The partial file stays only when a later try can continue it and it
    // does not keep others from the disk.
    void Abandon(const TDownloadResult &Result) override;

private:
    TDownloadFailure OpenAndLock(int &Error);
    void ReadValidator();
    void SaveValidator(const TReplyHead &Head);
    void RemoveValidator();
    // The tag written and synced. Gives errno.
    int PutTag();

    std::string FTargetPath;
    std::string FWithin;
    bool FKeepOnFullDisk;
    TTargetPlace FPlace; // before the file, which it outlives
    THandle FPartial;
    std::string FPartialName;
    THeld FHeld;
    TTagStep FTags;
};
