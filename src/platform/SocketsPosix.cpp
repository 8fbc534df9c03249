// Sockets on POSIX systems.

#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

TSocket OpenSocket(int Family, int Type, int Protocol)
{
    return ::socket(Family, Type | SOCK_CLOEXEC, Protocol);
}

int CloseSocket(TSocket Socket)
{
    return ::close(static_cast<int>(Socket));
}

std::optional<TReceiveFacts> ReceiveFacts(TSocket Socket)
{
    tcp_info Info{};
    socklen_t Size = sizeof Info;
    if (::getsockopt(static_cast<int>(Socket), IPPROTO_TCP, TCP_INFO, &Info, &Size) != 0 ||
        Info.tcpi_state != TCP_ESTABLISHED)
        return std::nullopt;
    return TReceiveFacts{static_cast<std::int64_t>(Info.tcpi_last_data_recv), std::nullopt};
}

std::optional<std::uint64_t> UnreadBytes(TSocket Socket)
{
    int Count = 0;
    if (::ioctl(static_cast<int>(Socket), FIONREAD, &Count) != 0 || Count < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(Count);
}

bool ParseNumericAddress(int Family, const std::string &Text, unsigned char *Bytes)
{
    return ::inet_pton(Family == 6 ? AF_INET6 : AF_INET, Text.c_str(), Bytes) == 1;
}
