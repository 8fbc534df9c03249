#include "net/Address.h"
#include "FuzzSupport.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace
{
// A byte that would break a request line or header, or that HTTP forbids in
// a target.
bool Unsendable(char C)
{
    const auto Byte = static_cast<unsigned char>(C);
    return Byte <= 0x20 || Byte >= 0x7F ||
           std::string_view("\"<>\\^`{|}").find(C) != std::string_view::npos;
}

bool Sendable(std::string_view Text)
{
    for (char C : Text)
        if (Unsendable(C))
            return false;
    return true;
}

void CheckAddress(const TAddress &Address)
{
    FUZZ_CHECK(Address.Scheme == "http" || Address.Scheme == "https");
    FUZZ_CHECK(Address.Port >= 1 && Address.Port <= 65535);
    FUZZ_CHECK(!Address.Host.empty() && Sendable(Address.Host));
    FUZZ_CHECK(!Address.Target.empty() && Address.Target.front() == '/');
    FUZZ_CHECK(Sendable(Address.Target));
    FUZZ_CHECK(Sendable(Address.HostLine()));
}
} // namespace

// An address, and after a NUL a reference to resolve against it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const auto [Base, Reference] = TwoTexts(Bytes(Data, Size));

    const std::string Encoded = EncodeTarget(Base);
    FUZZ_CHECK(Sendable(Encoded));
    FUZZ_CHECK(EncodeTarget(Encoded) == Encoded);
    const std::string Component = EncodeComponent(Base);
    for (char C : Component)
        FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '.' ||
                   C == '_' || C == '~' || C == '%');

    if (const auto Address = ParseAddress(Base))
    {
        CheckAddress(*Address);
        // What goes to libcurl reads back as the same address.
        const auto Again = ParseAddress(Address->ToURL());
        FUZZ_CHECK(Again);
        FUZZ_CHECK(Again->Scheme == Address->Scheme && Again->Host == Address->Host &&
                   Again->Port == Address->Port && Again->Target == Address->Target);
    }

    if (const auto Resolved = ResolveAddress(Base, Reference))
    {
        FUZZ_CHECK(Resolved->starts_with("http://") || Resolved->starts_with("https://"));
        FUZZ_CHECK(Resolved->find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    }
    return 0;
}
