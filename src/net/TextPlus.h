#pragma once

// Trimming and ASCII letter-case helpers for byte text.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Byte-text helpers shared by the HTTP layer and its users. ASCII only:
// the service's Windows-1251 letters are never folded.

inline constexpr std::string_view HeaderBlanks = " \t";
inline constexpr std::string_view AddressBlanks = " \t\r\n";

inline std::string_view Trimmed(std::string_view Text, std::string_view Blanks = HeaderBlanks)
{
    const auto First = Text.find_first_not_of(Blanks);
    if (First == std::string_view::npos)
        return {};
    return Text.substr(First, Text.find_last_not_of(Blanks) - First + 1);
}

inline char LowerASCII(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

inline bool EqualsNoCase(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (LowerASCII(A[I]) != LowerASCII(B[I]))
            return false;
    return true;
}

inline bool StartsWithNoCase(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() && EqualsNoCase(Text.substr(0, Prefix.size()), Prefix);
}

// 1*DIGIT within 63 bits: no sign, no blank, nothing after the digits.
inline std::optional<std::int64_t> DigitsNumber(std::string_view Text)
{
    if (Text.empty() || Text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t Number = 0;
    const char *const First = &Text.front();
    if (std::from_chars(First, First + Text.size(), Number).ec != std::errc())
        return std::nullopt;
    return Number;
}

// token = 1*tchar (RFC 9110, section 5.6.2): a method, a field's name.
inline bool IsToken(std::string_view Text)
{
    if (Text.empty())
        return false;
    for (char C : Text)
    {
        const bool Letter =
            (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9');
        if (!Letter && std::string_view("!#$%&'*+-.^_`|~").find(C) == std::string_view::npos)
            return false;
    }
    return true;
}
