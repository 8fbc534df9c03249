// The receive wait, read from the sockets' last received byte.

#include "net/StallWatch.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

void TStallWatch::Attach(CURL *Curl)
{
    curl_easy_setopt(Curl, CURLOPT_OPENSOCKETFUNCTION, &TStallWatch::OpenSocket);
    curl_easy_setopt(Curl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETFUNCTION, &TStallWatch::CloseSocket);
    curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETDATA, this);
}

bool TStallWatch::Stalled()
{
    for (curl_socket_t Socket : FSockets)
    {
        tcp_info Info{};
        socklen_t Size = sizeof Info;
        if (::getsockopt(Socket, IPPROTO_TCP, TCP_INFO, &Info, &Size) != 0 ||
            Info.tcpi_state != TCP_ESTABLISHED)
            continue;
        const auto Heard = TClock::now() - std::chrono::milliseconds(Info.tcpi_last_data_recv);
        FLastData = std::max(FLastData, Heard);
    }
    return TClock::now() - FLastData > FWait;
}

curl_socket_t TStallWatch::OpenSocket(void *User, curlsocktype, curl_sockaddr *Address)
{
    auto &Watch = *static_cast<TStallWatch *>(User);
    const curl_socket_t Socket =
        ::socket(Address->family, Address->socktype | SOCK_CLOEXEC, Address->protocol);
    if (Socket == CURL_SOCKET_BAD)
        return Socket;
    // Nothing may be raised through libcurl's C frames.
    try
    {
        Watch.FSockets.push_back(Socket);
    }
    catch (...)
    {
        ::close(Socket);
        return CURL_SOCKET_BAD;
    }
    return Socket;
}

int TStallWatch::CloseSocket(void *User, curl_socket_t Socket)
{
    std::erase(static_cast<TStallWatch *>(User)->FSockets, Socket);
    return ::close(Socket);
}
