#pragma once

// The terminal program's exit statuses, after wget's: one for each cause of a failure.

#include "download/DownloadTypes.h"
#include "search/JournalSearch.h"

#include <atomic>
#include <span>

enum TExitStatus
{
    ExitSucceeded = 0,
    ExitFailed = 1,      // generic: none of the causes below
    ExitUsage = 2,       // the command line asks for something that cannot be done
    ExitFileIO = 3,      // a file or the output cannot be written, no room, a name refused
    ExitNetwork = 4,     // no connection, a timeout, a transfer broken off
    ExitTLS = 5,         // the TLS handshake or the certificate check failed
    ExitProtocol = 7,    // a malformed reply, too many redirects, no file in a 2xx
    ExitServerError = 8, // the server answered with an error status
};

// The systems where a status can come about.
enum class TSystems
{
    All,
    Posix,
    Windows,
};

// One status as the help tells it.
struct TExitStatusMeaning
{
    int Status;
    const char *Meaning;
    TSystems On = TSystems::All;
};

// Every status the program exits with, in the order the help tells them:
// the causes above, then the endings (128 + the signal, see CancelExitStatus).
std::span<const TExitStatusMeaning> ExitStatusMeanings();
// Whether a status of this kind can come about where the program runs.
bool HappensHere(TSystems On);

// The status of a request that ended so.
TExitStatus TransferExitStatus(THTTPOutcome Outcome);
// The status of a failed download; ExitSucceeded for one that did not fail.
TExitStatus DownloadExitStatus(const TDownloadResult &Result);
// The status of a failed search.
TExitStatus SearchExitStatus(const TSearchOutcome &Outcome);

// The status of the first failure noted, from any thread, as wget sums up a run.
class TFirstFailure
{
public:
    void Note(TExitStatus Status);
    // ExitSucceeded while nothing failed.
    TExitStatus Status() const { return static_cast<TExitStatus>(FStatus.load()); }

private:
    std::atomic<int> FStatus{ExitSucceeded};
};
