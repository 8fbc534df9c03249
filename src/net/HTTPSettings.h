#pragma once

// How long the HTTP client waits, and through which proxy it goes: the
// settings every owner of a client (search, download, window, terminal
// program) is given once.

#include <chrono>
#include <string>

struct THTTPSettings
{
    // The connection attempt, name lookup and TLS handshake included.
    std::chrono::milliseconds ConnectTimeout = std::chrono::seconds(90);
    // Each wait for data once connected: the transfer fails when the peer
    // sends nothing for this long, however long the whole transfer takes.
    std::chrono::milliseconds ReceiveTimeout = std::chrono::seconds(90);
    // The one say on proxies. Left as they are, every request connects
    // directly whatever the environment holds: the window's way. Proxy names
    // one ("http://host:port") and no_proxy still exempts hosts from it; with
    // ProxyFromEnvironment instead, the variables http_proxy, https_proxy,
    // all_proxy and no_proxy choose, as curl reads them (the terminal
    // program's way).
    std::string Proxy;
    bool ProxyFromEnvironment = false;
};
