#include "cli/TerminalText.h"
#include "cli/ProgressBoard.h"

#include <gtest/gtest.h>

TEST(VisibleTextTest, ControlsBecomeVisibleStandIns)
{
    struct TCase
    {
        QString Text;
        bool KeepTabs;
        QString Shown;
    };
    const TCase Cases[] = {
        {QStringLiteral("a\x1b]0;title\x07z"), false, QStringLiteral("a\u241b]0;title\u2407z")},
        {QStringLiteral("x\x1b[2Jy"), false, QStringLiteral("x\u241b[2Jy")},
        {QStringLiteral("a\bb\rc\nd"), false, QStringLiteral("a\u2408b\u240dc\u240ad")},
        {QStringLiteral("a\tb"), false, QStringLiteral("a\u2409b")},
        {QStringLiteral("a\tb"), true, QStringLiteral("a\tb")},
        {QStringLiteral("del\x7f"), true, QStringLiteral("del\u2421")},
        {QStringLiteral("c1\u0080\u009b\u009f"), false, QStringLiteral("c1\ufffd\ufffd\ufffd")},
        {QStringLiteral("Ёжик \u00a0 №3"), false, QStringLiteral("Ёжик \u00a0 №3")},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(VisibleText(Case.Text, Case.KeepTabs), Case.Shown) << Case.Text.toStdString();
}

TEST(JSONStringTest, EscapesAsJSONDoesAndControlsBeyond)
{
    struct TCase
    {
        QString Text;
        std::string JSON;
    };
    const TCase Cases[] = {
        {QStringLiteral("Эхо"), "\"Эхо\""},
        {QStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\""},
        {QStringLiteral("\n\r\t"), "\"\\n\\r\\t\""},
        {QStringLiteral("\x1b[2J\x07"), "\"\\u001b[2J\\u0007\""},
        {QStringLiteral("\x7f\u0085\u009b"), "\"\\u007f\\u0085\\u009b\""},
        {QStringLiteral("😀"), "\"😀\""},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(JSONString(Case.Text), Case.JSON);
}

TEST(ProgressLineTest, NeverWiderThanTheTerminal)
{
    const QString Long = QString(200, QChar(u'ж'));
    for (int Width : {20, 30, 40, 60, 80, 120})
    {
        for (std::int64_t Total : {std::int64_t(-1), std::int64_t(50'000'000)})
        {
            const QString Line = ProgressLine(Long, 1'000'000, Total, 3.0, Width);
            EXPECT_LE(DisplayWidth(Line), Width) << Width << " " << Line.toStdString();
            EXPECT_TRUE(Line.contains(u'…')) << Line.toStdString();
        }
    }
    const QString Line =
        ProgressLine(QStringLiteral("Эхо.mp3"), 1024 * 1024, 4 * 1024 * 1024, 2.0, 100);
    EXPECT_EQ(Line, QStringLiteral("Эхо.mp3  1,0 МБ из 4,0 МБ  25%  512,0 КБ/с  осталось 0:06"));
}
