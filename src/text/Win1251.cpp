// Windows-1251 through glibc's iconv.

#include "text/Win1251.h"

#include <iconv.h>
#include <unistr.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace
{
// The codec is single-byte: no state carries from one text to the next.
class TIconv
{
public:
    TIconv(const char *To, const char *From) : FHandle(iconv_open(To, From))
    {
        if (FHandle == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open");
    }
    ~TIconv() { iconv_close(FHandle); }
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;

    // Converts as far as it can; returns errno's value at the stop, 0 at the end.
    int Convert(const char *&In, std::size_t &InLeft, char *&Out, std::size_t &OutLeft)
    {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char *From = const_cast<char *>(In);
        const std::size_t Result = iconv(FHandle, &From, &InLeft, &Out, &OutLeft);
        In = From;
        return Result == static_cast<std::size_t>(-1) ? errno : 0;
    }

private:
    iconv_t FHandle;
};

// 0x98 is unassigned in the code page; it stands for the C1 control of the
// same number, both ways, as it always has here.
constexpr unsigned char Unassigned = 0x98;
constexpr unsigned char Substitute = 0x1A;

// Default-ignorable characters that no code page can show; the encoder drops
// them rather than putting a substitute where the reader saw nothing.
constexpr struct
{
    char32_t First;
    char32_t Last;
} Ignorable[] = {
    {0x34F, 0x34F},   {0x61C, 0x61C},     {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},
    {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool IsIgnorable(char32_t Code)
{
    for (const auto &Range : Ignorable)
    {
        if (Code >= Range.First && Code <= Range.Last)
            return true;
    }
    return false;
}

} // namespace

std::string FromWin1251(std::string_view Bytes)
{
    // A single-byte code page: iconv decodes each byte once, into a table
    // every thread then reads; a playlist's fields are many short texts.
    static const std::array<std::string, 256> Table = []
    {
        TIconv Decoder("UTF-8", "WINDOWS-1251");
        std::array<std::string, 256> Decoded;
        for (int Byte = 0; Byte < 256; ++Byte)
        {
            const char In[1] = {static_cast<char>(Byte)};
            const char *From = In;
            std::size_t InLeft = 1;
            char Out[4];
            char *To = Out;
            std::size_t OutLeft = sizeof Out;
            if (Decoder.Convert(From, InLeft, To, OutLeft) == 0)
                Decoded[Byte].assign(Out, static_cast<std::size_t>(To - Out));
            else // Only the unassigned byte stops a single-byte decoder.
                Decoded[Byte] = {static_cast<char>(0xC2), static_cast<char>(Byte)};
        }
        return Decoded;
    }();
    std::string Text;
    Text.reserve(Bytes.size() * 2);
    for (const char Byte : Bytes)
    {
        if (static_cast<unsigned char>(Byte) < 0x80)
            Text += Byte;
        else
            Text += Table[static_cast<unsigned char>(Byte)];
    }
    return Text;
}

std::string ToWin1251(std::string_view Text)
{
    // Opening a codec looks its name up in the library's tables, which costs
    // more than converting a short text; so each thread opens it once.
    thread_local TIconv Encoder("WINDOWS-1251", "UTF-8");
    // Every character becomes at most one byte.
    std::string Bytes(Text.size(), '\0');
    const char *In = Text.data();
    std::size_t InLeft = Text.size();
    char *Out = Bytes.data();
    std::size_t OutLeft = Bytes.size();
    while (InLeft > 0 && Encoder.Convert(In, InLeft, Out, OutLeft) != 0)
    {
        // The strict reader: an overlong form, a surrogate or a cut sequence
        // is no character, and only its first byte is skipped.
        ucs4_t Code = 0;
        const int Length = u8_mbtoucr(&Code, reinterpret_cast<const std::uint8_t *>(In), InLeft);
        if (Code == Unassigned || Length <= 0 || !IsIgnorable(Code))
        {
            *Out++ = static_cast<char>(Code == Unassigned ? Unassigned : Substitute);
            --OutLeft;
        }
        const std::size_t Skip = Length <= 0 ? 1 : static_cast<std::size_t>(Length);
        In += Skip;
        InLeft -= Skip;
    }
    Bytes.resize(static_cast<std::size_t>(Out - Bytes.data()));
    return Bytes;
}
