#include "search/XMLPlus.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct TAttributeCase
{
    const char *What;
    std::string Line;
    const char *Name;
    const char *Value;
};

TEST(AttributeValue, FindsNameOnlyWhereItStandsAsAnAttribute)
{
    const TAttributeCase Cases[] = {
        {"ordinary", R"(<track artist="[bob]" title="Song" file="http://h/a.mp3"/>)", "file",
         "http://h/a.mp3"},
        {"at the start of the line", R"(file="x.mp3" title="t")", "file", "x.mp3"},
        {"after a tab", "<t\tfile=\"x.mp3\">", "file", "x.mp3"},
        {"after <", R"(<file="x.mp3">)", "file", "x.mp3"},
        {"title \"profile\" before the file", R"(<t title="profile" file="f.mp3">)", "file",
         "f.mp3"},
        {"name inside a longer name", R"(<t myfile="no" file="yes">)", "file", "yes"},
        {"name inside a value after a blank", R"(<t title="a file="  file="yes">)", "file", "yes"},
        {"name at the end of another name", R"(<t profile="no">)", "file", ""},
        {"name not followed by =\"", R"(<t file = "no" file="yes">)", "file", "yes"},
        {"value closing at the end of the line", R"(<t file="last")", "file", "last"},
        {"empty value", R"(<t file="" title="t">)", "file", ""},
        {"no closing quote", R"(<t file="x.mp3)", "file", ""},
        {"absent", R"(<t title="t">)", "file", ""},
        {"empty name", R"(<t file="x">)", "", ""},
        {"empty line", "", "file", ""},
        {"case matters", R"(<t FILE="x">)", "file", ""},
        {"bytes kept", "<t title=\"\xcf\xf0\xe8&amp;\">", "title", "\xcf\xf0\xe8&amp;"},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(AttributeValue(Case.Line, Case.Name), Case.Value);
    }
}

TEST(AttributeValue, ReadsPastAValueThatHoldsANameLikeText)
{
    // The title's value ends at the quote after its inner file=; the real
    // attribute follows later.
    EXPECT_EQ(AttributeValue(R"(<t title="a file="x" b" file="y">)", "file"), "y");
    EXPECT_EQ(AttributeValue(R"(<t title="a file="x" b" file="y">)", "title"), "a file=");
}
} // namespace
