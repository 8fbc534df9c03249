// Windows-1251 on a table of its upper half, the same on every system.

#include "text/Win1251.h"

#include <unictype.h>
#include <unistr.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace
{
// The code points of the bytes 0x80 to 0xFF. Below them the code page is
// ASCII. 0x98 is unassigned in the code page; it stands for the C1 control
// of the same number, both ways, as it always has here.
constexpr std::array<char16_t, 128> Upper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr unsigned char Substitute = 0x1A;

// The encoder's reverse of the table: sorted by code point, looked up by
// halving, built once.
struct TReverseEntry
{
    char16_t Code;
    unsigned char Byte;
};

const std::array<TReverseEntry, 128> &Reverse()
{
    static const std::array<TReverseEntry, 128> Table = []
    {
        std::array<TReverseEntry, 128> Entries{};
        for (std::size_t I = 0; I < Upper.size(); ++I)
            Entries[I] = {Upper[I], static_cast<unsigned char>(0x80 + I)};
        std::sort(Entries.begin(), Entries.end(),
                  [](const TReverseEntry &A, const TReverseEntry &B) { return A.Code < B.Code; });
        return Entries;
    }();
    return Table;
}

// The byte for a character; none for a default-ignorable one that the code
// page lacks (joiners, direction marks, variation selectors), which is
// dropped rather than shown as a substitute where the reader saw nothing;
// else the substitute.
std::optional<unsigned char> EncodeOne(char32_t Code)
{
    const auto &Table = Reverse();
    const auto Found = std::lower_bound(Table.begin(), Table.end(), Code,
                                        [](const TReverseEntry &Entry, char32_t Wanted)
                                        { return Entry.Code < Wanted; });
    if (Found != Table.end() && Found->Code == Code)
        return Found->Byte;
    if (uc_is_property_default_ignorable_code_point(Code))
        return std::nullopt;
    return Substitute;
}

void AppendUtf8(std::string &Text, char32_t Code)
{
    if (Code < 0x800)
    {
        Text += static_cast<char>(0xC0 | (Code >> 6));
        Text += static_cast<char>(0x80 | (Code & 0x3F));
        return;
    }
    Text += static_cast<char>(0xE0 | (Code >> 12));
    Text += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Text += static_cast<char>(0x80 | (Code & 0x3F));
}

} // namespace

std::string FromWin1251(std::string_view Bytes)
{
    std::string Text;
    Text.reserve(Bytes.size() * 2);
    for (const char Byte : Bytes)
    {
        const auto Unsigned = static_cast<unsigned char>(Byte);
        if (Unsigned < 0x80)
            Text += Byte;
        else
            AppendUtf8(Text, Upper[Unsigned - 0x80]);
    }
    return Text;
}

std::string ToWin1251(std::string_view Text)
{
    // Every character becomes at most one byte.
    std::string Bytes;
    Bytes.reserve(Text.size());
    const auto *In = reinterpret_cast<const std::uint8_t *>(Text.data());
    std::size_t Left = Text.size();
    while (Left > 0)
    {
        if (*In < 0x80)
        {
            Bytes += static_cast<char>(*In++);
            --Left;
            continue;
        }
        // The strict reader: an overlong form, a surrogate or a cut sequence
        // is no character, and only its first byte is skipped.
        ucs4_t Code = 0;
        const int Length = u8_mbtoucr(&Code, In, Left);
        if (Length <= 0)
            Bytes += static_cast<char>(Substitute);
        else if (const auto Byte = EncodeOne(Code))
            Bytes += static_cast<char>(*Byte);
        const std::size_t Skip = Length <= 0 ? 1 : static_cast<std::size_t>(Length);
        In += Skip;
        Left -= Skip;
    }
    return Bytes;
}
