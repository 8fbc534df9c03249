// The head rules: framing, line ends, continuations, Location, bounds.

#include "net/ReplyHead.h"

#include "net/TextPlus.h"

#include <algorithm>
#include <cctype>

namespace
{
// The field's name: the text before its colon (nothing without one).
std::string_view FieldName(std::string_view Field)
{
    const auto Colon = Field.find(':');
    return Colon == std::string_view::npos ? std::string_view() : Field.substr(0, Colon);
}

std::string_view FieldValue(std::string_view Field)
{
    const auto Colon = Field.find(':');
    return Colon == std::string_view::npos ? std::string_view() : Trimmed(Field.substr(Colon + 1));
}

// libcurl frames the body by these as it reads each line, before any
// continuation comes.
bool IsFramingField(std::string_view Name)
{
    return EqualsNoCase(Name, "Content-Length") || EqualsNoCase(Name, "Transfer-Encoding");
}

// status-line = HTTP-version SP 3DIGIT SP [ reason-phrase ]; a bare code
// without its SP is taken too, as libcurl takes it.
TReplyFault StatusLineFault(std::string_view StatusLine, int &Status)
{
    Status = 0;
    // HTTP-version = "HTTP/" DIGIT "." DIGIT; our requests are HTTP/1.0, so
    // only a 1.x reply is read by HTTP/1.1's rules.
    if (StatusLine.size() < 8 || !StatusLine.starts_with("HTTP/1.") ||
        !std::isdigit(static_cast<unsigned char>(StatusLine[7])) ||
        (StatusLine.size() > 8 && StatusLine[8] != ' '))
        return TReplyFault::UnknownVersion;
    const std::string_view Rest = StatusLine.substr(std::min<std::size_t>(9, StatusLine.size()));
    const auto Code = DigitsNumber(Rest.substr(0, 3));
    if (Rest.size() < 3 || !Code || (Rest.size() > 3 && Rest[3] != ' '))
        return TReplyFault::ImpossibleStatus;
    // Only 1xx to 5xx are statuses (RFC 9110, section 15).
    if (*Code < 100 || *Code > 599)
        return TReplyFault::ImpossibleStatus;
    Status = static_cast<int>(*Code);
    return TReplyFault::None;
}

// Transfer-Encoding = #transfer-coding; of the codings only "chunked" frames
// a body without decoding it. Any other (gzip, deflate, ...) would be undone
// by libcurl into a body of no known bound.
bool IsChunkedAlone(std::string_view Value)
{
    return EqualsNoCase(Value, "chunked");
}

// An equal repeat is the field once; another value joins it as a list would.
void Repeat(std::optional<std::string> &Field, std::string_view Value)
{
    if (!Field)
        Field = std::string(Value);
    else if (*Field != Value)
        *Field += ", " + std::string(Value);
}
} // namespace

TReplyHeadCheck::TVerdict TReplyHeadCheck::Refuse(TReplyFault Fault)
{
    if (FFault == TReplyFault::None)
        FFault = Fault;
    return TVerdict::Refuse;
}

TReplyHeadCheck::TVerdict TReplyHeadCheck::Feed(std::string_view Line)
{
    if (FFault != TReplyFault::None)
        return TVerdict::Refuse;
    auto Refuse = [this] { return this->Refuse(TReplyFault::Malformed); };

    FBytes += Line.size();
    if (FBytes > MaxHeadBytes)
        return Refuse();
    // A lone LF ends a line too; a CR stands only right before the LF.
    if (Line.ends_with('\n'))
    {
        Line.remove_suffix(1);
        if (Line.ends_with('\r'))
            Line.remove_suffix(1);
    }
    if (Line.find('\r') != std::string_view::npos)
        return Refuse();

    if (!FInHead && !FBodyBegun)
        return StartHead(Line);
    // Trailers after the body have no status line: each is a field.
    FInHead = true;
    if (Line.empty())
        return EndHead() == TVerdict::Refuse ? Refuse() : TVerdict::Take;

    if (++FFields > MaxFields)
        return Refuse();
    if (Line.front() == ' ' || Line.front() == '\t')
    {
        if (!FFieldOpen)
            return TVerdict::Drop;
        if (IsFramingField(FieldName(FLastField)))
            return Refuse();
        const std::string_view More = Trimmed(Line);
        if (!More.empty())
        {
            FLastField.erase(FLastField.find_last_not_of(HeaderBlanks) + 1);
            FLastField += ' ';
            FLastField += More;
        }
        return TVerdict::Join;
    }
    // libcurl hands trailers on unchecked; a name that is no token (no
    // colon at all, or "HTTP/1.1 404 X: y") would pass for a line of
    // another reply.
    if (FBodyBegun && !IsToken(FieldName(Line)))
        return Refuse();
    if (EndField() == TVerdict::Refuse)
        return Refuse();
    FLastField.assign(Line);
    FFieldOpen = true;
    return TVerdict::Take;
}

TReplyHeadCheck::TVerdict TReplyHeadCheck::StartHead(std::string_view StatusLine)
{
    if (StatusLine.size() > MaxStatusLine)
        return Refuse(TReplyFault::Malformed);
    int Status = 0;
    if (const TReplyFault Fault = StatusLineFault(StatusLine, Status); Fault != TReplyFault::None)
        return Refuse(Fault);
    FStatus = Status;
    FInHead = true;
    return TVerdict::Take;
}

// Weighs the field just ended; a conflict in framing waits for the head's end,
// where a Transfer-Encoding may still make Content-Length moot.
TReplyHeadCheck::TVerdict TReplyHeadCheck::EndField()
{
    if (!FFieldOpen)
        return TVerdict::Take;
    FFieldOpen = false;
    const std::string_view Name = FieldName(FLastField);
    const std::string_view Value = FieldValue(FLastField);
    if (EqualsNoCase(Name, "Content-Length"))
    {
        std::string_view Rest = Value;
        while (true)
        {
            const auto Comma = Rest.find(',');
            const auto Length = DigitsNumber(Trimmed(Rest.substr(0, Comma)));
            if (!Length || (FLength && *FLength != *Length))
                FLengthConflict = true;
            else
                FLength = Length;
            if (Comma == std::string_view::npos)
                break;
            Rest.remove_prefix(Comma + 1);
        }
    }
    else if (EqualsNoCase(Name, "Transfer-Encoding"))
    {
        // A second field adds a second coding to the list.
        if (FTransferCoding || !IsChunkedAlone(Value))
            FOtherCoding = true;
        FTransferCoding = true;
    }
    else if (EqualsNoCase(Name, "Location"))
    {
        if (FLocation && *FLocation != Value)
            FLocationConflict = true;
        FLocation = std::string(Value);
    }
    else if (EqualsNoCase(Name, "Content-Range"))
    {
        // Two ranges would place the body at two offsets.
        if (FContentRange && *FContentRange != Value)
            FContentRangeConflict = true;
        FContentRange = std::string(Value);
    }
    else if (EqualsNoCase(Name, "ETag"))
    {
        Repeat(FETag, Value);
    }
    else if (EqualsNoCase(Name, "Last-Modified"))
    {
        Repeat(FLastModified, Value);
    }
    return TVerdict::Take;
}

TReplyHeadCheck::TVerdict TReplyHeadCheck::EndHead()
{
    EndField();
    const bool Broken = (FLengthConflict && !FTransferCoding) || FLocationConflict ||
                        FContentRangeConflict || FOtherCoding;
    // Trailers leave the head the body came under as it was.
    if (!Broken && !FBodyBegun)
    {
        FHead = {FStatus,   FTransferCoding ? std::nullopt : FLength,
                 FLocation, FContentRange,
                 FETag,     FLastModified};
        FBodyBegun = FStatus >= 200;
    }
    FInHead = false;
    FLastField.clear();
    FLength.reset();
    FLengthConflict = false;
    FTransferCoding = false;
    FOtherCoding = false;
    FLocation.reset();
    FLocationConflict = false;
    FContentRange.reset();
    FContentRangeConflict = false;
    FETag.reset();
    FLastModified.reset();
    return Broken ? TVerdict::Refuse : TVerdict::Take;
}
