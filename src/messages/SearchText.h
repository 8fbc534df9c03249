#pragma once

// The texts of a journal search: while it runs, how it ended, and the error
// it raised, for the window and the terminal alike (UTF-8).

#include "search/JournalSearch.h"

#include <string>

const char *SearchingText();
const char *SearchResultText(TSearchResult Result); // empty for Found

// The error report of a search; empty when it raised none.
std::string SearchErrorText(const TSearchError &Error);

// A search given up before it ended.
const char *SearchCancelledText();

// Why a failed search failed, for both programs, on a line under the
// search's own sentence: the error it raised, else the status the playlist
// came with, else how the diary page's request ended or the status it
// answered with, else what was wrong with the page (none asked for, an empty
// page, a page without the journal marker). Empty when the search's own
// sentence says it all (no journal number, no music) or it was cancelled.
std::string SearchReasonText(const TSearchOutcome &Outcome);
