#pragma once

// A reader of the tests' own for the ID3v2.3 tag at a file's start: a few
// lines that parse its text frames, beside the library that wrote them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// What the test's own reader makes of an ID3v2.3 tag at the file's start.
struct TReadTag
{
    bool Found = false;
    int Version = 0;
    std::size_t Size = 0;                    // with its header
    std::map<std::string, std::string> Text; // UTF-8; a Latin-1 frame's bytes after "L:"
    bool Utf8Text = false;                   // a frame in UTF-8, which v2.3 has not
};

inline std::string FromUtf16(const std::string &Bytes)
{
    std::string Text;
    bool Little = true;
    std::size_t I = 0;
    if (Bytes.size() >= 2 && static_cast<unsigned char>(Bytes[0]) + 0 == 0xFE)
        Little = false;
    if (Bytes.size() >= 2)
        I = 2;
    for (; I + 1 < Bytes.size(); I += 2)
    {
        const auto A = static_cast<unsigned char>(Bytes[I]);
        const auto B = static_cast<unsigned char>(Bytes[I + 1]);
        const std::uint32_t Code = Little ? A | (B << 8) : (A << 8) | B;
        if (Code == 0)
            break;
        if (Code < 0x80)
            Text += static_cast<char>(Code);
        else if (Code < 0x800)
            Text +=
                {static_cast<char>(0xC0 | (Code >> 6)), static_cast<char>(0x80 | (Code & 0x3F))};
        else
            Text += {static_cast<char>(0xE0 | (Code >> 12)),
                     static_cast<char>(0x80 | ((Code >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (Code & 0x3F))};
    }
    return Text;
}

inline TReadTag ReadId3v23(const std::string &File)
{
    TReadTag Tag;
    if (File.size() < 10 || File.compare(0, 3, "ID3") != 0)
        return Tag;
    Tag.Found = true;
    Tag.Version = File[3];
    std::size_t Size = 0;
    for (int I = 6; I < 10; ++I)
        Size = (Size << 7) | (static_cast<unsigned char>(File[I]) & 0x7F);
    Tag.Size = 10 + Size;
    for (std::size_t At = 10; At + 10 <= Tag.Size && File[At] != '\0';)
    {
        const std::string Id = File.substr(At, 4);
        std::size_t Length = 0;
        for (std::size_t I = At + 4; I < At + 8; ++I)
            Length = (Length << 8) | static_cast<unsigned char>(File[I]);
        const std::string Data = File.substr(At + 10, Length);
        if (Id[0] == 'T' && !Data.empty())
        {
            if (Data[0] == 0)
                Tag.Text[Id] = "L:" + Data.substr(1);
            else if (Data[0] == 1)
                Tag.Text[Id] = FromUtf16(Data.substr(1));
            else
                Tag.Utf8Text = true;
        }
        At += 10 + Length;
    }
    return Tag;
}
