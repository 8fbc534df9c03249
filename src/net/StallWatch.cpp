// The receive wait, read from the sockets' last received byte.

#include "net/StallWatch.h"

#include "platform/Sockets.h"

#include <algorithm>
#include <utility>

void TStallWatch::Attach(CURL *Curl)
{
    FStart = TClock::now();
    FBodyBytes = 0;
    curl_easy_setopt(Curl, CURLOPT_OPENSOCKETFUNCTION, &TStallWatch::OpenSocket);
    curl_easy_setopt(Curl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETFUNCTION, &TStallWatch::CloseSocket);
    curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETDATA, this);
}

bool TStallWatch::HeldBack(TClock::time_point Now) const
{
    if (FMaxRate <= 0 || FBodyBytes == 0)
        return false;
    const double Seconds = std::chrono::duration<double>(Now - FStart).count();
    return static_cast<double>(FBodyBytes) > static_cast<double>(FMaxRate) * Seconds;
}

bool TStallWatch::Stalled()
{
    if (HeldBack(TClock::now()))
        FLastData = TClock::now();
    for (TWatchedSocket &Watched : FSockets)
    {
        // What came and waits is kept waiting by us, whatever the reason.
        if (UnreadBytes(Watched.Socket).value_or(0) > 0)
            FLastData = TClock::now();
        const std::optional<TReceiveFacts> Facts = ReceiveFacts(Watched.Socket);
        if (!Facts)
            continue;
        if (Facts->SilentFor)
        {
            const auto Heard = TClock::now() - std::chrono::milliseconds(*Facts->SilentFor);
            FLastData = std::max(FLastData, Heard);
        }
        // A count only tells that bytes came since the last look.
        if (Facts->BytesIn && *Facts->BytesIn != std::exchange(Watched.BytesIn, *Facts->BytesIn))
            FLastData = TClock::now();
    }
    return TClock::now() - FLastData > FWait;
}

curl_socket_t TStallWatch::OpenSocket(void *User, curlsocktype, curl_sockaddr *Address)
{
    auto &Watch = *static_cast<TStallWatch *>(User);
    const TSocket Socket = ::OpenSocket(Address->family, Address->socktype, Address->protocol);
    if (Socket == NoSocket)
        return CURL_SOCKET_BAD;
    // Nothing may be raised through libcurl's C frames.
    try
    {
        Watch.FSockets.push_back({Socket});
    }
    catch (...)
    {
        ::CloseSocket(Socket);
        return CURL_SOCKET_BAD;
    }
    return static_cast<curl_socket_t>(Socket);
}

int TStallWatch::CloseSocket(void *User, curl_socket_t Socket)
{
    std::erase_if(static_cast<TStallWatch *>(User)->FSockets,
                  [Socket](const TWatchedSocket &Watched)
                  { return Watched.Socket == static_cast<TSocket>(Socket); });
    return ::CloseSocket(static_cast<TSocket>(Socket));
}
