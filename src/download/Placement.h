#pragma once

// Placement: where a response's body goes, decided from its head alone.

#include "download/DownloadTypes.h"
#include "net/ReplyHead.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class TPlacement
{
    Undecided,  // the head has not been weighed yet
    Dropped,    // not a 2xx: a redirect's or an error page's body goes nowhere
    NoFile,     // a 2xx that carries no file (partial file: neither 200 nor 206)
    FromStart,  // the file from its first byte
    Continued,  // a 206 that continues the partial file where it ends
    Mismatched, // a 206 of some other range: nothing of it can be placed
    Changed,    // a 206 under another validator than If-Range's: the rest of another file
    Whole,      // a 416 that says the partial file holds the whole file already
};

// What a partial file holds before a response: its bytes, and the validator
// of the reply they came from ("" when it gave none). Nothing for the others.
struct THeld
{
    std::int64_t Bytes = 0;
    std::string Validator;
};

struct TBodyPlacement
{
    TPlacement Where = TPlacement::Undecided;
    std::int64_t Offset = 0; // the bytes of the file before this body
    std::int64_t Total = -1; // of the whole file, -1 when not told
    // A 206 continues the partial file but names no validator to hold against
    // the one sent: whether the file changed cannot be told.
    bool Unchecked = false;
};

// Without a Range asked for, any 2xx is weighed from the start (only a 200
// becomes the file); the partial file takes a 200 afresh and a 206 only
// where it ends and under the validator sent, and a 416 of a file exactly as
// long as it is whole. What goes to the output cannot be taken back, so only
// a 200 goes there.
TBodyPlacement Placement(const TReplyHead &Head, const THeld &Held, TBodyPolicy Policy);

// The longest validator kept and sent back.
constexpr std::size_t MaxValidator = 1024;

// Whether a validator can be sent back as it came: printable, short, one line.
bool IsSendableValidator(std::string_view Value);

// What a reply names its file by: a strong ETag, else Last-Modified (If-Range
// takes no weak one); "" when neither is one we could send.
std::string ReplyValidator(const TReplyHead &Head);
