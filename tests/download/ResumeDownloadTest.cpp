#include "DownloadTestSupport.h"

#include "download/ResumeDownload.h"
#include "download/SafeDownload.h"
#include "messages/FailureText.h"
#include "support/ScriptedServer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
const std::string OldBytes = "the file that stood here before";
const std::string Whole = BinaryBody(100000);

// How a server answers a request that asks for the rest of the file.
enum class TRangeAnswer
{
    Honour,     // 206 with the matching Content-Range
    Ignore,     // 200 and the whole file
    OtherRange, // 206 with a Content-Range that starts elsewhere
    NotSatisfy, // 416
    Beyond,     // 416 with the whole file's length, "bytes */100000"
    NotFound,   // 404
    CutAgain,   // 206, broken off after a few bytes
};

TScriptedServer::TScript RangeScript(TRangeAnswer Answer)
{
    return [Answer](TConnection &Connection)
    {
        const std::string Request = Connection.ReadRequest();
        std::smatch Match;
        static const std::regex Range("\r\nRange: bytes=([0-9]+)-\r\n");
        if (!std::regex_search(Request, Match, Range))
        {
            Connection.Send(HTTPReply(200, Whole));
            return;
        }
        const std::size_t Start = std::stoul(Match[1]);
        const std::string Rest = Whole.substr(std::min(Start, Whole.size()));
        const std::string Span = std::to_string(Start) + "-" + std::to_string(Whole.size() - 1) +
                                 "/" + std::to_string(Whole.size());
        switch (Answer)
        {
        case TRangeAnswer::Honour:
            Connection.Send(HTTPReply(206, Rest, {"Content-Range: bytes " + Span}));
            break;
        case TRangeAnswer::Ignore:
            Connection.Send(HTTPReply(200, Whole));
            break;
        case TRangeAnswer::OtherRange:
            Connection.Send(
                HTTPReply(206, Whole.substr(10),
                          {"Content-Range: bytes 10-" + std::to_string(Whole.size() - 1) + "/" +
                           std::to_string(Whole.size())}));
            break;
        case TRangeAnswer::NotSatisfy:
            Connection.Send(HTTPReply(416, ""));
            break;
        case TRangeAnswer::Beyond:
            Connection.Send(HTTPReply(416, "<html>past the end</html>",
                                      {"Content-Range: bytes */" + std::to_string(Whole.size())}));
            break;
        case TRangeAnswer::NotFound:
            Connection.Send(HTTPReply(404, "gone"));
            break;
        case TRangeAnswer::CutAgain:
            Connection.Send(ReplyHead(206, {"Content-Length: " + std::to_string(Rest.size()),
                                            "Content-Range: bytes " + Span}) +
                            Rest.substr(0, 1000));
            break;
        }
    };
}

class ResumeDownload : public TDownloadFolderTest
{
};
} // namespace

// A start over is told (OnStartOver) only when the partial file's bytes are
// dropped because the server does not continue them.
TEST_F(ResumeDownload, APartIsContinuedOrStartedOverAsTheServerAnswers)
{
    struct TCase
    {
        const char *Name;
        TRangeAnswer Answer;
        bool Succeeds;
        std::string PartialAfter; // when it does not
        int StartsOver = 0;
        std::string Held = Whole.substr(0, Whole.size() / 2);
        std::size_t Requests = 0; // 0: not counted
    };
    const std::string Half = Whole.substr(0, Whole.size() / 2);
    const TCase Cases[] = {
        {"206 continues", TRangeAnswer::Honour, true, {}},
        {"200 starts over", TRangeAnswer::Ignore, true, {}, 1},
        {"206 elsewhere starts over", TRangeAnswer::OtherRange, true, {}, 1},
        {"416 starts over", TRangeAnswer::NotSatisfy, true, {}, 1},
        {"416 of a longer file starts over", TRangeAnswer::Beyond, true, {}, 1},
        {"416 of a partial file longer than the file starts over",
         TRangeAnswer::Beyond,
         true,
         {},
         1,
         Whole + "more",
         2},
        {"416 of a partial file that is whole puts it in place",
         TRangeAnswer::Beyond,
         true,
         {},
         0,
         Whole,
         1},
        {"404 keeps the partial file", TRangeAnswer::NotFound, false, Half},
        {"cut again keeps what came", TRangeAnswer::CutAgain, false,
         Whole.substr(0, Half.size() + 1000)},
    };
    for (const TCase &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::string Target = Path("track.mp3");
        ASSERT_TRUE(WriteFile(ResumeFilePath(Target), Case.Held));
        TScriptedServer Server(RangeScript(Case.Answer));
        int StartsOver = 0;
        TDownloadOptions Options;
        Options.OnStartOver = [&StartsOver] { ++StartsOver; };

        const TDownloadResult Result =
            ResumeToFile(Server.BaseURL() + "/t", Target, ShortWaits(), Options);

        ASSERT_FALSE(Server.Requests().empty());
        EXPECT_NE(Server.Requests().front().find(
                      "\r\nRange: bytes=" + std::to_string(Case.Held.size()) + "-\r\n"),
                  std::string::npos);
        if (Case.Requests != 0)
        {
            EXPECT_EQ(Server.Requests().size(), Case.Requests);
        }
        EXPECT_EQ(StartsOver, Case.StartsOver);
        EXPECT_EQ(Result.Succeeded(), Case.Succeeds) << DownloadFailureText(Result);
        if (Case.Succeeds)
        {
            EXPECT_EQ(ReadFile(Target), Whole);
            EXPECT_EQ(Result.BytesWritten, static_cast<std::int64_t>(Whole.size()));
            EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
        }
        else
        {
            EXPECT_EQ(ReadFile(ResumeFilePath(Target)), Case.PartialAfter);
            EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3.part"});
        }
        std::filesystem::remove(Target);
        std::filesystem::remove(ResumeFilePath(Target));
    }
}

// The partial file's name is the target's with ".part" while that and its
// validator's name fit; a longer one is cut between characters as a reader
// sees them, and a hash of the whole keeps two targets apart however much of
// their names they share.
TEST(ResumeFilePath, GivesEachTargetItsOwnNameCutBetweenCharacters)
{
    std::string Accented, Cyrillic;
    for (int I = 0; I < 84; ++I)
        Accented += "e\u0301";
    for (int I = 0; I < 125; ++I)
        Cyrillic += "ж";
    const struct
    {
        const char *Case;
        std::string Target;
        std::string Kept; // what of the name stands before the hash, "" for the whole name
    } Cases[] = {
        {"short", "dir/track.mp3", ""},
        {"no folder", "track.mp3", ""},
        {"the longest kept whole", "d/" + std::string(239, 'a'), ""},
        {"long Latin", "d/" + std::string(255, 'a'), std::string(222, 'a')},
        {"long accented", "d/ab" + Accented, "ab" + Accented.substr(0, 73 * 3)},
        {"long Cyrillic", "d/" + Cyrillic + "1.mp3", Cyrillic.substr(0, 222)},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Case);
        const std::string Partial = ResumeFilePath(Case.Target);
        const std::size_t Slash = Case.Target.rfind('/');
        const std::string Folder =
            Slash == std::string::npos ? "" : Case.Target.substr(0, Slash + 1);
        const std::string Name = Partial.substr(Folder.size());
        EXPECT_EQ(Partial.substr(0, Folder.size()), Folder);
        if (Case.Kept.empty())
            EXPECT_EQ(Name, Case.Target.substr(Folder.size()) + ".part");
        else
            EXPECT_TRUE(std::regex_match(Name, std::regex(Case.Kept + "~[0-9a-f]{16}\\.part")))
                << Name;
        EXPECT_LE(ValidatorFileName(Name).size(), 255u);
        EXPECT_EQ(ResumeFilePath(Case.Target), Partial); // found again by a later run
    }
    // 250 bytes in common, 125 Cyrillic letters of a title: two partial files.
    EXPECT_NE(ResumeFilePath(Cyrillic + "1.mp3"), ResumeFilePath(Cyrillic + "2.mp3"));
    EXPECT_NE(ResumeFilePath(std::string(250, 'a') + "1"),
              ResumeFilePath(std::string(250, 'a') + "2"));
}

TEST_F(ResumeDownload, WithoutAPartTheWholeFileComesAndNoRangeIsAsked)
{
    TScriptedServer Server(RangeScript(TRangeAnswer::Honour));
    const std::string Target = Path("track.mp3");
    const TDownloadResult Result = ResumeToFile(Server.BaseURL() + "/t", Target, ShortWaits());
    EXPECT_TRUE(Result.Succeeded());
    EXPECT_EQ(ReadFile(Target), Whole);
    EXPECT_EQ(Server.Requests().front().find("Range:"), std::string::npos);
    EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
}

TEST_F(ResumeDownload, AFailureBeforeAnyByteLeavesNoEmptyPartialFile)
{
    const std::string Target = Path("track.mp3");
    const TRefusedPort Refused;
    const TDownloadResult Result = ResumeToFile(Refused.BaseURL() + "/t", Target, ShortWaits());
    EXPECT_EQ(EndingOf(Result), Transferred(THTTPOutcome::NoConnection));
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

// ---- The size limit, for both kinds of download.

TEST_F(ResumeDownload, AFileOverTheLimitFailsAndTheOldFileStays)
{
    struct TCase
    {
        const char *Name;
        std::string Reply;
        std::int64_t Limit;
        bool Succeeds;
    };
    const TCase Cases[] = {
        {"announced larger", HTTPReply(200, Whole), 99999, false},
        {"announced 20 GB", ReplyHead(200, {"Content-Length: 21474836480"}) + "some bytes", 99999,
         false},
        {"grows past it", ReplyHead(200) + Whole, 99999, false},
        {"exactly the limit", HTTPReply(200, Whole), 100000, true},
        {"a redirect to it", HTTPReply(302, "", {"Location: /t"}), 99999, false},
    };
    for (bool Resume : {false, true})
    {
        for (const TCase &Case : Cases)
        {
            SCOPED_TRACE(std::string(Case.Name) + (Resume ? " (resume)" : ""));
            TScriptedServer Server(
                [&Case](TConnection &Connection)
                {
                    Connection.ReadRequest();
                    Connection.Send(Connection.Target() == "/start" ? Case.Reply
                                                                    : HTTPReply(200, Whole));
                });
            const std::string Target = Path("track.mp3");
            ASSERT_TRUE(WriteFile(Target, OldBytes));
            TDownloadOptions Options;
            Options.MaxFileSize = Case.Limit;
            const std::string URL = Server.BaseURL() + "/start";

            const TDownloadResult Result = Resume
                                               ? ResumeToFile(URL, Target, ShortWaits(), Options)
                                               : DownloadToFile(URL, Target, ShortWaits(), Options);

            EXPECT_EQ(Result.Succeeded(), Case.Succeeds);
            EXPECT_EQ(ReadFile(Target), Case.Succeeds ? Whole : OldBytes);
            if (!Case.Succeeds)
            {
                EXPECT_EQ(EndingOf(Result), TEnding{TDownloadFailure::TooLarge});
            }
            EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
        }
    }
}

// The steps the resumed download shares with the whole one: the redirect
// asks for the same rest, a 2xx that is no file fails, and a file shorter
// than the server said never takes the target's name.
TEST_F(ResumeDownload, TheSharedStepsHoldForAPartialFile)
{
    struct TCase
    {
        const char *Name;
        std::function<std::string(const std::string &Span, const std::string &Rest)> Reply;
        TEnding Ending;
        std::string PartialAfter; // when it fails
    };
    const std::string Half = Whole.substr(0, Whole.size() / 2);
    const TCase Cases[] = {
        {"206 after a redirect",
         [](const std::string &Span, const std::string &Rest)
         { return HTTPReply(206, Rest, {"Content-Range: bytes " + Span}); },
         {},
         {}},
        {"204",
         [](const std::string &, const std::string &) { return HTTPReply(204, ""); },
         {TDownloadFailure::NoFile},
         Half},
        {"206 shorter than its range",
         [](const std::string &Span, const std::string &Rest)
         { return HTTPReply(206, Rest.substr(0, 1000), {"Content-Range: bytes " + Span}); },
         Transferred(THTTPOutcome::BodyCutShort), ""},
        {"206 without Content-Range",
         [](const std::string &, const std::string &Rest) { return HTTPReply(206, Rest); },
         {TDownloadFailure::BadStatus},
         ""},
        {"206 that stops short of the file's end",
         [](const std::string &, const std::string &Rest) {
             return HTTPReply(206, Rest.substr(0, 30000),
                              {"Content-Range: bytes 50000-79999/100000"});
         },
         {TDownloadFailure::BadStatus},
         ""},
    };
    for (const TCase &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::string Target = Path("track.mp3");
        ASSERT_TRUE(WriteFile(ResumeFilePath(Target), Half));
        TScriptedServer Server(
            [&Case, &Half](TConnection &Connection)
            {
                const std::string Request = Connection.ReadRequest();
                if (Connection.Target() == "/start")
                {
                    Connection.Send(HTTPReply(302, "", {"Location: /t"}));
                    return;
                }
                const std::string Span = std::to_string(Half.size()) + "-" +
                                         std::to_string(Whole.size() - 1) + "/" +
                                         std::to_string(Whole.size());
                Connection.Send(Case.Reply(Span, Whole.substr(Half.size())));
            });
        std::int64_t LastReceived = 0, LastTotal = 0;
        TDownloadOptions Options;
        Options.OnProgress = [&](std::int64_t Received, std::int64_t Total)
        {
            LastReceived = Received;
            LastTotal = Total;
        };

        const TDownloadResult Result =
            ResumeToFile(Server.BaseURL() + "/start", Target, ShortWaits(), Options);

        // A 206 that cannot continue the partial file empties it for a third request.
        ASSERT_GE(Server.Requests().size(), 2u);
        for (std::size_t I = 0; I < 2; ++I)
            EXPECT_NE(Server.Requests()[I].find("\r\nRange: bytes=50000-\r\n"), std::string::npos);
        EXPECT_EQ(EndingOf(Result), Case.Ending);
        if (Result.Succeeded())
        {
            EXPECT_EQ(ReadFile(Target), Whole);
            // The bar counts the bytes the partial file held already.
            EXPECT_EQ(LastReceived, static_cast<std::int64_t>(Whole.size()));
            EXPECT_EQ(LastTotal, static_cast<std::int64_t>(Whole.size()));
            EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
        }
        else if (Case.PartialAfter.empty())
        {
            EXPECT_EQ(Entries(), std::vector<std::string>{});
        }
        else
        {
            EXPECT_EQ(ReadFile(ResumeFilePath(Target)), Case.PartialAfter);
        }
        std::filesystem::remove(Target);
        std::filesystem::remove(ResumeFilePath(Target));
    }
}
