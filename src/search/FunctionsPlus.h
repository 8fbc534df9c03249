#pragma once

// ReplaceEvery: the text replacement the track titles go through.

#include <string>
#include <string_view>

// Source with every occurrence of Pattern replaced by Replacement. After each
// replacement the text is searched again, so what a replacement makes
// together with its surroundings is replaced too ("abb", "ab" -> "a" gives
// "a"). An empty Pattern changes nothing. A Replacement that holds Pattern is
// put in once per occurrence, in one pass. Raises std::length_error when the
// replacements would go on growing the text without end.
std::string ReplaceEvery(std::string Source, std::string_view Pattern,
                         std::string_view Replacement);
