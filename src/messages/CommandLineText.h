#pragma once

// The terminal program's own sentences that are not a fault of the core:
// a refused standard output, a backwards track range, the pointer to the
// help, a diary's heading in a listing (UTF-8).

#include <string>

// -o - with the standard output on a terminal, which would get the MP3's bytes.
const char *TerminalOutputText();

// The --track item Item runs backwards, from First down to Last.
std::string BackwardsRangeText(const std::string &Item, int First, int Last);

// After a misread option: where the options are listed; Command is "list"
// or "get" once the command is known, else empty.
std::string HelpPointerText(const std::string &Command);

// The line over one diary's tracks when list prints several diaries.
std::string DiaryHeadingText(const std::string &Address, int Count);
