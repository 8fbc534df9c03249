#pragma once

// TScriptedServer: an HTTP peer for tests that answers by script, and the
// canned replies and scripts the tests share.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// One accepted connection, handed to a script.
class TConnection
{
public:
    explicit TConnection(std::intptr_t Socket, const std::atomic<bool> &Stopping);
    ~TConnection();
    TConnection(const TConnection &) = delete;
    TConnection &operator=(const TConnection &) = delete;

    // Reads up to and including the blank line that ends the request head.
    // Gives what came when the peer closes first.
    std::string ReadRequest();
    // The path and query of the last request read ("" before any).
    const std::string &Target() const { return FTarget; }

    bool Send(std::string_view Bytes);
    // Sends Bytes in pieces of Piece bytes with a pause after each.
    bool SendSlowly(std::string_view Bytes, std::size_t Piece, std::chrono::milliseconds Pause);
    // Waits until the peer closes or the server stops (for "silent" scripts).
    void WaitForPeer(std::chrono::milliseconds Limit = std::chrono::seconds(30));
    // Like WaitForPeer, and tells whether the peer closed within Limit.
    bool WaitForClose(std::chrono::milliseconds Limit);
    void Close();

private:
    std::intptr_t FSocket;
    const std::atomic<bool> &FStopping;
    std::string FTarget;
};

// A server on 127.0.0.1 at an ephemeral port. Each connection runs the script
// on a thread of its own; the raw request heads are recorded in order.
class TScriptedServer
{
public:
    using TScript = std::function<void(TConnection &)>;

    explicit TScriptedServer(TScript Script);
    // Listens on a fixed port of 127.0.0.1; throws std::runtime_error when it
    // cannot be bound.
    TScriptedServer(TScript Script, int Port);
    ~TScriptedServer();
    TScriptedServer(const TScriptedServer &) = delete;
    TScriptedServer &operator=(const TScriptedServer &) = delete;

    int Port() const { return FPort; }
    std::string BaseURL() const; // "http://127.0.0.1:PORT"

    // Every request head read through TConnection::ReadRequest so far.
    std::vector<std::string> Requests() const;
    int ConnectionCount() const { return FConnections.load(); }

    // Used by TConnection to record what it read.
    void Record(const std::string &Request);

private:
    void AcceptLoop();

    TScript FScript;
    std::intptr_t FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStopping{false};
    std::atomic<int> FConnections{0};
    std::thread FAcceptor;
    mutable std::mutex FLock;
    std::vector<std::string> FRequests;
    std::vector<std::thread> FWorkers;
};

// A reply for Send: status line, headers and body, with Content-Length.
std::string HTTPReply(int Status, std::string_view Body,
                      const std::vector<std::string> &ExtraHeaders = {},
                      std::string_view Reason = "");

// A status line and headers without a body, ending the head; the connection
// is to close after the reply.
std::string ReplyHead(int Status, const std::vector<std::string> &Headers = {});

// Body in the chunked transfer coding, Piece bytes a chunk, with its last chunk.
std::string ChunkedBody(std::string_view Body, std::size_t Piece);

// A script that reads the request and then sends Reply as it stands.
TScriptedServer::TScript AnswerEvery(std::string Reply);

// A script that reads the request and never answers, until the peer closes,
// the server stops or Limit passes.
TScriptedServer::TScript
SilentAfterRequest(std::chrono::milliseconds Limit = std::chrono::seconds(30));

// A script that answers each request by its path from a table; an unknown
// path gets 404. Each reply is sent whole and the connection closed.
TScriptedServer::TScript RouteTable(std::map<std::string, std::string> Routes);

// A port of 127.0.0.1 that refuses every connection while this object lives.
// A port merely closed again would not do: any server started meanwhile, by
// another test running beside this one, may be given it and answer.
class TRefusedPort
{
public:
    TRefusedPort();
    ~TRefusedPort();
    TRefusedPort(const TRefusedPort &) = delete;
    TRefusedPort &operator=(const TRefusedPort &) = delete;

    int Port() const { return FPort; }
    std::string BaseURL() const; // "http://127.0.0.1:PORT"

private:
    int FPort = 0; // set as FSocket is made
    std::intptr_t FSocket;
};

// A port of 127.0.0.1 free when asked, for a server of the caller's own to
// listen on; it is not held, so it is no refused port.
int FreePort();
