#include "text/Win1251.h"

#include "Win1251Reference.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string AllBytes()
{
    std::string Bytes;
    for (int Byte = 1; Byte < 256; ++Byte)
        Bytes += static_cast<char>(Byte);
    return Bytes;
}
} // namespace

TEST(Win1251Test, ConvertsBothWays)
{
    const std::string Cyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2, \xb8\xeb\xea\xe0!"; // "Привет, ёлка!"
    EXPECT_EQ(FromWin1251(Cyrillic), "Привет, ёлка!");
    EXPECT_EQ(ToWin1251("Привет, ёлка!"), Cyrillic);
    EXPECT_EQ(FromWin1251(""), "");
    EXPECT_EQ(ToWin1251(""), "");
}

// Every byte, and every character there is, comes out as the system's own
// codec makes it: glibc's iconv, with the two rules of ours on top (the
// unassigned byte stands for its control; ignorable characters are dropped).
TEST(Win1251Test, SameAsTheSystemCodec)
{
    for (int Byte = 0; Byte < 256; ++Byte)
    {
        const std::string One(1, static_cast<char>(Byte));
        EXPECT_EQ(FromWin1251(One), ReferenceDecode(One)) << "byte " << Byte;
        EXPECT_EQ(ToWin1251(FromWin1251(One)), One) << "byte " << Byte;
    }
    int Differ = 0;
    for (char32_t Code = 0; Code <= 0x10FFFF; ++Code)
    {
        if (Code >= 0xD800 && Code <= 0xDFFF)
            continue;
        if (ToWin1251(Utf8Of(Code)) != ReferenceEncode(Code) && ++Differ < 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(Code);
    }
    EXPECT_EQ(Differ, 0);
}

TEST(Win1251Test, WhatTheCodePageLacks)
{
    const struct
    {
        const char *Case;
        std::string Text;
        std::string Bytes;
    } Cases[] = {
        {"a letter of another script", "a中b",
         "a\x1a"
         "b"},
        {"a character beyond the first plane", "🎵", "\x1a"},
        {"the substitute itself", "\x1a", "\x1a"},
        {"the unassigned byte's control", "\xc2\x98", "\x98"},
        {"joiners and marks dropped", "a\u200d\u200eb\ufe0f\ufeff", "ab"},
        {"a lone continuation byte", "a\x80z", "a\x1az"},
        {"a sequence cut off", "z\xd0", "z\x1a"},
        {"an encoded surrogate", "\xed\xa0\x80", "\x1a\x1a\x1a"},
        {"an overlong slash", "\xc0\xaf", "\x1a\x1a"},
        {"an overlong three-byte form", "\xe0\x80\xaf", "\x1a\x1a\x1a"},
        {"past the last code point", "\xf4\x90\x80\x80", "\x1a\x1a\x1a\x1a"},
        {"a lead byte no sequence has", "a\xf8z", "a\x1az"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ToWin1251(Case.Text), Case.Bytes) << Case.Case;
}

// One codec serves every call: a byte Windows-1251 leaves undefined, or a
// text cut anywhere, must not change what the next call makes of its bytes.
TEST(Win1251Test, EachCallStandsAlone)
{
    const std::string Bytes = AllBytes();
    const std::string Whole = ReferenceDecode(Bytes);
    for (int Cut : {0, 1, 127, 151, 254})
    {
        EXPECT_EQ(FromWin1251(Bytes.substr(0, Cut)) + FromWin1251(Bytes.substr(Cut)), Whole)
            << "cut at " << Cut;
        EXPECT_EQ(FromWin1251(Bytes), Whole);
    }
    EXPECT_EQ(ToWin1251(Whole.substr(0, 5) + "\xd0"), Bytes.substr(0, 5) + "\x1a");
    EXPECT_EQ(ToWin1251(Whole), Bytes);
}

TEST(Win1251Test, ThreadsGetTheSameText)
{
    const std::string Bytes = AllBytes();
    const std::string Whole = ReferenceDecode(Bytes);
    std::vector<int> Wrong(4, 0);
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
    {
        Threads.emplace_back(
            [&, T]
            {
                for (int Round = 0; Round < 500; ++Round)
                {
                    if (FromWin1251(Bytes) != Whole || ToWin1251(Whole) != Bytes)
                        ++Wrong[T];
                }
            });
    }
    for (std::thread &Thread : Threads)
        Thread.join();
    EXPECT_EQ(Wrong, std::vector<int>(4, 0));
}
