#include "NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace nettest;

namespace
{
const std::string CRLF = "\r\n";

// A short receive timeout keeps the silent cases fast.
constexpr auto ShortWait = 500ms;

std::string Body(std::size_t Size)
{
    return std::string(Size, 'b');
}

TEST(NoConnectionTest, ARefusedConnectionLeavesTheRequestLines)
{
    const TRefusedPort Refused;
    const int Port = Refused.Port();
    THTTPSend HTTP;
    HTTP.Document = "stale";
    EXPECT_EQ(HTTP.HTTPMethod("GET", "http://127.0.0.1:" + std::to_string(Port) + "/x?y=1"),
              THTTPOutcome::NoConnection);
    EXPECT_EQ(HTTP.Headers, RequestLines("/x?y=1", "127.0.0.1:" + std::to_string(Port)));
    EXPECT_TRUE(HTTP.Document.empty());
    EXPECT_EQ(HTTP.Status(), 0);
}

// The refused port the tests share stays refused while it is held, whatever
// servers start meanwhile, in this program or in another test beside it.
TEST(NoConnectionTest, NoServerTakesAHeldRefusedPort)
{
    const TRefusedPort Refused;
    EXPECT_THROW(TScriptedServer(AnswerEvery(HTTPReply(200, "taken")), Refused.Port()),
                 std::runtime_error);
    THTTPSend HTTP;
    EXPECT_EQ(HTTP.HTTPMethod("GET", Refused.BaseURL() + "/x"), THTTPOutcome::NoConnection);
}

// Refused, not failed: nothing is sent, and nothing would come of a retry.
TEST(NoConnectionTest, AnAddressThatMustNotBeSentIsRefusedUnsent)
{
    for (const char *Address :
         {"", "/path", "http:///x", "ftp://files.example/x", "file:///etc/passwd",
          "http://bad host/", "http://[::1/", "http://h.example:99999/", "http://2130706433/",
          "http://0x7f000001/", "http://0177.0.0.1/", "http://127.1/", "2130706433:8080/x"})
    {
        THTTPSend HTTP;
        EXPECT_EQ(HTTP.HTTPMethod("GET", Address), THTTPOutcome::AddressRefused) << Address;
        ASSERT_FALSE(HTTP.Headers.empty()) << Address;
        EXPECT_TRUE(HTTP.Headers.front().starts_with("GET /")) << HTTP.Headers.front();
        EXPECT_TRUE(HTTP.Headers.front().ends_with(" HTTP/1.0")) << HTTP.Headers.front();
        for (const auto &Line : HTTP.Headers)
            EXPECT_EQ(Line.find_first_of("\r\n"), std::string::npos);
        EXPECT_TRUE(HTTP.Document.empty());
    }
}

// libcurl would take an address up to 8 MB and fail only once connected, as
// its request is bounded by 1 MiB: a longer one is refused before that.
TEST(NoConnectionTest, AnAddressTooLongIsRefusedUnsent)
{
    TScriptedServer Server(AnswerEvery(HTTPReply(200, "ok")));
    const std::string Base = Server.BaseURL() + "/";
    const std::string Longest = Base + std::string(MaxAddressLength - Base.size(), 'a');
    THTTPSend HTTP({5s, 5s});
    EXPECT_EQ(HTTP.HTTPMethod("GET", Longest), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Document, "ok");
    for (const std::size_t Extra : {std::size_t(1), std::size_t(9'000'000)})
    {
        SCOPED_TRACE(Extra);
        EXPECT_EQ(HTTP.HTTPMethod("GET", Longest + std::string(Extra, 'a')),
                  THTTPOutcome::AddressTooLong);
        ASSERT_FALSE(HTTP.Headers.empty());
        EXPECT_TRUE(HTTP.Headers.front().starts_with("GET /aaa"));
        EXPECT_TRUE(HTTP.Document.empty());
    }
    EXPECT_EQ(Server.ConnectionCount(), 1);
}

// A listener whose queue is full, so that a further connection attempt hangs.
class TFullBacklog
{
public:
    TFullBacklog()
    {
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Len = sizeof Addr;
        if (::bind(FListener, reinterpret_cast<sockaddr *>(&Addr), sizeof Addr) != 0 ||
            ::listen(FListener, 0) != 0 ||
            ::getsockname(FListener, reinterpret_cast<sockaddr *>(&Addr), &Len) != 0)
            return;
        Port = ntohs(Addr.sin_port);
        for (int I = 0; I < 16; ++I)
        {
            int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            FFillers.push_back(Socket);
            ::connect(Socket, reinterpret_cast<sockaddr *>(&Addr), sizeof Addr);
            pollfd Poll{Socket, POLLOUT, 0};
            if (::poll(&Poll, 1, 200) == 0)
            {
                Full = true;
                return;
            }
        }
    }
    ~TFullBacklog()
    {
        for (int Socket : FFillers)
            ::close(Socket);
        ::close(FListener);
    }
    int Port = 0;
    bool Full = false;

private:
    int FListener = -1;
    std::vector<int> FFillers;
};

TEST(TimeoutTest, AConnectionAttemptGivesUp)
{
    TFullBacklog Backlog;
    if (!Backlog.Full)
        GTEST_SKIP() << "could not fill a listen queue here";
    THTTPSend HTTP({300ms, 30s});
    const std::string Host = "127.0.0.1:" + std::to_string(Backlog.Port);
    EXPECT_EQ(HTTP.HTTPMethod("GET", "http://" + Host + "/c"), THTTPOutcome::TimedOut);
    EXPECT_EQ(HTTP.Headers, RequestLines("/c", Host));
    EXPECT_TRUE(HTTP.Document.empty());
}

struct TNoStatusCase
{
    const char *Name;
    std::string Reply;
};

TEST(NoStatusLineTest, LeavesNoHeadersAndALineBreak)
{
    const TNoStatusCase Cases[] = {
        {"ClosedAtOnce", ""},
        {"Garbage", "FOO BAR BAZ\r\n\r\nsome body"},
        {"BodyWithoutHead", "<html>an HTTP/0.9 reply</html>"},
        {"BadCode", "HTTP/1.1 abc Nonsense\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TScriptedServer Server(AnswerEvery(Case.Reply));
        THTTPSend HTTP({5s, 5s});
        EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::NoStatusLine);
        EXPECT_TRUE(HTTP.Headers.empty());
        EXPECT_EQ(HTTP.Document, CRLF);
        EXPECT_EQ(HTTP.Status(), 0);
    }
}

TEST(TimeoutTest, ASilentServerCostsOneWait)
{
    TScriptedServer Server(SilentAfterRequest(20s));
    THTTPSend HTTP({5s, ShortWait});
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::TimedOut);
    EXPECT_TRUE(HTTP.Headers.empty());
    EXPECT_EQ(HTTP.Document, CRLF);
    EXPECT_EQ(Server.ConnectionCount(), 1);
}

TEST(TimeoutTest, TheWaitIsPerWaitNotPerRequest)
{
    // Each pause is well under the receive timeout, the whole exchange well over it.
    const std::string Reply = HTTPReply(200, Body(40));
    TScriptedServer Server(
        [&](TConnection &Connection)
        {
            Connection.ReadRequest();
            Connection.SendSlowly(Reply, 10, 150ms);
            Connection.Close();
        });
    THTTPSend HTTP({5s, ShortWait});
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Document, Body(40));
}

struct TBreakCase
{
    const char *Name;
    std::string Sent; // everything the server sends before it breaks off
    bool StaySilent;  // true: keep the connection open, false: close it
    THTTPOutcome Outcome;
    std::string Document; // what must be left
};

std::string SizedHead(std::size_t Size)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Size) + "\r\n\r\n";
}

const std::string ChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

TEST(BrokenBodyTest, KeepsWhatWasComplete)
{
    const TBreakCase Cases[] = {
        {"ShortOfContentLength", SizedHead(200000) + Body(150000), false,
         THTTPOutcome::BodyCutShort, Body(2 * 65535)},
        {"ShortWithinTheFirstBlock", SizedHead(10) + "12345", false, THTTPOutcome::BodyCutShort,
         ""},
        {"ChunkedClosedMidChunk", ChunkedHead + "5\r\nhello\r\n6\r\nwor", false,
         THTTPOutcome::BodyCutShort, "hellowor"},
        {"ChunkedClosedBeforeTheLastChunk", ChunkedHead + "5\r\nhello\r\n", false,
         THTTPOutcome::BodyCutShort, "hello"},
        {"ChunkSizeNotHex", ChunkedHead + "5\r\nhello\r\nzz\r\nxx\r\n0\r\n\r\n", false,
         THTTPOutcome::BodyCutShort, "hello"},
        {"SilentWithinContentLength", SizedHead(70000) + Body(66000), true, THTTPOutcome::TimedOut,
         Body(65535)},
        {"SilentUntilClose", "HTTP/1.0 200 OK\r\n\r\n" + Body(1000), true, THTTPOutcome::TimedOut,
         Body(1000)},
        {"SilentInTheHead", "HTTP/1.0 200 OK\r\nX-A: 1\r\n", true, THTTPOutcome::TimedOut, ""},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TScriptedServer Server(
            [&](TConnection &Connection)
            {
                Connection.ReadRequest();
                Connection.Send(Case.Sent);
                if (Case.StaySilent)
                    Connection.WaitForPeer(20s);
                Connection.Close();
            });
        THTTPSend HTTP({5s, ShortWait});
        const THTTPOutcome Outcome = HTTP.HTTPMethod("GET", Server.BaseURL() + "/");
        EXPECT_EQ(Outcome, Case.Outcome) << OutcomeName(Outcome);
        EXPECT_EQ(HTTP.Document.size(), Case.Document.size());
        EXPECT_EQ(HTTP.Document, Case.Document);
        EXPECT_EQ(HTTP.Status(), 200);
        ASSERT_FALSE(HTTP.Headers.empty());
        EXPECT_EQ(HTTP.Headers.front(), Case.Sent.substr(0, Case.Sent.find('\r')));
        EXPECT_EQ(HTTP.Headers.back(), "");
    }
}

TEST(CancelTest, ARaisedFlagEndsASlowBody)
{
    TScriptedServer Server(
        [](TConnection &Connection)
        {
            Connection.ReadRequest();
            Connection.Send(SizedHead(1000000));
            Connection.SendSlowly(Body(1000000), 100, 20ms);
        });
    std::atomic<bool> Cancel{false};
    THTTPSend HTTP({5s, 30s});
    HTTP.CancelFlag = &Cancel;
    HTTP.OnProgress = [&](std::int64_t Received, std::int64_t)
    {
        if (Received > 0)
            Cancel = true;
    };
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Cancelled);
    EXPECT_EQ(HTTP.Status(), 200);
    EXPECT_EQ(HTTP.Headers.front(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(HTTP.Document.empty());
}

TEST(CancelTest, ARaisedFlagEndsASilentWait)
{
    TScriptedServer Server(SilentAfterRequest(20s));
    std::atomic<bool> Cancel{false};
    THTTPSend HTTP({5s, 30s});
    HTTP.CancelFlag = &Cancel;
    std::thread Raiser(
        [&]
        {
            std::this_thread::sleep_for(200ms);
            Cancel = true;
        });
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/"), THTTPOutcome::Cancelled);
    Raiser.join();
    EXPECT_TRUE(HTTP.Headers.empty());
    EXPECT_EQ(HTTP.Document, CRLF);
}

TEST(CancelTest, AFlagRaisedBeforehandSendsNothing)
{
    TScriptedServer Server(RouteTable({}));
    std::atomic<bool> Cancel{true};
    THTTPSend HTTP;
    HTTP.CancelFlag = &Cancel;
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/n"), THTTPOutcome::Cancelled);
    EXPECT_EQ(HTTP.Headers, RequestLines("/n", HostOf(Server)));
    EXPECT_EQ(Server.ConnectionCount(), 0);
}
} // namespace
