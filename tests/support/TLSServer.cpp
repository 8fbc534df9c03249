#include "support/TLSServer.h"

#include "support/ScriptedServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TTestCertificates::TTestCertificates()
{
    char Template[] = "/tmp/orvella-tls-XXXXXX";
    if (::mkdtemp(Template) != nullptr)
        FDir = Template;
}

TTestCertificates::~TTestCertificates()
{
    if (!FDir.empty())
        fs::remove_all(FDir);
}

bool TTestCertificates::Make(const std::string &Name, const std::string &Subject,
                             const std::string &AltNames)
{
    if (FDir.empty())
        return false;
    const std::string Command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -keyout '" +
        Key(Name) + "' -out '" + Cert(Name) + "' -subj '" + Subject +
        "' -addext 'subjectAltName=" + AltNames + "' >/dev/null 2>&1";
    return std::system(Command.c_str()) == 0;
}

TTLSServer::TTLSServer(const TTestCertificates &Certificates, const std::string &Name,
                       bool ServeFiles)
{
    // A port found free may be taken again before s_server binds it.
    for (int Attempt = 0; Attempt < 3 && !Start(Certificates, Name, ServeFiles); ++Attempt)
    {
    }
}

TTLSServer::~TTLSServer()
{
    Stop();
}

bool TTLSServer::Start(const TTestCertificates &Certificates, const std::string &Name,
                       bool ServeFiles)
{
    FPort = FreePort();
    const std::string Accept = "127.0.0.1:" + std::to_string(FPort);
    const std::string Cert = Certificates.Cert(Name), Key = Certificates.Key(Name);
    const fs::path Said = Certificates.Dir() / ("said-" + std::to_string(FPort));
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        if (::chdir(Certificates.Dir().c_str()) == 0 &&
            std::freopen(Said.c_str(), "w", stdout) != nullptr &&
            std::freopen("/dev/null", "w", stderr) != nullptr &&
            std::freopen("/dev/null", "r", stdin) != nullptr)
            ::execlp("openssl", "openssl", "s_server", "-accept", Accept.c_str(), "-cert",
                     Cert.c_str(), "-key", Key.c_str(), ServeFiles ? "-HTTP" : "-www", nullptr);
        ::_exit(127);
    }
    if (Child < 0)
        return false;
    FPid = Child;
    // s_server says ACCEPT once it listens.
    for (int Wait = 0; Wait < 250; ++Wait)
    {
        std::ifstream Stream(Said);
        const std::string Text((std::istreambuf_iterator<char>(Stream)), {});
        if (Text.find("ACCEPT") != std::string::npos)
            return true;
        if (::waitpid(FPid, nullptr, WNOHANG) == FPid)
        {
            FPid = -1;
            return false;
        }
        ::usleep(20000);
    }
    Stop();
    return false;
}

void TTLSServer::Stop()
{
    if (FPid > 0)
    {
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
    }
    FPid = -1;
}
