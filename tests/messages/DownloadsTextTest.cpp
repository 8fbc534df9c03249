// The words of the list of downloads: its states, and its figures from the core's.

#include "messages/DownloadsText.h"

#include <gtest/gtest.h>

namespace
{
TEST(DownloadsText, EachStateInItsWordsAndAFailureWithTheBoxsReason)
{
    // One result serves both status and reason: the Waiting, Running, Saved and Cancelled states
    // are worded without it, so they get an empty one.
    TDownloadResult Missing;
    Missing.Failure = TDownloadFailure::BadStatus;
    Missing.Status = 404;
    EXPECT_EQ(DownloadStateText(TDownloadState::Waiting, {}), "ждёт");
    EXPECT_EQ(DownloadStateText(TDownloadState::Running, {}), "загружается");
    EXPECT_EQ(DownloadStateText(TDownloadState::Saved, {}), "загружен");
    // The reason after the colon is the phrase DownloadFailureText is expected to give for the
    // same BadStatus and 404.
    EXPECT_EQ(DownloadStateText(TDownloadState::Failed, Missing),
              "не загружен: сервер ответил кодом 404");
    EXPECT_EQ(DownloadStateText(TDownloadState::Cancelled, {}), "отменён");
}

TEST(DownloadsText, ASavedFileWhoseTagsWereLeftSaysWhyInTheTerminalsWords)
{
    TDownloadResult Saved;
    for (const TTagOutcome Tagging :
         {TTagOutcome::NotAsked, TTagOutcome::Unchanged, TTagOutcome::Written})
    {
        // Each of these three outcomes leaves the user nothing to be told, so the state stays the
        // bare word.
        Saved.Tagging = Tagging;
        EXPECT_EQ(DownloadStateText(TDownloadState::Saved, Saved), "загружен");
    }
    Saved.Tagging = TTagOutcome::NotMP3;
    EXPECT_EQ(DownloadStateText(TDownloadState::Saved, Saved),
              "загружен: не читается как MP3, теги не тронуты");
}

TEST(DownloadsText, TheFiguresShowTheWholeOnlyWhenAnnounced)
{
    // 1536 bytes of 3 MiB in 2 seconds: 1536 / 1024 = 1,5 КБ, about 0.05% of the whole, shown as
    // 0%, and 1536 / 2 = 768 Б/с.
    const TProgressFigures Known = ProgressFigures(1536, 3 * 1024 * 1024, 2.0);
    EXPECT_EQ(DownloadSizeText(Known), "1,5 КБ из 3,0 МБ");
    EXPECT_EQ(DownloadPercentText(Known), "0%");
    EXPECT_EQ(DownloadSpeedText(Known), "768 Б/с");
    // A total of -1 means no announced length, so no percentage can be given; with zero seconds
    // passed there is no speed either, and both texts are empty rather than zero.
    const TProgressFigures Unknown = ProgressFigures(1536, -1, 0);
    EXPECT_EQ(DownloadSizeText(Unknown), "1,5 КБ");
    EXPECT_EQ(DownloadPercentText(Unknown), "");
    EXPECT_EQ(DownloadSpeedText(Unknown), "");
}
} // namespace
