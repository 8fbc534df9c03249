#include "support/ScriptedServer.h"

#include "support/TestSockets.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

namespace
{
TScriptedServer *CurrentServer(TScriptedServer *Set = nullptr, bool Assign = false)
{
    thread_local TScriptedServer *Server = nullptr;
    if (Assign)
        Server = Set;
    return Server;
}
} // namespace

TConnection::TConnection(std::intptr_t Socket, const std::atomic<bool> &Stopping)
    : FSocket(Socket), FStopping(Stopping)
{
}

TConnection::~TConnection()
{
    Close();
}

std::string TConnection::ReadRequest()
{
    std::string Head;
    // Looks ahead and takes only what belongs to the head, so whatever the
    // client sends after it stays for the script; a long head costs no more
    // than one look per piece.
    char Piece[64 * 1024];
    bool Ended = false;
    while (!Ended && !FStopping)
    {
        const int Ready = WaitReadable(FSocket, 100);
        if (Ready == 0)
            continue;
        const std::ptrdiff_t Seen =
            Ready < 0 ? -1 : ReceiveBytes(FSocket, Piece, sizeof Piece, true);
        if (Seen <= 0)
            break;
        const std::size_t Before = Head.size();
        const std::size_t From = Before < 3 ? 0 : Before - 3;
        Head.append(Piece, static_cast<std::size_t>(Seen));
        std::size_t Take = static_cast<std::size_t>(Seen);
        if (const auto End = Head.find("\r\n\r\n", From); End != std::string::npos)
        {
            Take = End + 4 - Before;
            Head.resize(End + 4);
            Ended = true;
        }
        if (ReceiveBytes(FSocket, Piece, Take) != static_cast<std::ptrdiff_t>(Take))
            break;
    }
    auto Space = Head.find(' ');
    auto End = Space == std::string::npos ? Space : Head.find(' ', Space + 1);
    FTarget = End == std::string::npos ? "" : Head.substr(Space + 1, End - Space - 1);
    if (auto *Server = CurrentServer())
        Server->Record(Head);
    return Head;
}

bool TConnection::Send(std::string_view Bytes)
{
    while (!Bytes.empty())
    {
        const std::ptrdiff_t Sent = SendBytes(FSocket, Bytes.data(), Bytes.size());
        if (Sent <= 0)
            return false;
        Bytes.remove_prefix(static_cast<std::size_t>(Sent));
    }
    return true;
}

bool TConnection::SendSlowly(std::string_view Bytes, std::size_t Piece,
                             std::chrono::milliseconds Pause)
{
    while (!Bytes.empty() && !FStopping)
    {
        auto Chunk = Bytes.substr(0, Piece);
        if (!Send(Chunk))
            return false;
        Bytes.remove_prefix(Chunk.size());
        std::this_thread::sleep_for(Pause);
    }
    return Bytes.empty();
}

void TConnection::WaitForPeer(std::chrono::milliseconds Limit)
{
    WaitForClose(Limit);
}

bool TConnection::WaitForClose(std::chrono::milliseconds Limit)
{
    auto Until = std::chrono::steady_clock::now() + Limit;
    char Buffer[512];
    while (!FStopping && std::chrono::steady_clock::now() < Until)
    {
        const int Ready = WaitReadable(FSocket, 50);
        if (Ready < 0)
            return true;
        if (Ready > 0 && ReceiveBytes(FSocket, Buffer, sizeof Buffer) <= 0)
            return true;
    }
    return false;
}

void TConnection::Close()
{
    if (FSocket != NoTestSocket)
    {
        ShutdownSocket(FSocket);
        CloseTestSocket(FSocket);
        FSocket = NoTestSocket;
    }
}

TScriptedServer::TScriptedServer(TScript Script) : FScript(std::move(Script))
{
    FListener = ListenOnLoopback(FPort);
    FAcceptor = std::thread([this] { AcceptLoop(); });
}

TScriptedServer::TScriptedServer(TScript Script, int Port) : FScript(std::move(Script)), FPort(Port)
{
    FListener = ListenOnLoopback(FPort);
    FAcceptor = std::thread([this] { AcceptLoop(); });
}

TScriptedServer::~TScriptedServer()
{
    FStopping = true;
    ShutdownSocket(FListener);
    FAcceptor.join();
    CloseTestSocket(FListener);
    std::vector<std::thread> Workers;
    {
        std::lock_guard Guard(FLock);
        Workers.swap(FWorkers);
    }
    for (auto &Worker : Workers)
        Worker.join();
}

std::string TScriptedServer::BaseURL() const
{
    return "http://127.0.0.1:" + std::to_string(FPort);
}

std::vector<std::string> TScriptedServer::Requests() const
{
    std::lock_guard Guard(FLock);
    return FRequests;
}

void TScriptedServer::Record(const std::string &Request)
{
    std::lock_guard Guard(FLock);
    FRequests.push_back(Request);
}

void TScriptedServer::AcceptLoop()
{
    while (!FStopping)
    {
        if (WaitReadable(FListener, 50) <= 0)
            continue;
        const TTestSocket Socket = AcceptOn(FListener);
        if (Socket == NoTestSocket)
            continue;
        ++FConnections;
        std::lock_guard Guard(FLock);
        FWorkers.emplace_back(
            [this, Socket]
            {
                CurrentServer(this, true);
                TConnection Connection(Socket, FStopping);
                FScript(Connection);
            });
    }
}

std::string HTTPReply(int Status, std::string_view Body,
                      const std::vector<std::string> &ExtraHeaders, std::string_view Reason)
{
    std::string Reply = "HTTP/1.1 " + std::to_string(Status) + " " +
                        std::string(Reason.empty() ? "Status" : Reason) + "\r\n";
    for (const auto &Header : ExtraHeaders)
        Reply += Header + "\r\n";
    Reply += "Content-Length: " + std::to_string(Body.size()) + "\r\n";
    Reply += "Connection: close\r\n\r\n";
    Reply += Body;
    return Reply;
}

std::string ReplyHead(int Status, const std::vector<std::string> &Headers)
{
    std::string Text = "HTTP/1.1 " + std::to_string(Status) + " Status\r\n";
    for (const auto &Header : Headers)
        Text += Header + "\r\n";
    return Text + "Connection: close\r\n\r\n";
}

std::string ChunkedBody(std::string_view Body, std::size_t Piece)
{
    std::string Text;
    for (std::size_t At = 0; At < Body.size(); At += Piece)
    {
        const std::string_view Chunk = Body.substr(At, Piece);
        char Size[32];
        std::snprintf(Size, sizeof Size, "%zx\r\n", Chunk.size());
        Text += Size;
        Text += Chunk;
        Text += "\r\n";
    }
    return Text + "0\r\n\r\n";
}

TScriptedServer::TScript AnswerEvery(std::string Reply)
{
    return [Reply = std::move(Reply)](TConnection &Connection)
    {
        Connection.ReadRequest();
        Connection.Send(Reply);
        Connection.Close();
    };
}

TScriptedServer::TScript SilentAfterRequest(std::chrono::milliseconds Limit)
{
    return [Limit](TConnection &Connection)
    {
        Connection.ReadRequest();
        Connection.WaitForPeer(Limit);
    };
}

TScriptedServer::TScript RouteTable(std::map<std::string, std::string> Routes)
{
    return [Routes = std::move(Routes)](TConnection &Connection)
    {
        Connection.ReadRequest();
        auto Found = Routes.find(Connection.Target());
        Connection.Send(Found != Routes.end() ? Found->second : HTTPReply(404, "not here"));
        Connection.Close();
    };
}

TRefusedPort::TRefusedPort() : FSocket(BoundOnLoopback(FPort)) {}

TRefusedPort::~TRefusedPort()
{
    CloseTestSocket(FSocket);
}

std::string TRefusedPort::BaseURL() const
{
    return "http://127.0.0.1:" + std::to_string(FPort);
}

int FreePort()
{
    int Port = 0;
    CloseTestSocket(ListenOnLoopback(Port));
    return Port;
}
