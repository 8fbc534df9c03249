// Where a body goes, from its reply's head alone: no server and no disk.

#include "download/Placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace
{
// Turns a placement into text so that a failed check names it instead of printing a number. The
// table test compares these names and not the enumerators, so a new placement needs its own case
// here to be told apart from the "?" of the others.
const char *PlacementName(TPlacement Where)
{
    switch (Where)
    {
    case TPlacement::Undecided:
        return "Undecided";
    case TPlacement::Dropped:
        return "Dropped";
    case TPlacement::NoFile:
        return "NoFile";
    case TPlacement::FromStart:
        return "FromStart";
    case TPlacement::Continued:
        return "Continued";
    case TPlacement::Mismatched:
        return "Mismatched";
    case TPlacement::Changed:
        return "Changed";
    case TPlacement::Whole:
        return "Whole";
    }
    return "?";
}

// Builds the head of a reply with just the fields a case cares about. Every argument after the
// status may be left out or given as {}, which leaves that field empty, as if the server had not
// sent the header.
TReplyHead Head(int Status, std::optional<std::string> ContentRange = std::nullopt,
                std::optional<std::int64_t> Length = std::nullopt,
                std::optional<std::string> ETag = std::nullopt,
                std::optional<std::string> LastModified = std::nullopt)
{
    TReplyHead Head;
    Head.Status = Status;
    Head.Length = Length;
    Head.ContentRange = std::move(ContentRange);
    Head.ETag = std::move(ETag);
    Head.LastModified = std::move(LastModified);
    return Head;
}

// What is on disk before the request: the count of bytes held and the validator they came under.
// Nothing holds no bytes, so a continuation would have to begin at 0.
const THeld Nothing{};
const THeld Half{50, ""};
// The inner quotes belong to the value: an ETag is kept and compared with its quotes, as it stands
// in the header.
const THeld HalfUnderV1{50, "\"v1\""};
const std::string Date = "Sun, 06 Nov 1994 08:49:37 GMT";

struct TCase
{
    // Also becomes part of the test's name through the lambda at the end of the table, so it must
    // be unique and hold just letters, digits or underscores.
    const char *Name;
    TReplyHead Head;
    THeld Held;
    TBodyPolicy Policy;
    // A row that gives the placement alone, such as {Dropped}, leaves the offset, total and flag
    // at their defaults, and the test checks those defaults too.
    TBodyPlacement Placed;
};

// googletest finds this through the namespace of TCase, so the two must stay together. Without it
// a failure would dump the bytes of the struct.
void PrintTo(const TCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class PlacementTable : public testing::TestWithParam<TCase>
{
};

TEST_P(PlacementTable, FollowsTheHeadAndWhatIsHeld)
{
    const TCase &Case = GetParam();
    const TBodyPlacement Placed = Placement(Case.Head, Case.Held, Case.Policy);
    // Compared as text for a readable failure. The checks do not stop at the first mismatch, so
    // one run shows every field that differs.
    EXPECT_STREQ(PlacementName(Placed.Where), PlacementName(Case.Placed.Where));
    EXPECT_EQ(Placed.Offset, Case.Placed.Offset);
    EXPECT_EQ(Placed.Total, Case.Placed.Total);
    EXPECT_EQ(Placed.Unchecked, Case.Placed.Unchecked);
}

using enum TBodyPolicy;
using enum TPlacement;

// For a new file the total is the Content-Length: 206 with "bytes 0-3/100" and length 4 gives 4,
// and no length gives -1. A partial file takes it from Content-Range, whose first byte must be the
// count held and whose last must be the total less one: with 50 held, "50-99/100" continues, while
// 50-79 and 50-100 do not. "50-40/41" ends at total less one but runs backward. A 416 means Whole
// only if its length equals a held count above zero. A missing or weak validator continues with
// Unchecked set.
INSTANTIATE_TEST_SUITE_P(
    Heads, PlacementTable,
    testing::Values(
        // A new file, and the output: no Range was asked for.
        TCase{"NewFile200", Head(200, {}, 100), Nothing, NewFile, {FromStart, 0, 100}},
        TCase{"NewFile200OfNoLength", Head(200), Nothing, NewFile, {FromStart, 0, -1}},
        TCase{"NewFile206IsWeighedFromTheStart",
              Head(206, "bytes 0-3/100", 4),
              Nothing,
              NewFile,
              {FromStart, 0, 4}},
        TCase{"NewFile204", Head(204), Nothing, NewFile, {FromStart, 0, -1}},
        TCase{"NewFile404", Head(404, {}, 10), Nothing, NewFile, {Dropped}},
        TCase{"NewFileRedirect", Head(302), Nothing, NewFile, {Dropped}},
        TCase{"NewFile416", Head(416, "bytes */100"), Nothing, NewFile, {Dropped}},
        TCase{"Output200", Head(200, {}, 7), Nothing, Output, {FromStart, 0, 7}},
        TCase{"Output206", Head(206, "bytes 0-3/10"), Nothing, Output, {NoFile}},
        TCase{"Output404", Head(404), Nothing, Output, {Dropped}},
        // A partial file that holds 50 bytes.
        TCase{"Partial200StartsOver", Head(200, {}, 100), Half, PartialFile, {FromStart, 0, 100}},
        TCase{"Partial204", Head(204), Half, PartialFile, {NoFile}},
        TCase{"Partial206Continues",
              Head(206, "bytes 50-99/100", 50),
              Half,
              PartialFile,
              {Continued, 50, 100}},
        TCase{"Partial206FromTheStartOfANewPartialFile",
              Head(206, "bytes 0-99/100"),
              Nothing,
              PartialFile,
              {Continued, 0, 100}},
        TCase{"Partial206Elsewhere", Head(206, "bytes 10-99/100"), Half, PartialFile, {Mismatched}},
        TCase{"Partial206ShortOfTheFilesEnd",
              Head(206, "bytes 50-79/100"),
              Half,
              PartialFile,
              {Mismatched}},
        TCase{"Partial206PastTheFilesEnd",
              Head(206, "bytes 50-100/100"),
              Half,
              PartialFile,
              {Mismatched}},
        TCase{"Partial206BackwardRange",
              Head(206, "bytes 50-40/41"),
              Half,
              PartialFile,
              {Mismatched}},
        TCase{"Partial206OfNoRange", Head(206), Half, PartialFile, {Mismatched}},
        TCase{
            "Partial206NotInBytes", Head(206, "items 50-99/100"), Half, PartialFile, {Mismatched}},
        TCase{
            "Partial206UnknownTotal", Head(206, "bytes 50-99/*"), Half, PartialFile, {Mismatched}},
        TCase{"Partial206UnderTheValidatorSent",
              Head(206, "bytes 50-99/100", {}, "\"v1\""),
              HalfUnderV1,
              PartialFile,
              {Continued, 50, 100}},
        TCase{"Partial206UnderAnotherValidator",
              Head(206, "bytes 50-99/100", {}, "\"v2\""),
              HalfUnderV1,
              PartialFile,
              {Changed}},
        TCase{"Partial206UnderTheDateAlone",
              Head(206, "bytes 50-99/100", {}, {}, Date),
              HalfUnderV1,
              PartialFile,
              {Changed}},
        TCase{"Partial206UnderNoValidator",
              Head(206, "bytes 50-99/100"),
              HalfUnderV1,
              PartialFile,
              {Continued, 50, 100, true}},
        TCase{"Partial206UnderAWeakOne",
              Head(206, "bytes 50-99/100", {}, "W/\"v1\""),
              HalfUnderV1,
              PartialFile,
              {Continued, 50, 100, true}},
        TCase{"Partial206WhenNoneWasSent",
              Head(206, "bytes 50-99/100", {}, "\"v1\""),
              Half,
              PartialFile,
              {Continued, 50, 100}},
        TCase{"Partial416OfTheLengthHeld",
              Head(416, "bytes */50"),
              Half,
              PartialFile,
              {Whole, 50, 50}},
        TCase{"Partial416OfALongerFile", Head(416, "bytes */100"), Half, PartialFile, {Dropped}},
        TCase{"Partial416OfNoLength", Head(416), Half, PartialFile, {Dropped}},
        TCase{"Partial416WithNothingHeld", Head(416, "bytes */0"), Nothing, PartialFile, {Dropped}},
        TCase{"Partial404", Head(404), Half, PartialFile, {Dropped}}),
    [](const testing::TestParamInfo<TCase> &Info) { return std::string(Info.param.Name); });

// A validator goes back in If-Range as it came, so only a short printable
// one is kept: no control character, no DEL, nothing past ASCII.
TEST(ReplyValidator, IsAStrongETagElseTheDateAndOnlyOneThatCanBeSent)
{
    // A weak ETag cannot vouch for equal bytes, which If-Range needs, so the date stands in for
    // it. The two length rows pin the limit from both sides: MaxValidator characters are kept, one
    // more is refused.
    const struct
    {
        const char *Name;
        std::optional<std::string> ETag;
        std::optional<std::string> LastModified;
        std::string Validator;
    } Cases[] = {
        {"strong ETag", "\"v1\"", Date, "\"v1\""},
        {"weak ETag gives way to the date", "W/\"v1\"", Date, Date},
        {"the date alone", {}, Date, Date},
        {"none", {}, {}, ""},
        {"ETag with a DEL", "\"v\x7f\"", {}, ""},
        {"ETag with a line break", "\"v\r\nX: 1\"", {}, ""},
        {"ETag past ASCII", "\"\xD0\xB6\"", {}, ""},
        {"ETag too long", std::string(MaxValidator + 1, 'a'), {}, ""},
        {"ETag as long as may be",
         std::string(MaxValidator, 'a'),
         {},
         std::string(MaxValidator, 'a')},
        {"date with a tab", {}, "Sun,\t06 Nov 1994", ""},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The range and length are left out, so the answer can come from the two validator headers
        // alone.
        EXPECT_EQ(ReplyValidator(Head(200, {}, {}, Case.ETag, Case.LastModified)), Case.Validator);
    }
}
} // namespace
