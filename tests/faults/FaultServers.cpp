#include "FaultServers.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

TUntrustedTLSServer::TUntrustedTLSServer()
{
    char Template[] = "/tmp/orvella-faults-tls-XXXXXX";
    if (::mkdtemp(Template) == nullptr)
        return;
    FDir = Template;
    const std::string Make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -keyout '" +
        (FDir / "key.pem").string() + "' -out '" + (FDir / "cert.pem").string() +
        "' -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    if (std::system(Make.c_str()) != 0)
        return;
    for (int Attempt = 0; Attempt < 3 && !Start(); ++Attempt)
    {
    }
}

TUntrustedTLSServer::~TUntrustedTLSServer()
{
    Stop();
    if (!FDir.empty())
        fs::remove_all(FDir);
}

bool TUntrustedTLSServer::Start()
{
    FPort = RefusedPort();
    const std::string Accept = "127.0.0.1:" + std::to_string(FPort);
    const fs::path Said = FDir / ("said-" + std::to_string(FPort));
    const std::string Cert = (FDir / "cert.pem").string(), Key = (FDir / "key.pem").string();
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        if (std::freopen(Said.c_str(), "w", stdout) != nullptr &&
            std::freopen("/dev/null", "w", stderr) != nullptr &&
            std::freopen("/dev/null", "r", stdin) != nullptr)
            ::execlp("openssl", "openssl", "s_server", "-accept", Accept.c_str(), "-cert",
                     Cert.c_str(), "-key", Key.c_str(), "-www", nullptr);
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

void TUntrustedTLSServer::Stop()
{
    if (FPid > 0)
    {
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
    }
    FPid = -1;
}

std::vector<std::string> FilesIn(const fs::path &Folder)
{
    std::vector<std::string> Names;
    for (const auto &Entry : fs::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::string ReadFile(const fs::path &Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(Stream)), {});
}

void WriteFile(const fs::path &Path, const std::string &Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
}

std::string SampleBytes(std::size_t Size, unsigned Seed)
{
    std::mt19937 Generator(Seed);
    std::string Bytes(Size, '\0');
    for (std::size_t I = 0; I < Size; ++I)
        Bytes[I] = static_cast<char>(I < 256 ? (I + Seed) & 0xFF : Generator() & 0xFF);
    return Bytes;
}
