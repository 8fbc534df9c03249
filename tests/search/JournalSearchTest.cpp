#include "search/JournalSearch.h"

#include "support/OutcomeNames.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// What a failed expectation shows of a search's result and fault: the name.
inline void PrintTo(TSearchResult Result, std::ostream *Stream)
{
    constexpr const char *Names[] = {"Found", "GenericFailure", "DiaryNotFound", "NoMusic"};
    *Stream << Names[static_cast<int>(Result)];
}

inline void PrintTo(TSearchFault Fault, std::ostream *Stream)
{
    constexpr const char *Names[] = {"None", "NoReply", "UnreadableStatus", "Raised"};
    *Stream << Names[static_cast<int>(Fault)];
}

namespace
{
using TAnswer = std::function<void(TConnection &)>;

TAnswer Reply(std::string Bytes)
{
    return [Bytes = std::move(Bytes)](TConnection &Connection) { Connection.Send(Bytes); };
}

TAnswer Page(std::string Body, std::vector<std::string> Headers = {}, int Status = 200)
{
    return Reply(HTTPReply(Status, Body, Headers));
}

TAnswer Redirect(int Status, const std::string &LocationLine, std::string Body = "")
{
    return Reply(HTTPReply(Status, Body, {LocationLine}));
}

const TAnswer CloseWithoutReply = [](TConnection &) {};
const TAnswer StaySilent = [](TConnection &Connection) { Connection.WaitForPeer(); };

// The blog service on 127.0.0.1: answers each request by its path and query;
// routes may name the server's own address, so they are set after it starts.
class TFakeService
{
public:
    void Route(const std::string &Target, TAnswer Answer)
    {
        std::lock_guard Guard(FLock);
        FRoutes[Target] = std::move(Answer);
    }
    std::string Base() const { return FServer.BaseURL(); }

    TSearchOutcome Search(const std::string &Path, std::string Address = "")
    {
        return RunJournalSearch(Address.empty() ? Base() + Path : Address, Base(),
                                {std::chrono::seconds(1), std::chrono::seconds(1)});
    }

    // The request targets in the order they came.
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> Targets;
        for (const auto &Head : FServer.Requests())
        {
            auto Space = Head.find(' ');
            auto End = Head.find(' ', Space + 1);
            Targets.push_back(Head.substr(Space + 1, End - Space - 1));
        }
        return Targets;
    }
    std::vector<std::string> Requests() const { return FServer.Requests(); }

private:
    std::mutex FLock;
    std::map<std::string, TAnswer> FRoutes;
    TScriptedServer FServer{[this](TConnection &Connection)
                            {
                                Connection.ReadRequest();
                                TAnswer Answer = Reply(HTTPReply(404, "not here"));
                                {
                                    std::lock_guard Guard(FLock);
                                    if (auto Found = FRoutes.find(Connection.Target());
                                        Found != FRoutes.end())
                                        Answer = Found->second;
                                }
                                Answer(Connection);
                                Connection.Close();
                            }};
};

std::string DiaryPage(const std::string &Number)
{
    return "<html>\r\n<body class=\"diary\">\r\n<a href=\"#\" onclick=\"click;dnevnik_" + Number +
           "\">music</a>\r\n</body>\r\n</html>\r\n";
}

const std::string ThreeTracks =
    "<track artist=\"[bob]\" title=\"One\" file=\"http://files.example.org/1.mp3\"/>\r\n"
    "<track artist=\"[ann]\" title=\"Two\" file=\"http://files.example.org/2.mp3\"/>\r\n"
    "<track artist=\"[joe]\" title=\"Three\" file=\"http://files.example.org/3.mp3\"/>\r\n";

const std::string PlaylistTarget = "/playlist.php?journalid=123";

TEST(JournalSearch, FindsThePlaylistOfTheDiary)
{
    TFakeService Service;
    Service.Route("/diary", Page(DiaryPage("123")));
    Service.Route(PlaylistTarget, Page(ThreeTracks));

    TSearchOutcome Outcome = Service.Search("/diary");

    EXPECT_EQ(Outcome.Result, TSearchResult::Found);
    EXPECT_EQ(Outcome.TrackCount, 3);
    ASSERT_TRUE(Outcome.Store);
    EXPECT_EQ(Outcome.Store->Count(), 3);
    EXPECT_EQ(Outcome.Store->Line(2),
              "<track artist=\"[joe]\" title=\"Three\" file=\"http://files.example.org/3.mp3\"/>");
    EXPECT_EQ(Outcome.Error.Fault, TSearchFault::None);
    EXPECT_EQ(Service.Targets(), (std::vector<std::string>{"/diary", PlaylistTarget}));
}

TEST(JournalSearch, ReadsTheDiaryPageWhateverItsStatus)
{
    TFakeService Service;
    Service.Route("/diary", Page(DiaryPage("123"), {}, 404));
    Service.Route(PlaylistTarget, Page(ThreeTracks));
    EXPECT_EQ(Service.Search("/diary").Result, TSearchResult::Found);
}

TEST(JournalSearch, TrimsBlanksAroundTheAddress)
{
    TFakeService Service;
    Service.Route("/diary", Page(DiaryPage("123")));
    Service.Route(PlaylistTarget, Page(ThreeTracks));
    TSearchOutcome Outcome = Service.Search("", " \t" + Service.Base() + "/diary \t");
    EXPECT_EQ(Outcome.Result, TSearchResult::Found);
}

TEST(JournalSearch, CookiesOfTheDiaryPageGoWithEveryLaterRequest)
{
    TFakeService Service;
    Service.Route("/diary", Page(DiaryPage("123"), {"Set-Cookie: sid=abc; path=/"}));
    Service.Route(PlaylistTarget, Redirect(302, "Location: " + Service.Base() + "/real-list"));
    Service.Route("/real-list", Page(ThreeTracks));

    TSearchOutcome Outcome = Service.Search("/diary");

    EXPECT_EQ(Outcome.Result, TSearchResult::Found);
    EXPECT_EQ(Outcome.TrackCount, 3);
    auto Requests = Service.Requests();
    ASSERT_EQ(Requests.size(), 3u);
    EXPECT_EQ(Requests[0].find("Cookie:"), std::string::npos);
    EXPECT_NE(Requests[1].find("\r\nCookie: sid=abc\r\n"), std::string::npos) << Requests[1];
    EXPECT_NE(Requests[2].find("\r\nCookie: sid=abc\r\n"), std::string::npos) << Requests[2];
}

TEST(JournalSearch, FollowsA302ResolvedAgainstThePlaylistRequest)
{
    const std::pair<std::string, std::string> Cases[] = {
        {"Location: /other/list", "/other/list"},
        {"location: /lower-case", "/lower-case"},
        {"LOCATION:/no-space", "/no-space"},
        {"Location: list2?x=1", "/list2?x=1"},
        {"Location: ../up", "/up"},
    };
    for (const auto &[LocationLine, Target] : Cases)
    {
        SCOPED_TRACE(LocationLine);
        TFakeService Service;
        Service.Route("/diary", Page(DiaryPage("123")));
        Service.Route(PlaylistTarget, Redirect(302, LocationLine, "redirect page\r\n"));
        Service.Route(Target, Page(ThreeTracks));

        TSearchOutcome Outcome = Service.Search("/diary");

        EXPECT_EQ(Outcome.Result, TSearchResult::Found);
        EXPECT_EQ(Outcome.TrackCount, 3);
        EXPECT_EQ(Service.Targets(), (std::vector<std::string>{"/diary", PlaylistTarget, Target}));
    }
}

// A failed search keeps the diary page in the store and counts no tracks.
void ExpectFailedOnThePlaylist(const TSearchOutcome &Outcome, int Status)
{
    EXPECT_EQ(Outcome.Result, TSearchResult::GenericFailure);
    EXPECT_EQ(Outcome.PlaylistStatus, Status);
    EXPECT_EQ(Outcome.Error.Fault, TSearchFault::None);
    EXPECT_FALSE(Outcome.TrackCount);
    ASSERT_TRUE(Outcome.Store);
    EXPECT_EQ(Outcome.Store->Line(0), "<html>");
}

TEST(JournalSearch, OtherRedirectStatusesAreNotFollowed)
{
    for (int Status : {301, 303, 307})
    {
        SCOPED_TRACE(Status);
        TFakeService Service;
        Service.Route("/diary", Page(DiaryPage("123")));
        Service.Route(PlaylistTarget, Redirect(Status, "Location: /moved", "moved\r\nhere\r\n"));
        Service.Route("/moved", Page(ThreeTracks));

        TSearchOutcome Outcome = Service.Search("/diary");

        // Its body is no playlist: the search fails on the status.
        ExpectFailedOnThePlaylist(Outcome, Status);
        EXPECT_EQ(Service.Targets(), (std::vector<std::string>{"/diary", PlaylistTarget}));
    }
}

TEST(JournalSearch, FollowsOneRedirectOnly)
{
    TFakeService Service;
    Service.Route("/diary", Page(DiaryPage("123")));
    Service.Route(PlaylistTarget, Redirect(302, "Location: /second"));
    Service.Route("/second", Redirect(302, "Location: /third", "a\r\nb"));
    Service.Route("/third", Page(ThreeTracks));

    TSearchOutcome Outcome = Service.Search("/diary");

    ExpectFailedOnThePlaylist(Outcome, 302);
    EXPECT_EQ(Service.Targets(), (std::vector<std::string>{"/diary", PlaylistTarget, "/second"}));
}

TEST(JournalSearch, A302WithoutUsableLocationIsAFailedSearch)
{
    const std::vector<std::string> Cases = {
        "X-Nothing: here",         // no Location at all
        "Location: ",              // an empty one
        "Location: ftp://h/list",  // neither http nor https
        "Content-Location: /list", // only a longer name
    };
    for (const auto &HeaderLine : Cases)
    {
        SCOPED_TRACE(HeaderLine);
        TFakeService Service;
        Service.Route("/diary", Page(DiaryPage("123")));
        Service.Route(PlaylistTarget, Redirect(302, HeaderLine, "body of the 302\r\n"));
        Service.Route("/list", Page(ThreeTracks));

        TSearchOutcome Outcome = Service.Search("/diary");

        ExpectFailedOnThePlaylist(Outcome, 302);
        EXPECT_EQ(Service.Targets(), (std::vector<std::string>{"/diary", PlaylistTarget}));
    }
}

// A 302 is followed only once its head has ended and kept the rules: a head
// cut off gives no Location, not even an interim head's before it.
TEST(JournalSearch, A302WhoseHeadNeverEndedIsNotFollowed)
{
    const struct
    {
        const char *What;
        std::string Reply;
    } Cases[] = {
        {"cut off in its head", "HTTP/1.1 302 Found\r\nLocation: /list\r\n"},
        {"cut off after an interim head with a Location",
         "HTTP/1.1 100 Continue\r\nLocation: /list\r\n\r\nHTTP/1.1 302 Found\r\n"},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        TFakeService Service;
        Service.Route("/diary", Page(DiaryPage("123")));
        Service.Route(PlaylistTarget, Reply(Case.Reply));
        Service.Route("/list", Page(ThreeTracks));

        ExpectFailedOnThePlaylist(Service.Search("/diary"), 302);
        EXPECT_EQ(Service.Targets(), (std::vector<std::string>{"/diary", PlaylistTarget}));
    }
}

// An error page where the playlist should be is no diary of one empty track.
TEST(JournalSearch, APlaylistReplyOtherThan200IsAFailedSearch)
{
    const struct
    {
        const char *What;
        TAnswer Playlist;
        int Status;
    } Cases[] = {
        {"503", Page("<html>busy</html>\r\n", {}, 503), 503},
        {"404", Page("<html>not here</html>\r\n", {}, 404), 404},
        {"503 without a body", Page("", {}, 503), 503},
        {"204", Page("", {}, 204), 204},
        {"a redirect to a 404", Redirect(302, "Location: /gone"), 404},
        {"a redirect to a 500", Redirect(302, "Location: /broken"), 500},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        TFakeService Service;
        Service.Route("/diary", Page(DiaryPage("123")));
        Service.Route(PlaylistTarget, Case.Playlist);
        Service.Route("/broken", Page(ThreeTracks, {}, 500));

        ExpectFailedOnThePlaylist(Service.Search("/diary"), Case.Status);
    }
}

struct TNumberCase
{
    const char *What;
    std::string Page;
    std::string PlaylistTarget;
};

TEST(JournalSearch, CutsTheJournalNumberFromTheFirstMarkedLine)
{
    const TNumberCase Cases[] = {
        {"marker far into a long line",
         "<head>\n" + std::string(5000, 'x') + "onclick=\"click;dnevnik_77\">" +
             std::string(3000, 'y') + "\n",
         "/playlist.php?journalid=77"},
        {"first of two markers in the line", "a click;dnevnik_11\" b click;dnevnik_22\"\n",
         "/playlist.php?journalid=11"},
        {"first of two marked lines", "click;dnevnik_11\"\nclick;dnevnik_22\"\n",
         "/playlist.php?journalid=11"},
        {"quote closing the number ends the line", "x\r\nclick;dnevnik_5\"",
         "/playlist.php?journalid=5"},
        {"no line end at all", "click;dnevnik_8\"", "/playlist.php?journalid=8"},
        {"other characters percent-encoded", "click;dnevnik_1 2&x=y/\xd1\x8f~-._\"\n",
         "/playlist.php?journalid=1%202%26x%3Dy%2F%D1%8F~-._"},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        TFakeService Service;
        Service.Route("/diary", Page(Case.Page));
        Service.Route(Case.PlaylistTarget, Page(ThreeTracks));

        TSearchOutcome Outcome = Service.Search("/diary");

        EXPECT_EQ(Outcome.Result, TSearchResult::Found);
        EXPECT_EQ(Service.Targets(), (std::vector<std::string>{"/diary", Case.PlaylistTarget}));
    }
}

struct TPageCase
{
    const char *What;
    TAnswer DiaryAnswer;
    TSearchResult Result;
};

TEST(JournalSearch, DiaryPageFailures)
{
    const TPageCase Cases[] = {
        {"quote right after the marker",
         Page("<a onclick=\"click;dnevnik_\">\r\n<a onclick=\"click;dnevnik_123\">\r\n"),
         TSearchResult::DiaryNotFound},
        {"no quote after the marker", Page("click;dnevnik_123\r\nclick;dnevnik_4\"\r\n"),
         TSearchResult::DiaryNotFound},
        {"no marker", Page("<html>\r\n<p>click;dnevnik 123\"</p>\r\n</html>"),
         TSearchResult::GenericFailure},
        {"marker in another letter case", Page("CLICK;DNEVNIK_123\""),
         TSearchResult::GenericFailure},
        {"empty page", Page(""), TSearchResult::GenericFailure},
        {"closed without a reply", CloseWithoutReply, TSearchResult::GenericFailure},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        TFakeService Service;
        Service.Route("/diary", Case.DiaryAnswer);
        Service.Route(PlaylistTarget, Page(ThreeTracks));
        Service.Route("/playlist.php?journalid=4", Page(ThreeTracks));

        TSearchOutcome Outcome = Service.Search("/diary");

        EXPECT_EQ(Outcome.Result, Case.Result);
        EXPECT_FALSE(Outcome.TrackCount);
        EXPECT_TRUE(Outcome.Store);
        EXPECT_EQ(Outcome.Error.Fault, TSearchFault::None);
        EXPECT_EQ(Service.Targets(), std::vector<std::string>{"/diary"});
    }
}

TEST(JournalSearch, RefusedConnectionIsGenericFailure)
{
    const TRefusedPort Port;
    const std::string Base = Port.BaseURL();

    TSearchOutcome Outcome =
        RunJournalSearch(Base + "/diary", Base, {std::chrono::seconds(1), std::chrono::seconds(1)});

    EXPECT_EQ(Outcome.Result, TSearchResult::GenericFailure);
    EXPECT_FALSE(Outcome.TrackCount);
    ASSERT_TRUE(Outcome.Store);
    EXPECT_EQ(Outcome.Store->Count(), 0);
}

// A status is read only from a status line a server sent; without one the
// error says what happened, in words, and quotes nothing of our own request.
TEST(JournalSearch, APlaylistRequestWithoutAReplyIsAnError)
{
    const TRefusedPort Port;
    const std::string Refused = Port.BaseURL();
    const struct
    {
        const char *What;
        TAnswer Playlist;
        bool PlaylistRefused; // the service's host takes no connection
        THTTPOutcome Transfer;
    } Cases[] = {
        {"closed without a reply", CloseWithoutReply, false, THTTPOutcome::NoStatusLine},
        {"silent until the time-out", StaySilent, false, THTTPOutcome::TimedOut},
        {"no status line", Reply("SPAM/9 ??? whatever\r\n\r\n"), false, THTTPOutcome::NoStatusLine},
        {"refused", nullptr, true, THTTPOutcome::NoConnection},
        {"redirect to a host that refuses", Redirect(302, "Location: " + Refused + "/list"), false,
         THTTPOutcome::NoConnection},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        TFakeService Service;
        Service.Route("/diary", Page(DiaryPage("123")));
        if (Case.Playlist)
            Service.Route(PlaylistTarget, Case.Playlist);

        TSearchOutcome Outcome = RunJournalSearch(
            Service.Base() + "/diary", Case.PlaylistRefused ? Refused : Service.Base(),
            {std::chrono::seconds(1), std::chrono::seconds(1)});

        EXPECT_EQ(Outcome.Result, TSearchResult::GenericFailure);
        EXPECT_EQ(Outcome.Error.Fault, TSearchFault::NoReply);
        EXPECT_EQ(Outcome.Error.Transfer, Case.Transfer);
        // host:port of the server that failed: the service's, or the refusing one
        const std::string Asked =
            Case.Transfer == THTTPOutcome::NoConnection ? Refused : Service.Base();
        EXPECT_EQ(Outcome.Error.Host, Asked.substr(std::string("http://").size()));
        EXPECT_FALSE(Outcome.TrackCount);
        // the diary page was the last body loaded
        ASSERT_TRUE(Outcome.Store);
        EXPECT_EQ(Outcome.Store->Line(0), "<html>");
    }
}

// Sends Head, then Piece over and over until the client hangs up.
TAnswer Endless(std::string Head, std::string Piece)
{
    return [Head = std::move(Head), Piece = std::move(Piece)](TConnection &Connection)
    {
        if (!Connection.Send(Head))
            return;
        while (Connection.Send(Piece))
        {
        }
    };
}

std::string Chunk(const std::string &Data)
{
    char Size[32];
    std::snprintf(Size, sizeof Size, "%zx\r\n", Data.size());
    return Size + Data + "\r\n";
}

// A body past the store's capacity stops the transfer: the search fails with
// the store's own error, having held no more than the capacity.
TEST(JournalSearch, AnEndlessBodyEndsTheSearch)
{
    std::string Filler;
    while (Filler.size() < (1 << 20))
        Filler += "<p>not the marker, not a track</p>\r\n";
    std::string Tracks;
    while (Tracks.size() < (1 << 20))
        Tracks += ThreeTracks;
    const struct
    {
        const char *What;
        bool OnThePage;
        TAnswer Answer;
    } Cases[] = {
        {"page of unstated length", true, Endless("HTTP/1.0 200 OK\r\n\r\n", Filler)},
        {"chunked playlist", false,
         Endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", Chunk(Tracks))},
        {"playlist of unstated length after its redirect", false, nullptr},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        TFakeService Service;
        Service.Route("/diary", Case.OnThePage ? Case.Answer : Page(DiaryPage("123")));
        if (Case.Answer && !Case.OnThePage)
            Service.Route(PlaylistTarget, Case.Answer);
        if (!Case.Answer)
        {
            Service.Route(PlaylistTarget, Redirect(302, "Location: /list"));
            Service.Route("/list", Endless("HTTP/1.0 200 OK\r\n\r\n", Tracks));
        }

        TSearchOutcome Outcome = Service.Search("/diary");

        EXPECT_EQ(Outcome.Result, TSearchResult::GenericFailure);
        EXPECT_EQ(Outcome.Error.Fault, TSearchFault::Raised);
        EXPECT_EQ(Outcome.Error.Detail, "Text exceeds memo capacity");
        EXPECT_FALSE(Outcome.TrackCount);
    }
}

TEST(JournalSearch, PlaylistLineCountDecides)
{
    const std::tuple<const char *, std::string, TSearchResult, int> Cases[] = {
        {"empty playlist", "", TSearchResult::NoMusic, 0},
        {"one line break", "\r\n", TSearchResult::Found, 1},
        {"one line without line end", "<track/>", TSearchResult::Found, 1},
    };
    for (const auto &[What, Body, Result, Count] : Cases)
    {
        SCOPED_TRACE(What);
        TFakeService Service;
        Service.Route("/diary", Page(DiaryPage("123")));
        Service.Route(PlaylistTarget, Page(Body));

        TSearchOutcome Outcome = Service.Search("/diary");

        EXPECT_EQ(Outcome.Result, Result);
        EXPECT_EQ(Outcome.TrackCount, Count);
        ASSERT_TRUE(Outcome.Store);
        EXPECT_EQ(Outcome.Store->Count(), Count);
    }
}

TEST(JournalSearch, EmptyOrBlankAddressSendsNothing)
{
    for (const std::string Address : {"", "   ", " \t "})
    {
        SCOPED_TRACE("[" + Address + "]");
        TSearchOutcome Outcome = RunJournalSearch(Address, "http://127.0.0.1:1");
        EXPECT_EQ(Outcome.Result, TSearchResult::GenericFailure);
        EXPECT_FALSE(Outcome.Store);
        EXPECT_FALSE(Outcome.TrackCount);
        EXPECT_EQ(Outcome.Error.Fault, TSearchFault::None);
    }
}

} // namespace
