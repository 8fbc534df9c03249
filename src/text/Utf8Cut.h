#pragma once

// CutAtCharacter: the one place where a UTF-8 name is shortened to a byte limit.

#include <cstddef>
#include <string_view>

// The longest start of Text that takes at most Limit bytes and ends between
// two characters as a reader sees them (grapheme clusters, UAX #29), so a
// letter keeps its accents and a sequence is never split. The same Text and
// Limit always give the same cut, so a name cut once is found again.
std::string_view CutAtCharacter(std::string_view Text, std::size_t Limit);
