#pragma once

// The receive wait of a transfer: when the peer last sent a byte, and whether
// it has been silent longer than the wait allows.
//
// curl's low-speed limit cannot say this. It compares an average speed over
// a window with a threshold, so a peer that sends a byte now and then is cut
// off although it never went silent for a whole wait, and a threshold of
// nothing at all is not expressible. Nor do curl's callbacks tell when bytes
// came: header lines reach us only whole, so a peer sending a long header a
// few bytes at a time would look silent. The kernel knows, per socket, when
// the last byte was received (TCP_INFO on Linux) or how many came (SIO_TCP_INFO
// on Windows); this class opens the transfer's sockets itself so that it can
// ask. Where the system tells neither, only the data seen counts.
//
// Only the server's silence counts, not the program's own: while bytes that
// came wait unread in a socket, or a rate bound holds the transfer back (more
// of the body taken than the bound allows since the transfer began), the
// wait does not run.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

class TStallWatch
{
public:
    // MaxRate: the bound the transfers are held to, in bytes a second (0: none).
    TStallWatch(std::chrono::milliseconds Wait, std::int64_t MaxRate)
        : FWait(Wait), FMaxRate(MaxRate)
    {
    }
    TStallWatch(const TStallWatch &) = delete;
    TStallWatch &operator=(const TStallWatch &) = delete;

    // Has the handle open its sockets through this watch, for the transfer
    // that starts now. The watch must outlive the handle, which may close a
    // socket after the transfer.
    void Attach(CURL *Curl);

    // The wait starts over: a connection was made or data came.
    void NoteData() { FLastData = TClock::now(); }
    // Bytes of the body came: the wait starts over, and they count toward the bound.
    void NoteBody(std::size_t Bytes)
    {
        NoteData();
        FBodyBytes += Bytes;
    }

    // Whether nothing has come for longer than the wait, counting bytes that
    // reached a socket but not yet a callback.
    bool Stalled();

private:
    using TClock = std::chrono::steady_clock;

    static curl_socket_t OpenSocket(void *User, curlsocktype, curl_sockaddr *Address);
    static int CloseSocket(void *User, curl_socket_t Socket);

    // Whether the bound, not the server, keeps the body from coming at Now.
    bool HeldBack(TClock::time_point Now) const;

    std::chrono::milliseconds FWait;
    std::int64_t FMaxRate;
    TClock::time_point FStart = TClock::now(); // of the transfer
    std::uint64_t FBodyBytes = 0;              // of the transfer
    struct TWatchedSocket
    {
        std::intptr_t Socket;
        std::uint64_t BytesIn = 0;
    };

    TClock::time_point FLastData = TClock::now();
    std::vector<TWatchedSocket> FSockets;
};
