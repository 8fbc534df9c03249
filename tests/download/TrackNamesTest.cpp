#include "download/TrackNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
// The names the default template gives a playlist of these titles.
std::vector<std::string> Names(const std::vector<std::string> &Titles,
                               const std::atomic<bool> *Cancel = nullptr)
{
    std::vector<TTrackFields> Fields;
    for (std::size_t I = 0; I < Titles.size(); ++I)
        Fields.push_back(
            {static_cast<int>(I) + 1, static_cast<int>(Titles.size()), Titles[I], "uploader", "7"});
    TNameBook Book;
    std::vector<std::string> Got;
    for (const std::optional<std::string> &Name :
         TrackFileNames("{title}.mp3", Fields, Book, Cancel))
    {
        EXPECT_TRUE(Name);
        Got.push_back(Name.value_or(""));
    }
    return Got;
}

// A template filled from track 3 of 10 with a title and an uploader.
struct TTemplateCase
{
    const char *Title;
    const char *Uploader;
    const char *Template;
    const char *Path;
};

template <std::size_t N> void ExpectPaths(const TTemplateCase (&Cases)[N])
{
    for (const TTemplateCase &Case : Cases)
    {
        const TTrackFields Fields{3, 10, Case.Title, Case.Uploader, {}};
        EXPECT_EQ(ExpandTemplate(Case.Template, Fields), Case.Path)
            << Case.Template << " " << Case.Title << " " << Case.Uploader;
    }
}

std::vector<std::string> Expected(std::initializer_list<const char *> Files)
{
    return std::vector<std::string>(Files.begin(), Files.end());
}

std::string Repeated(const std::string &Text, int Times)
{
    std::string Out;
    for (int I = 0; I < Times; ++I)
        Out += Text;
    return Out;
}
} // namespace

TEST(TrackFileNamesTest, RepeatsAreNumberedFromTwoInPlaylistOrder)
{
    EXPECT_EQ(Names({"Эхо", "Дождь", "Эхо", "Эхо"}),
              Expected({"Эхо.mp3", "Дождь.mp3", "Эхо (2).mp3", "Эхо (3).mp3"}));
}

TEST(TrackFileNamesTest, TitlesThatCleanAlikeCountAsRepeats)
{
    EXPECT_EQ(Names({"a/b", "a?b", "a:b"}), Expected({"a_b.mp3", "a_b (2).mp3", "a_b (3).mp3"}));
}

// A disk that folds case (Windows, FAT or NTFS anywhere) keeps one file of
// names that differ only in letter case. It compares them a character at a
// time, by a one-to-one table: "ß" is no "ss" there, so "Straße" and
// "STRASSE" are two files. Each character goes by its upper case, then its
// lower case, the same in every locale: "ẞ" and "ß" are one, final "ς" and
// "σ", dotless "ı" and "i" (its upper case is "I"), and "İ" and "i" (its
// lower case); nothing is normalized.
TEST(TrackFileNamesTest, NamesThatDifferOnlyInCaseAreRepeats)
{
    const struct
    {
        const char *Case;
        std::vector<std::string> Titles;
        std::vector<std::string> Names;
    } Cases[] = {
        {"Cyrillic", {"Эхо", "ЭХО", "эХо"}, {"Эхо.mp3", "ЭХО (2).mp3", "эХо (3).mp3"}},
        {"Latin", {"Echo", "ECHO", "echo"}, {"Echo.mp3", "ECHO (2).mp3", "echo (3).mp3"}},
        {"yo", {"Ёлка", "ёЛКА", "Елка"}, {"Ёлка.mp3", "ёЛКА (2).mp3", "Елка.mp3"}},
        {"sharp s",
         {"Straße", "STRASSE", "strasse", "STRAẞE"},
         {"Straße.mp3", "STRASSE.mp3", "strasse (2).mp3", "STRAẞE (2).mp3"}},
        {"sigma", {"ΟΔΟΣ", "οδος", "οδοσ"}, {"ΟΔΟΣ.mp3", "οδος (2).mp3", "οδοσ (3).mp3"}},
        {"dotted I", {"İzmir", "izmir", "IZMIR"}, {"İzmir.mp3", "izmir (2).mp3", "IZMIR (3).mp3"}},
        {"dotless i", {"ıspanak", "ISPANAK"}, {"ıspanak.mp3", "ISPANAK (2).mp3"}},
        {"signs",
         {"\u212a", "k", "\u2126", "ω"},
         {"\u212a.mp3", "k (2).mp3", "\u2126.mp3", "ω (2).mp3"}},
        {"accents", {"Café", "CAFÉ", "Cafe\u0301"}, {"Café.mp3", "CAFÉ (2).mp3", "Cafe\u0301.mp3"}},
        // The extension folds too, and a numbered name taken in other letters is passed over.
        {"numbers", {"Эхо", "эхо (2)", "ЭХО"}, {"Эхо.mp3", "эхо (2).mp3", "ЭХО (3).mp3"}},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(Names(Case.Titles), Case.Names) << Case.Case;
}

TEST(NameBookTest, FoldersAndExtensionsFoldTooAndNamesKeepTheirLetters)
{
    TNameBook Book;
    EXPECT_EQ(Book.Claim("Кот/Эхо.mp3"), "Кот/Эхо.mp3");
    EXPECT_EQ(Book.Claim("КОТ/эхо.MP3"), "КОТ/эхо (2).MP3");
    EXPECT_EQ(Book.Claim("кот/Дождь.mp3"), "кот/Дождь.mp3");
    EXPECT_EQ(Book.Claim("Пёс/Эхо.mp3"), "Пёс/Эхо.mp3");
    EXPECT_EQ(Book.Claim("ПЁС/ЭХО.mp3"), "ПЁС/ЭХО (2).mp3");
    EXPECT_EQ(Book.Claim("a/B/c"), "a/B/c");
    EXPECT_EQ(Book.Claim("A/b/C"), "A/b/C (2)");
}

TEST(TrackFileNamesTest, ANumberedNameAlreadyTakenIsPassedOver)
{
    // The third title is literally "Эхо (2)", so the fourth cannot have it.
    EXPECT_EQ(Names({"Эхо", "Эхо (2)", "Эхо", "Эхо"}),
              Expected({"Эхо.mp3", "Эхо (2).mp3", "Эхо (3).mp3", "Эхо (4).mp3"}));
    EXPECT_EQ(Names({"Эхо", "Эхо", "Эхо (2)"}),
              Expected({"Эхо.mp3", "Эхо (2).mp3", "Эхо (2) (2).mp3"}));
}

TEST(TrackPathTest, FolderJoinedOnce)
{
    const std::string Name = "Эхо.mp3";
    EXPECT_EQ(TrackPath("", Name), "Эхо.mp3");
    EXPECT_EQ(TrackPath("music", Name), "music/Эхо.mp3");
    EXPECT_EQ(TrackPath("music/", Name), "music/Эхо.mp3");
}

TEST(TrackFileNamesTest, TwentyThousandEqualTitlesEachGetTheirOwnNumber)
{
    const std::vector<std::string> Titles(20000, "Эхо");
    const std::vector<std::string> Got = Names(Titles);
    ASSERT_EQ(Got.size(), Titles.size());
    EXPECT_EQ(Got[0], "Эхо.mp3");
    EXPECT_EQ(Got[1], "Эхо (2).mp3");
    EXPECT_EQ(Got.back(), "Эхо (20000).mp3");
    EXPECT_EQ(std::set<std::string>(Got.begin(), Got.end()).size(), 20000u);
}

TEST(TrackFileNamesTest, ARaisedCancelFlagEndsTheNamingEarly)
{
    const std::vector<std::string> Titles(20000, "Эхо");
    const std::atomic<bool> Cancel{true};
    EXPECT_LT(Names(Titles, &Cancel).size(), Titles.size());
}

TEST(TemplateTest, FieldsAreFilledAndCleaned)
{
    const TTrackFields Fields{7, 120, "Дождь/ливень?", "Кот:Баюн", "77"};
    struct TCase
    {
        const char *Template;
        std::optional<std::string> Path;
    };
    const TCase Cases[] = {
        {"{title}.mp3", "Дождь_ливень_.mp3"},
        {"{n} {title}.mp3", "007 Дождь_ливень_.mp3"},
        {"{uploader}/{title}.mp3", "Кот_Баюн/Дождь_ливень_.mp3"},
        {"{journal}//{n}.mp3", "77/007.mp3"},
        {"a?b/{n}", "a_b/007"},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(ExpandTemplate(Case.Template, Fields), Case.Path) << Case.Template;
}

TEST(TemplateTest, FieldsOfDotsOrNothingStayInsideTheFolder)
{
    const TTemplateCase Cases[] = {
        {"..", "u", "{title}", "__"},
        {".", "u", "{title}/x.mp3", "_/x.mp3"},
        {"", "u", "{title}.mp3", "Композиция 3.mp3"},
        {"..", "u", "{title}.mp3", "_..mp3"},
        {"t", "..", "{uploader}/{title}.mp3", "__/t.mp3"},
        {"t", "", "{uploader}/{title}.mp3", "_/t.mp3"},
        {"t", "", "{uploader}{journal}.mp3", "_mp3"},
    };
    ExpectPaths(Cases);
}

// Every component, a folder too, copies to a Windows disk: a device's name
// gets "_" after it, a last dot or blank becomes "_". Only a component's end
// and its part before the first dot matter.
TEST(TemplateTest, ComponentsAreSafeOnWindows)
{
    const TTemplateCase Cases[] = {
        {"t", "CON", "{uploader}/{title}.mp3", "CON_/t.mp3"},
        {"t", "Lpt1.x", "{uploader}/{title}.mp3", "Lpt1_.x/t.mp3"},
        {"t", "trail. ", "{uploader}/{title}.mp3", "trail._/t.mp3"},
        {"t", "u", "aux/nul/{title}.mp3", "aux_/nul_/t.mp3"},
        {"t", "u", "{uploader}.", "u_"},
        {"nul", "u", "{title}", "nul_"},
        {"nul", "u", "{title}.mp3", "nul_.mp3"},
        {"COM1 ", "u", "{title}.mp3", "COM1_ .mp3"},
        {"Nul.txt", "u", "{title}.mp3", "Nul_.txt.mp3"},
        {"CON", "u", "{n} {title}.mp3", "03 CON.mp3"},
        {"CON", "u", "{title} {n}.mp3", "CON 03.mp3"},
        {"a.b.", "u", "{title}.mp3", "a.b..mp3"},
        {"a.b.", "u", "{title}", "a.b_"},
        {"a. ", "u", "{title}/{n}", "a._/03"},
    };
    ExpectPaths(Cases);
}

// No component can be a name of the download's own files beside a target:
// NAME.part, .NAME.part.validator, .NAME.orvella-PID-TAG.part. A name that
// ends ".part", in any letter case, gets "_" after it; a first "." is "_"
// already. Otherwise, with -c, the track "x" took the finished file of the
// track "x.part" for its partial file.
TEST(TemplateTest, NoComponentIsANameOfTheDownloadsOwnFiles)
{
    const TTemplateCase Cases[] = {
        {"x.part", "u", "{title}", "x.part_"},
        {"x.PART", "u", "{title}", "x.PART_"},
        {"x.Part.", "u", "{title}", "x.Part_"},
        {"x", "u", "{title}.part", "x.part_"},
        {"x", "u", "{title}.mp3.part", "x.mp3.part_"},
        {"t", "x.part", "{uploader}/{title}", "x.part_/t"},
        {"nul.part", "u", "{title}", "nul_.part_"},
        {".x.part.validator", "u", "{title}", "_x.part.validator"},
        {".x.orvella-12-AbC123.part", "u", "{title}", "_x.orvella-12-AbC123.part_"},
        {"x~0123456789abcdef.part", "u", "{title}", "x~0123456789abcdef.part_"},
        // Only the end ".part" is the partial file's.
        {"x.part", "u", "{title}.mp3", "x.part.mp3"},
        {"x.parts", "u", "{title}", "x.parts"},
        {"part", "u", "{title}", "part"},
        {"x_part", "u", "{title}", "x_part"},
    };
    ExpectPaths(Cases);
}

TEST(TrackFileNamesTest, RepeatsOfAReservedNameKeepTheirUnderscore)
{
    std::vector<TTrackFields> Fields;
    for (const char *Title : {"x.part", "x.PART", "x", "x.part_"})
        Fields.push_back({static_cast<int>(Fields.size()) + 1, 4, Title, "u", "7"});
    TNameBook Book;
    EXPECT_EQ(
        TrackFileNames("{title}", Fields, Book),
        (std::vector<std::optional<std::string>>{"x.part_", "x (2).PART_", "x", "x (3).part_"}));
    // A long one stays within the limit with its "_".
    const TTrackFields Long{1, 1, Repeated("я", 200) + ".part", "u", {}};
    EXPECT_EQ(ExpandTemplate("{title}", Long), Repeated("я", 124) + ".part_");
}

TEST(TrackFileNamesTest, RepeatsOfADeviceNameAreNumberedAfterItsUnderscore)
{
    EXPECT_EQ(Names({"CON", "con", "CON_"}),
              Expected({"CON_.mp3", "con_ (2).mp3", "CON_ (3).mp3"}));
}

TEST(TemplateTest, ALongComponentIsCutToWhatAFileSystemTakes)
{
    const TTrackFields Fields{1, 1, Repeated("я", 300), "u", {}};
    const std::optional<std::string> Path = ExpandTemplate("{title}.mp3", Fields);
    ASSERT_TRUE(Path);
    EXPECT_EQ(*Path, Repeated("я", 125) + ".mp3");
    // Cut where a dot follows: the cut end is made safe, within the limit.
    const TTrackFields Dotted{1, 1, std::string(252, 'a') + "....", "u", {}};
    EXPECT_EQ(ExpandTemplate("{title}", Dotted), std::string(252, 'a') + ".._");
    const TTrackFields Device{1, 1, "CON" + std::string(300, ' '), "u", {}};
    EXPECT_EQ(ExpandTemplate("{title}.mp3", Device), "CON_" + std::string(247, ' ') + ".mp3");
}

TEST(NameBookTest, RepeatsInSubfoldersAndWithoutExtension)
{
    TNameBook Book;
    EXPECT_EQ(Book.Claim("a/x.mp3"), "a/x.mp3");
    EXPECT_EQ(Book.Claim("b/x.mp3"), "b/x.mp3");
    EXPECT_EQ(Book.Claim("a/x.mp3"), "a/x (2).mp3");
    EXPECT_EQ(Book.Claim("a.b/x"), "a.b/x");
    EXPECT_EQ(Book.Claim("a.b/x"), "a.b/x (2)");
    EXPECT_EQ(Book.Claim(".mp3"), ".mp3");
    EXPECT_EQ(Book.Claim(".mp3"), ".mp3 (2)");
}

TEST(TrackFileNamesTest, NumberedNamesStayWithinTheLimitAndEmptyTitlesAreNamed)
{
    const std::string Long = Repeated("ж", 200);
    const std::vector<std::string> Got = Names({Long, Long, "", ""});
    ASSERT_EQ(Got.size(), 4u);
    EXPECT_EQ(Got[0], Repeated("ж", 125) + ".mp3");
    EXPECT_EQ(Got[1], Repeated("ж", 123) + " (2).mp3");
    EXPECT_EQ(Got[2], "Композиция 3.mp3");
    EXPECT_EQ(Got[3], "Композиция 4.mp3");
    for (const std::string &Name : Got)
        EXPECT_LE(Name.size(), 255u);
}
