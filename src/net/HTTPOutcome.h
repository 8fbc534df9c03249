#pragma once

// THTTPOutcome: how one request of the client ended, and the longest address
// it sends; all that the words and the downloads need of the client.

#include <cstddef>

// What became of one request. Every value but Complete is a failure; Headers
// and Document then hold what the failure left (see THTTPSend in
// HTTPSend.h).
enum class THTTPOutcome
{
    Complete,       // a whole response was received
    NoConnection,   // nothing reached a server: refused, unresolved, bad address
    TLSFailure,     // the TLS handshake or the certificate check failed
    NoStatusLine,   // a connection was made but no HTTP status line came back
    TimedOut,       // a wait for data or a connection attempt ran out
    BodyCutShort,   // the body ended early: short of Content-Length, broken chunks
    WriteFailed,    // the sink refused the body's bytes
    Cancelled,      // the cancel flag was raised
    MalformedReply, // the reply broke HTTP/1.1's rules and was refused unread
    // Refused unsent: no host, a host that is no name nor dotted-decimal
    // IPv4 or bracketed IPv6 (0x7f000001, 0177.0.0.1, 2130706433, 127.1), a
    // scheme other than http and https, a bad port. Trying again cannot help.
    AddressRefused,
    AddressTooLong,   // longer than a request can carry (MaxAddressLength); unsent
    UnknownProtocol,  // the status line names a version other than HTTP/1.x ("HTTP/2 200")
    ImpossibleStatus, // the status is not three digits from 100 to 599 ("2000", "600", "20")
};

// The longest address a request is sent for: libcurl builds the whole
// request within one mebibyte, and a longer address would fail only once
// connected.
inline constexpr std::size_t MaxAddressLength = 1000 * 1000;
