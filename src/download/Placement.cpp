// The placement of a body from its reply's head: the status, Content-Range
// and the validators against what the partial file holds.

#include "download/Placement.h"

#include "net/TextPlus.h"

#include <optional>

namespace
{
struct TContentRange
{
    std::int64_t First;
    std::int64_t Total;
};

// "bytes FIRST-LAST/TOTAL" of a range that runs to the file's end.
std::optional<TContentRange> ContentRange(std::string_view Value)
{
    if (!Value.starts_with("bytes "))
        return std::nullopt;
    const auto Dash = Value.find('-');
    const auto Slash = Value.find('/');
    if (Dash == std::string_view::npos || Slash == std::string_view::npos || Dash > Slash)
        return std::nullopt;
    const auto First = DigitsNumber(Value.substr(6, Dash - 6));
    const auto Last = DigitsNumber(Value.substr(Dash + 1, Slash - Dash - 1));
    const auto Total = DigitsNumber(Value.substr(Slash + 1));
    if (!First || !Last || !Total || *Last < *First || *Last != *Total - 1)
        return std::nullopt;
    return TContentRange{*First, *Total};
}

// "bytes */TOTAL" of a 416: the whole file's length.
std::optional<std::int64_t> UnsatisfiedTotal(std::string_view Value)
{
    if (!Value.starts_with("bytes */"))
        return std::nullopt;
    return DigitsNumber(Value.substr(8));
}

bool IsSuccess(int Status)
{
    return Status >= 200 && Status <= 299;
}

// A range past the end of a file exactly as long as the partial file: the
// partial file holds it all already.
bool IsWholeAlready(const TReplyHead &Head, const THeld &Held, TBodyPolicy Policy)
{
    return Policy == TBodyPolicy::PartialFile && Head.Status == 416 && Held.Bytes > 0 &&
           UnsatisfiedTotal(Head.ContentRange.value_or("")) == Held.Bytes;
}
} // namespace

TBodyPlacement Placement(const TReplyHead &Head, const THeld &Held, TBodyPolicy Policy)
{
    if (IsWholeAlready(Head, Held, Policy))
        return {TPlacement::Whole, Held.Bytes, Held.Bytes};
    if (!IsSuccess(Head.Status))
        return {TPlacement::Dropped};
    if (Policy == TBodyPolicy::Output && Head.Status != 200)
        return {TPlacement::NoFile};
    if (Policy != TBodyPolicy::PartialFile || Head.Status == 200)
        return {TPlacement::FromStart, 0, Head.Length.value_or(-1)};
    if (Head.Status != 206)
        return {TPlacement::NoFile};
    const auto Range = ContentRange(Head.ContentRange.value_or(""));
    if (!Range || Range->First != Held.Bytes)
        return {TPlacement::Mismatched};
    // A server that ignores If-Range sends the rest of whatever file it has now.
    const std::string Named = ReplyValidator(Head);
    if (!Held.Validator.empty() && !Named.empty() && Named != Held.Validator)
        return {TPlacement::Changed};
    return {TPlacement::Continued, Held.Bytes, Range->Total,
            !Held.Validator.empty() && Named.empty()};
}

bool IsSendableValidator(std::string_view Value)
{
    if (Value.empty() || Value.size() > MaxValidator)
        return false;
    for (const char Char : Value)
    {
        if (static_cast<unsigned char>(Char) < 0x20 || static_cast<unsigned char>(Char) > 0x7E)
            return false;
    }
    return true;
}

std::string ReplyValidator(const TReplyHead &Head)
{
    if (const std::string &Tag = Head.ETag.value_or("");
        !Tag.starts_with("W/") && IsSendableValidator(Tag))
        return Tag;
    if (const std::string &Date = Head.LastModified.value_or(""); IsSendableValidator(Date))
        return Date;
    return {};
}
