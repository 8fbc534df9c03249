// The test servers' sockets on Windows (Winsock).

#include "support/TestSockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace
{
// Winsock needs starting before the first call, in whatever test comes first.
void StartWinsock()
{
    static const bool Started = []
    {
        WSADATA Data;
        return ::WSAStartup(MAKEWORD(2, 2), &Data) == 0;
    }();
    if (!Started)
        throw std::runtime_error("WSAStartup");
}

int Clamp(std::size_t Size)
{
    return static_cast<int>(std::min<std::size_t>(Size, INT_MAX));
}

// A socket bound to 127.0.0.1:Port, Port set to the one taken; listening or not.
TTestSocket BindOnLoopback(int &Port, bool Listen)
{
    StartWinsock();
    const SOCKET Socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (Socket == INVALID_SOCKET)
        throw std::runtime_error("socket");
    // Not SO_REUSEADDR: on Windows it lets another socket take a bound port.
    BOOL On = TRUE;
    ::setsockopt(Socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&On),
                 sizeof On);
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Addr.sin_port = htons(static_cast<u_short>(Port));
    if (::bind(Socket, reinterpret_cast<sockaddr *>(&Addr), sizeof Addr) != 0 ||
        (Listen && ::listen(Socket, 128) != 0))
    {
        ::closesocket(Socket);
        throw std::runtime_error(Listen ? "bind/listen" : "bind");
    }
    int Len = sizeof Addr;
    ::getsockname(Socket, reinterpret_cast<sockaddr *>(&Addr), &Len);
    Port = ntohs(Addr.sin_port);
    return static_cast<TTestSocket>(Socket);
}
} // namespace

TTestSocket ListenOnLoopback(int &Port)
{
    return BindOnLoopback(Port, true);
}

TTestSocket BoundOnLoopback(int &Port)
{
    Port = 0;
    return BindOnLoopback(Port, false);
}

TTestSocket AcceptOn(TTestSocket Listener)
{
    const SOCKET Socket = ::accept(static_cast<SOCKET>(Listener), nullptr, nullptr);
    return Socket == INVALID_SOCKET ? NoTestSocket : static_cast<TTestSocket>(Socket);
}

int WaitReadable(TTestSocket Socket, int Milliseconds)
{
    WSAPOLLFD Poll{static_cast<SOCKET>(Socket), POLLRDNORM, 0};
    return ::WSAPoll(&Poll, 1, Milliseconds);
}

std::ptrdiff_t ReceiveBytes(TTestSocket Socket, char *Data, std::size_t Size, bool Peek)
{
    return ::recv(static_cast<SOCKET>(Socket), Data, Clamp(Size), Peek ? MSG_PEEK : 0);
}

std::ptrdiff_t SendBytes(TTestSocket Socket, const char *Data, std::size_t Size)
{
    return ::send(static_cast<SOCKET>(Socket), Data, Clamp(Size), 0);
}

void ShutdownSocket(TTestSocket Socket)
{
    ::shutdown(static_cast<SOCKET>(Socket), SD_BOTH);
}

void CloseTestSocket(TTestSocket Socket)
{
    ::closesocket(static_cast<SOCKET>(Socket));
}
