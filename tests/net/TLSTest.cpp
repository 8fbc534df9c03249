#include "NetTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace nettest;
namespace fs = std::filesystem;

namespace
{
const std::string HelloReply = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";

bool Run(const std::string &Command)
{
    return std::system((Command + " >/dev/null 2>&1").c_str()) == 0;
}

// Certificates made for this run: one for 127.0.0.1, one for another name.
class TCertificates
{
public:
    TCertificates()
    {
        char Template[] = "/tmp/orvella-net-tls-XXXXXX";
        if (::mkdtemp(Template) == nullptr)
            return;
        Dir = Template;
        Ready = Make("local", "/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost") &&
                Make("other", "/CN=other.example", "DNS:other.example");
        std::ofstream(Dir / "hello", std::ios::binary) << HelloReply;
    }
    ~TCertificates()
    {
        if (!Dir.empty())
            fs::remove_all(Dir);
    }
    std::string Cert(const std::string &Name) const { return Dir / (Name + ".pem"); }
    std::string Key(const std::string &Name) const { return Dir / (Name + ".key"); }

    fs::path Dir;
    bool Ready = false;

private:
    bool Make(const std::string &Name, const std::string &Subject, const std::string &AltNames)
    {
        return Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2"
                   " -keyout '" +
                   Key(Name) + "' -out '" + Cert(Name) + "' -subj '" + Subject +
                   "' -addext 'subjectAltName=" + AltNames + "'");
    }
};

// `openssl s_server` on 127.0.0.1, answering "GET /name" with the file Dir/name
// as it stands.
class TTLSServer
{
public:
    TTLSServer(const TCertificates &Certificates, const std::string &Name)
    {
        for (int Attempt = 0; Attempt < 3 && Pid < 0; ++Attempt)
            Start(Certificates, Name);
    }
    ~TTLSServer() { Stop(); }
    int Port = 0;
    pid_t Pid = -1;

private:
    void Start(const TCertificates &Certificates, const std::string &Name)
    {
        Port = RefusedPort();
        const std::string Accept = "127.0.0.1:" + std::to_string(Port);
        const std::string Cert = Certificates.Cert(Name), Key = Certificates.Key(Name);
        const fs::path Said = Certificates.Dir / ("said-" + std::to_string(Port));
        pid_t Child = ::fork();
        if (Child == 0)
        {
            if (::chdir(Certificates.Dir.c_str()) == 0 &&
                std::freopen(Said.c_str(), "w", stdout) != nullptr &&
                std::freopen("/dev/null", "w", stderr) != nullptr &&
                std::freopen("/dev/null", "r", stdin) != nullptr)
                ::execlp("openssl", "openssl", "s_server", "-accept", Accept.c_str(), "-cert",
                         Cert.c_str(), "-key", Key.c_str(), "-HTTP", nullptr);
            ::_exit(127);
        }
        if (Child < 0)
            return;
        Pid = Child;
        // s_server says ACCEPT once it listens.
        for (int Wait = 0; Wait < 250; ++Wait)
        {
            std::ifstream Stream(Said);
            std::string Text((std::istreambuf_iterator<char>(Stream)), {});
            if (Text.find("ACCEPT") != std::string::npos)
                return;
            if (::waitpid(Pid, nullptr, WNOHANG) == Pid)
            {
                Pid = -1;
                return;
            }
            ::usleep(20000);
        }
        Stop();
    }
    void Stop()
    {
        if (Pid > 0)
        {
            ::kill(Pid, SIGTERM);
            ::waitpid(Pid, nullptr, 0);
        }
        Pid = -1;
    }
};

class TLSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Certificates.Ready)
            GTEST_SKIP() << "the openssl command could not make certificates";
    }
    std::string Address(const TTLSServer &Server) const
    {
        return "https://127.0.0.1:" + std::to_string(Server.Port) + "/hello";
    }
    TCertificates Certificates;
};

TEST_F(TLSTest, AVerifiedServerAnswers)
{
    TTLSServer Server(Certificates, "local");
    ASSERT_GT(Server.Pid, 0);
    THTTPSend HTTP;
    HTTP.CAFile = Certificates.Cert("local");
    EXPECT_EQ(HTTP.HTTPMethod("GET", Address(Server)), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.ResultCode(), 200);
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
        ASSERT_GT(Server.Pid, 0);
        THTTPSend HTTP;
        HTTP.CAFile = Case.CAFile;
        EXPECT_EQ(HTTP.HTTPMethod("GET", Address(Server)), THTTPOutcome::TLSFailure);
        EXPECT_EQ(HTTP.Headers, RequestLines("/hello", "127.0.0.1:" + std::to_string(Server.Port)));
        EXPECT_TRUE(HTTP.Document.empty());
        EXPECT_EQ(HTTP.ResultCode(), 0);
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
