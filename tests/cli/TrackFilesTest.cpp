#include "cli/TrackFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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

TEST(TrackFileNamesTest, ANumberedNameAlreadyTakenIsPassedOver)
{
    // The third title is literally "Эхо (2)", so the fourth cannot have it.
    EXPECT_EQ(Names({"Эхо", "Эхо (2)", "Эхо", "Эхо"}),
              Expected({"Эхо.mp3", "Эхо (2).mp3", "Эхо (3).mp3", "Эхо (4).mp3"}));
    EXPECT_EQ(Names({"Эхо", "Эхо", "Эхо (2)"}),
              Expected({"Эхо.mp3", "Эхо (2).mp3", "Эхо (2) (2).mp3"}));
}

TEST(TrackRangesTest, ParsedItemsAndTheFirstBadOne)
{
    const struct
    {
        const char *Text;
        std::optional<std::vector<TTrackRange>> Ranges;
        const char *BadItem;
    } Cases[] = {
        {"7", std::vector<TTrackRange>{{7, 7}}, ""},
        {"1-3,7,10-", std::vector<TTrackRange>{{1, 3}, {7, 7}, {10, 0}}, ""},
        {"2-2", std::vector<TTrackRange>{{2, 2}}, ""},
        {"0-", std::vector<TTrackRange>{{0, 0}}, ""}, // a number, told wrong against the playlist
        {"3-1", std::nullopt, "3-1"},
        {"-3", std::nullopt, "-3"},
        {"1-2-3", std::nullopt, "1-2-3"},
        {"1,,2", std::nullopt, ""},
        {"1, 2", std::nullopt, " 2"},
        {"1-x", std::nullopt, "1-x"},
        {"1234567890", std::nullopt, "1234567890"},
        {"", std::nullopt, ""},
    };
    for (const auto &Case : Cases)
    {
        std::string BadItem = "unset";
        EXPECT_EQ(ParseTrackRanges(Case.Text, BadItem), Case.Ranges) << Case.Text;
        if (!Case.Ranges)
        {
            EXPECT_EQ(BadItem, Case.BadItem) << Case.Text;
        }
    }
}

TEST(ChosenTracksTest, Table)
{
    struct TCase
    {
        const char *Name;
        std::vector<TTrackRange> Asked;
        bool All;
        int Count;
        std::optional<std::vector<int>> Chosen;
        std::optional<int> Wrong;
    };
    const TCase Cases[] = {
        {"all", {}, true, 3, std::vector<int>{1, 2, 3}, {}},
        {"all of none", {}, true, 0, std::vector<int>{}, {}},
        {"order kept", {{3, 3}, {1, 1}}, false, 3, std::vector<int>{3, 1}, {}},
        {"repeats once", {{2, 2}, {1, 1}, {2, 2}, {2, 2}}, false, 3, std::vector<int>{2, 1}, {}},
        {"last one", {{3, 3}}, false, 3, std::vector<int>{3}, {}},
        {"past the end", {{1, 1}, {4, 4}}, false, 3, std::nullopt, 4},
        {"zero", {{0, 0}}, false, 3, std::nullopt, 0},
        {"none asked is all", {}, false, 2, std::vector<int>{1, 2}, {}},
        {"a range and its repeats", {{2, 4}, {1, 3}}, false, 5, std::vector<int>{2, 3, 4, 1}, {}},
        {"open end runs to the last", {{4, 0}, {1, 1}}, false, 5, std::vector<int>{4, 5, 1}, {}},
        {"open end at the last", {{5, 0}}, false, 5, std::vector<int>{5}, {}},
        {"open end past the last", {{6, 0}}, false, 5, std::nullopt, 6},
        {"range past the end names its end", {{4, 9}}, false, 5, std::nullopt, 9},
        {"many open ranges cost one pass",
         {{1, 0}, {1, 0}, {1, 0}},
         false,
         3,
         std::vector<int>{1, 2, 3},
         {}},
    };
    for (const TCase &Case : Cases)
    {
        EXPECT_EQ(ChosenTracks(Case.Asked, Case.All, Case.Count), Case.Chosen) << Case.Name;
        if (!Case.All)
        {
            EXPECT_EQ(FirstWrongTrack(Case.Asked, Case.Count), Case.Wrong) << Case.Name;
        }
    }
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

TEST(TemplateTest, ProblemsAreToldAndSoundTemplatesPass)
{
    struct TCase
    {
        const char *Template;
        bool Sound;
    };
    const TCase Cases[] = {
        {"{title}.mp3", true},
        {"{n} {title}.mp3", true},
        {"{uploader}/{journal}/{title}.mp3", true},
        {"", false},
        {"/tmp/{title}.mp3", false},
        {"../{title}.mp3", false},
        {"a/../{title}.mp3", false},
        {"./{title}.mp3", false},
        {"{title}/", false},
        {"{artist}.mp3", false},
        {"{title.mp3", false},
        {"title}.mp3", false},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(!TemplateProblem(Case.Template), Case.Sound) << Case.Template;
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
    struct TCase
    {
        const char *Title;
        const char *Uploader;
        const char *Template;
        const char *Path;
    };
    const TCase Cases[] = {
        {"..", "u", "{title}", "_."},
        {".", "u", "{title}/x.mp3", "_/x.mp3"},
        {"", "u", "{title}.mp3", "Композиция 3.mp3"},
        {"..", "u", "{title}.mp3", "_..mp3"},
        {"t", "..", "{uploader}/{title}.mp3", "_./t.mp3"},
        {"t", "", "{uploader}/{title}.mp3", "_/t.mp3"},
        {"t", "", "{uploader}{journal}.mp3", "_mp3"},
    };
    for (const TCase &Case : Cases)
    {
        const TTrackFields Fields{3, 10, Case.Title, Case.Uploader, {}};
        EXPECT_EQ(ExpandTemplate(Case.Template, Fields), Case.Path)
            << Case.Template << " " << Case.Title << " " << Case.Uploader;
    }
}

TEST(TemplateTest, ALongComponentIsCutToWhatAFileSystemTakes)
{
    const TTrackFields Fields{1, 1, Repeated("я", 300), "u", {}};
    const std::optional<std::string> Path = ExpandTemplate("{title}.mp3", Fields);
    ASSERT_TRUE(Path);
    EXPECT_EQ(*Path, Repeated("я", 125) + ".mp3");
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
