#pragma once

// TAddress: addresses parsed, encoded and resolved the way the client sends them.

#include <optional>
#include <string>

// An address as the client sends it: the request goes to Host:Port and the
// request line carries Target.
struct TAddress
{
    std::string Scheme; // "http" or "https"
    std::string Host;   // a host name, an IPv4 literal or a bracketed IPv6 literal
    int Port = 0;
    std::string Target; // path and query, percent-encoded where HTTP demands it

    std::string HostLine() const; // Host header value: the port only when not the default
    std::string ToURL() const;    // the whole address again, for libcurl
};

// Trims blanks, takes an address without a scheme as http, encodes the bytes
// that may not stand in a request target, and checks the host. Gives nothing
// for an address that must not be sent: no host, an invalid host, or a scheme
// other than http and https.
std::optional<TAddress> ParseAddress(const std::string &Text);

// Percent-encodes, byte for byte, what HTTP forbids in a request target:
// space, control bytes, bytes from 0x80 up, and " < > \ ^ ` { | }.
std::string EncodeTarget(const std::string &Text);

// Percent-encodes every byte but A-Z a-z 0-9 - . _ ~ (one query value).
std::string EncodeComponent(const std::string &Text);

// Resolves Reference against Base (RFC 3986). Gives nothing when either
// cannot be parsed or the result is no http or https address.
std::optional<std::string> ResolveAddress(const std::string &Base, const std::string &Reference);

bool IsValidHostName(const std::string &Host);
