#include "app/FitText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct TShortCase
{
    const char *Name;
    QString Text;
    int Limit;
    QString Expected;
};

TEST(FitText, ShortTextCutsBetweenCharactersAndMarksTheCut)
{
    const QString E = QString::fromUtf8("е\u0301"); // a letter and its accent: one character
    const QString Face = QString::fromUtf8("\U0001F600");
    const TShortCase Cases[] = {
        {"fits", "abc", 3, "abc"},
        {"cut", "abcdef", 4, QString::fromUtf8("abc…")},
        {"accent kept with its letter", "ab" + E + "cd", 4, QString::fromUtf8("ab…")},
        {"accent whole before the cut", "a" + E + "cdef", 5, "a" + E + QString::fromUtf8("c…")},
        {"a pair never split", "ab" + Face + "cd", 4, QString::fromUtf8("ab…")},
    };
    for (const auto &Case : Cases)
    {
        EXPECT_EQ(ShortText(Case.Text, Case.Limit), Case.Expected) << Case.Name;
        EXPECT_LE(ShortText(Case.Text, Case.Limit).size(), Case.Limit) << Case.Name;
    }
}

TEST(FitText, AHugeServiceFieldIsDecodedOnlyAsFarAsItIsShown)
{
    bool Cut = false;
    const std::string Huge(50 << 20, '\xC0'); // "А" in Windows-1251
    const QString Shown = ShortServiceText(Huge, 10, &Cut);
    EXPECT_TRUE(Cut);
    EXPECT_EQ(Shown, QString::fromUtf8("ААААААААА…"));
    EXPECT_EQ(ShortServiceText("\xC0\xC1", 10, &Cut), QString::fromUtf8("АБ"));
    EXPECT_FALSE(Cut);
}

TEST(FitText, AHugeDecodedFieldIsMadeTextOnlyAsFarAsItIsShown)
{
    struct TCase
    {
        const char *Name;
        std::string Text;
        QString Expected;
        bool Cut;
    };
    std::string Cyrillic;
    for (int I = 0; I < (25 << 20); ++I)
        Cyrillic += "\xD0\x90"; // "А"
    std::string Faces;
    for (int I = 0; I < 100; ++I)
        Faces += "\xF0\x9F\x98\x80";
    const TCase Cases[] = {
        {"huge", Cyrillic, QString::fromUtf8("ААААААААА…"), true},
        {"four bytes a character, cut inside one", Faces,
         QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80…"),
         true},
        {"short", "\xD0\x90\xD0\x91", QString::fromUtf8("АБ"), false},
        {"empty", "", QString(), false},
    };
    for (const TCase &Case : Cases)
    {
        bool Cut = !Case.Cut;
        EXPECT_EQ(ShortUtf8Text(Case.Text, 10, &Cut), Case.Expected) << Case.Name;
        EXPECT_EQ(Cut, Case.Cut) << Case.Name;
    }
}

TEST(FitText, WrappedTextBreaksAtSpacesAndLongWordsBetweenCharacters)
{
    EXPECT_EQ(WrappedText("one two three four", 9), "one two\nthree\nfour");
    EXPECT_EQ(WrappedText("abcdefghij", 4), "abcd\nefgh\nij");
    EXPECT_EQ(WrappedText("title\nhttp://a", 80), "title\nhttp://a");
    EXPECT_EQ(WrappedText("", 80), "");
}
} // namespace
