// Inputs that fuzzing found to break a function, kept so they never break it again.

#include "search/FunctionsPlus.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// The replacement met what followed it to make the pattern again, each time
// with more text behind it: the function never returned and ate all memory.
TEST(FuzzRegressionTest, AReplacementThatRegrowsThePatternEnds)
{
    const std::string Found[][3] = {
        {"aa" + std::string(10, '\xFF') + "~", "a\xFF",
         "\xFF\xFF\xFA" + std::string(10, '\xFF') + std::string("\0\xFF\0aBbaaa\0aaa", 13)},
        {"aab", "ab", "bbaa"}, // the same, made small
    };
    for (const auto &[Source, Pattern, Replacement] : Found)
        EXPECT_THROW(ReplaceEvery(Source, Pattern, Replacement), std::length_error);

    // A longer replacement that ends is still replaced to the end.
    EXPECT_EQ(ReplaceEvery("bba", "ba", "aab"), "aaaabb");
    EXPECT_EQ(ReplaceEvery("ab", "ab", "bbaa"), "bbaa");
}
} // namespace
