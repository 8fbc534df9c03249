#pragma once

// How long the HTTP client waits, through which proxy it goes, how fast it
// may receive and who watches its exchanges: the settings every owner of a
// client (search, download, window, terminal program) is given once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// What a watcher of the exchanges is told, line by line.
enum class THTTPTrace
{
    Request,  // "GET http://host/path HTTP/1.0": the method, the whole address as sent
    Status,   // the status line as it came (an interim 1xx one too)
    Redirect, // a 3xx reply's Location as it came, trimmed
};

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
    // The most bytes a second one transfer receives, on average; 0: no bound.
    std::int64_t MaxReceiveRate = 0;
    // Told of each request sent and of each reply's status and redirect, on
    // the thread of the request, as bytes that came from the network (the
    // terminal program's -v; the window sets none). Called again from every
    // client these settings are given to, maybe at the same time.
    std::function<void(THTTPTrace What, const std::string &Line)> OnTrace;
};
