#pragma once

// What the two download loops (whole file, resumed partial file) share: the redirect
// rule, the cancel check and how a failure is put into the result.

#include "download/SafeDownload.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

bool IsRedirect(int Status);

// The status code of the reply whose head is Headers, 0 when it has none.
int ReplyStatus(const std::vector<std::string> &Headers);

// The body's length as the head announces it, -1 when it does not.
std::int64_t AnnouncedLength(const std::vector<std::string> &Headers);

bool Raised(const std::atomic<bool> *Flag);

// Where a redirect whose reply had Headers leads from Current; nothing when
// it names no address that can be followed.
std::optional<std::string> RedirectTarget(const std::vector<std::string> &Headers,
                                          const std::string &Current);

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
    TBodyLimit(int Fd, std::optional<std::int64_t> Limit) : FFd(Fd), FLimit(Limit) {}

    // Whether a file Total bytes long (-1 when not told), Offset of them on
    // disk already, may come.
    bool Admits(std::int64_t Total, std::int64_t Offset);
    // Whether the file may grow to Length bytes.
    bool Holds(std::int64_t Length);
    // TooLarge or NoRoom once it refused, None until then.
    TDownloadFailure Refusal() const { return FRefusal; }

private:
    int FFd;
    std::optional<std::int64_t> FLimit;
    TDownloadFailure FRefusal = TDownloadFailure::None;
};

// The failure of the last step, putting the file under its name, from its errno.
TDownloadFailure PlaceFailure(int Error, bool ReplaceExisting);

// Syncs the folder that holds Path, so a rename into it lasts through a crash;
// the file is in place already, so a failure here changes nothing.
void SyncFolderOf(const std::string &Path);
