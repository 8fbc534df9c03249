#pragma once

// How long the HTTP client waits: the settings every owner of a client
// (search, download, window, terminal program) is given once.

#include <chrono>

struct THTTPSettings
{
    // The connection attempt, name lookup and TLS handshake included.
    std::chrono::milliseconds ConnectTimeout = std::chrono::seconds(90);
    // Each wait for data once connected: the transfer fails when the peer
    // sends nothing for this long, however long the whole transfer takes.
    std::chrono::milliseconds ReceiveTimeout = std::chrono::seconds(90);
};
