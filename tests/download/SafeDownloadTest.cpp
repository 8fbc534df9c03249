#include "DownloadTestSupport.h"

#include "download/SafeDownload.h"
#include "messages/FailureText.h"
#include "support/ScriptedServer.h"
#include "support/TinyTmpfs.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
const std::string OldBytes = "the file that stood here before";
} // namespace

// ---- Failures: the old file keeps its bytes and nothing is left beside it.

struct TFailureCase
{
    const char *Name;
    TScriptedServer::TScript Script; // empty: nobody listens
    TEnding Ending;
    int Status;
};

void PrintTo(const TFailureCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class SafeDownloadFailure : public TDownloadFolderTest,
                            public testing::WithParamInterface<TFailureCase>
{
};

TEST_P(SafeDownloadFailure, LeavesTheOldFileAndNoLeftovers)
{
    const TFailureCase &Case = GetParam();
    std::unique_ptr<TScriptedServer> Server;
    const TRefusedPort Refused;
    std::string URL = Refused.BaseURL() + "/track.mp3";
    if (Case.Script)
    {
        Server = std::make_unique<TScriptedServer>(Case.Script);
        URL = Server->BaseURL() + "/track.mp3";
    }
    const std::string Target = Path("track.mp3");
    ASSERT_TRUE(WriteFile(Target, OldBytes));

    const TDownloadResult Result = DownloadToFile(URL, Target, ShortWaits());

    EXPECT_EQ(EndingOf(Result), Case.Ending);
    EXPECT_EQ(Result.Status, Case.Status);
    EXPECT_EQ(Result.BytesWritten, 0);
    EXPECT_FALSE(Result.Succeeded());
    EXPECT_EQ(ReadFile(Target), OldBytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, SafeDownloadFailure,
    testing::Values(
        TFailureCase{"Refused", {}, Transferred(THTTPOutcome::NoConnection), 0},
        TFailureCase{"Silent", SilentAfterRequest(10s), Transferred(THTTPOutcome::TimedOut), 0},
        TFailureCase{"StallsInTheBody",
                     [](TConnection &Connection)
                     {
                         Connection.ReadRequest();
                         Connection.Send(ReplyHead(200, {"Content-Length: 100000"}) +
                                         "first bytes");
                         Connection.WaitForPeer(10s);
                     },
                     Transferred(THTTPOutcome::TimedOut), 200},
        TFailureCase{"ClosedBeforeStatusLine",
                     [](TConnection &Connection)
                     {
                         Connection.ReadRequest();
                         Connection.Close();
                     },
                     Transferred(THTTPOutcome::NoStatusLine), 0},
        TFailureCase{"NoHTTPStatusLine", AnswerEvery("garbage, not a status line\r\n\r\nbody"),
                     Transferred(THTTPOutcome::NoStatusLine), 0},
        TFailureCase{"ShortOfContentLength",
                     AnswerEvery(ReplyHead(200, {"Content-Length: 1000"}) + "only ten.."),
                     Transferred(THTTPOutcome::BodyCutShort), 200},
        TFailureCase{
            "ChunkCutShort",
            AnswerEvery(ReplyHead(200, {"Transfer-Encoding: chunked"}) + "5\r\nhello\r\n20\r\nabc"),
            Transferred(THTTPOutcome::BodyCutShort), 200},
        TFailureCase{"NoLastChunk",
                     AnswerEvery(ReplyHead(200, {"Transfer-Encoding: chunked"}) + "5\r\nhello\r\n"),
                     Transferred(THTTPOutcome::BodyCutShort), 200},
        TFailureCase{"NotFoundPage", AnswerEvery(HTTPReply(404, "<html>no such track</html>")),
                     TEnding{TDownloadFailure::BadStatus}, 404},
        TFailureCase{"ServerError", AnswerEvery(HTTPReply(500, "<html>oops</html>")),
                     TEnding{TDownloadFailure::BadStatus}, 500},
        TFailureCase{"RedirectWithoutLocation", AnswerEvery(HTTPReply(302, "moved, but where?")),
                     TEnding{TDownloadFailure::BadRedirect}, 302},
        TFailureCase{"RedirectOutOfHTTP",
                     AnswerEvery(HTTPReply(301, "moved", {"Location: ftp://127.0.0.1/track.mp3"})),
                     TEnding{TDownloadFailure::BadRedirect}, 301},
        TFailureCase{"RedirectToEmptyLocation",
                     AnswerEvery(HTTPReply(307, "moved", {"Location:  "})),
                     TEnding{TDownloadFailure::BadRedirect}, 307}),
    [](const testing::TestParamInfo<TFailureCase> &Info) { return std::string(Info.param.Name); });

class SafeDownload : public TDownloadFolderTest
{
};

TEST_F(SafeDownload, CancelledMidBodyLeavesTheOldFile)
{
    TScriptedServer Server(
        [](TConnection &Connection)
        {
            Connection.ReadRequest();
            Connection.Send(ReplyHead(200, {"Content-Length: 1000000"}));
            Connection.SendSlowly(std::string(1000000, 'x'), 1000, 10ms);
        });
    const std::string Target = Path("track.mp3");
    ASSERT_TRUE(WriteFile(Target, OldBytes));
    std::atomic<bool> Cancel{false};
    TDownloadOptions Options;
    Options.CancelFlag = &Cancel;
    Options.OnProgress = [&Cancel](std::int64_t Received, std::int64_t)
    {
        if (Received > 0)
            Cancel = true;
    };

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/t", Target, ShortWaits(), Options);

    EXPECT_TRUE(Result.Cancelled());
    EXPECT_EQ(ReadFile(Target), OldBytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
}

TEST_F(SafeDownload, ProgressCountsOnlyTheFilesOwnBody)
{
    // An error page's or a redirect's body is no part of the file: the bar
    // never shows it, neither as bytes nor as the whole.
    const std::string Page(5000, 'p');
    TScriptedServer Server(RouteTable({{"/missing", HTTPReply(404, Page)},
                                       {"/moved", HTTPReply(302, Page, {"Location: /t"})},
                                       {"/t", HTTPReply(200, std::string(100, 't'))}}));
    for (const char *Address : {"/missing", "/moved"})
    {
        SCOPED_TRACE(Address);
        std::vector<std::pair<std::int64_t, std::int64_t>> Reports;
        TDownloadOptions Options;
        Options.OnProgress = [&Reports](std::int64_t Received, std::int64_t Total)
        { Reports.emplace_back(Received, Total); };
        DownloadToFile(Server.BaseURL() + Address, Path("track.mp3"), ShortWaits(), Options);
        for (const auto &[Received, Total] : Reports)
        {
            EXPECT_LE(Received, 100);
            EXPECT_EQ(Total, 100);
        }
        EXPECT_EQ(Reports.empty(), std::string(Address) == "/missing");
    }
}

TEST_F(SafeDownload, CancelledBeforeTheStartSendsNothing)
{
    TScriptedServer Server(RouteTable({{"/t", HTTPReply(200, "body")}}));
    std::atomic<bool> Cancel{true};
    TDownloadOptions Options;
    Options.CancelFlag = &Cancel;

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/t", Path("t.mp3"), ShortWaits(), Options);

    EXPECT_TRUE(Result.Cancelled());
    EXPECT_EQ(Server.ConnectionCount(), 0);
    EXPECT_TRUE(Entries().empty());
}

// ---- Folders and disks that take no file.

TEST_F(SafeDownload, FolderThatCannotHoldTheFile)
{
    TScriptedServer Server(RouteTable({{"/t", HTTPReply(200, "body")}}));
    ASSERT_TRUE(WriteFile(Path("plain-file"), OldBytes));
    const struct
    {
        const char *Name;
        std::string Target;
        int ErrorNumber;
    } Cases[] = {
        {"missing folder", Path("no-such-folder/t.mp3"), ENOENT},
        {"folder is a file", Path("plain-file/t.mp3"), ENOTDIR},
        {"path names a folder", Folder() + "/", EISDIR},
        {"kernel's own folder", "/proc/orvella-t.mp3", 0},
    };
    for (const auto &Case : Cases)
    {
        const TDownloadResult Result =
            DownloadToFile(Server.BaseURL() + "/t", Case.Target, ShortWaits());
        EXPECT_EQ(Result.Failure, TDownloadFailure::CannotWrite) << Case.Name;
        if (Case.ErrorNumber != 0)
        {
            EXPECT_EQ(Result.ErrorNumber, Case.ErrorNumber) << Case.Name;
        }
        EXPECT_NE(Result.ErrorNumber, 0) << Case.Name;
    }
    // A folder that takes no file costs no transfer.
    EXPECT_EQ(Server.ConnectionCount(), 0);
    EXPECT_EQ(ReadFile(Path("plain-file")), OldBytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"plain-file"});
}

TEST_F(SafeDownload, TargetThatIsAFolderStaysAndTheBodyGoes)
{
    TScriptedServer Server(RouteTable({{"/t", HTTPReply(200, "body")}}));
    std::filesystem::create_directory(Path("track.mp3"));
    ASSERT_TRUE(WriteFile(Path("track.mp3/inside"), OldBytes));

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/t", Path("track.mp3"), ShortWaits());

    EXPECT_EQ(Result.Failure, TDownloadFailure::CannotWrite);
    EXPECT_EQ(Server.ConnectionCount(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Path("track.mp3")));
    EXPECT_EQ(ReadFile(Path("track.mp3/inside")), OldBytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
}

// A private mount of a tiny tmpfs, seen only by this thread; skipped where
// the machine does not allow it.
TEST_F(SafeDownload, DiskFullLeavesTheOldFile)
{
    const TTinyTmpfs Tmpfs(Path("small"), "64k");
    if (!Tmpfs.Mounted())
        GTEST_SKIP() << Tmpfs.Why();
    const std::string &Small = Tmpfs.Folder();

    // Of unstated length, so only the full disk stops it.
    const std::string Body = BinaryBody(1 << 20);
    TScriptedServer Server(AnswerEvery(ReplyHead(200) + Body));
    const std::string Target = Small + "/track.mp3";
    ASSERT_TRUE(WriteFile(Target, OldBytes));

    const TDownloadResult Result = DownloadToFile(Server.BaseURL() + "/t", Target, ShortWaits());

    EXPECT_EQ(Result.Failure, TDownloadFailure::CannotWrite);
    EXPECT_EQ(Result.ErrorNumber, ENOSPC);
    EXPECT_EQ(ReadFile(Target), OldBytes);
    EXPECT_EQ(FolderEntries(Small), std::vector<std::string>{"track.mp3"});
}

TEST_F(SafeDownload, FileSizeLimitLeavesTheOldFile)
{
    const std::string Body = BinaryBody(1 << 20);
    TScriptedServer Server(RouteTable({{"/t", HTTPReply(200, Body)}}));
    const std::string Target = Path("track.mp3");
    ASSERT_TRUE(WriteFile(Target, OldBytes));

    rlimit Saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Saved), 0);
    rlimit Limited = Saved;
    Limited.rlim_cur = 64 * 1024;
    auto *OldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Limited), 0);
    const TDownloadResult Result = DownloadToFile(Server.BaseURL() + "/t", Target, ShortWaits());
    ::setrlimit(RLIMIT_FSIZE, &Saved);
    ::signal(SIGXFSZ, OldHandler);

    EXPECT_EQ(Result.Failure, TDownloadFailure::CannotWrite);
    EXPECT_EQ(Result.ErrorNumber, EFBIG);
    EXPECT_EQ(ReadFile(Target), OldBytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
}

// ---- Success.

struct TFramingCase
{
    const char *Name;
    std::string (*Reply)(const std::string &Body);
};

void PrintTo(const TFramingCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class SafeDownloadSuccess : public TDownloadFolderTest,
                            public testing::WithParamInterface<TFramingCase>
{
};

TEST_P(SafeDownloadSuccess, ReplacesTheFileWithTheExactBody)
{
    const std::string Body = BinaryBody(3 * 1024 * 1024 + 17);
    TScriptedServer Server(AnswerEvery(GetParam().Reply(Body)));
    const std::string Target = Path("track.mp3");
    ASSERT_TRUE(WriteFile(Target, OldBytes));
    std::int64_t LastProgress = -1;
    TDownloadOptions Options;
    Options.OnProgress = [&LastProgress](std::int64_t Received, std::int64_t)
    { LastProgress = Received; };

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/t", Target, ShortWaits(), Options);

    EXPECT_EQ(Result.Failure, TDownloadFailure::None);
    EXPECT_TRUE(Result.Succeeded());
    EXPECT_EQ(Result.Status, 200);
    EXPECT_EQ(Result.BytesWritten, static_cast<std::int64_t>(Body.size()));
    EXPECT_EQ(LastProgress, static_cast<std::int64_t>(Body.size()));
    EXPECT_TRUE(ReadFile(Target) == Body) << "the file differs from the body";
    EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Framing, SafeDownloadSuccess,
    testing::Values(TFramingCase{"ContentLength",
                                 [](const std::string &Body) { return HTTPReply(200, Body); }},
                    TFramingCase{"Chunked",
                                 [](const std::string &Body) {
                                     return ReplyHead(200, {"Transfer-Encoding: chunked"}) +
                                            ChunkedBody(Body, 100000);
                                 }},
                    TFramingCase{"UntilClose", [](const std::string &Body)
                                 { return ReplyHead(200, {}) + Body; }}),
    [](const testing::TestParamInfo<TFramingCase> &Info) { return std::string(Info.param.Name); });

TEST_F(SafeDownload, NewFileTakesTheUsersPermissions)
{
    TScriptedServer Server(RouteTable({{"/t", HTTPReply(200, "body")}}));
    for (const mode_t Mask : {mode_t(022), mode_t(027), mode_t(077)})
    {
        const std::string Target = Path("t" + std::to_string(Mask) + ".mp3");
        const mode_t Saved = ::umask(Mask);
        const TDownloadResult Result =
            DownloadToFile(Server.BaseURL() + "/t", Target, ShortWaits());
        ::umask(Saved);
        ASSERT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
        struct stat Info
        {
        };
        ASSERT_EQ(::stat(Target.c_str(), &Info), 0);
        EXPECT_EQ(Info.st_mode & 07777, 0666 & ~Mask) << "umask " << std::oct << Mask;
    }
}

TEST_F(SafeDownload, RelativeTargetAndLongNameLandWhereAsked)
{
    TScriptedServer Server(RouteTable({{"/t", HTTPReply(200, "body")}}));
    const std::string LongName = std::string(251, 'n') + ".mp3";
    const auto Saved = std::filesystem::current_path();
    std::filesystem::current_path(Folder());
    const TDownloadResult Relative =
        DownloadToFile(Server.BaseURL() + "/t", "plain.mp3", ShortWaits());
    const TDownloadResult Long = DownloadToFile(Server.BaseURL() + "/t", LongName, ShortWaits());
    std::filesystem::current_path(Saved);

    EXPECT_TRUE(Relative.Succeeded()) << DownloadFailureText(Relative);
    EXPECT_TRUE(Long.Succeeded()) << DownloadFailureText(Long);
    EXPECT_EQ(ReadFile(Path("plain.mp3")), "body");
    EXPECT_EQ(ReadFile(Path(LongName)), "body");
    EXPECT_EQ(Entries(), (std::vector<std::string>{LongName, "plain.mp3"}));
}

// ---- Redirects.

class SafeDownloadRedirect : public TDownloadFolderTest, public testing::WithParamInterface<int>
{
};

TEST_P(SafeDownloadRedirect, FollowsToTheFinalBodyOnly)
{
    const int Status = GetParam();
    TScriptedServer *Self = nullptr;
    TScriptedServer Server(
        [&Self, Status](TConnection &Connection)
        {
            Connection.ReadRequest();
            if (Connection.Target() == "/start")
                Connection.Send(HTTPReply(Status, "redirect body",
                                          {"Location: " + Self->BaseURL() + "/final"}));
            else if (Connection.Target() == "/final")
                Connection.Send(HTTPReply(200, "final body"));
            else
                Connection.Send(HTTPReply(404, "lost"));
            Connection.Close();
        });
    Self = &Server;
    ASSERT_TRUE(WriteFile(Path("t.mp3"), OldBytes));

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/start", Path("t.mp3"), ShortWaits());

    EXPECT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
    EXPECT_EQ(Result.Status, 200);
    EXPECT_EQ(ReadFile(Path("t.mp3")), "final body");
    EXPECT_EQ(Server.Requests().size(), 2u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"t.mp3"});
}

INSTANTIATE_TEST_SUITE_P(Status, SafeDownloadRedirect, testing::Values(301, 302, 303, 307, 308));

TEST_F(SafeDownload, RelativeLocationIsResolvedAgainstTheCurrentAddress)
{
    TScriptedServer Server(
        [](TConnection &Connection)
        {
            Connection.ReadRequest();
            if (Connection.Target() == "/a/b/start")
                Connection.Send(HTTPReply(302, "", {"Location: ../files/track.mp3?x=1"}));
            else if (Connection.Target() == "/a/files/track.mp3?x=1")
                Connection.Send(HTTPReply(302, "", {"Location: /root/next.mp3"}));
            else if (Connection.Target() == "/root/next.mp3")
                Connection.Send(HTTPReply(200, "found"));
            else
                Connection.Send(HTTPReply(404, "lost"));
            Connection.Close();
        });

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/a/b/start", Path("t.mp3"), ShortWaits());

    EXPECT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
    EXPECT_EQ(ReadFile(Path("t.mp3")), "found");
    EXPECT_EQ(Server.Requests().size(), 3u);
}

TEST_F(SafeDownload, FollowsAChainOfFiveRedirects)
{
    // /rN redirects N more times before the file.
    TScriptedServer Server(
        [](TConnection &Connection)
        {
            Connection.ReadRequest();
            const int Left = std::stoi(Connection.Target().substr(2));
            if (Left == 0)
                Connection.Send(HTTPReply(200, "at last"));
            else
                Connection.Send(
                    HTTPReply(302, "again", {"Location: /r" + std::to_string(Left - 1)}));
            Connection.Close();
        });
    ASSERT_TRUE(WriteFile(Path("t.mp3"), OldBytes));

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/r5", Path("t.mp3"), ShortWaits());

    EXPECT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
    EXPECT_EQ(Server.Requests().size(), 6u);
    EXPECT_EQ(ReadFile(Path("t.mp3")), "at last");
    EXPECT_EQ(Entries(), std::vector<std::string>{"t.mp3"});
}

TEST_F(SafeDownload, RedirectLoopFailsAfterSixRequests)
{
    TScriptedServer Server(AnswerEvery(HTTPReply(301, "round", {"Location: /loop"})));
    ASSERT_TRUE(WriteFile(Path("t.mp3"), OldBytes));

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/loop", Path("t.mp3"), ShortWaits());

    EXPECT_EQ(Result.Failure, TDownloadFailure::TooManyRedirects);
    EXPECT_EQ(Server.Requests().size(), 6u);
    EXPECT_EQ(ReadFile(Path("t.mp3")), OldBytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"t.mp3"});
}
