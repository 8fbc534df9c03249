// Replies that break HTTP/1.1's head rules, each through a download and
// through the search: a refused reply costs no file and ends the search with
// its failure text; one that keeps the rules goes through as before.

#include "FaultServers.h"
#include "download/SafeDownload.h"
#include "messages/FailureText.h"
#include "messages/SearchText.h"
#include "net/ReplyHead.h"
#include "search/JournalSearch.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
// The reply to send for Body; Next is where a redirect of the row points.
using TReply = std::string (*)(const std::string &Body, const std::string &Next);

struct TRow
{
    const char *Name;
    TReply Reply;
    bool Refused;
    THTTPOutcome Outcome = THTTPOutcome::MalformedReply; // how a refused reply ends
};

void PrintTo(const TRow &Row, std::ostream *Stream)
{
    *Stream << Row.Name;
}

std::string Length(const std::string &Body)
{
    return std::to_string(Body.size());
}

const std::string Status = "HTTP/1.1 200 OK\r\n";

std::string Chunked(const std::string &Body)
{
    char Size[32];
    std::snprintf(Size, sizeof Size, "%zx", Body.size());
    return Size + ("\r\n" + Body) + "\r\n0\r\n\r\n";
}

const TRow Rows[] = {
    {"TwoDifferentContentLengths",
     [](const std::string &B, const std::string &)
     {
         return Status + "Content-Length: " + Length(B) + "\r\nContent-Length: " + Length(B) +
                "1\r\n\r\n" + B;
     },
     true},
    {"ContentLengthListThatDiffers",
     [](const std::string &B, const std::string &)
     { return Status + "Content-Length: " + Length(B) + ", 3\r\n\r\n" + B; },
     true},
    {"EqualContentLengths",
     [](const std::string &B, const std::string &)
     {
         return Status + "Content-Length: " + Length(B) + "\r\ncontent-length: " + Length(B) +
                ", " + Length(B) + "\r\n\r\n" + B;
     },
     false},
    {"ContentLengthNotANumber",
     [](const std::string &B, const std::string &)
     { return Status + "Content-Length: " + Length(B) + "x\r\n\r\n" + B; },
     true},
    {"ContentLengthBeyond63Bits",
     [](const std::string &B, const std::string &)
     { return Status + "Content-Length: 9223372036854775808\r\n\r\n" + B; },
     true},
    {"LengthsThatDifferBesideChunked",
     [](const std::string &B, const std::string &)
     {
         char Size[32];
         std::snprintf(Size, sizeof Size, "%zx", B.size());
         return Status +
                "Content-Length: 1\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n" +
                Size + "\r\n" + B + "\r\n0\r\n\r\n";
     },
     false},
    {"BareCR",
     [](const std::string &B, const std::string &)
     { return Status + "X-A: a\rContent-Length: 0\r\n\r\n" + B; },
     true},
    // libcurl refuses a line without a colon, and a continuation before any
    // field with it, before the head's lines reach the client.
    {"FoldBeforeAnyField",
     [](const std::string &B, const std::string &)
     { return Status + " stray\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true},
    {"LineWithoutAColon",
     [](const std::string &B, const std::string &)
     { return Status + "X-A: a\r\nno colon\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true},
    {"HeaderLineOfOneMebibyte",
     [](const std::string &B, const std::string &)
     { return HTTPReply(200, B, {"X-Big: " + std::string(1 << 20, 'h')}); },
     true},
    {"FoldAfterAField",
     [](const std::string &B, const std::string &)
     { return Status + "X-A: a\r\n  b\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     false},
    {"TwoDifferentLocations",
     [](const std::string &, const std::string &Next)
     {
         return "HTTP/1.1 302 Found\r\nLocation: " + Next + "\r\nLocation: " + Next +
                "/other\r\nContent-Length: 0\r\n\r\n";
     },
     true},
    {"TwoEqualLocations",
     [](const std::string &, const std::string &Next)
     {
         return "HTTP/1.1 302 Found\r\nLocation: " + Next + "\r\nLocation:  " + Next +
                "\r\nContent-Length: 0\r\n\r\n";
     },
     false},
    {"ManyFieldsWithinTheBound",
     [](const std::string &B, const std::string &)
     { return HTTPReply(200, B, std::vector<std::string>(4000, "X-Line: v")); },
     false},
    {"TooManyFields",
     [](const std::string &B, const std::string &)
     {
         return HTTPReply(200, B,
                          std::vector<std::string>(TReplyHeadCheck::MaxFields + 1, "X-Line: v"));
     },
     true},
    {"OversizedHeaderBlock",
     [](const std::string &B, const std::string &) {
         return HTTPReply(200, B, std::vector<std::string>(4, "X-Big: " + std::string(90000, 'h')));
     },
     true},
    {"OversizedStatusLine",
     [](const std::string &B, const std::string &)
     { return HTTPReply(200, B, {}, std::string(TReplyHeadCheck::MaxStatusLine, 'r')); },
     true},
    // A body comes as it was sent, or in chunks; a coding libcurl would undo
    // (a small reply that grows into a huge file) is refused unread.
    {"TransferCodingGzip",
     [](const std::string &B, const std::string &)
     { return Status + "Transfer-Encoding: gzip\r\nConnection: close\r\n\r\n" + B; },
     true},
    {"TransferCodingDeflate",
     [](const std::string &B, const std::string &)
     { return Status + "Transfer-Encoding: deflate\r\n\r\n" + B; },
     true},
    {"GzipThenChunked",
     [](const std::string &B, const std::string &)
     { return Status + "Transfer-Encoding: gzip, chunked\r\n\r\n" + Chunked(B); },
     true},
    {"ChunkedTwice",
     [](const std::string &B, const std::string &)
     {
         return Status + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" +
                Chunked(B);
     },
     true},
    {"ChunkedAlone",
     [](const std::string &B, const std::string &)
     { return Status + "Transfer-Encoding: Chunked\r\n\r\n" + Chunked(B); },
     false},
    // Not asked for, so never undone: the bytes are kept as they came.
    {"ContentCodingKeptAsSent",
     [](const std::string &B, const std::string &)
     { return Status + "Content-Encoding: gzip\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     false},
    // Another protocol, or a status no protocol has: told as such.
    {"HTTP2StatusLine",
     [](const std::string &B, const std::string &)
     { return "HTTP/2 200\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true, THTTPOutcome::UnknownProtocol},
    {"HTTP3StatusLine",
     [](const std::string &B, const std::string &)
     { return "HTTP/3 200\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true, THTTPOutcome::UnknownProtocol},
    {"StatusOfFourDigits",
     [](const std::string &B, const std::string &)
     { return "HTTP/1.0 2000 OK\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true, THTTPOutcome::ImpossibleStatus},
    {"Status600",
     [](const std::string &B, const std::string &)
     { return "HTTP/1.0 600 OK\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true, THTTPOutcome::ImpossibleStatus},
};

const THTTPSettings ShortWaits{2s, 2s};
const std::string OldBytes = "the bytes that were there before";
const std::string PageBody = "<img src=\"?click;dnevnik_77\">\r\n";

// A service whose playlist and track each answer with the row's reply; the
// redirects of a row lead to a plain reply.
class ReplyRulesTest : public testing::TestWithParam<TRow>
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
    QTemporaryDir Folder;
    const fs::path Target = fs::path(Folder.path().toStdString()) / "track.mp3";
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

INSTANTIATE_TEST_SUITE_P(Rules, ReplyRulesTest, testing::ValuesIn(Rows),
                         [](const auto &Info) { return std::string(Info.param.Name); });
} // namespace
