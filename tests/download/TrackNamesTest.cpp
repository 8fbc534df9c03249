#include "download/TrackNames.h"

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
