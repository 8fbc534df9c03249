// The HTTP client under the two faults that once fooled it.

#include "net/HTTPSend.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
TScriptedServer::TScript Then(std::function<void(TConnection &)> Play)
{
    return [Play](TConnection &Connection)
    {
        Connection.ReadRequest();
        Play(Connection);
        Connection.Close();
    };
}

// A head that the server closes before its blank line is no whole response,
// although libcurl calls the transfer done.
TEST(ClientFaultTest, AHeadClosedBeforeItsEndIsCutShort)
{
    for (const char *Head :
         {"HTTP/1.1 200 OK\r\n", "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n"})
    {
        SCOPED_TRACE(Head);
        TScriptedServer Server(Then([Head](TConnection &C) { C.Send(Head); }));
        THTTPSend HTTP({2s, 2s});
        EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/a"), THTTPOutcome::BodyCutShort);
        EXPECT_EQ(HTTP.Status(), 200);
        EXPECT_TRUE(HTTP.Document.empty());
    }
}

// The wait is per read: a server that sends a byte at a time, each well
// within the wait, is answered in full, head and body.
TEST(ClientFaultTest, AByteAtATimeWithinTheWaitIsNoTimeout)
{
    const std::string Reply = "HTTP/1.0 200 OK\r\nX-Slow: yes\r\n\r\nslow body";
    TScriptedServer Server(Then([&](TConnection &C) { C.SendSlowly(Reply, 1, 40ms); }));
    THTTPSend HTTP({400ms, 400ms});
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/a"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Headers, (std::vector<std::string>{"HTTP/1.0 200 OK", "X-Slow: yes", ""}));
    EXPECT_EQ(HTTP.Document, "slow body");
}

// And a server that stops for longer than the wait in the middle of its
// status line still times out.
TEST(ClientFaultTest, AStallInsideTheStatusLineTimesOut)
{
    TScriptedServer Server(Then(
        [](TConnection &C)
        {
            C.Send("HTTP/1.0 2");
            C.WaitForClose(5s);
        }));
    THTTPSend HTTP({300ms, 300ms});
    EXPECT_EQ(HTTP.HTTPMethod("GET", Server.BaseURL() + "/a"), THTTPOutcome::TimedOut);
}
} // namespace
