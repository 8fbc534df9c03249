#pragma once

// TReplyHeadCheck: a reply's head held to HTTP/1.1's rules line by line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

private:
    TVerdict EndField();
    TVerdict EndHead();

    bool FInHead = false; // a status line came and its head has not ended
    bool FRefused = false;
    std::size_t FFields = 0;
    std::size_t FBytes = 0;
    std::string FLastField;
    bool FFieldOpen = false; // FLastField is a field of this head
    // What the fields of this head said, as far as framing and redirects go.
    std::optional<std::int64_t> FLength;
    bool FLengthConflict = false;
    bool FTransferCoding = false;
    std::optional<std::string> FLocation;
    bool FLocationConflict = false;
};
