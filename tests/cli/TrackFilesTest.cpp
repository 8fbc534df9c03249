#include "cli/TrackFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
        {"1--", std::nullopt, "1--"},
        {"-", std::nullopt, "-"},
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
