// Text to and from the terminal's codeset.

#include "cli/TerminalText.h"

#include <unistr.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

char32_t NextCodePoint(std::string_view Text, std::size_t &At)
{
    ucs4_t Code = 0;
    At += static_cast<std::size_t>(u8_mbtouc(
        &Code, reinterpret_cast<const std::uint8_t *>(Text.data()) + At, Text.size() - At));
    return Code;
}

void AppendCodePoint(std::string &Text, char32_t Code)
{
    std::uint8_t Encoded[6];
    const int Length = u8_uctomb(Encoded, Code, sizeof Encoded);
    if (Length > 0)
        Text.append(reinterpret_cast<const char *>(Encoded), static_cast<std::size_t>(Length));
}

std::string ValidUtf8(std::string_view Text)
{
    if (u8_check(reinterpret_cast<const std::uint8_t *>(Text.data()), Text.size()) == nullptr)
        return std::string(Text);
    std::string Valid;
    Valid.reserve(Text.size());
    for (std::size_t At = 0; At < Text.size();)
        AppendCodePoint(Valid, NextCodePoint(Text, At));
    return Valid;
}

std::string VisibleText(std::string_view Text, bool KeepTabs)
{
    std::string Shown;
    Shown.reserve(Text.size());
    for (std::size_t At = 0; At < Text.size();)
    {
        // Printable ASCII, most of any text, stays as it is.
        if (const char Byte = Text[At]; Byte >= 0x20 && Byte < 0x7F)
        {
            Shown += Byte;
            ++At;
            continue;
        }
        char32_t Code = NextCodePoint(Text, At);
        if (Code < 0x20 && !(Code == U'\t' && KeepTabs))
            Code = 0x2400 + Code; // the control pictures
        else if (Code == 0x7F)
            Code = U'\u2421';
        else if (Code >= 0x80 && Code <= 0x9F)
            Code = U'\uFFFD';
        AppendCodePoint(Shown, Code);
    }
    return Shown;
}

std::string JSONString(std::string_view Text)
{
    std::string Out = "\"";
    Out.reserve(Text.size() + 2);
    for (std::size_t At = 0; At < Text.size();)
    {
        const char32_t Code = NextCodePoint(Text, At);
        if (Code == U'"' || Code == U'\\')
            Out += {'\\', static_cast<char>(Code)};
        else if (Code == U'\n')
            Out += "\\n";
        else if (Code == U'\r')
            Out += "\\r";
        else if (Code == U'\t')
            Out += "\\t";
        else if (Code < 0x20 || (Code >= 0x7F && Code <= 0x9F))
        {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned>(Code));
            Out += Escape;
        }
        else
            AppendCodePoint(Out, Code);
    }
    Out += '"';
    return Out;
}

std::string TTerminalText::Encode(std::string_view Utf8) const
{
    if (FCodeset.Utf8())
        return std::string(Utf8);
    if (auto Local = FCodeset.FromUtf8(Utf8))
        return *Local;
    // Transliteration gave up somewhere: keep what is plain ASCII.
    std::string Plain;
    for (unsigned char Char : Utf8)
    {
        if (Char < 0x80)
            Plain += static_cast<char>(Char);
        else if ((Char & 0xC0) != 0x80)
            Plain += '?';
    }
    return Plain;
}

std::string TTerminalText::Decode(std::string_view Bytes) const
{
    if (!FCodeset.Utf8())
    {
        if (auto Utf8 = FCodeset.ToUtf8(Bytes))
            return *Utf8;
    }
    return ValidUtf8(Bytes);
}
