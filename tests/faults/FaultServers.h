#pragma once

#include "support/ScriptedServer.h"

#include <sys/types.h>

#include <filesystem>
#include <string>

// `openssl s_server` on 127.0.0.1 with a self-signed certificate made for the
// run, which no certificate store trusts: every handshake fails verification.
class TUntrustedTLSServer
{
public:
    TUntrustedTLSServer();
    ~TUntrustedTLSServer();
    TUntrustedTLSServer(const TUntrustedTLSServer &) = delete;
    TUntrustedTLSServer &operator=(const TUntrustedTLSServer &) = delete;

    bool Ready() const { return FPid > 0; }
    std::string BaseURL() const { return "https://127.0.0.1:" + std::to_string(FPort); }

private:
    bool Start();
    void Stop();

    std::filesystem::path FDir;
    int FPort = 0;
    pid_t FPid = -1;
};

// The files in Folder, hidden ones too, by name.
std::vector<std::string> FilesIn(const std::filesystem::path &Folder);
std::string ReadFile(const std::filesystem::path &Path);
void WriteFile(const std::filesystem::path &Path, const std::string &Bytes);
// Bytes that vary with Seed, Size long, every byte value among them.
std::string SampleBytes(std::size_t Size, unsigned Seed);
