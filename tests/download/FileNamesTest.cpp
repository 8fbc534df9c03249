#include "download/FileNames.h"

#include "download/FolderPlus.h"
#include "download/ResumeDownload.h"
#include "text/Win1251.h"

#if ORVELLA_QT_REFERENCE
#include <QString>
#include <QTextBoundaryFinder>
#endif

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::string Repeated(const std::string &Text, int Times)
{
    std::string Out;
    for (int I = 0; I < Times; ++I)
        Out += Text;
    return Out;
}

// Every name Windows opens as a device, as the rule lists them.
std::vector<std::string> DeviceNames()
{
    std::vector<std::string> Names = {"CON", "PRN", "AUX", "NUL"};
    for (const char *Port : {"COM", "LPT"})
    {
        for (char Digit = '1'; Digit <= '9'; ++Digit)
            Names.push_back(Port + std::string(1, Digit));
        for (const char *Superscript : {"\u00b9", "\u00b2", "\u00b3"})
            Names.push_back(Port + std::string(Superscript));
    }
    return Names;
}

// "con", "Con", "cON": the spellings a title may bring.
std::string MixedCase(const std::string &Name, int Pattern)
{
    std::string Out = Name;
    for (std::size_t I = 0; I < Out.size(); ++I)
    {
        const bool Lower = ((Pattern >> (I % 3)) & 1) != 0;
        if (Lower && Out[I] >= 'A' && Out[I] <= 'Z')
            Out[I] = static_cast<char>(Out[I] - 'A' + 'a');
    }
    return Out;
}

#if ORVELLA_QT_REFERENCE
// The cut Qt's grapheme finder made, which the window used before.
std::string QtFitted(const std::string &Stem, const std::string &Tail)
{
    const QString Text = QString::fromStdString(Stem);
    const qsizetype Room = MaxFileNameBytes - static_cast<qsizetype>(Tail.size());
    if (Text.toUtf8().size() <= Room)
        return Stem + Tail;
    QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Text);
    qsizetype Kept = 0;
    for (qsizetype At = Finder.toNextBoundary(); At > 0; At = Finder.toNextBoundary())
    {
        if (Text.left(At).toUtf8().size() > Room)
            break;
        Kept = At;
    }
    return Text.left(Kept).toStdString() + Tail;
}
#endif
} // namespace

TEST(ProposedFileName, CleansWhatCannotStandInAName)
{
    const struct
    {
        std::string Title;
        std::string Name;
    } Cases[] = {
        {"Song", "Song.mp3"},
        {"Кино - Группа крови", "Кино - Группа крови.mp3"},
        {"/abs/path", "_abs_path.mp3"},
        {"a\\b", "a_b.mp3"},
        {"Live: 1999", "Live_ 1999.mp3"},
        {"\"Quoted\" <b> a|b *? ", "_Quoted_ _b_ a_b __ .mp3"},
        {std::string("tab\there\nnul\0x\x1f\x7f", 16), "tab_here_nul_x__.mp3"},
        {"AC/DC & Ёлка", "AC_DC & Ёлка.mp3"},
        {"Ünïcödé 🎵", "Ünïcödé 🎵.mp3"},
        // Only the very end of the whole name matters on Windows: ".mp3" ends it.
        {"a.b.", "a.b..mp3"},
        {"trail. ", "trail. .mp3"},
        // Device names of Windows, whatever follows them.
        {"CON", "CON_.mp3"},
        {"nul.txt", "nul_.txt.mp3"},
        {"Com1 ", "Com1_ .mp3"},
        {"LPT9.", "LPT9_..mp3"},
        {"con/x", "con_x.mp3"},
        // Bytes that are not UTF-8 never reach the file system as they are.
        {"a\xff"
         "b\xd0",
         "a\ufffd"
         "b\ufffd.mp3"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ProposedFileName(Case.Title, 1), Case.Name) << Case.Title;
}

// No proposed name is hidden, holds a control character, or leaves the folder.
TEST(ProposedFileName, EveryNameIsVisible)
{
    const struct
    {
        std::string Title;
        std::string Name;
    } Cases[] = {
        {"", "Композиция 7.mp3"},
        {"   ", "Композиция 7.mp3"},
        {"\t\u00a0\u3000\u2028", "Композиция 7.mp3"},
        {".", "_.mp3"},
        {"..", "_..mp3"},
        {"....", "_....mp3"},
        {"../../x", "_._.._x.mp3"},
        {".hidden", "_hidden.mp3"},
        // 0x98 is no letter in Windows-1251: it decodes to the C1 control U+0098.
        {FromWin1251("a\x98z"), "a_z.mp3"},
        {"c1\u0080\u009fend", "c1__end.mp3"},
        // Characters nobody sees: left out, so no name lists as ".mp3" and no
        // two names look the same.
        {FromWin1251("\xad\xad"), "Композиция 7.mp3"},
        {FromWin1251("so\xadng"), "song.mp3"},
        {"\u200b\u200d\ufe0f\u2060 ", "Композиция 7.mp3"},
        {"a\u200cb\u200dc\ufe0fd\u180ee", "abcde.mp3"},
        {".\u00adhidden", "_hidden.mp3"},
        {"\u00ad.hidden", "_hidden.mp3"},
        // A joiner between two pictographs draws them as one: it stays.
        {"👩\u200d👧", "👩\u200d👧.mp3"},
        {"a\u200d👧", "a👧.mp3"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ProposedFileName(Case.Title, 7), Case.Name) << Case.Title;
}

TEST(ProposedFileName, LongTitlesAreCutToTheNameLimitKeepingTheExtension)
{
    const std::string Cyrillic = Repeated("ж", 126); // 252 bytes in UTF-8
    const struct
    {
        const char *Case;
        std::string Title;
        std::string Name;
    } Cases[] = {
        {"Latin at the limit", std::string(251, 'a'), std::string(251, 'a') + ".mp3"},
        {"Latin over it", std::string(300, 'a'), std::string(251, 'a') + ".mp3"},
        // 125 letters are 250 bytes; a 126th would split inside the limit.
        {"Cyrillic over it", Cyrillic, Repeated("ж", 125) + ".mp3"},
        {"Cyrillic on the boundary", "a" + Cyrillic, "a" + Repeated("ж", 125) + ".mp3"},
        // e + combining acute: the accent stays with its letter.
        {"combining marks", "a" + Repeated("e\u0301", 100), "a" + Repeated("e\u0301", 83) + ".mp3"},
        {"four-byte characters", Repeated("🎵", 80), Repeated("🎵", 62) + ".mp3"},
        // A family is one character of five code points and 18 bytes.
        {"joined emoji", "ab" + Repeated("👩‍👩‍👧", 20),
         "ab" + Repeated("👩‍👩‍👧", 13) + ".mp3"},
        // A flag is two letters that always stay together, whatever comes before them.
        {"flags", "a" + Repeated("🎵🇷🇺", 40), "a" + Repeated("🎵🇷🇺", 20) + "🎵.mp3"},
    };
    for (const auto &Case : Cases)
    {
        const std::string Name = ProposedFileName(Case.Title, 1);
        EXPECT_EQ(Name, Case.Name) << Case.Case;
        EXPECT_LE(Name.size(), static_cast<std::size_t>(MaxFileNameBytes)) << Case.Case;
    }
}

TEST(PortableFileName, DeviceNamesGetAnUnderscoreInAnyCaseWithAnyExtension)
{
    const std::vector<std::string> Devices = DeviceNames();
    ASSERT_EQ(Devices.size(), 28u); // 22 of them and the six ports with a superscript digit
    for (const std::string &Device : Devices)
    {
        for (int Pattern = 0; Pattern < 8; ++Pattern)
        {
            const std::string Name = MixedCase(Device, Pattern);
            const struct
            {
                std::string Name;
                std::string Portable;
            } Cases[] = {
                {Name, Name + "_"},
                {Name + ".mp3", Name + "_.mp3"},
                {Name + ".txt.mp3", Name + "_.txt.mp3"},
                {Name + " .mp3", Name + "_ .mp3"},
                {Name + "  .tar.gz", Name + "_  .tar.gz"},
                // The last dot or blank becomes "_" first: "CON." is then no
                // device, "CON.." still is.
                {Name + ".", Name + "_"},
                {Name + " ", Name + "_"},
                {Name + "..", Name + "_._"},
                {Name + " (2).mp3", Name + " (2).mp3"},
            };
            for (const auto &Case : Cases)
                EXPECT_EQ(PortableFileName(Case.Name), Case.Portable) << Case.Name;
        }
    }
}

TEST(PortableFileName, NamesLikeADeviceButNoneStayAsTheyAre)
{
    for (const char *Name :
         {"COM10.mp3", "COM0.mp3", "LPT0", "COM", "LPT.mp3", "CO.mp3", "CONSOLE.mp3", "xCON.mp3",
          "_CON.mp3", "CON_.mp3", "a.CON", "song.nul", "COM\u2074.mp3", "NUL-x.mp3", "AUX_"})
        EXPECT_EQ(PortableFileName(Name), Name) << Name;
}

TEST(PortableFileName, ALastDotOrBlankBecomesAnUnderscore)
{
    const struct
    {
        std::string Name;
        std::string Portable;
    } Cases[] = {
        {"trail. ", "trail._"},
        {"a.b.", "a.b_"},
        {"x  ", "x _"},
        {"...", ".._"},
        {"a.b..mp3", "a.b..mp3"},
        {" lead", " lead"},
        // Win32 drops only the ASCII dot and blank.
        {"wide\u3000", "wide\u3000"},
        {"nbsp\u00a0", "nbsp\u00a0"},
        {"Эхо.", "Эхо_"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(PortableFileName(Case.Name), Case.Portable) << Case.Name;
}

// The cut to the limit can neither leave a dot or a blank at the end nor
// push a device's name over it.
TEST(FittedFileName, TheCutNameIsPortableAndWithinTheLimit)
{
    const struct
    {
        const char *Case;
        std::string Stem;
        std::string Tail;
        std::string Name;
    } Cases[] = {
        {"cut before a blank", std::string(254, 'x') + " y", "", std::string(254, 'x') + "_"},
        {"cut inside dots", std::string(253, 'x') + " . .", "", std::string(253, 'x') + " _"},
        {"cut Cyrillic before a dot", Repeated("ж", 127) + ". .", "", Repeated("ж", 127) + "_"},
        {"a device with blanks to the limit", "CON" + std::string(300, ' '), ".mp3",
         "CON_" + std::string(247, ' ') + ".mp3"},
        {"a device and its extension", "nul.txt" + std::string(300, 'a'), ".mp3",
         "nul_.txt" + std::string(243, 'a') + ".mp3"},
        {"a device's name without extension", "AUX" + std::string(300, ' '), "",
         "AUX" + std::string(251, ' ') + "_"},
        {"the partial file's end", Repeated("я", 300), ".part", Repeated("я", 124) + ".part_"},
        {"a device and the partial file's end", "CON" + std::string(300, ' '), ".part",
         "CON_" + std::string(245, ' ') + ".part_"},
    };
    for (const auto &Case : Cases)
    {
        const std::string Name = FittedFileName(Case.Stem, Case.Tail);
        EXPECT_EQ(Name, Case.Name) << Case.Case;
        EXPECT_LE(Name.size(), static_cast<std::size_t>(MaxFileNameBytes)) << Case.Case;
        EXPECT_EQ(PortableFileName(Name), Name) << Case.Case;
    }
}

// The hidden temporary file and the partial files carry a target's name
// inside; their own ends (".part", ".validator") keep them portable even
// where the target's name is cut before a dot or a blank.
TEST(PortableFileName, TheDownloadsOwnFilesArePortable)
{
    for (const std::string &Target :
         {std::string("CON_.mp3"), std::string("trail._"), std::string(300, '.'),
          std::string(240, 'x') + Repeated(" .", 40), "nul" + std::string(300, ' ')})
    {
        const std::string Temporary = TempFileName(Target, 12345, "AbC123");
        const std::string Partial = PartialFileName(Target);
        const std::string Validator = ValidatorFileName(Partial);
        for (const std::string &Name : {Temporary, Partial, Validator})
        {
            EXPECT_EQ(PortableFileName(Name), Name) << Name;
            EXPECT_LE(Name.size(), static_cast<std::size_t>(MaxFileNameBytes)) << Name;
        }
    }
}

TEST(FittedFileName, TheTailStaysWhole)
{
    const std::string Name = FittedFileName(Repeated("я", 300), " (12).mp3");
    EXPECT_EQ(Name, Repeated("я", 123) + " (12).mp3");
    EXPECT_EQ(Name.size(), 255u); // 123 letters of 2 bytes and 9 of the tail
}

#if ORVELLA_QT_REFERENCE
// Where a title is cut is where Qt's finder cut it, for the scripts and
// marks titles carry: Latin and Cyrillic with accents, Hangul, emoji with
// joiners, skin tones and tags.
TEST(FittedFileName, CutWhereQtCutIt)
{
    const char32_t Pool[] = {U'a',    U'e',    0x301,   0x308,   0x200D,  0x1F468, 0x1F469,
                             0x1F3FB, 0x2764,  0xFE0F,  0x1100,  0x1161,  0x11A8,  0xAC00,
                             0xAC01,  U'ж',    U'ё',    0x1F9D1, 0x1F91D, 0x261D,  0x1F44D,
                             0x00AD,  0x1F3F4, 0xE0067, 0xE007F, 0x200B,  U' ',    0x0483};
    std::uint32_t Seed = 1;
    for (int Round = 0; Round < 2000; ++Round)
    {
        std::u32string Codes;
        const int Length = 60 + static_cast<int>(Seed % 80);
        for (int I = 0; I < Length; ++I)
        {
            Seed = Seed * 1103515245u + 12345u;
            Codes += Pool[(Seed >> 8) % std::size(Pool)];
        }
        const std::string Stem =
            QString::fromUcs4(Codes.data(), static_cast<qsizetype>(Codes.size())).toStdString();
        ASSERT_EQ(FittedFileName(Stem, ".mp3"), QtFitted(Stem, ".mp3")) << "round " << Round;
    }
}
#endif

TEST(ProposedPlaylistName, TheDiarysNameIsCleanedAsATitleIs)
{
    const std::pair<std::string, std::string> Cases[] = {
        {"melody", "melody.m3u8"},
        {"~снегирь", "~снегирь.m3u8"},
        {"a/b:c?", "a_b_c_.m3u8"},
        {"..", "_..m3u8"},
        {".hidden", "_hidden.m3u8"},
        {"con", "con_.m3u8"},
        {"x.part", "x.part.m3u8"},
        {"\xC2\xAD", "Blank"},
        {"  ", "Blank"},
        {"", "Blank"},
    };
    for (const auto &[Name, Proposed] : Cases)
        EXPECT_EQ(ProposedPlaylistName(Name, "Blank"), Proposed) << Name;

    const std::string Long = ProposedPlaylistName(Repeated("я", 200), "Blank");
    EXPECT_EQ(Long.size(), 255u);
    EXPECT_TRUE(Long.ends_with("я.m3u8")) << Long;
}
