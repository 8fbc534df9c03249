#include "text/Utf8Cut.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace
{
std::string Repeated(const std::string &Piece, int Count)
{
    std::string Text;
    for (int I = 0; I < Count; ++I)
        Text += Piece;
    return Text;
}

TEST(CutAtCharacter, NeverSplitsWhatAReaderSeesAsOneCharacter)
{
    const struct
    {
        const char *Case;
        std::string Text;
        std::size_t Limit;
        std::string Kept;
    } Cases[] = {
        {"short enough", "abc", 3, "abc"},
        {"ASCII", "abcdef", 4, "abcd"},
        {"inside a two-byte letter", "aжж", 4, "aж"},
        {"on a two-byte boundary", "aжж", 3, "aж"},
        {"inside a four-byte character", "a🎵", 4, "a"},
        // e + combining acute: the cut goes before the letter, not between it and its mark.
        {"a letter and its mark", "ae\u0301e\u0301", 5, "ae\u0301"},
        {"joined emoji", "a👩‍👩‍👧", 12, "a"},
        {"nothing fits", "ж", 1, ""},
        {"no room", "abc", 0, ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(CutAtCharacter(Case.Text, Case.Limit), Case.Kept) << Case.Case;
}

TEST(CutAtCharacter, ACutNameCutsToItselfAgain)
{
    const std::string Text = "ab" + Repeated("e\u0301", 100);
    for (std::size_t Limit = 0; Limit <= Text.size(); ++Limit)
    {
        const std::string_view Kept = CutAtCharacter(Text, Limit);
        ASSERT_LE(Kept.size(), Limit);
        EXPECT_EQ(CutAtCharacter(Kept, Limit), Kept);
        EXPECT_EQ(CutAtCharacter(Text, Kept.size()), Kept);
    }
}
} // namespace
