#pragma once

// TReplyHeadCheck: a reply's head held to HTTP/1.1's rules line by line, and
// TReplyHead: what a head that kept them says of its status, body and redirect.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the check read from one head that kept the rules; the only reading of
// these fields, so no other reader can take the reply differently.
struct TReplyHead
{
    int Status = 0; // the status line's three digits, 0 when it has none
    // Content-Length, when it frames the body (no Transfer-Encoding overrides it).
    std::optional<std::int64_t> Length;
    // The Location field's value, trimmed; nothing when the head has none.
    std::optional<std::string> Location;
    // The Content-Range field's value, trimmed; nothing when the head has none.
    std::optional<std::string> ContentRange;
    // The validators, trimmed: the ETag and Last-Modified fields' values;
    // repeats that differ read as their list ("a", "b"), which is no one value.
    std::optional<std::string> ETag;
    std::optional<std::string> LastModified;
};

// Why a reply was refused: most broken rules read alike, but a server that
// speaks another protocol, or names a status no protocol has, is told apart.
enum class TReplyFault
{
    None,
    Malformed,        // framing, line ends, continuations, Location, bounds
    UnknownVersion,   // a status line of a version other than HTTP/1.x
    ImpossibleStatus, // a status that is not three digits from 100 to 599
};

// Holds a reply's head to HTTP/1.1's rules (RFC 9110, 9112) as its lines
// arrive, so that a reply two readers would take differently is refused
// before any of its body is used. Fed every line of every head of one reply
// (interim 1xx heads included), line end and all.
class TReplyHeadCheck
{
public:
    static constexpr std::size_t MaxStatusLine = 8 * 1024;
    static constexpr std::size_t MaxFields = 5000;
    static constexpr std::size_t MaxHeadBytes = 256 * 1024;

    enum class TVerdict
    {
        Take,   // a line of its own: the status line, a field or the head's end
        Join,   // continues the last field, which now reads as LastField()
        Drop,   // a continuation with no field before it: ignored
        Refuse, // the reply breaks a rule; nothing more of it is to be read
    };

    TVerdict Feed(std::string_view Line);

    // The last field as it reads with its continuations, without line end.
    const std::string &LastField() const { return FLastField; }

    // The last head that ended and kept the rules (an interim 1xx head too).
    const TReplyHead &Head() const { return FHead; }

    // The code of the last status line that kept the rules, known as soon as
    // that line is read (an interim 1xx one too); 0 before one.
    int Status() const { return FStatus; }

    // Why the reply was refused; None while it keeps the rules.
    TReplyFault Fault() const { return FFault; }

private:
    TVerdict Refuse(TReplyFault Fault);
    TVerdict StartHead(std::string_view StatusLine);
    TVerdict EndField();
    TVerdict EndHead();

    bool FInHead = false; // a status line came and its head has not ended
    // The final (non-1xx) head has ended: what lines come now are trailers.
    bool FBodyBegun = false;
    TReplyFault FFault = TReplyFault::None;
    std::size_t FFields = 0;
    std::size_t FBytes = 0;
    std::string FLastField;
    bool FFieldOpen = false; // FLastField is a field of this head
    // What the fields of this head said, as far as framing, redirects and
    // validators go.
    std::optional<std::int64_t> FLength;
    bool FLengthConflict = false;
    bool FTransferCoding = false;
    bool FOtherCoding = false; // a transfer coding other than one "chunked"
    std::optional<std::string> FLocation;
    bool FLocationConflict = false;
    std::optional<std::string> FContentRange;
    bool FContentRangeConflict = false;
    std::optional<std::string> FETag;
    std::optional<std::string> FLastModified;
    // Of the last status line that kept the rules: this head's, while it lasts.
    int FStatus = 0;
    TReplyHead FHead;
};
