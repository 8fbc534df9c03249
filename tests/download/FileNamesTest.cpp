#include "download/FileNames.h"

#include "text/Win1251.h"

#if ORVELLA_QT_REFERENCE
#include <QString>
#include <QTextBoundaryFinder>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

namespace
{
std::string Repeated(const std::string &Text, int Times)
{
    std::string Out;
    for (int I = 0; I < Times; ++I)
        Out += Text;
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
        {"a.b.", "a.b..mp3"},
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
