#pragma once

// The small rules of a download: the redirect rule, the cancel check, how a
// failure is put into the result, the body's size limit, and the last steps
// of putting a file in place.

#include "download/DownloadTypes.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

bool IsRedirect(int Status);

bool Raised(const std::atomic<bool> *Flag);

// Result marked failed (nothing was written under the target's name).
TDownloadResult &Failed(TDownloadResult &Result, TDownloadFailure Failure, int ErrorNumber = 0);
TDownloadResult &FailedTransfer(TDownloadResult &Result, THTTPOutcome Outcome);

// The failure of a transfer the body's writer stopped: its Refusal when it
// refused the body, else a failed write with Error (EIO when none is known).
TDownloadResult &FailedWrite(TDownloadResult &Result, TDownloadFailure Refusal, int Error);

// The size limit and the free space a body must keep within; remembers which
// of them refused it.
class TBodyLimit
{
public:
    explicit TBodyLimit(std::optional<std::int64_t> Limit) : FLimit(Limit) {}

    // Whether a file Total bytes long (-1 when not told) may come; Room
    // tells whether the rest of it fits the disk.
    bool Admits(std::int64_t Total, bool Room);
    // Whether the file may grow to Length bytes.
    bool Holds(std::int64_t Length);
    // TooLarge or NoRoom once it refused, None until then.
    TDownloadFailure Refusal() const { return FRefusal; }
    // The length Holds refused, -1 until then.
    std::int64_t RefusedSize() const { return FRefusedSize; }

private:
    std::optional<std::int64_t> FLimit;
    TDownloadFailure FRefusal = TDownloadFailure::None;
    std::int64_t FRefusedSize = -1;
};

// The failure of opening the target's folder, from its errno.
TDownloadFailure FolderFailure(int Error);

// The failure of the last step, putting the file under its name, from its errno.
TDownloadFailure PlaceFailure(int Error, bool ReplaceExisting);
