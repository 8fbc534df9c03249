#include "cli/TerminalText.h"
#include "cli/ProgressBoard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

TEST(VisibleTextTest, ControlsBecomeVisibleStandIns)
{
    struct TCase
    {
        std::string Text;
        bool KeepTabs;
        std::string Shown;
    };
    const TCase Cases[] = {
        {"a\x1b]0;title\x07z", false, "a\u241b]0;title\u2407z"},
        {"x\x1b[2Jy", false, "x\u241b[2Jy"},
        {"a\bb\rc\nd", false, "a\u2408b\u240dc\u240ad"},
        {"a\tb", false, "a\u2409b"},
        {"a\tb", true, "a\tb"},
        {"del\x7f", true, "del\u2421"},
        {"c1\u0080\u009b\u009f", false, "c1\ufffd\ufffd\ufffd"},
        {"Ёжик \u00a0 №3", false, "Ёжик \u00a0 №3"},
        {std::string("nul\0end", 7), false, "nul\u2400end"},
        // Bytes that are not UTF-8 reach the terminal as U+FFFD, never raw.
        {"a\xff\x9b"
         "b\xe2\x82",
         false,
         "a\ufffd\ufffd"
         "b\ufffd"},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(VisibleText(Case.Text, Case.KeepTabs), Case.Shown) << Case.Text;
}

TEST(JSONStringTest, EscapesAsJSONDoesAndControlsBeyond)
{
    struct TCase
    {
        std::string Text;
        std::string JSON;
    };
    const TCase Cases[] = {
        {"Эхо", "\"Эхо\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t", "\"\\n\\r\\t\""},
        {"\x1b[2J\x07", "\"\\u001b[2J\\u0007\""},
        {"\x7f\u0085\u009b", "\"\\u007f\\u0085\\u009b\""},
        {"😀", "\"😀\""},
        {"a\xffz", "\"a\ufffdz\""},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(JSONString(Case.Text), Case.JSON);
}

TEST(ProgressLineTest, NeverWiderThanTheTerminal)
{
    std::string Long;
    for (int I = 0; I < 200; ++I)
        Long += "ж";
    for (int Width : {20, 30, 40, 60, 80, 120})
    {
        for (std::int64_t Total : {std::int64_t(-1), std::int64_t(50'000'000)})
        {
            const std::string Line = ProgressLine(Long, 1'000'000, Total, 3.0, Width);
            EXPECT_LE(DisplayWidth(Line), Width) << Width << " " << Line;
            EXPECT_NE(Line.find("…"), std::string::npos) << Line;
        }
    }
    const std::string Line = ProgressLine("Эхо.mp3", 1024 * 1024, 4 * 1024 * 1024, 2.0, 100);
    EXPECT_EQ(Line, "Эхо.mp3  1,0 МБ из 4,0 МБ  25%  512,0 КБ/с  осталось 0:06");
}
