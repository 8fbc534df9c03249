#include "DownloadTestSupport.h"

#include "download/OutputDownload.h"
#include "messages/FailureText.h"
#include "support/ScriptedServer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
const std::string Whole = BinaryBody(700000); // more than the writer's buffer holds

class OutputDownload : public TDownloadFolderTest
{
protected:
    // The output as a shell gives it: a file opened by someone else.
    THandle OpenOutput()
    {
        return THandle(::open(Path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    }
};
} // namespace

// Only a 200's body reaches the output, whatever came before it; what went
// out stays out when the transfer breaks later, and BytesSent tells how much.
TEST_F(OutputDownload, OnlyTheBodyOfA200GoesOut)
{
    struct TCase
    {
        const char *Name;
        TScriptedServer::TScript Script;
        TEnding Ending;
        std::string Out;
        std::optional<std::int64_t> Limit;
    };
    const TCase Cases[] = {
        {"200", AnswerEvery(HTTPReply(200, Whole)), {}, Whole},
        {"redirect, then 200",
         RouteTable({{"/t", HTTPReply(302, "redirect body", {"Location: /final"})},
                     {"/final", HTTPReply(200, Whole)}}),
         {},
         Whole},
        {"404 page", AnswerEvery(HTTPReply(404, "<html>no such track</html>")),
         TEnding{TDownloadFailure::BadStatus}, ""},
        {"206 never asked for",
         AnswerEvery(HTTPReply(206, "part", {"Content-Range: bytes 0-3/10"})),
         TEnding{TDownloadFailure::NoFile}, ""},
        {"203", AnswerEvery(HTTPReply(203, "not quite the file")),
         TEnding{TDownloadFailure::NoFile}, ""},
        {"empty 200", AnswerEvery(HTTPReply(200, "")), TEnding{TDownloadFailure::NoFile}, ""},
        {"cut short", AnswerEvery(ReplyHead(200, {"Content-Length: 1000"}) + "only ten.."),
         Transferred(THTTPOutcome::BodyCutShort), "only ten.."},
        {"announced over the limit", AnswerEvery(HTTPReply(200, Whole)),
         TEnding{TDownloadFailure::TooLarge}, "", 1000},
    };
    for (const TCase &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TScriptedServer Server(Case.Script);
        const THandle Output = OpenOutput();
        ASSERT_TRUE(Output.Valid());
        TDownloadOptions Options;
        Options.MaxFileSize = Case.Limit;

        const TDownloadResult Result =
            DownloadToOutput(Server.BaseURL() + "/t", Output, ShortWaits(), Options);

        EXPECT_EQ(EndingOf(Result), Case.Ending) << DownloadFailureText(Result);
        EXPECT_EQ(ReadFile(Path("out")), Case.Out);
        EXPECT_EQ(Result.BytesSent, static_cast<std::int64_t>(Case.Out.size()));
        EXPECT_EQ(Result.BytesWritten, Result.Succeeded() ? Result.BytesSent : 0);
        // Nothing is made beside it, and the output stays open for its owner.
        EXPECT_EQ(Entries(), std::vector<std::string>{"out"});
        EXPECT_EQ(::write(Output.Native(), "", 0), 0);
    }
}

// A full disk is a failed write with its errno; a reader that went away is
// EPIPE, which its caller may take as the end it asked for.
TEST_F(OutputDownload, AnOutputThatTakesNoMoreEndsTheDownloadWithItsErrno)
{
    auto *OldHandler = ::signal(SIGPIPE, SIG_IGN);
    TScriptedServer Server(AnswerEvery(HTTPReply(200, Whole)));

    THandle Full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(Full.Valid());
    const TDownloadResult OnFull = DownloadToOutput(Server.BaseURL() + "/t", Full, ShortWaits());
    EXPECT_EQ(EndingOf(OnFull), TEnding{TDownloadFailure::CannotWrite});
    EXPECT_EQ(OnFull.ErrorNumber, ENOSPC);

    int Ends[2];
    ASSERT_EQ(::pipe2(Ends, O_CLOEXEC), 0);
    ::close(Ends[0]);
    const THandle Closed(Ends[1]);
    const TDownloadResult OnClosed =
        DownloadToOutput(Server.BaseURL() + "/t", Closed, ShortWaits());
    EXPECT_EQ(EndingOf(OnClosed), TEnding{TDownloadFailure::CannotWrite});
    EXPECT_EQ(OnClosed.ErrorNumber, EPIPE);
    EXPECT_EQ(Entries(), std::vector<std::string>{});
    ::signal(SIGPIPE, OldHandler);
}
