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
