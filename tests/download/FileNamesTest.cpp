#include "download/FileNames.h"

#include <gtest/gtest.h>

TEST(ProposedFileName, CleansWhatCannotStandInAName)
{
    const struct
    {
        QString Title;
        QString Name;
    } Cases[] = {
        {QStringLiteral("Song"), QStringLiteral("Song.mp3")},
        {QStringLiteral(""), QStringLiteral(".mp3")},
        {QStringLiteral("Кино - Группа крови"), QStringLiteral("Кино - Группа крови.mp3")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd.mp3")},
        {QStringLiteral("/abs/path"), QStringLiteral("_abs_path.mp3")},
        {QStringLiteral("a\\b"), QStringLiteral("a_b.mp3")},
        {QStringLiteral("Live: 1999"), QStringLiteral("Live_ 1999.mp3")},
        {QStringLiteral("\"Quoted\" <b> a|b *? "), QStringLiteral("_Quoted_ _b_ a_b __ .mp3")},
        {QStringLiteral("tab\there\nnul") + QChar(0) + QStringLiteral("x\x1f\x7f"),
         QStringLiteral("tab_here_nul_x__.mp3")},
        {QStringLiteral("AC/DC & Ёлка"), QStringLiteral("AC_DC & Ёлка.mp3")},
        {QStringLiteral("Ünïcödé 🎵"), QStringLiteral("Ünïcödé 🎵.mp3")},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ProposedFileName(Case.Title), Case.Name) << Case.Title.toStdString();
}
