#include "download/FileNames.h"

#include "text/Win1251.h"

#include <QFile>

#include <gtest/gtest.h>

namespace
{
qsizetype Bytes(const QString &Name)
{
    return QFile::encodeName(Name).size();
}
} // namespace

TEST(ProposedFileName, CleansWhatCannotStandInAName)
{
    const struct
    {
        QString Title;
        QString Name;
    } Cases[] = {
        {QStringLiteral("Song"), QStringLiteral("Song.mp3")},
        {QStringLiteral("Кино - Группа крови"), QStringLiteral("Кино - Группа крови.mp3")},
        {QStringLiteral("/abs/path"), QStringLiteral("_abs_path.mp3")},
        {QStringLiteral("a\\b"), QStringLiteral("a_b.mp3")},
        {QStringLiteral("Live: 1999"), QStringLiteral("Live_ 1999.mp3")},
        {QStringLiteral("\"Quoted\" <b> a|b *? "), QStringLiteral("_Quoted_ _b_ a_b __ .mp3")},
        {QStringLiteral("tab\there\nnul") + QChar(0) + QStringLiteral("x\x1f\x7f"),
         QStringLiteral("tab_here_nul_x__.mp3")},
        {QStringLiteral("AC/DC & Ёлка"), QStringLiteral("AC_DC & Ёлка.mp3")},
        {QStringLiteral("Ünïcödé 🎵"), QStringLiteral("Ünïcödé 🎵.mp3")},
        {QStringLiteral("a.b."), QStringLiteral("a.b..mp3")},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ProposedFileName(Case.Title, 1), Case.Name) << Case.Title.toStdString();
}

// No proposed name is hidden, holds a control character, or leaves the folder.
TEST(ProposedFileName, EveryNameIsVisible)
{
    const struct
    {
        QString Title;
        QString Name;
    } Cases[] = {
        {QStringLiteral(""), QStringLiteral("Композиция 7.mp3")},
        {QStringLiteral("   "), QStringLiteral("Композиция 7.mp3")},
        {QStringLiteral("."), QStringLiteral("_.mp3")},
        {QStringLiteral(".."), QStringLiteral("_..mp3")},
        {QStringLiteral("...."), QStringLiteral("_....mp3")},
        {QStringLiteral("../../x"), QStringLiteral("_._.._x.mp3")},
        {QStringLiteral(".hidden"), QStringLiteral("_hidden.mp3")},
        // 0x98 is no letter in Windows-1251: it decodes to the C1 control U+0098.
        {FromWin1251("a\x98z"), QStringLiteral("a_z.mp3")},
        {QStringLiteral("c1") + QChar(0x80) + QChar(0x9F) + QStringLiteral("end"),
         QStringLiteral("c1__end.mp3")},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ProposedFileName(Case.Title, 7), Case.Name) << Case.Title.toStdString();
}

TEST(ProposedFileName, LongTitlesAreCutToTheNameLimitKeepingTheExtension)
{
    const QString Cyrillic(126, QChar(u'ж')); // 252 bytes in UTF-8
    const struct
    {
        const char *Case;
        QString Title;
        QString Name;
    } Cases[] = {
        {"Latin at the limit", QString(251, u'a'), QString(251, u'a') + ".mp3"},
        {"Latin over it", QString(300, u'a'), QString(251, u'a') + ".mp3"},
        // 125 letters are 250 bytes; a 126th would split inside the limit.
        {"Cyrillic over it", Cyrillic, QString(125, u'ж') + ".mp3"},
        {"Cyrillic on the boundary", QStringLiteral("a") + Cyrillic,
         QStringLiteral("a") + QString(125, u'ж') + ".mp3"},
        // e + combining acute: the accent never parts from its letter.
        {"combining marks", QStringLiteral("a") + QStringLiteral("e\u0301").repeated(100),
         QStringLiteral("a") + QStringLiteral("e\u0301").repeated(83) + ".mp3"},
        {"four-byte characters", QStringLiteral("🎵").repeated(80),
         QStringLiteral("🎵").repeated(62) + ".mp3"},
    };
    for (const auto &Case : Cases)
    {
        const QString Name = ProposedFileName(Case.Title, 1);
        EXPECT_EQ(Name, Case.Name) << Case.Case;
        EXPECT_LE(Bytes(Name), MaxFileNameBytes) << Case.Case;
    }
}

TEST(FittedFileName, TheTailStaysWhole)
{
    const QString Name = FittedFileName(QString(300, u'я'), QStringLiteral(" (12).mp3"));
    EXPECT_TRUE(Name.endsWith(QStringLiteral("я (12).mp3")));
    EXPECT_EQ(Bytes(Name), 255); // 123 letters of 2 bytes and 9 of the tail
}
