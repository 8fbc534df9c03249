#pragma once

// RunJournalSearch: from a diary's address to its playlist, and the texts the
// window shows for each way a search ends.

#include "net/HTTPSettings.h"
#include "search/PlaylistStore.h"

#include <atomic>
#include <optional>
#include <string>

enum class TSearchResult
{
    Found,
    GenericFailure, // nothing came, no marker, or an error was raised
    DiaryNotFound,  // the marker came with an empty journal number
    NoMusic,        // the playlist has no line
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
    // The text of an error raised during the search, for the error report.
    std::string ErrorText;
};

// The journal search: the diary page at Address, the journal number cut from
// it, the playlist of that journal from ServiceBase (one 302 followed).
// Raising CancelFlag ends the search's transfer at once.
TSearchOutcome RunJournalSearch(const std::string &Address, const std::string &ServiceBase,
                                const THTTPSettings &Settings = {},
                                const std::atomic<bool> *CancelFlag = nullptr);

// The texts the window shows, UTF-8.
const char *SearchingText();
const char *SearchResultText(TSearchResult Result); // empty for Found
