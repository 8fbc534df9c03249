// Sockets on Windows: Winsock.

#include "platform/Sockets.h"

// Winsock first: <windows.h> must come after it.
#include <winsock2.h>

#include <windows.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace
{
// SIO_TCP_INFO's answer, version 0 (Windows 10 1703); mingw declares it only
// for that target and later.
struct TTcpInfoV0
{
    int State;
    ULONG Mss;
    ULONG64 ConnectionTimeMs;
    BOOLEAN TimestampsEnabled;
    ULONG RttUs;
    ULONG MinRttUs;
    ULONG BytesInFlight;
    ULONG Cwnd;
    ULONG SndWnd;
    ULONG RcvWnd;
    ULONG RcvBuf;
    ULONG64 BytesOut;
    ULONG64 BytesIn;
    ULONG BytesReordered;
    ULONG BytesRetrans;
    ULONG FastRetrans;
    ULONG DupAcksIn;
    ULONG TimeoutEpisodes;
    UCHAR SynRetrans;
};
constexpr DWORD TcpInfoControl = _WSAIORW(IOC_VENDOR, 39);
constexpr int TcpEstablished = 4;

// Once the system has said it has no such call (wine 8, Windows before
// 1703), it is not asked again.
std::atomic<bool> NoTcpInfo{false};
} // namespace

TSocket OpenSocket(int Family, int Type, int Protocol)
{
    const SOCKET Socket = ::WSASocketW(Family, Type, Protocol, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    return Socket == INVALID_SOCKET ? NoSocket : static_cast<TSocket>(Socket);
}

int CloseSocket(TSocket Socket)
{
    return ::closesocket(static_cast<SOCKET>(Socket));
}

std::optional<TReceiveFacts> ReceiveFacts(TSocket Socket)
{
    if (NoTcpInfo.load(std::memory_order_relaxed))
        return std::nullopt;
    DWORD Version = 0, Returned = 0;
    TTcpInfoV0 Info = {};
    if (::WSAIoctl(static_cast<SOCKET>(Socket), TcpInfoControl, &Version, sizeof Version, &Info,
                   sizeof Info, &Returned, nullptr, nullptr) != 0)
    {
        const int Error = ::WSAGetLastError();
        if (Error == WSAEOPNOTSUPP || Error == WSAEINVAL)
            NoTcpInfo.store(true, std::memory_order_relaxed);
        return std::nullopt;
    }
    if (Info.State != TcpEstablished)
        return std::nullopt;
    return TReceiveFacts{std::nullopt, static_cast<std::uint64_t>(Info.BytesIn)};
}

std::optional<std::uint64_t> UnreadBytes(TSocket Socket)
{
    u_long Count = 0;
    if (::ioctlsocket(static_cast<SOCKET>(Socket), FIONREAD, &Count) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(Count);
}

bool ParseNumericAddress(int Family, const std::string &Text, unsigned char *Bytes)
{
    return ::inet_pton(Family == 6 ? AF_INET6 : AF_INET, Text.c_str(), Bytes) == 1;
}
