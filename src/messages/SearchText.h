#pragma once

// The texts of a journal search: while it runs, how it ended, and the error
// it raised, for the window and the terminal alike (UTF-8).

#include "search/JournalSearch.h"

#include <string>

const char *SearchingText();
const char *SearchResultText(TSearchResult Result); // empty for Found

// The error report of a search; empty when it raised none.
std::string SearchErrorText(const TSearchError &Error);

// Why a failed search failed, for the terminal, which says more than the
// window: the error it raised, else how the diary page's request ended or the
// status it answered with; empty when the page came and only its content
// failed the search.
std::string SearchReasonText(const TSearchOutcome &Outcome);
