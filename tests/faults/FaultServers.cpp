#include "FaultServers.h"

#include <random>

TUntrustedTLSServer::TUntrustedTLSServer()
{
    if (FCertificates.Make("untrusted", "/CN=127.0.0.1", "IP:127.0.0.1"))
        FServer = std::make_unique<TTLSServer>(FCertificates, "untrusted", false);
}

std::string SampleBytes(std::size_t Size, unsigned Seed)
{
    std::mt19937 Generator(Seed);
    std::string Bytes(Size, '\0');
    for (std::size_t I = 0; I < Size; ++I)
        Bytes[I] = static_cast<char>(I < 256 ? (I + Seed) & 0xFF : Generator() & 0xFF);
    return Bytes;
}
