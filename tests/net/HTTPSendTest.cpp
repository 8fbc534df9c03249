#include "NetTestSupport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using namespace nettest;

namespace
{
template <typename TPredicate> bool WaitUntil(TPredicate Predicate)
{
    auto Until = std::chrono::steady_clock::now() + 5s;
    while (!Predicate())
    {
        if (std::chrono::steady_clock::now() > Until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(RequestFormTest, SendsExactlyTheRequestLines)
{
    TScriptedServer Server(RouteTable({{"/page?x=1", HTTPReply(200, "ok", {"X-One: 1"}, "OK")}}));
    THTTPSend HTTP;
    ASSERT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/page?x=1"), THTTPOutcome::Complete);

    ASSERT_EQ(Server.Requests().size(), 1u);
    EXPECT_EQ(Server.Requests()[0], RequestHead("/page?x=1", HostOf(Server)));
    EXPECT_EQ(HTTP.Status(), 200);
    EXPECT_EQ(HTTP.Headers,
              (std::vector<std::string>{"HTTP/1.1 200 OK", "X-One: 1", "Content-Length: 2",
                                        "Connection: close", ""}));
    EXPECT_EQ(HTTP.Document, "ok");
}

TEST(RequestFormTest, EachRequestHasItsOwnConnectionThatTheClientCloses)
{
    std::atomic<int> Closed{0};
    TScriptedServer Server(
        [&](TConnection &Connection)
        {
            Connection.ReadRequest();
            Connection.Send(
                "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok");
            if (Connection.WaitForClose(5s))
                ++Closed;
        });
    THTTPSend HTTP;
    for (int I = 0; I < 2; ++I)
    {
        EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
        EXPECT_EQ(HTTP.Document, "ok");
        HTTP.Clear();
    }
    EXPECT_TRUE(WaitUntil([&] { return Closed == 2; }));
    EXPECT_EQ(Server.ConnectionCount(), 2);
}

TEST(RequestFormTest, TheDefaultPortStaysOutOfTheHostLine)
{
    std::unique_ptr<TScriptedServer> Server;
    try
    {
        Server = std::make_unique<TScriptedServer>(
            RouteTable({{"/x", HTTPReply(200, "x")}, {"/y", HTTPReply(200, "y")}}), 80);
    }
    catch (const std::runtime_error &)
    {
        GTEST_SKIP() << "127.0.0.1:80 cannot be bound here";
    }
    THTTPSend HTTP;
    EXPECT_EQ(HTTP.HTTPMethod("GET", "http://127.0.0.1/x"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Document, "x");
    EXPECT_EQ(HTTP.HTTPMethod("GET", "127.0.0.1/y"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Document, "y");
    ASSERT_EQ(Server->Requests().size(), 2u);
    EXPECT_EQ(Server->Requests()[0], RequestHead("/x", "127.0.0.1"));
    EXPECT_EQ(Server->Requests()[1], RequestHead("/y", "127.0.0.1"));

    // Addresses without a host never reach the local machine.
    for (const char *NoHost : {"", "/path", "http:///x", " "})
    {
        EXPECT_EQ(HTTP.HTTPMethod("GET", NoHost), THTTPOutcome::AddressRefused) << NoHost;
        EXPECT_TRUE(HTTP.Document.empty());
    }
    EXPECT_EQ(Server->ConnectionCount(), 2);
}

TEST(RequestFormTest, TheTargetCarriesNoForbiddenByte)
{
    TScriptedServer Server(RouteTable({}));
    const struct
    {
        std::string Path;
        std::string OnTheWire;
    } Cases[] = {
        {"/a b", "/a%20b"},
        {"/\xE0\xE1", "/%E0%E1"},
        {"/\"q\"", "/%22q%22"},
        {"/a\\b", "/a%5Cb"},
        {"/x\r\nInjected: 1", "/x%0D%0AInjected:%201"},
        {"/%20ok", "/%20ok"},
        {"/<>^`{|}", "/%3C%3E%5E%60%7B%7C%7D"},
        {"/p?a=1&b=\xF0", "/p?a=1&b=%F0"},
        {"/a/../b/./c", "/a/../b/./c"},
    };
    THTTPSend HTTP;
    for (const auto &Case : Cases)
        HTTP.HTTPMethod("GET", Server.BaseURL() + Case.Path);
    auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), std::size(Cases));
    for (std::size_t I = 0; I < Requests.size(); ++I)
        EXPECT_EQ(Requests[I], RequestHead(Cases[I].OnTheWire, HostOf(Server))) << Cases[I].Path;
}

// A Range or If-Range line that would break in two is not sent, and
// If-Range goes only with its Range.
TEST(RequestFormTest, ARangeLineNeverBreaks)
{
    TScriptedServer Server(RouteTable({}));
    const std::string Range = "Range: bytes=1-\r\n";
    const std::string IfRange = "If-Range: \"v1\"\r\n";
    const struct
    {
        const char *Name;
        std::string Range;
        std::string IfRange;
        std::string Lines; // after User-Agent
    } Cases[] = {
        {"both", "bytes=1-", "\"v1\"", Range + IfRange},
        {"a Range with a line break", "bytes=1-\r\nInjected: 1", "\"v1\"", ""},
        {"a Range with a NUL", std::string("bytes=1-\0", 9), "\"v1\"", ""},
        {"an If-Range with a line break", "bytes=1-", "\"v1\"\nInjected: 2", Range},
        {"an If-Range with a carriage return", "bytes=1-", "\"v1\"\rInjected: 3", Range},
        {"an If-Range without a Range", "", "\"v1\"", ""},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        THTTPSend HTTP;
        HTTP.Range = Case.Range;
        HTTP.IfRange = Case.IfRange;
        HTTP.HTTPMethod("GET", Server.BaseURL() + "/t");
        ASSERT_FALSE(Server.Requests().empty());
        std::string Expected = RequestHead("/t", HostOf(Server));
        Expected.insert(Expected.find("Content-Length: 0"), Case.Lines);
        EXPECT_EQ(Server.Requests().back(), Expected);
    }
}

TEST(CookieTest, AreKeptReplacedRemovedAndSent)
{
    TScriptedServer Server(RouteTable({
        {"/set",
         HTTPReply(200, "",
                   {"Set-Cookie: a=1; path=/", "set-cookie:  b = two ;x", "SET-COOKIE: c=3=3"})},
        {"/change", HTTPReply(200, "",
                              {"Set-Cookie: a=changed", "Set-Cookie: b=", "Set-Cookie: d=4",
                               "Set-Cookie: nothing"})},
        {"/show", HTTPReply(200, "")},
    }));
    THTTPSend HTTP;
    HTTP.HTTPMethod("GET", Server.BaseURL() + "/set");
    // Clear empties the reply but keeps the cookies.
    HTTP.Clear();
    EXPECT_TRUE(HTTP.Headers.empty());
    EXPECT_TRUE(HTTP.Document.empty());
    HTTP.HTTPMethod("GET", Server.BaseURL() + "/change");
    HTTP.Clear();
    HTTP.HTTPMethod("GET", Server.BaseURL() + "/show");

    THTTPSend Fresh;
    Fresh.HTTPMethod("GET", Server.BaseURL() + "/show");

    auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 4u);
    EXPECT_EQ(Requests[0], RequestHead("/set", HostOf(Server)));
    EXPECT_EQ(Requests[1], RequestHead("/change", HostOf(Server), "a=1; b=two; c=3=3"));
    EXPECT_EQ(Requests[2], RequestHead("/show", HostOf(Server), "a=changed; c=3=3; d=4"));
    EXPECT_EQ(Requests[3], RequestHead("/show", HostOf(Server)));
}

TEST(CookieTest, ALineBreakInsideACookieNeverReachesTheWire)
{
    TScriptedServer Server(RouteTable({
        {"/set", "HTTP/1.0 200 OK\r\nSet-Cookie: ok=1\r\nSet-Cookie: bad=x\rInjected: 1\r\n"
                 "Set-Cookie: bad2\r=y\r\nContent-Length: 0\r\n\r\n"},
        {"/show", HTTPReply(200, "")},
    }));
    THTTPSend HTTP;
    HTTP.HTTPMethod("GET", Server.BaseURL() + "/set");
    HTTP.HTTPMethod("GET", Server.BaseURL() + "/show");
    auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[1], RequestHead("/show", HostOf(Server), "ok=1"));
}

struct TBodyCase
{
    const char *Name;
    std::string Reply;
    std::string Document;
    std::vector<std::string> Headers;
    int Status;
};

std::string Big(std::size_t Size)
{
    std::string Text(Size, '\0');
    for (std::size_t I = 0; I < Size; ++I)
        Text[I] = static_cast<char>('a' + I % 23);
    return Text;
}

TEST(BodyTest, IsReadByItsFraming)
{
    const TBodyCase Cases[] = {
        {"ContentLength",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA",
         "hello",
         {"HTTP/1.1 200 OK", "Content-Length: 5", ""},
         200},
        {"LargeContentLength",
         HTTPReply(200, Big(200000)),
         Big(200000),
         {"HTTP/1.1 200 Status", "Content-Length: 200000", "Connection: close", ""},
         200},
        {"Chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "5;ext=1\r\nhello\r\n1\r\n \r\nB\r\nchunked \xE0\xE1\xE2\r\n0\r\nX-Trailer: t\r\n\r\n",
         "hello chunked \xE0\xE1\xE2",
         {"HTTP/1.1 200 OK", "Transfer-Encoding: chunked", ""},
         200},
        {"UntilClose",
         "HTTP/1.0 200 OK\r\nX-A: 1\r\n\r\nup to the end\r\n\r\nof all",
         "up to the end\r\n\r\nof all",
         {"HTTP/1.0 200 OK", "X-A: 1", ""},
         200},
        {"Empty",
         "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         "",
         {"HTTP/1.0 404 Not Found", "Content-Length: 0", ""},
         404},
        {"Interim",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\n1",
         "1",
         {"HTTP/1.1 201 Created", "Content-Length: 1", ""},
         201},
        {"Redirect",
         HTTPReply(302, "moved", {"Location: /elsewhere"}, "Found"),
         "moved",
         {"HTTP/1.1 302 Found", "Location: /elsewhere", "Content-Length: 5", "Connection: close",
          ""},
         302},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TScriptedServer Server(AnswerEvery(Case.Reply));
        THTTPSend HTTP;
        EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
        EXPECT_EQ(HTTP.Document, Case.Document);
        EXPECT_EQ(HTTP.Headers, Case.Headers);
        EXPECT_EQ(HTTP.Status(), Case.Status);
        EXPECT_EQ(Server.ConnectionCount(), 1);
    }
}

TEST(BodyTest, NoBodyIsReadFor204And304)
{
    for (std::string Head : {"HTTP/1.1 204 No Content\r\nX-A: 1\r\n\r\n",
                             "HTTP/1.1 304 Not Modified\r\nContent-Length: 7\r\n\r\n"})
    {
        SCOPED_TRACE(Head);
        // The connection stays open with bytes behind the head: a client that
        // read a body would take them or wait.
        TScriptedServer Server(
            [&](TConnection &Connection)
            {
                Connection.ReadRequest();
                Connection.Send(Head + "garbage");
                Connection.WaitForPeer(10s);
            });
        THTTPSend HTTP({5s, 2s});
        EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
        EXPECT_EQ(HTTP.Document, "");
        ASSERT_EQ(HTTP.Headers.size(), 3u);
        EXPECT_EQ(HTTP.Headers.back(), "");
    }
}

class TCollectingSink : public THTTPSink
{
public:
    explicit TCollectingSink(bool Accept = true) : FAccept(Accept) {}
    bool Write(const char *Data, std::size_t Size) override
    {
        ++Calls;
        if (FAccept)
            Bytes.append(Data, Size);
        return FAccept;
    }
    std::string Bytes;
    int Calls = 0;

private:
    bool FAccept;
};

TEST(SinkTest, TakesTheBodyInsteadOfDocument)
{
    const std::string Body = Big(300000);
    TScriptedServer Server(AnswerEvery(HTTPReply(200, Body)));
    THTTPSend HTTP;
    TCollectingSink Sink;
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/", &Sink), THTTPOutcome::Complete);
    EXPECT_EQ(Sink.Bytes, Body);
    EXPECT_TRUE(HTTP.Document.empty());
    EXPECT_EQ(HTTP.Status(), 200);
    EXPECT_EQ(HTTP.Headers.front(), "HTTP/1.1 200 Status");
}

TEST(SinkTest, ARefusingSinkEndsTheRequest)
{
    TScriptedServer Server(AnswerEvery(HTTPReply(200, Big(300000))));
    THTTPSend HTTP;
    TCollectingSink Sink(false);
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/", &Sink), THTTPOutcome::WriteFailed);
    EXPECT_EQ(Sink.Calls, 1);
    EXPECT_TRUE(HTTP.Document.empty());
    EXPECT_EQ(HTTP.Status(), 200);
}

TEST(ProgressTest, ReportsTheBytesAndTheWholeSize)
{
    const std::string Body = Big(100000);
    for (bool Sized : {true, false})
    {
        SCOPED_TRACE(Sized ? "Content-Length" : "until close");
        TScriptedServer Server(
            AnswerEvery(Sized ? HTTPReply(200, Body) : "HTTP/1.0 200 OK\r\n\r\n" + Body));
        THTTPSend HTTP;
        std::vector<std::pair<std::int64_t, std::int64_t>> Calls;
        HTTP.OnProgress = [&](std::int64_t Received, std::int64_t Total)
        { Calls.emplace_back(Received, Total); };
        ASSERT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
        ASSERT_FALSE(Calls.empty());
        for (std::size_t I = 1; I < Calls.size(); ++I)
            EXPECT_GT(Calls[I].first, Calls[I - 1].first);
        const std::int64_t Size = static_cast<std::int64_t>(Body.size());
        EXPECT_EQ(Calls.back(), std::make_pair(Size, Sized ? Size : std::int64_t{-1}));
    }
}

TEST(BodyTest, DocumentStopsAtItsLimit)
{
    for (const char *Framing : {"Content-Length", "until close"})
    {
        SCOPED_TRACE(Framing);
        const std::string Body = Big(300000);
        TScriptedServer Server(AnswerEvery(std::string_view(Framing) == "until close"
                                               ? "HTTP/1.0 200 OK\r\n\r\n" + Body
                                               : HTTPReply(200, Body)));
        THTTPSend HTTP;
        HTTP.DocumentLimit = 100000;
        EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::WriteFailed);
        EXPECT_LE(HTTP.Document.capacity(), HTTP.DocumentLimit);
        HTTP.DocumentLimit = Body.size();
        EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
        EXPECT_EQ(HTTP.Document, Body);
    }
}

class TThrowingSink : public THTTPSink
{
public:
    bool Write(const char *, std::size_t) override { throw std::runtime_error("sink broke"); }
};

// An error raised inside a transfer comes out of HTTPMethod, not through
// libcurl's C frames, and the client serves the next request.
TEST(CallbackTest, AnErrorInACallbackIsRaisedAfterTheTransfer)
{
    TScriptedServer Server(AnswerEvery(HTTPReply(200, Big(100000))));
    THTTPSend HTTP;
    TThrowingSink Sink;
    EXPECT_THROW(
        {
            try
            {
                HTTP.HTTPMethod("GET", Server.BaseURL() + "/", &Sink);
            }
            catch (const std::runtime_error &Error)
            {
                EXPECT_STREQ(Error.what(), "sink broke");
                throw;
            }
        },
        std::runtime_error);

    HTTP.OnProgress = [](std::int64_t, std::int64_t) { throw std::bad_alloc(); };
    EXPECT_THROW(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), std::bad_alloc);
    EXPECT_TRUE(HTTP.Headers.empty());
    EXPECT_TRUE(HTTP.Document.empty());

    HTTP.OnProgress = nullptr;
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Document.size(), 100000u);
}

TEST(HeadRulesTest, AContinuedFieldReadsAsOneLine)
{
    TScriptedServer Server(
        AnswerEvery("HTTP/1.1 200 OK\r\nX-A: one\r\n  two\r\nContent-Length: 2\r\n\r\nok"));
    THTTPSend HTTP;
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Headers, (std::vector<std::string>{"HTTP/1.1 200 OK", "X-A: one two",
                                                      "Content-Length: 2", ""}));
    EXPECT_EQ(HTTP.Document, "ok");
}

TEST(HeadRulesTest, TrailersLeaveTheHeadAsItCame)
{
    TScriptedServer Server(
        AnswerEvery("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "2\r\nok\r\n0\r\nX-T: v\r\nX-U: w\r\n HTTP/1.1 404 more\r\n\r\n"));
    THTTPSend HTTP;
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Headers,
              (std::vector<std::string>{"HTTP/1.1 200 OK", "Transfer-Encoding: chunked", ""}));
    EXPECT_EQ(HTTP.Document, "ok");
}

// A sink weighs the reply at its first bytes by what the head rules read; an
// interim head before it and trailers after the body do not change it.
TEST(HeadRulesTest, TheCheckedHeadIsThereAtTheFirstBytesAndStays)
{
    TScriptedServer Server(
        AnswerEvery("HTTP/1.1 100 Continue\r\n\r\n"
                    "HTTP/1.1 302 Found\r\nLocation:  /next \r\nTransfer-Encoding: chunked\r\n\r\n"
                    "2\r\nok\r\n0\r\nLocation: /trailer\r\n\r\n"));
    THTTPSend HTTP;
    struct TSeeingSink : THTTPSink
    {
        explicit TSeeingSink(const THTTPSend &HTTP) : HTTP(HTTP) {}
        bool Write(const char *, std::size_t) override
        {
            if (!Seen)
                Seen = HTTP.ReplyHead();
            return true;
        }
        const THTTPSend &HTTP;
        std::optional<TReplyHead> Seen;
    } Sink(HTTP);
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/", &Sink), THTTPOutcome::Complete);
    ASSERT_TRUE(Sink.Seen);
    EXPECT_EQ(Sink.Seen->Status, 302);
    EXPECT_EQ(Sink.Seen->Location, "/next");
    EXPECT_EQ(Sink.Seen->Length, std::nullopt);
    EXPECT_EQ(HTTP.ReplyHead().Status, 302);
    EXPECT_EQ(HTTP.ReplyHead().Location, "/next");

    TScriptedServer Silent([](TConnection &Connection) { Connection.ReadRequest(); });
    EXPECT_NE(HTTP.HTTPMethod("GET", Silent.BaseURL() + "/"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.ReplyHead().Status, 0);
    EXPECT_EQ(HTTP.ReplyHead().Location, std::nullopt);
}

// The sink is told each head that kept the rules once, before the body;
// a refused head is told to nobody.
TEST(HeadRulesTest, TheSinkIsToldEachCheckedHeadBeforeTheBody)
{
    struct TToldSink : THTTPSink
    {
        void HeadEnded(const TReplyHead &Head) override { Told.push_back(Head.Status); }
        bool Write(const char *, std::size_t) override
        {
            if (AtFirstBytes.empty())
                AtFirstBytes = Told;
            return true;
        }
        std::vector<int> Told;
        std::vector<int> AtFirstBytes;
    };
    const struct
    {
        const char *Name;
        std::string Reply;
        std::vector<int> Told;
    } Cases[] = {
        {"interim then final",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         {100, 200}},
        {"trailers tell nothing more",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-T: v\r\n\r\n",
         {200}},
        {"refused", "HTTP/1.1 302 Found\r\nLocation: /a\r\nLocation: /b\r\n\r\nmoved", {}},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TScriptedServer Server(AnswerEvery(Case.Reply));
        THTTPSend HTTP;
        TToldSink Sink;
        HTTP.HTTPMethod("GET", Server.BaseURL() + "/", &Sink);
        EXPECT_EQ(Sink.Told, Case.Told);
        if (!Case.Told.empty())
        {
            EXPECT_EQ(Sink.AtFirstBytes, Case.Told);
        }
    }
}

TEST(HeadRulesTest, ARefusedReplyLeavesItsHeadAndNoBody)
{
    TScriptedServer Server(AnswerEvery(
        "HTTP/1.1 302 Found\r\nLocation: /a\r\nLocation: /b\r\nContent-Length: 4\r\n\r\nbody"));
    THTTPSend HTTP;
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::MalformedReply);
    EXPECT_EQ(HTTP.Status(), 302);
    EXPECT_EQ(HTTP.Headers.front(), "HTTP/1.1 302 Found");
    EXPECT_EQ(HTTP.Headers.back(), "");
    EXPECT_TRUE(HTTP.Document.empty());
}

// The status is the head rules' reading of the status line, there as soon as
// the line came: also when the head never ended or was refused after it, and
// the number libcurl reports.
TEST(HeadRulesTest, TheStatusComesFromTheStatusLineAlone)
{
    const struct
    {
        const char *Name;
        std::string Reply;
        int Status;
    } Cases[] = {
        {"a whole reply", HTTPReply(404, "gone"), 404},
        {"a status line and nothing more", "HTTP/1.1 200 OK\r\n", 200},
        {"a head that never ends", "HTTP/1.1 503 Busy\r\nX-A: 1\r\n", 503},
        {"interim then final",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\n1", 201},
        {"refused after its status line",
         "HTTP/1.1 302 Found\r\nLocation: /a\r\nLocation: /b\r\n\r\nmoved", 302},
        {"no status line", "hello\r\n\r\n", 0},
        {"an impossible status", "HTTP/1.1 099 Low\r\n\r\n", 0},
        {"nothing at all", "", 0},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TScriptedServer Server(AnswerEvery(Case.Reply));
        THTTPSend HTTP;
        HTTP.HTTPMethod("GET", Server.BaseURL() + "/");
        EXPECT_EQ(HTTP.Status(), Case.Status);
    }
}

} // namespace

namespace
{
struct TTraced
{
    THTTPTrace What;
    std::string Line;
    bool operator==(const TTraced &) const = default;
};

void PrintTo(const TTraced &Traced, std::ostream *Stream)
{
    *Stream << static_cast<int>(Traced.What) << ": " << Traced.Line;
}

// A watcher that keeps every line it is told.
THTTPSettings Tracing(std::vector<TTraced> &Lines)
{
    THTTPSettings Settings;
    Settings.OnTrace = [&Lines](THTTPTrace What, const std::string &Line) {
        Lines.push_back({What, Line});
    };
    return Settings;
}

// The watcher sees what went out and what came back: the address encoded as
// sent, an interim status, a redirect's Location as it came; a reply refused
// unread still shows its status, an address refused unsent shows nothing.
TEST(TraceTest, TellsEachRequestStatusAndRedirect)
{
    TScriptedServer Server(RouteTable({
        {"/a%20b?q=%D0", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\n"
                         "Location:  /next\x1b[2J \r\nContent-Length: 0\r\n\r\n"},
        {"/next", HTTPReply(200, "ok")},
        {"/bad", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx"},
        {"/forged", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "2\r\nok\r\n0\r\nHTTP/1.1 404 Forged: x\r\n\r\n"},
    }));
    std::vector<TTraced> Lines;
    THTTPSend HTTP(Tracing(Lines));
    const std::string Base = Server.BaseURL();
    EXPECT_EQ(HTTP.HTTPMethod("GET", Base + "/a b?q=\xD0"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.HTTPMethod("GET", Base + "/next"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.HTTPMethod("HEAD", Base + "/bad"), THTTPOutcome::MalformedReply);
    EXPECT_EQ(HTTP.HTTPMethod("GET", Base + "/forged"), THTTPOutcome::MalformedReply);
    EXPECT_EQ(HTTP.HTTPMethod("GET", "http://0x7f000001/"), THTTPOutcome::AddressRefused);
    EXPECT_EQ(Lines, (std::vector<TTraced>{
                         {THTTPTrace::Request, "GET " + Base + "/a%20b?q=%D0 HTTP/1.0"},
                         {THTTPTrace::Status, "HTTP/1.1 100 Continue"},
                         {THTTPTrace::Status, "HTTP/1.1 302 Found"},
                         {THTTPTrace::Redirect, "/next\x1b[2J"},
                         {THTTPTrace::Request, "GET " + Base + "/next HTTP/1.0"},
                         {THTTPTrace::Status, "HTTP/1.1 200 Status"},
                         {THTTPTrace::Request, "HEAD " + Base + "/bad HTTP/1.0"},
                         {THTTPTrace::Status, "HTTP/1.1 200 OK"},
                         {THTTPTrace::Request, "GET " + Base + "/forged HTTP/1.0"},
                         {THTTPTrace::Status, "HTTP/1.1 200 OK"},
                     }));
}

// Only the pace changes under a rate bound: every byte comes, in order.
TEST(RateTest, ABoundedTransferBringsTheWholeBody)
{
    std::string Body(256 * 1024, '\0');
    for (std::size_t I = 0; I < Body.size(); ++I)
        Body[I] = static_cast<char>(I * 31 % 251);
    TScriptedServer Server(AnswerEvery(HTTPReply(200, Body)));
    THTTPSettings Settings;
    Settings.MaxReceiveRate = 1024 * 1024;
    THTTPSend HTTP(Settings);
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
    EXPECT_TRUE(HTTP.Document == Body);
}
} // namespace
