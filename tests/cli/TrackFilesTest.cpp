#include "cli/TrackFiles.h"

#include <gtest/gtest.h>

namespace
{
std::vector<QString> Names(std::initializer_list<const char *> Titles)
{
    std::vector<QString> List;
    for (const char *Title : Titles)
        List.push_back(QString::fromUtf8(Title));
    return TrackFileNames(List);
}

std::vector<QString> Expected(std::initializer_list<const char *> Files)
{
    std::vector<QString> List;
    for (const char *File : Files)
        List.push_back(QString::fromUtf8(File));
    return List;
}
} // namespace

TEST(TrackFileNamesTest, RepeatsAreNumberedFromTwoInPlaylistOrder)
{
    EXPECT_EQ(Names({"Эхо", "Дождь", "Эхо", "Эхо"}),
              Expected({"Эхо.mp3", "Дождь.mp3", "Эхо (2).mp3", "Эхо (3).mp3"}));
}

TEST(TrackFileNamesTest, TitlesThatCleanAlikeCountAsRepeats)
{
    EXPECT_EQ(Names({"a/b", "a?b", "a:b"}), Expected({"a_b.mp3", "a_b (2).mp3", "a_b (3).mp3"}));
}

TEST(TrackFileNamesTest, ANumberedNameAlreadyTakenIsPassedOver)
{
    // The third title is literally "Эхо (2)", so the fourth cannot have it.
    EXPECT_EQ(Names({"Эхо", "Эхо (2)", "Эхо", "Эхо"}),
              Expected({"Эхо.mp3", "Эхо (2).mp3", "Эхо (3).mp3", "Эхо (4).mp3"}));
    EXPECT_EQ(Names({"Эхо", "Эхо", "Эхо (2)"}),
              Expected({"Эхо.mp3", "Эхо (2).mp3", "Эхо (2) (2).mp3"}));
}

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

TEST(TrackPathTest, FolderJoinedOnce)
{
    const QString Name = QString::fromUtf8("Эхо.mp3");
    EXPECT_EQ(TrackPath("", Name), "Эхо.mp3");
    EXPECT_EQ(TrackPath("music", Name), "music/Эхо.mp3");
    EXPECT_EQ(TrackPath("music/", Name), "music/Эхо.mp3");
}

TEST(TrackFileNamesTest, TwentyThousandEqualTitlesEachGetTheirOwnNumber)
{
    const std::vector<QString> Titles(20000, QString::fromUtf8("Эхо"));
    const std::vector<QString> Names = TrackFileNames(Titles);
    ASSERT_EQ(Names.size(), Titles.size());
    EXPECT_EQ(Names[0], QString::fromUtf8("Эхо.mp3"));
    EXPECT_EQ(Names[1], QString::fromUtf8("Эхо (2).mp3"));
    EXPECT_EQ(Names.back(), QString::fromUtf8("Эхо (20000).mp3"));
    EXPECT_EQ(QSet<QString>(Names.begin(), Names.end()).size(), 20000);
}

TEST(TrackFileNamesTest, ARaisedCancelFlagEndsTheNamingEarly)
{
    const std::vector<QString> Titles(20000, QString::fromUtf8("Эхо"));
    const std::atomic<bool> Cancel{true};
    EXPECT_LT(TrackFileNames(Titles, &Cancel).size(), Titles.size());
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
        EXPECT_EQ(!TemplateProblem(QString::fromUtf8(Case.Template)), Case.Sound) << Case.Template;
}

TEST(TemplateTest, FieldsAreFilledAndCleaned)
{
    const TTrackFields Fields{7, 120, QString::fromUtf8("Дождь/ливень?"),
                              QString::fromUtf8("Кот:Баюн"), QStringLiteral("77")};
    struct TCase
    {
        const char *Template;
        std::optional<QString> Path;
    };
    const TCase Cases[] = {
        {"{title}.mp3", QString::fromUtf8("Дождь_ливень_.mp3")},
        {"{n} {title}.mp3", QString::fromUtf8("007 Дождь_ливень_.mp3")},
        {"{uploader}/{title}.mp3", QString::fromUtf8("Кот_Баюн/Дождь_ливень_.mp3")},
        {"{journal}//{n}.mp3", QString::fromUtf8("77/007.mp3")},
        {"a?b/{n}", QString::fromUtf8("a_b/007")},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(ExpandTemplate(QString::fromUtf8(Case.Template), Fields), Case.Path)
            << Case.Template;
}

TEST(TemplateTest, FieldsOfDotsOrNothingStayInsideTheFolder)
{
    struct TCase
    {
        const char *Title;
        const char *Uploader;
        const char *Template;
        const char *Path;
    };
    const TCase Cases[] = {
        {"..", "u", "{title}", "_."},
        {".", "u", "{title}/x.mp3", "_/x.mp3"},
        {"", "u", "{title}.mp3", "Композиция 3.mp3"},
        {"..", "u", "{title}.mp3", "_..mp3"},
        {"t", "..", "{uploader}/{title}.mp3", "_./t.mp3"},
        {"t", "", "{uploader}/{title}.mp3", "_/t.mp3"},
        {"t", "", "{uploader}{journal}.mp3", "_mp3"},
    };
    for (const TCase &Case : Cases)
    {
        const TTrackFields Fields{
            3, 10, QString::fromUtf8(Case.Title), QString::fromUtf8(Case.Uploader), {}};
        EXPECT_EQ(ExpandTemplate(QString::fromUtf8(Case.Template), Fields),
                  QString::fromUtf8(Case.Path))
            << Case.Template << " " << Case.Title << " " << Case.Uploader;
    }
}

TEST(TemplateTest, ALongComponentIsCutToWhatAFileSystemTakes)
{
    const TTrackFields Fields{1, 1, QString(300, QChar(u'я')), QStringLiteral("u"), {}};
    const std::optional<QString> Path = ExpandTemplate(QStringLiteral("{title}.mp3"), Fields);
    ASSERT_TRUE(Path);
    EXPECT_LE(Path->toUtf8().size(), 255);
    EXPECT_TRUE(Path->endsWith(QStringLiteral(".mp3")));
}

TEST(NameBookTest, RepeatsInSubfoldersAndWithoutExtension)
{
    TNameBook Book;
    EXPECT_EQ(Book.Claim(QStringLiteral("a/x.mp3")), QStringLiteral("a/x.mp3"));
    EXPECT_EQ(Book.Claim(QStringLiteral("b/x.mp3")), QStringLiteral("b/x.mp3"));
    EXPECT_EQ(Book.Claim(QStringLiteral("a/x.mp3")), QStringLiteral("a/x (2).mp3"));
    EXPECT_EQ(Book.Claim(QStringLiteral("a.b/x")), QStringLiteral("a.b/x"));
    EXPECT_EQ(Book.Claim(QStringLiteral("a.b/x")), QStringLiteral("a.b/x (2)"));
    EXPECT_EQ(Book.Claim(QStringLiteral(".mp3")), QStringLiteral(".mp3"));
    EXPECT_EQ(Book.Claim(QStringLiteral(".mp3")), QStringLiteral(".mp3 (2)"));
}

TEST(TrackFileNamesTest, NumberedNamesStayWithinTheLimitAndEmptyTitlesAreNamed)
{
    const QString Long(200, QChar(u'ж'));
    const std::vector<QString> Got = TrackFileNames({Long, Long, QString(), QString()});
    ASSERT_EQ(Got.size(), 4u);
    EXPECT_EQ(Got[0], QString(125, QChar(u'ж')) + QStringLiteral(".mp3"));
    EXPECT_EQ(Got[1], QString(123, QChar(u'ж')) + QStringLiteral(" (2).mp3"));
    EXPECT_EQ(Got[2], QString::fromUtf8("Композиция 3.mp3"));
    EXPECT_EQ(Got[3], QString::fromUtf8("Композиция 4.mp3"));
    for (const QString &Name : Got)
        EXPECT_LE(Name.toUtf8().size(), 255);
}
