// One request of THTTPSend: the request lines, the transfer through libcurl
// and what the reply left in Headers and Document.
#include "net/HTTPSend.h"

#include "net/Address.h"
#include "net/CurlHandle.h"
#include "net/CurlOutcome.h"
#include "net/ReplyHead.h"
#include "net/StallWatch.h"
#include "net/TextPlus.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

namespace
{
constexpr const char *UserAgent = "Mozilla/4.0 (compatible; Synapse)";
// A Content-Length body that breaks off keeps whole blocks of this size only.
constexpr std::size_t BodyBlock = 65535;
// A large download then takes one read per this many bytes, not per 16 KiB.
constexpr long ReceiveBufferSize = 256 * 1024;
constexpr long MinReceiveBufferSize = 1024; // libcurl's least
constexpr curl_off_t MaxReserve = 64 * 1024 * 1024;

// libcurl reads up to a hundred buffers in a row before it weighs the rate
// again: under a bound the buffer shrinks so that a burst stays about a
// second's worth of it.
long ReceiveBuffer(const THTTPSettings &Settings)
{
    if (Settings.MaxReceiveRate <= 0)
        return ReceiveBufferSize;
    return static_cast<long>(std::clamp<std::int64_t>(Settings.MaxReceiveRate / 100,
                                                      MinReceiveBufferSize, ReceiveBufferSize));
}

// The body's length as libcurl read it from the head; -1 when it gave none.
curl_off_t ContentLength(CURL *Curl)
{
    curl_off_t Length = -1;
    if (curl_easy_getinfo(Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Length) != CURLE_OK)
        return -1;
    return Length;
}

bool HoldsLineBreak(std::string_view Text)
{
    return Text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

THTTPOutcome RefusalOutcome(TReplyFault Fault)
{
    switch (Fault)
    {
    case TReplyFault::UnknownVersion:
        return THTTPOutcome::UnknownProtocol;
    case TReplyFault::ImpossibleStatus:
        return THTTPOutcome::ImpossibleStatus;
    case TReplyFault::None:
    case TReplyFault::Malformed:
        break;
    }
    return THTTPOutcome::MalformedReply;
}

// The address as far as it can be read, for the request lines of one that is
// never sent; nothing in it can break a line.
std::pair<std::string, std::string> RoughTarget(const std::string &URL)
{
    std::string_view Rest = URL;
    if (auto Scheme = Rest.find("://"); Scheme != std::string_view::npos)
        Rest.remove_prefix(Scheme + 3);
    auto PathStart = Rest.find_first_of("/?");
    std::string Host(Rest.substr(0, PathStart));
    std::string Target =
        PathStart == std::string_view::npos ? "/" : std::string(Rest.substr(PathStart));
    if (Target.front() != '/')
        Target = '/' + Target;
    return {EncodeTarget(Host), EncodeTarget(Target)};
}

// The Host line's value and the request target, as sent or as they would have been.
std::pair<std::string, std::string> RequestParts(const std::string &URL,
                                                 const std::optional<TAddress> &Address)
{
    if (Address)
        return {Address->HostLine(), Address->Target};
    return RoughTarget(URL);
}

// The request line comes from the URL; the rest goes out as written in Lines,
// in this order, and curl adds nothing of its own.
void PrepareHeaderList(TCurlHeaderList &Extra, const std::vector<std::string> &Lines)
{
    for (std::size_t I = 1; I + 1 < Lines.size(); ++I)
        Extra.Add(Lines[I].c_str());
    Extra.Add("Accept:");
    Extra.Add("Proxy-Connection:");
}

// One HTTP/1.0 exchange over a fresh connection, no redirect followed.
void PrepareConnection(CURL *Curl, const std::string &Target, const TCurlHeaderList &Extra,
                       const THTTPSettings &Settings)
{
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_BUFFERSIZE, ReceiveBuffer(Settings));
    curl_easy_setopt(Curl, CURLOPT_URL, Target.c_str());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(Curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(Curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(Curl, CURLOPT_HTTP09_ALLOWED, 0L);
    curl_easy_setopt(Curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(Curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Extra.Get());
    curl_easy_setopt(Curl, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
    curl_easy_setopt(Curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(Settings.ConnectTimeout.count()));
    // Bodies come as they were sent: no coding is undone, so no small reply
    // can grow into a large file. A transfer coding other than chunked is
    // refused by the head rules; a content coding is never asked for.
    curl_easy_setopt(Curl, CURLOPT_ACCEPT_ENCODING, nullptr);
    curl_easy_setopt(Curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(Curl, CURLOPT_TRANSFER_ENCODING, 0L);
    if (Settings.MaxReceiveRate > 0)
        curl_easy_setopt(Curl, CURLOPT_MAX_RECV_SPEED_LARGE,
                         static_cast<curl_off_t>(Settings.MaxReceiveRate));
}

// Left to itself libcurl reads the proxy variables; a direct connection has
// to say so.
void PrepareProxy(CURL *Curl, const THTTPSettings &Settings)
{
    if (!Settings.Proxy.empty())
    {
        curl_easy_setopt(Curl, CURLOPT_PROXY, Settings.Proxy.c_str());
    }
    else if (!Settings.ProxyFromEnvironment)
    {
        curl_easy_setopt(Curl, CURLOPT_PROXY, "");
        curl_easy_setopt(Curl, CURLOPT_NOPROXY, "*");
    }
}

void PrepareTLS(CURL *Curl, const std::string &CAFile)
{
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CAFile.empty())
    {
        curl_easy_setopt(Curl, CURLOPT_CAINFO, CAFile.c_str());
        curl_easy_setopt(Curl, CURLOPT_CAPATH, nullptr);
    }
}

void PrepareMethod(CURL *Curl, const std::string &Method)
{
    if (Method == "GET")
        curl_easy_setopt(Curl, CURLOPT_HTTPGET, 1L);
    else if (Method == "HEAD")
        curl_easy_setopt(Curl, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(Curl, CURLOPT_CUSTOMREQUEST, Method.c_str());
}
} // namespace

struct THTTPSend::TCurlPart
{
    explicit TCurlPart(const THTTPSettings &Settings)
        : StallWatch(Settings.ReceiveTimeout, Settings.MaxReceiveRate)
    {
    }

    // Declared before the handle, which may close its sockets through it.
    TStallWatch StallWatch;
    TCurlHandle Handle;
};

struct THTTPSend::TTransfer
{
    TTransfer(THTTPSend &Owner, THTTPSink *Sink) : Owner(Owner), Sink(Sink) {}

    THTTPSend &Owner;
    THTTPSink *Sink;
    TTransferFacts Facts;
    TReplyHeadCheck Check;
    std::exception_ptr Error; // raised in a callback, raised again once curl is done
    std::int64_t Reported = -1;
    char ErrorText[CURL_ERROR_SIZE] = {};

    static std::size_t OnHeader(char *Data, std::size_t Size, std::size_t Count, void *User);
    static std::size_t OnBody(char *Data, std::size_t Size, std::size_t Count, void *User);
    static int OnTick(void *User, curl_off_t, curl_off_t Received, curl_off_t, curl_off_t);
    static int OnConnected(void *User, char *, char *, int, int);

    // Points the handle's callbacks at this transfer and starts the receive wait.
    void Attach(CURL *Curl);
    // What the reply leaves in Headers and Document once curl is done (the
    // status was kept as its line came); Lines are the request's own, for a
    // reply that never came.
    void KeepReply(THTTPOutcome Outcome, std::vector<std::string> Lines);

    std::size_t Header(std::string_view Line);
    void Trace(THTTPTrace What, const std::string &Line) const
    {
        if (Owner.FSettings.OnTrace)
            Owner.FSettings.OnTrace(What, Line);
    }
    std::size_t Body(const char *Data, std::size_t Bytes);
    int Tick(curl_off_t Received);

    // Nothing may be raised through libcurl's C frames: the error is kept and
    // the transfer stopped with Failed, curl's value for an abort.
    template <typename TResult, typename TWork> TResult Guarded(TResult Failed, TWork Work)
    {
        try
        {
            return Work();
        }
        catch (...)
        {
            Error = std::current_exception();
            return Failed;
        }
    }
};

std::size_t THTTPSend::TTransfer::OnHeader(char *Data, std::size_t Size, std::size_t Count,
                                           void *User)
{
    auto &Transfer = *static_cast<TTransfer *>(User);
    return Transfer.Guarded<std::size_t>(
        0, [&] { return Transfer.Header(std::string_view(Data, Size * Count)); });
}

std::size_t THTTPSend::TTransfer::Header(std::string_view Line)
{
    Owner.FCurl->StallWatch.NoteData();
    const std::size_t Taken = Line.size();
    auto &Headers = Owner.Headers;
    const TReplyHeadCheck::TVerdict Verdict = Check.Feed(Line);
    if (Verdict == TReplyHeadCheck::TVerdict::Refuse)
    {
        Facts.Abort = RefusalOutcome(Check.Fault());
        return 0;
    }
    // After the final head a line is a trailer field, never a status line:
    // held to the rules but kept nowhere.
    if (Facts.HeadEnded && Owner.FReplyHead.Status >= 200)
        return Taken;
    if (Verdict == TReplyHeadCheck::TVerdict::Drop)
        return Taken;
    if (Verdict == TReplyHeadCheck::TVerdict::Join)
    {
        if (Facts.GotStatus && !Facts.HeadEnded)
        {
            Headers.back() = Check.LastField();
            Owner.StoreCookie(Headers.back());
        }
        return Taken;
    }
    if (!Line.empty() && Line.back() == '\n')
        Line.remove_suffix(1);
    if (!Line.empty() && Line.back() == '\r')
        Line.remove_suffix(1);

    // An interim response (1xx) is followed by the real one, which replaces it.
    if (!Facts.GotStatus || Facts.HeadEnded)
    {
        Headers.clear();
        Facts.GotStatus = true;
        Facts.HeadEnded = false;
        Owner.FStatus = Check.Status();
        Headers.emplace_back(Line);
        Trace(THTTPTrace::Status, Headers.back());
    }
    else
    {
        Headers.emplace_back(Line);
        if (Line.empty())
        {
            Facts.HeadEnded = true;
            Owner.FReplyHead = Check.Head();
            const TReplyHead &Head = Owner.FReplyHead;
            if (Sink != nullptr)
                Sink->HeadEnded(Head);
            if (Head.Status >= 300 && Head.Status <= 399 && Head.Location)
                Trace(THTTPTrace::Redirect, *Head.Location);
        }
        else
            Owner.StoreCookie(Headers.back());
    }
    return Taken;
}

std::size_t THTTPSend::TTransfer::OnBody(char *Data, std::size_t Size, std::size_t Count,
                                         void *User)
{
    auto &Transfer = *static_cast<TTransfer *>(User);
    return Transfer.Guarded<std::size_t>(0, [&] { return Transfer.Body(Data, Size * Count); });
}

std::size_t THTTPSend::TTransfer::Body(const char *Data, std::size_t Bytes)
{
    Owner.FCurl->StallWatch.NoteBody(Bytes);
    if (Sink != nullptr)
    {
        if (!Sink->Write(Data, Bytes))
        {
            Facts.Abort = THTTPOutcome::WriteFailed;
            return 0;
        }
        return Bytes;
    }
    std::string &Document = Owner.Document;
    if (Bytes > Owner.DocumentLimit - Document.size())
    {
        Facts.Abort = THTTPOutcome::WriteFailed;
        return 0;
    }
    if (Document.size() + Bytes > Document.capacity())
    {
        // A body of known size grows in place rather than by doubling copies;
        // the cap keeps a false Content-Length from claiming much memory, and
        // no growth passes the limit (a string's own reserve would double).
        std::size_t Room = std::max(Document.capacity() * 2, Document.size() + Bytes);
        const curl_off_t Length = Document.empty() ? ContentLength(Owner.FCurl->Handle.Get()) : -1;
        if (Length > 0)
            Room = std::max(static_cast<std::size_t>(std::min(Length, MaxReserve)), Bytes);
        std::string Grown;
        Grown.reserve(std::min(Room, Owner.DocumentLimit));
        Grown.append(Document);
        Document.swap(Grown);
    }
    Document.append(Data, Bytes);
    return Bytes;
}

// Runs about once a second while nothing happens, and after each read.
int THTTPSend::TTransfer::OnTick(void *User, curl_off_t, curl_off_t Received, curl_off_t,
                                 curl_off_t)
{
    auto &Transfer = *static_cast<TTransfer *>(User);
    return Transfer.Guarded(1, [&] { return Transfer.Tick(Received); });
}

int THTTPSend::TTransfer::Tick(curl_off_t Received)
{
    if (Owner.CancelFlag != nullptr && Owner.CancelFlag->load())
    {
        Facts.Abort = THTTPOutcome::Cancelled;
        return 1;
    }
    if (Facts.Connected && Owner.FCurl->StallWatch.Stalled())
    {
        Facts.Abort = THTTPOutcome::TimedOut;
        return 1;
    }
    if (Owner.OnProgress && Facts.HeadEnded && Received != Reported)
    {
        Reported = Received;
        Owner.OnProgress(Received, ContentLength(Owner.FCurl->Handle.Get()));
    }
    return 0;
}

int THTTPSend::TTransfer::OnConnected(void *User, char *, char *, int, int)
{
    auto &Transfer = *static_cast<TTransfer *>(User);
    Transfer.Facts.Connected = true;
    Transfer.Owner.FCurl->StallWatch.NoteData();
    return CURL_PREREQFUNC_OK;
}

void THTTPSend::TTransfer::Attach(CURL *Curl)
{
    curl_easy_setopt(Curl, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
    curl_easy_setopt(Curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &TTransfer::OnBody);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, &TTransfer::OnTick);
    curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(Curl, CURLOPT_PREREQFUNCTION, &TTransfer::OnConnected);
    curl_easy_setopt(Curl, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorText);
    Owner.FCurl->StallWatch.Attach(Curl);
    Owner.FCurl->StallWatch.NoteData();
}

void THTTPSend::TTransfer::KeepReply(THTTPOutcome Outcome, std::vector<std::string> Lines)
{
    CURL *Curl = Owner.FCurl->Handle.Get();
    std::vector<std::string> &Headers = Owner.Headers;
    std::string &Document = Owner.Document;
    if (!Facts.Connected)
    {
        Headers = std::move(Lines);
        Document.clear();
    }
    else if (Outcome == THTTPOutcome::MalformedReply)
    {
        // Nothing of a refused reply is to be used but what tells why.
        if (Facts.GotStatus && !Facts.HeadEnded)
            Headers.emplace_back();
        Document.clear();
    }
    else if (!Facts.GotStatus)
    {
        Headers.clear();
        Document = "\r\n";
    }
    else
    {
        if (!Facts.HeadEnded)
            Headers.emplace_back();
        if (Outcome != THTTPOutcome::Complete && ContentLength(Curl) >= 0)
            Document.resize(Document.size() / BodyBlock * BodyBlock);
    }
}

THTTPSend::THTTPSend(const THTTPSettings &Settings)
    : FSettings(Settings), FCurl(std::make_unique<TCurlPart>(Settings))
{
}

THTTPSend::~THTTPSend() = default;

void THTTPSend::Clear()
{
    Headers.clear();
    Document.clear();
    FReplyHead = {};
}

void THTTPSend::StoreCookie(const std::string &HeaderLine)
{
    if (!StartsWithNoCase(HeaderLine, "set-cookie:"))
        return;
    std::string_view Pair(HeaderLine);
    Pair.remove_prefix(Pair.find(':') + 1);
    Pair = Pair.substr(0, Pair.find(';'));
    auto Equals = Pair.find('=');
    std::string_view Name = Trimmed(Pair.substr(0, Equals));
    std::string_view Value =
        Equals == std::string_view::npos ? std::string_view() : Trimmed(Pair.substr(Equals + 1));
    // It goes out again in a Cookie line, which a line break would split.
    if (HoldsLineBreak(Name) || HoldsLineBreak(Value))
        return;

    auto Known = FCookies.begin();
    while (Known != FCookies.end() && Known->first != Name)
        ++Known;
    if (Value.empty())
    {
        if (Known != FCookies.end())
            FCookies.erase(Known);
    }
    else if (Known != FCookies.end())
    {
        Known->second = Value;
    }
    else
    {
        FCookies.emplace_back(Name, Value);
    }
}

std::vector<std::string> THTTPSend::RequestLines(const std::string &Method,
                                                 const std::string &Target,
                                                 const std::string &HostLine) const
{
    std::vector<std::string> Lines;
    Lines.push_back(Method + " " + Target + " HTTP/1.0");
    Lines.push_back("Host: " + HostLine);
    if (!FCookies.empty())
    {
        std::string Cookie = "Cookie: ";
        for (std::size_t I = 0; I < FCookies.size(); ++I)
        {
            if (I > 0)
                Cookie += "; ";
            Cookie += FCookies[I].first + "=" + FCookies[I].second;
        }
        Lines.push_back(std::move(Cookie));
    }
    Lines.push_back(std::string("User-Agent: ") + UserAgent);
    if (!Range.empty() && !HoldsLineBreak(Range))
    {
        Lines.push_back("Range: " + Range);
        if (!IfRange.empty() && !HoldsLineBreak(IfRange))
            Lines.push_back("If-Range: " + IfRange);
    }
    Lines.push_back("Content-Length: 0");
    Lines.emplace_back();
    return Lines;
}

THTTPOutcome THTTPSend::HTTPMethod(const std::string &Method, const std::string &URL,
                                   THTTPSink *Sink)
{
    Clear();
    FStatus = 0;

    const std::optional<TAddress> Address = ParseAddress(URL);
    const bool MethodIsToken = IsToken(Method);
    const auto [HostLine, RequestTarget] = RequestParts(URL, Address);
    std::vector<std::string> Lines =
        RequestLines(MethodIsToken ? Method : EncodeTarget(Method), RequestTarget, HostLine);
    if (!Address || !MethodIsToken)
    {
        Headers = std::move(Lines);
        return Address ? THTTPOutcome::NoConnection : THTTPOutcome::AddressRefused;
    }
    const std::string Target = Address->ToURL();
    if (Target.size() > MaxAddressLength)
    {
        Headers = std::move(Lines);
        return THTTPOutcome::AddressTooLong;
    }
    if (CancelFlag != nullptr && CancelFlag->load())
    {
        Headers = std::move(Lines);
        return THTTPOutcome::Cancelled;
    }

    if (FSettings.OnTrace)
        FSettings.OnTrace(THTTPTrace::Request, Method + " " + Target + " HTTP/1.0");

    TCurlHeaderList Extra;
    PrepareHeaderList(Extra, Lines);
    CURL *Curl = FCurl->Handle.Get();
    curl_easy_reset(Curl);
    PrepareConnection(Curl, Target, Extra, FSettings);
    PrepareProxy(Curl, FSettings);
    PrepareTLS(Curl, CAFile);
    PrepareMethod(Curl, Method);
    TTransfer Transfer(*this, Sink);
    Transfer.Attach(Curl);

    Transfer.Facts.Code = curl_easy_perform(Curl);
    Transfer.Facts.ErrorText = Transfer.ErrorText;
    const THTTPOutcome Outcome = OutcomeOf(Transfer.Facts);
    Transfer.KeepReply(Outcome, std::move(Lines));
    // Nothing of this request may stay behind in the handle for the next one.
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, nullptr);
    if (Transfer.Error)
    {
        Clear();
        std::rethrow_exception(Transfer.Error);
    }
    return Outcome;
}
