#include "search/FunctionsPlus.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
struct TReplaceCase
{
    std::string Source;
    const char *Pattern;
    const char *Replacement;
    std::string Result;
};

// What searching again from the first character after every replacement gives.
std::string ReplaceFromTheStartEachTime(std::string Text, const std::string &Pattern,
                                        const std::string &Replacement)
{
    for (auto At = Text.find(Pattern); At != std::string::npos; At = Text.find(Pattern))
        Text.replace(At, Pattern.size(), Replacement);
    return Text;
}

TEST(ReplaceEvery, SearchesAgainAfterEachReplacement)
{
    const TReplaceCase Cases[] = {
        {"abb", "ab", "a", "a"},
        {"aabb", "ab", "", ""},
        {"xaabby", "ab", "", "xy"},
        {"&quot;a&quot;&quot;", "&quot;", "\"", "\"a\"\""},
        {"&amp;quot;", "&quot;", "\"", "&amp;quot;"},
        {"&&quot;quot;", "&quot;", "\"", "&\"quot;"},
        {"&&quot;quot;", "&quot;", "&", "&&"},
        {"aaa", "aa", "b", "ba"},
        {"ab", "ab", "ba", "ba"},
        {"aab", "ab", "ba", "baa"},
        {"none here", "&quot;", "\"", "none here"},
        {"", "ab", "x", ""},
        {"abc", "", "x", "abc"},
        {"abc", "abc", "", ""},
        {"abc", "abcd", "", "abc"},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Source + " / " + Case.Pattern + " -> " + Case.Replacement);
        EXPECT_EQ(ReplaceEvery(Case.Source, Case.Pattern, Case.Replacement), Case.Result);
        if (*Case.Pattern)
        {
            EXPECT_EQ(Case.Result,
                      ReplaceFromTheStartEachTime(Case.Source, Case.Pattern, Case.Replacement));
        }
    }
}

TEST(ReplaceEvery, AgreesWithSearchingFromTheStartOnEveryShortText)
{
    // Every text of up to 8 letters over {a, b}, with patterns and replacements
    // that may combine with their surroundings.
    const std::pair<const char *, const char *> Pairs[] = {
        {"ab", "a"},  {"ab", "b"},  {"ab", ""},    {"aa", "a"},
        {"ab", "ba"}, {"aba", "b"}, {"ba", "aab"}, {"aab", "ba"}};
    for (const auto &[Pattern, Replacement] : Pairs)
        for (int Length = 0; Length <= 8; ++Length)
            for (int Bits = 0; Bits < (1 << Length); ++Bits)
            {
                std::string Text;
                for (int I = 0; I < Length; ++I)
                    Text += (Bits >> I) & 1 ? 'b' : 'a';
                ASSERT_EQ(ReplaceEvery(Text, Pattern, Replacement),
                          ReplaceFromTheStartEachTime(Text, Pattern, Replacement))
                    << Text << " / " << Pattern << " -> " << Replacement;
            }
}

TEST(ReplaceEvery, ReplacementHoldingThePatternIsOnePass)
{
    EXPECT_EQ(ReplaceEvery("a&b", "&", "&amp;"), "a&amp;b");
    EXPECT_EQ(ReplaceEvery("abab", "ab", "xaby"), "xabyxaby");
    EXPECT_EQ(ReplaceEvery("aa", "a", "a"), "aa");
}

TEST(ReplaceEvery, HandlesALongTextOfPatterns)
{
    std::string Many;
    for (int I = 0; I < 200000; ++I)
        Many += "&quot;";
    EXPECT_EQ(ReplaceEvery(Many, "&quot;", "\""), std::string(200000, '"'));
}
} // namespace
