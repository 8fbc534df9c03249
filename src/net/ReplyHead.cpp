// The head rules: framing, line ends, continuations, Location, bounds.

#include "net/ReplyHead.h"

#include "net/TextPlus.h"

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

// status-line = HTTP-version SP 3DIGIT SP [ reason-phrase ]
int StatusCode(std::string_view StatusLine)
{
    const auto Space = StatusLine.find(' ');
    if (Space == std::string_view::npos)
        return 0;
    const std::string_view Digits = StatusLine.substr(Space + 1, 3);
    const auto Code = Digits.size() == 3 ? DigitsNumber(Digits) : std::nullopt;
    return Code ? static_cast<int>(*Code) : 0;
}
} // namespace

TReplyHeadCheck::TVerdict TReplyHeadCheck::Feed(std::string_view Line)
{
    if (FRefused)
        return TVerdict::Refuse;
    auto Refuse = [this]
    {
        FRefused = true;
        return TVerdict::Refuse;
    };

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

    if (!FInHead)
    {
        if (Line.size() > MaxStatusLine)
            return Refuse();
        FInHead = true;
        FStatus = StatusCode(Line);
        return TVerdict::Take;
    }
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
    if (EndField() == TVerdict::Refuse)
        return Refuse();
    FLastField.assign(Line);
    FFieldOpen = true;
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
    return TVerdict::Take;
}

TReplyHeadCheck::TVerdict TReplyHeadCheck::EndHead()
{
    EndField();
    const bool Broken =
        (FLengthConflict && !FTransferCoding) || FLocationConflict || FContentRangeConflict;
    if (!Broken)
        FHead = {FStatus, FTransferCoding ? std::nullopt : FLength, FLocation, FContentRange};
    FInHead = false;
    FLastField.clear();
    FLength.reset();
    FLengthConflict = false;
    FTransferCoding = false;
    FLocation.reset();
    FLocationConflict = false;
    FContentRange.reset();
    FContentRangeConflict = false;
    FStatus = 0;
    return Broken ? TVerdict::Refuse : TVerdict::Take;
}
