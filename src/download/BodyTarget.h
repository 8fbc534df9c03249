#pragma once

// TBodyTarget: where a download keeps its body, from the first request to the
// last step that puts it in place or leaves it.

#include "download/DownloadTypes.h"
#include "download/Placement.h"
#include "net/ReplyHead.h"
#include "platform/Files.h"

#include <cstdint>

// One of three: a new file (TNewFileTarget), a partial file continued
// (TPartialFileTarget), an output open already (TOutputTarget). The body
// writer calls them in this order: Open once; then for each body it places,
// Restart when it starts from the first byte and WriteAt, and writes into
// File; at the end Sync and Commit, or Abandon after a failure.
class TBodyTarget
{
public:
    virtual ~TBodyTarget() = default;

    // Before any request, so a folder that takes no file costs no transfer.
    // Gives why it could not (None when it could), with errno in Error.
    virtual TDownloadFailure Open(int &Error) = 0;
    // What the target holds from an earlier try.
    virtual const THeld &Held() const
    {
        static const THeld Nothing;
        return Nothing;
    }
    // Drops what the file holds, for a body from its first byte; nothing is
    // taken back from an output. Gives errno.
    virtual int Restart() = 0;
    // Readies File for the body of the reply Head from byte Offset on. Gives errno.
    virtual int WriteAt(std::int64_t Offset, const TReplyHead &Head) = 0;
    // The open file the body goes into.
    virtual const THandle &File() const = 0;
    // Whether Length more bytes fit where the file is kept.
    virtual bool Fits(std::int64_t Length) const = 0;
    // After the body's last byte reached File: as much of it put on disk as
    // the target does before its commit, and the file's size into Size
    // (Written bytes came with this body). Gives errno.
    virtual int Sync(std::int64_t Written, std::int64_t &Size) = 0;
    // Puts the file under the target's name, its tag written first when
    // asked for. Gives errno.
    virtual int Commit(bool Replace) = 0;
    // What the commit did to the file's tag.
    virtual const TTagResult &Tagged() const
    {
        static const TTagResult NotAsked;
        return NotAsked;
    }
    // After a failed download: what of the file stays, as Result says.
    virtual void Abandon(const TDownloadResult &Result) = 0;
};
