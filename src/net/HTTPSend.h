#pragma once

// THTTPSend: the blocking HTTP/1.0 client the search and the downloads use.

#include "net/HTTPOutcome.h"
#include "net/HTTPSettings.h"
#include "net/ReplyHead.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Where a body goes instead of Document. Write returns false to stop the
// transfer (the request then ends WriteFailed).
class THTTPSink
{
public:
    virtual ~THTTPSink() = default;
    // Told each head of the reply that ended and kept the head rules, as they
    // read it (an interim 1xx head too, then the final one), before any of
    // its body; a reply refused by the rules tells none.
    virtual void HeadEnded(const TReplyHead &) {}
    virtual bool Write(const char *Data, std::size_t Size) = 0;
};

// A blocking HTTP/1.0 client: one object per owner, one request at a time,
// each over a new connection. Text is bytes throughout.
//
// After a request Headers holds the status line, then each header line as
// received without its line end (a continued field joined into one line), then
// one empty line, and Document the body. When no connection could be made,
// Headers holds the request's own lines and Document is empty (so too for an
// address refused unsent); when a connection was made but no status line
// came back, or one of an unknown version or an impossible status, Headers is
// empty and Document is CR LF. A reply refused by the head rules (MalformedReply) leaves
// its head as far as it came and no body.
//
// Cookies that responses set are kept by the object and sent with its later
// requests; Clear() keeps them. Whether a request goes through a proxy is the
// settings' to say (see THTTPSettings); by default it connects directly.
class THTTPSend
{
public:
    explicit THTTPSend(const THTTPSettings &Settings = {});
    ~THTTPSend();
    THTTPSend(const THTTPSend &) = delete;
    THTTPSend &operator=(const THTTPSend &) = delete;

    std::vector<std::string> Headers;
    std::string Document;

    // Sent as a "Range:" line when not empty ("bytes=1000-"); line breaks never go out.
    std::string Range;
    // Sent as an "If-Range:" line with the Range (a validator of the file the
    // range continues), so a file that changed comes whole; line breaks never go out.
    std::string IfRange;

    // Certificate authorities for https; empty means the system's store.
    std::string CAFile;

    // Read by the transfer while it runs; raising it ends the request at once.
    const std::atomic<bool> *CancelFlag = nullptr;

    // A body held in Document that grows past this many bytes ends the
    // request WriteFailed.
    std::size_t DocumentLimit = std::size_t(-1);

    // Told of the body's progress: bytes so far and the whole size (-1 unknown).
    std::function<void(std::int64_t Received, std::int64_t Total)> OnProgress;

    // Sends one request. With a Sink the body is written there and Document
    // stays empty (but for the CR LF of a reply without a status line).
    // What a callback of the transfer raises (out of memory, a sink's or
    // OnProgress's error) ends the transfer and is raised again here.
    THTTPOutcome HTTPMethod(const std::string &Method, const std::string &URL,
                            THTTPSink *Sink = nullptr);

    // Empties Headers, Document and ReplyHead; cookies and settings stay.
    void Clear();

    // The code of the last reply's status line as the head rules read it, the
    // moment the line came (the final one's after any interim 1xx), whether
    // or not its head ended; 0 when no status line came that kept the rules.
    int Status() const { return FStatus; }

    // What the head rules read from the last response's head (its status and
    // the fields of TReplyHead), set once that head has ended and
    // told to the sink then. Empty until then, and when none kept the rules.
    const TReplyHead &ReplyHead() const { return FReplyHead; }

private:
    struct TTransfer;

    void StoreCookie(const std::string &HeaderLine);
    std::vector<std::string> RequestLines(const std::string &Method, const std::string &Target,
                                          const std::string &HostLine) const;

    // libcurl's handle and the receive wait that watches its sockets: the
    // client's alone, and nobody else compiles libcurl's header for them.
    struct TCurlPart;

    THTTPSettings FSettings;
    std::unique_ptr<TCurlPart> FCurl;
    int FStatus = 0;
    TReplyHead FReplyHead;
    std::vector<std::pair<std::string, std::string>> FCookies;
};
