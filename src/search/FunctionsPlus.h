#pragma once

#include <string>
#include <string_view>

// Source with every occurrence of Pattern replaced by Replacement. After each
// replacement the text is searched again, so what a replacement makes
// together with its surroundings is replaced too ("abb", "ab" -> "a" gives
// "a"). An empty Pattern changes nothing.
std::string ReplaceEvery(std::string Source, std::string_view Pattern, std::string_view Replacement);
