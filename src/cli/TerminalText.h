#pragma once

// TTerminalText: text in and out of the terminal, in the locale's codeset.

#include "platform/Console.h"

#include <cstddef>
#include <string>
#include <string_view>

// Text is UTF-8 throughout; a byte that is not UTF-8 reads as U+FFFD.

// The code point at At, which moves past it.
char32_t NextCodePoint(std::string_view Text, std::size_t &At);
void AppendCodePoint(std::string &Text, char32_t Code);
// Text with each byte that is not UTF-8 made U+FFFD.
std::string ValidUtf8(std::string_view Text);

// Text with every control character (C0, DEL, C1) replaced by a visible
// stand-in, so nothing from outside can move the cursor, retitle the window
// or reach the clipboard. With KeepTabs a tab stays, as a field separator.
std::string VisibleText(std::string_view Text, bool KeepTabs = false);

// Text as a JSON string, quotes included, UTF-8 whatever the locale; DEL and
// C1 are escaped as well as JSON's own, for a terminal's sake.
std::string JSONString(std::string_view Text);

// Text as the terminal's locale spells it. Call setlocale(LC_ALL, "") first;
// the codeset is read once, at construction.
class TTerminalText
{
public:
    TTerminalText() = default;

    // Characters the codeset cannot hold come out as "?" or a look-alike.
    std::string Encode(std::string_view Text) const;
    // Bytes the codeset does not accept are taken as UTF-8.
    std::string Decode(std::string_view Bytes) const;

private:
    TLocalCodeset FCodeset;
};
