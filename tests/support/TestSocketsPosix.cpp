// The test servers' sockets on POSIX systems.

#include "support/TestSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace
{
// A socket bound to 127.0.0.1:Port, Port set to the one taken; listening
// (with SO_REUSEADDR, so a server's port can be bound again at once) or not.
TTestSocket BindOnLoopback(int &Port, bool Listen)
{
    int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        throw std::runtime_error("socket");
    int On = 1;
    if (Listen)
        ::setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Addr.sin_port = htons(static_cast<uint16_t>(Port));
    if (::bind(Socket, reinterpret_cast<sockaddr *>(&Addr), sizeof Addr) != 0 ||
        (Listen && ::listen(Socket, 128) != 0))
    {
        ::close(Socket);
        throw std::runtime_error(Listen ? "bind/listen" : "bind");
    }
    socklen_t Len = sizeof Addr;
    ::getsockname(Socket, reinterpret_cast<sockaddr *>(&Addr), &Len);
    Port = ntohs(Addr.sin_port);
    return Socket;
}
} // namespace

TTestSocket ListenOnLoopback(int &Port)
{
    return BindOnLoopback(Port, true);
}

// Without SO_REUSEADDR: Linux then lets no other socket bind the port, a
// listener with SO_REUSEADDR included.
TTestSocket BoundOnLoopback(int &Port)
{
    Port = 0;
    return BindOnLoopback(Port, false);
}

TTestSocket AcceptOn(TTestSocket Listener)
{
    return ::accept4(static_cast<int>(Listener), nullptr, nullptr, SOCK_CLOEXEC);
}

int WaitReadable(TTestSocket Socket, int Milliseconds)
{
    pollfd Poll{static_cast<int>(Socket), POLLIN, 0};
    return ::poll(&Poll, 1, Milliseconds);
}

std::ptrdiff_t ReceiveBytes(TTestSocket Socket, char *Data, std::size_t Size, bool Peek)
{
    return ::recv(static_cast<int>(Socket), Data, Size, Peek ? MSG_PEEK : 0);
}

std::ptrdiff_t SendBytes(TTestSocket Socket, const char *Data, std::size_t Size)
{
    return ::send(static_cast<int>(Socket), Data, Size, MSG_NOSIGNAL);
}

void ShutdownSocket(TTestSocket Socket)
{
    ::shutdown(static_cast<int>(Socket), SHUT_RDWR);
}

void CloseTestSocket(TTestSocket Socket)
{
    ::close(static_cast<int>(Socket));
}
