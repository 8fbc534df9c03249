#include "cli/TrackFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ChosenTracksTest, Table)
{
    struct TCase
    {
        const char *Name;
        std::vector<int> Asked;
        bool All;
        int Count;
        std::optional<std::vector<int>> Chosen;
    };
    const TCase Cases[] = {
        {"all", {}, true, 3, std::vector<int>{1, 2, 3}},
        {"all of none", {}, true, 0, std::vector<int>{}},
        {"order kept", {3, 1}, false, 3, std::vector<int>{3, 1}},
        {"repeats once", {2, 1, 2, 2}, false, 3, std::vector<int>{2, 1}},
        {"last one", {3}, false, 3, std::vector<int>{3}},
        {"past the end", {1, 4}, false, 3, std::nullopt},
        {"zero", {0}, false, 3, std::nullopt},
        {"none asked is all", {}, false, 2, std::vector<int>{1, 2}},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(ChosenTracks(Case.Asked, Case.All, Case.Count), Case.Chosen) << Case.Name;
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
