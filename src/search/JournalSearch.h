#pragma once

// RunJournalSearch: from a diary's address to its playlist, as an outcome.

#include "net/HTTPSend.h"
#include "net/HTTPSettings.h"
#include "search/PlaylistStore.h"

#include <atomic>
#include <optional>
#include <string>

enum class TSearchResult
{
    Found,
    GenericFailure, // nothing came, no marker, an error was raised, or the
                    // playlist's reply was not a 200
    DiaryNotFound,  // the marker came with an empty journal number
    NoMusic,        // the playlist has no line
};

// The error a search raised, for the error report; src/messages words it.
enum class TSearchFault
{
    None,
    NoReply,          // a playlist request got no usable reply: Transfer says how it ended
    UnreadableStatus, // the status line's characters 10 to 12 (Detail) are no number
    Raised,           // any other error: Detail is its own text
};

struct TSearchError
{
    TSearchFault Fault = TSearchFault::None;
    THTTPOutcome Transfer = THTTPOutcome::Complete;
    std::string Host; // NoReply: host:port of the server asked, when the address names one
    std::string Detail;
    // UnreadableStatus: whether a status line came at all.
    bool StatusLine = false;
};

// How the diary page's request ended. The search never reads its status (a
// page of any status is scanned for the marker); a failed search may name it.
struct TSearchPage
{
    THTTPOutcome Transfer = THTTPOutcome::Complete;
    int Status = 0;   // 0 when no status line came
    std::string Host; // host:port of the server asked, when the address names one
};

struct TSearchOutcome
{
    TSearchResult Result = TSearchResult::GenericFailure;
    // The store as the search left it; nothing when it was never loaded.
    std::optional<TPlaylistStore> Store;
    // The playlist's line count, once the playlist was loaded (also when 0).
    std::optional<int> TrackCount;
    // The journal number cut from the diary page, as it came.
    std::string JournalNumber;
    // The error raised during the search, for the error report.
    TSearchError Error;
    // Set once the diary page was asked for.
    std::optional<TSearchPage> DiaryPage;
    // The status of the playlist's reply (after its one redirect) when it was
    // not 200: the search failed on it. 0 otherwise.
    int PlaylistStatus = 0;
};

// The journal search: the diary page at Address, the journal number cut from
// it, the playlist of that journal from ServiceBase (one 302 followed; a
// reply other than 200 fails the search).
// Raising CancelFlag ends the search's transfer at once.
TSearchOutcome RunJournalSearch(const std::string &Address, const std::string &ServiceBase,
                                const THTTPSettings &Settings = {},
                                const std::atomic<bool> *CancelFlag = nullptr);
