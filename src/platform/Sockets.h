#pragma once

// Sockets of the HTTP layer.

#include <cstdint>
#include <optional>
#include <string>

using TSocket = std::intptr_t; // SOCKET on Windows, a descriptor elsewhere
constexpr TSocket NoSocket = -1;

TSocket OpenSocket(int Family, int Type, int Protocol);
int CloseSocket(TSocket Socket);

// What the system tells of a connected TCP socket's receiving, for the
// receive wait: the milliseconds since a byte last came (Linux) or the bytes
// received so far (Windows 10 1703 and later). Nothing when it tells
// neither, and then only the data the transfer has seen counts.
struct TReceiveFacts
{
    std::optional<std::int64_t> SilentFor;
    std::optional<std::uint64_t> BytesIn;
};
std::optional<TReceiveFacts> ReceiveFacts(TSocket Socket);
// The bytes that reached Socket and wait to be read, in any state of the
// connection (also once the peer has closed); nothing when it cannot be told.
std::optional<std::uint64_t> UnreadBytes(TSocket Socket);

// The numeric IPv4 (Family 4) or IPv6 (6) address Text is, in network order.
bool ParseNumericAddress(int Family, const std::string &Text, unsigned char *Bytes);
