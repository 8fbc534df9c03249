#include "NetTestSupport.h"

#include "support/TLSServer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace nettest;

namespace
{
const std::string HelloReply = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";

class TLSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One for 127.0.0.1, one for another name; "GET /hello" answers the file.
        if (!Certificates.Make("local", "/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost") ||
            !Certificates.Make("other", "/CN=other.example", "DNS:other.example"))
            GTEST_SKIP() << "the openssl command could not make certificates";
        std::ofstream(Certificates.Dir() / "hello", std::ios::binary) << HelloReply;
    }
    std::string Address(const TTLSServer &Server) const { return Server.BaseURL() + "/hello"; }
    TTestCertificates Certificates;
};

TEST_F(TLSTest, AVerifiedServerAnswers)
{
    TTLSServer Server(Certificates, "local");
    ASSERT_TRUE(Server.Ready());
    THTTPSend HTTP;
    HTTP.CAFile = Certificates.Cert("local");
    EXPECT_EQ(HTTP.HTTPMethod("GET", Address(Server)), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Status(), 200);
    EXPECT_EQ(HTTP.Headers, (std::vector<std::string>{"HTTP/1.0 200 OK", "Content-Length: 5", ""}));
    EXPECT_EQ(HTTP.Document, "hello");
}

TEST_F(TLSTest, ACertificateThatFailsVerificationSendsNothing)
{
    const struct
    {
        const char *Name;
        std::string ServerCert;
        std::string CAFile;
    } Cases[] = {
        {"UnknownIssuer", "local", Certificates.Cert("other")},
        {"NotInTheSystemStore", "local", ""},
        {"WrongHostName", "other", Certificates.Cert("other")},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TTLSServer Server(Certificates, Case.ServerCert);
        ASSERT_TRUE(Server.Ready());
        THTTPSend HTTP;
        HTTP.CAFile = Case.CAFile;
        EXPECT_EQ(HTTP.HTTPMethod("GET", Address(Server)), THTTPOutcome::TLSFailure);
        EXPECT_EQ(HTTP.Headers,
                  RequestLines("/hello", "127.0.0.1:" + std::to_string(Server.Port())));
        EXPECT_TRUE(HTTP.Document.empty());
        EXPECT_EQ(HTTP.Status(), 0);
    }
}

TEST_F(TLSTest, APlainServerIsNoTLSPeer)
{
    // It answers at once, before the client's hello is read.
    TScriptedServer Server(
        [](TConnection &Connection)
        {
            Connection.Send(HelloReply);
            Connection.WaitForPeer(10s);
        });
    THTTPSend HTTP({5s, 5s});
    HTTP.CAFile = Certificates.Cert("local");
    const std::string Host = "127.0.0.1:" + std::to_string(Server.Port());
    EXPECT_EQ(HTTP.HTTPMethod("GET", "https://" + Host + "/hello"), THTTPOutcome::TLSFailure);
    EXPECT_EQ(HTTP.Headers, RequestLines("/hello", Host));
    EXPECT_TRUE(HTTP.Document.empty());
}
} // namespace
