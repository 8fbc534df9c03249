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

// The failure of the last step, putting the file under its name, from its errno.
TDownloadFailure PlaceFailure(int Error, bool ReplaceExisting);

// Syncs the folder that holds Path, so a rename into it lasts through a crash;
// the file is in place already, so a failure here changes nothing.
void SyncFolderOf(const std::string &Path);
