// Replies that break HTTP/1.1's head rules, each through a download and
// through the search: a refused reply costs no file and ends the search with
// its failure text; one that keeps the rules goes through as before.

#include "FaultServers.h"
#include "MalformedReplies.h"
#include "download/SafeDownload.h"
#include "messages/FailureText.h"
#include "messages/SearchText.h"
#include "net/ReplyHead.h"
#include "search/JournalSearch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
const THTTPSettings ShortWaits{2s, 2s};
const std::string OldBytes = "the bytes that were there before";
const std::string PageBody = "<img src=\"?click;dnevnik_77\">\r\n";

// A service whose playlist and track each answer with the row's reply; the
// redirects of a row lead to a plain reply.
class ReplyRulesTest : public testing::TestWithParam<TMalformedReply>
{
protected:
    ReplyRulesTest()
        : Server(
              [this](TConnection &Connection)
              {
                  Connection.ReadRequest();
                  const std::string &Path = Connection.Target();
                  const std::string Base = Server.BaseURL();
                  if (Path == "/diary")
                      Connection.Send(HTTPReply(200, PageBody));
                  else if (Path == "/playlist.php?journalid=77")
                      Connection.Send(GetParam().Reply(Playlist(), Base + "/next-playlist"));
                  else if (Path == "/next-playlist")
                      Connection.Send(HTTPReply(200, Playlist()));
                  else if (Path == "/track.mp3")
                      Connection.Send(GetParam().Reply(Track, Base + "/next-track"));
                  else if (Path == "/next-track")
                      Connection.Send(HTTPReply(200, Track));
                  else
                      Connection.Send(HTTPReply(404, ""));
                  Connection.Close();
              })
    {
    }

    std::string Playlist() const
    {
        return "<t artist=\"[dj]\" title=\"One\" file=\"" + Server.BaseURL() + "/track.mp3\"/>\r\n";
    }

    const std::string Track = SampleBytes(3000, 5);
    TScriptedServer Server;
};

TEST_P(ReplyRulesTest, ThroughADownload)
{
    const TTemporaryFolder Folder;
    const fs::path Target = Folder.Path() / "track.mp3";
    WriteFile(Target, OldBytes);
    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/track.mp3", Target.string(), ShortWaits);

    if (GetParam().Refused)
    {
        EXPECT_EQ(Result.Failure, TDownloadFailure::Transfer);
        EXPECT_EQ(Result.Outcome, GetParam().Outcome);
        EXPECT_EQ(DownloadFailureText(Result), OutcomeText(GetParam().Outcome));
        EXPECT_TRUE(ReadFile(Target) == OldBytes);
    }
    else
    {
        EXPECT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
        EXPECT_TRUE(ReadFile(Target) == Track);
    }
    EXPECT_EQ(FolderEntries(Target.parent_path()), std::vector<std::string>{"track.mp3"});
}

TEST_P(ReplyRulesTest, ThroughTheSearch)
{
    const TSearchOutcome Outcome =
        RunJournalSearch(Server.BaseURL() + "/diary", Server.BaseURL(), ShortWaits);

    if (GetParam().Refused)
    {
        EXPECT_EQ(Outcome.Result, TSearchResult::GenericFailure);
        EXPECT_EQ(SearchErrorText(Outcome.Error),
                  "Не удалось прочитать ответ сервера: " + OutcomeText(GetParam().Outcome));
        EXPECT_FALSE(Outcome.TrackCount.has_value());
    }
    else
    {
        EXPECT_EQ(Outcome.Result, TSearchResult::Found) << SearchErrorText(Outcome.Error);
        EXPECT_EQ(Outcome.TrackCount, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ReplyRulesTest, testing::ValuesIn(MalformedReplies()),
                         [](const auto &Info) { return std::string(Info.param.Name); });
} // namespace
