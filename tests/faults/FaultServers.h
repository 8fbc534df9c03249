#pragma once

#include "support/ScriptedServer.h"
#include "support/TLSServer.h"
#include "support/TestFiles.h"

#include <cstddef>
#include <memory>
#include <string>

// `openssl s_server` on 127.0.0.1 with a self-signed certificate made for the
// run, which no certificate store trusts: every handshake fails verification.
class TUntrustedTLSServer
{
public:
    TUntrustedTLSServer();

    bool Ready() const { return FServer && FServer->Ready(); }
    std::string BaseURL() const { return FServer->BaseURL(); }

private:
    TTestCertificates FCertificates;
    std::unique_ptr<TTLSServer> FServer;
};

// Bytes that vary with Seed, Size long, every byte value among them.
std::string SampleBytes(std::size_t Size, unsigned Seed);
