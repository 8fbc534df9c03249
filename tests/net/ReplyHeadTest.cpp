// The head check alone: a table of heads and the verdict each must get.

#include "net/ReplyHead.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using TVerdict = TReplyHeadCheck::TVerdict;

// Feeds Head line by line as libcurl hands them over (split after each LF)
// and gives each line's verdict, up to the first refusal.
std::vector<TVerdict> FeedHead(TReplyHeadCheck &Check, const std::string &Head)
{
    std::vector<TVerdict> Verdicts;
    std::size_t Start = 0;
    while (Start < Head.size())
    {
        auto End = Head.find('\n', Start);
        End = End == std::string::npos ? Head.size() : End + 1;
        Verdicts.push_back(Check.Feed(std::string_view(Head).substr(Start, End - Start)));
        if (Verdicts.back() == TVerdict::Refuse)
            break;
        Start = End;
    }
    return Verdicts;
}

std::string Fields(std::size_t Count, const std::string &Field)
{
    std::string Text;
    for (std::size_t I = 0; I < Count; ++I)
        Text += Field;
    return Text;
}

struct TCase
{
    const char *Name;
    std::string Head;
    bool Refused;
    TReplyFault Fault = TReplyFault::Malformed; // why, when refused
};

// Failures name the case rather than print its bytes.
void PrintTo(const TCase &Case, std::ostream *Stream)
{
    *Stream << Case.Name;
}

const std::string Status = "HTTP/1.1 200 OK\r\n";

const TCase Cases[] = {
    {"Plain", Status + "Content-Length: 5\r\nX-A: b\r\n\r\n", false},
    {"LoneLFEndsLines", "HTTP/1.1 200 OK\nContent-Length: 5\nX-A: b\n\n", false},
    {"TwoDifferentLengths", Status + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n", true},
    {"ListOfDifferentLengths", Status + "Content-Length: 5, 6\r\n\r\n", true},
    {"EqualRepeats", Status + "Content-Length: 5\r\ncontent-length:5\r\n\r\n", false},
    {"EqualList", Status + "Content-Length: 5 ,5,\t5\r\n\r\n", false},
    {"EmptyListElement", Status + "Content-Length: 5,,5\r\n\r\n", true},
    {"EmptyLength", Status + "Content-Length:\r\n\r\n", true},
    {"SignedLength", Status + "Content-Length: +5\r\n\r\n", true},
    {"HexLength", Status + "Content-Length: 0x5\r\n\r\n", true},
    {"LengthWithTrailingText", Status + "Content-Length: 5x\r\n\r\n", true},
    {"LargestLength", Status + "Content-Length: 9223372036854775807\r\n\r\n", false},
    {"LengthBeyond63Bits", Status + "Content-Length: 9223372036854775808\r\n\r\n", true},
    {"LengthFarBeyond", Status + "Content-Length: 99999999999999999999999\r\n\r\n", true},
    {"ConflictUnderTransferEncoding",
     Status + "Content-Length: 5\r\nContent-Length: 6\r\nTransfer-Encoding: chunked\r\n\r\n",
     false},
    {"TransferEncodingBeforeABadLength",
     Status + "Transfer-Encoding: chunked\r\nContent-Length: x\r\n\r\n", false},
    {"BareCRInAField", Status + "X-A: a\rb\r\n\r\n", true},
    {"BareCRInTheStatusLine", "HTTP/1.1 200\rOK\r\n\r\n", true},
    {"CRBeforeTheLineEndOnly", Status + "X-A: a\r\r\n\r\n", true},
    {"FoldBeforeAnyField", Status + " folded\r\nX-A: b\r\n\r\n", false},
    {"FoldAfterAField", Status + "X-A: a\r\n  more\r\n\r\n", false},
    {"FoldOfContentLength", Status + "Content-Length:\r\n 5\r\n\r\n", true},
    {"FoldOfTransferEncoding", Status + "Transfer-Encoding:\r\n\tchunked\r\n\r\n", true},
    {"TwoDifferentLocations", Status + "Location: /a\r\nLocation: /b\r\n\r\n", true},
    {"TwoEqualLocations", Status + "Location: /a\r\nlocation:  /a \r\n\r\n", false},
    {"LocationsDifferingByAFold", Status + "Location: /a\r\nLocation: /a\r\n b\r\n\r\n", true},
    {"TwoDifferentContentRanges",
     "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-1/4\r\nContent-Range: bytes 2-3/4\r\n\r\n",
     true},
    {"TwoEqualContentRanges",
     "HTTP/1.1 206 Partial\r\nContent-Range: bytes 2-3/4\r\ncontent-range:  bytes 2-3/4\r\n\r\n",
     false},
    {"FieldsAtTheBound", Status + Fields(TReplyHeadCheck::MaxFields, "X: y\r\n") + "\r\n", false},
    {"OneFieldTooMany", Status + Fields(TReplyHeadCheck::MaxFields + 1, "X: y\r\n") + "\r\n", true},
    {"HeadBlockTooLarge",
     Status + Fields(5, "X: " + std::string(TReplyHeadCheck::MaxHeadBytes / 5, 'v') + "\r\n") +
         "\r\n",
     true},
    {"StatusLineAtTheBound",
     "HTTP/1.1 200 " + std::string(TReplyHeadCheck::MaxStatusLine - 13, 'r') + "\r\n\r\n", false},
    {"StatusLineTooLong",
     "HTTP/1.1 200 " + std::string(TReplyHeadCheck::MaxStatusLine - 12, 'r') + "\r\n\r\n", true},
    // Each head is held to the rules alone; their sizes add up.
    {"InterimHeadThenItsOwnLength",
     "HTTP/1.1 100 Continue\r\nContent-Length: 5\r\n\r\n" + Status + "Content-Length: 6\r\n\r\n",
     false},
    {"InterimHeadsThatNeverEnd", Fields(20000, "HTTP/1.1 100 Continue\r\n\r\n"), true},
    // Our requests are HTTP/1.0: a body may come in chunks, never in a coding
    // libcurl would undo into a body of no known bound.
    {"Gzip", Status + "Transfer-Encoding: gzip\r\n\r\n", true},
    {"Deflate", Status + "Transfer-Encoding: deflate\r\n\r\n", true},
    {"Identity", Status + "Transfer-Encoding: identity\r\nContent-Length: 5\r\n\r\n", true},
    {"GzipThenChunked", Status + "Transfer-Encoding: gzip, chunked\r\n\r\n", true},
    {"GzipInASecondField", Status + "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n",
     true},
    {"ChunkedTwice", Status + "Transfer-Encoding: chunked, chunked\r\n\r\n", true},
    {"ChunkedInTwoFields",
     Status + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", true},
    {"EmptyTransferEncoding", Status + "Transfer-Encoding: \r\n\r\n", true},
    {"ChunkedInCapitals", Status + "Transfer-Encoding:  CHUNKED \r\n\r\n", false},
    {"GzipInAnInterimHead",
     "HTTP/1.1 100 Continue\r\nTransfer-Encoding: gzip\r\n\r\n" + Status + "\r\n", true},
    {"GzipAsATrailer", Status + "Transfer-Encoding: chunked\r\n\r\nTransfer-Encoding: gzip\r\n\r\n",
     true},
    {"TrailersOfAnyName", Status + "Transfer-Encoding: chunked\r\n\r\nX-Sum: 1\r\n\r\n", false},
    // A trailer's name is a token: anything else, a status line above all, is no field.
    {"TrailerThatReadsAsAStatusLine",
     Status + "Transfer-Encoding: chunked\r\n\r\nHTTP/1.1 404 Forged: x\r\n\r\n", true},
    {"TrailerWithoutAColon", Status + "Transfer-Encoding: chunked\r\n\r\nno colon\r\n\r\n", true},
    {"TrailerWithABlankBeforeItsColon",
     Status + "Transfer-Encoding: chunked\r\n\r\nX-Sum : 1\r\n\r\n", true},
    {"TrailerFoldedAfterAField",
     Status + "Transfer-Encoding: chunked\r\n\r\nX-Sum: 1\r\n HTTP/1.1 404 X\r\n\r\n", false},
    // A status line of a protocol not ours, or with a status no protocol has.
    {"HTTP2", "HTTP/2 200\r\nContent-Length: 5\r\n\r\n", true, TReplyFault::UnknownVersion},
    {"HTTP2Point0", "HTTP/2.0 200 OK\r\n\r\n", true, TReplyFault::UnknownVersion},
    {"HTTP1Point10", "HTTP/1.10 200 OK\r\n\r\n", true, TReplyFault::UnknownVersion},
    {"NoVersion", "ICY 200 OK\r\n\r\n", true, TReplyFault::UnknownVersion},
    {"HTTP1Point2", "HTTP/1.2 200 OK\r\n\r\n", false},
    {"StatusOfFourDigits", "HTTP/1.0 2000 OK\r\n\r\n", true, TReplyFault::ImpossibleStatus},
    {"StatusOfTwoDigits", "HTTP/1.1 20\r\n\r\n", true, TReplyFault::ImpossibleStatus},
    {"StatusNotDigits", "HTTP/1.1 2x0 OK\r\n\r\n", true, TReplyFault::ImpossibleStatus},
    {"StatusAfterTwoBlanks", "HTTP/1.1  200 OK\r\n\r\n", true, TReplyFault::ImpossibleStatus},
    {"NoStatus", "HTTP/1.1\r\n\r\n", true, TReplyFault::ImpossibleStatus},
    {"Status600", "HTTP/1.1 600 Beyond\r\n\r\n", true, TReplyFault::ImpossibleStatus},
    {"Status099", "HTTP/1.1 099 Before\r\n\r\n", true, TReplyFault::ImpossibleStatus},
    {"Status599", "HTTP/1.1 599 Last\r\n\r\n", false},
    {"Status100ThenAnImpossibleOne", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 999 X\r\n\r\n", true,
     TReplyFault::ImpossibleStatus},
};

class ReplyHeadTable : public testing::TestWithParam<TCase>
{
};

TEST_P(ReplyHeadTable, Verdict)
{
    TReplyHeadCheck Check;
    const auto Verdicts = FeedHead(Check, GetParam().Head);
    EXPECT_EQ(!Verdicts.empty() && Verdicts.back() == TVerdict::Refuse, GetParam().Refused);
    EXPECT_EQ(Check.Fault(), GetParam().Refused ? GetParam().Fault : TReplyFault::None);
}

INSTANTIATE_TEST_SUITE_P(Rules, ReplyHeadTable, testing::ValuesIn(Cases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(ReplyHeadTest, AFoldJoinsItsFieldWithOneSpace)
{
    TReplyHeadCheck Check;
    EXPECT_EQ(FeedHead(Check, Status + "X-A: one \r\n \t two\r\n\tthree\r\n"),
              (std::vector{TVerdict::Take, TVerdict::Take, TVerdict::Join, TVerdict::Join}));
    EXPECT_EQ(Check.LastField(), "X-A: one two three");
}

TEST(ReplyHeadTest, AFoldBeforeAnyFieldIsDropped)
{
    TReplyHeadCheck Check;
    EXPECT_EQ(FeedHead(Check, Status + " stray\r\nX-A: b\r\n\r\n"),
              (std::vector{TVerdict::Take, TVerdict::Drop, TVerdict::Take, TVerdict::Take}));
    EXPECT_EQ(Check.LastField(), "");
}

TEST(ReplyHeadTest, ARefusalStands)
{
    TReplyHeadCheck Check;
    EXPECT_EQ(Check.Feed("HTTP/1.1 200\rOK\r\n"), TVerdict::Refuse);
    EXPECT_EQ(Check.Feed("X-A: b\r\n"), TVerdict::Refuse);
    EXPECT_EQ(Check.Feed("\r\n"), TVerdict::Refuse);
}

// The conflict is known only once the head ends: the refusal comes with its
// blank line, still before any byte of the body.
TEST(ReplyHeadTest, AFramingConflictIsRefusedAtTheHeadsEnd)
{
    TReplyHeadCheck Check;
    EXPECT_EQ(FeedHead(Check, Status + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n"),
              (std::vector{TVerdict::Take, TVerdict::Take, TVerdict::Take, TVerdict::Refuse}));
}

// What the check reads from a head that keeps the rules is all a download
// weighs: the status, the length that frames the body, the Location, the
// Content-Range, the validators.
struct TReadCase
{
    const char *Name;
    std::string Head;
    TReplyHead Read;
};

const TReadCase ReadCases[] = {
    {"Plain", Status + "Content-Length: 5\r\nX-A: b\r\n\r\n", {200, 5, std::nullopt}},
    {"NoLength", "HTTP/1.0 404 Not Found\r\n\r\n", {404, std::nullopt, std::nullopt}},
    {"EqualList", Status + "Content-Length: 5 ,5,\t5\r\n\r\n", {200, 5, std::nullopt}},
    {"LengthUnderTransferEncoding",
     Status + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
     {200, std::nullopt, std::nullopt}},
    {"LocationTrimmed",
     "HTTP/1.1 302 Found\r\nLocation: \t/next \r\n\r\n",
     {302, std::nullopt, "/next"}},
    {"LocationFolded",
     "HTTP/1.1 301 Moved\r\nLocation: /a\r\n b\r\n\r\n",
     {301, std::nullopt, "/a b"}},
    {"EmptyLocation", "HTTP/1.1 307 Moved\r\nLocation:  \r\n\r\n", {307, std::nullopt, ""}},
    {"StatusWithoutReason", "HTTP/1.1 206\r\n\r\n", {206, std::nullopt, std::nullopt}},
    {"ContentRangeTrimmed",
     "HTTP/1.1 206 Partial\r\nContent-Range:  bytes 2-3/4\t\r\nContent-Length: 2\r\n\r\n",
     {206, 2, std::nullopt, "bytes 2-3/4"}},
    {"TrailersAfterTheBody",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nLocation: /t\r\nX-A: 1\r\n"
     "ETag: \"t\"\r\n\r\n",
     {200, std::nullopt, std::nullopt}},
    {"ValidatorsTrimmed",
     Status + "etag:  \"v1\" \r\nLast-Modified:\tSun, 06 Nov 1994 08:49:37 GMT\r\n\r\n",
     {200, std::nullopt, std::nullopt, std::nullopt, "\"v1\"", "Sun, 06 Nov 1994 08:49:37 GMT"}},
    {"EqualETags",
     Status + "ETag: \"v1\"\r\nETag: \"v1\"\r\n\r\n",
     {200, std::nullopt, std::nullopt, std::nullopt, "\"v1\""}},
    // Two that differ read as a list, which is no one validator.
    {"ETagsThatDiffer",
     Status + "ETag: \"v1\"\r\nETag: \"v2\"\r\n\r\n",
     {200, std::nullopt, std::nullopt, std::nullopt, "\"v1\", \"v2\""}},
    {"TheFinalHeadAfterAnInterimOne",
     "HTTP/1.1 100 Continue\r\nContent-Length: 5\r\nLocation: /x\r\n\r\n" + Status +
         "Content-Length: 6\r\n\r\n",
     {200, 6, std::nullopt}},
};

class ReplyHeadRead : public testing::TestWithParam<TReadCase>
{
};

TEST_P(ReplyHeadRead, Fields)
{
    TReplyHeadCheck Check;
    const auto Verdicts = FeedHead(Check, GetParam().Head);
    ASSERT_FALSE(Verdicts.empty());
    ASSERT_NE(Verdicts.back(), TVerdict::Refuse);
    EXPECT_EQ(Check.Head().Status, GetParam().Read.Status);
    EXPECT_EQ(Check.Head().Length, GetParam().Read.Length);
    EXPECT_EQ(Check.Head().Location, GetParam().Read.Location);
    EXPECT_EQ(Check.Head().ContentRange, GetParam().Read.ContentRange);
    EXPECT_EQ(Check.Head().ETag, GetParam().Read.ETag);
    EXPECT_EQ(Check.Head().LastModified, GetParam().Read.LastModified);
}

INSTANTIATE_TEST_SUITE_P(Heads, ReplyHeadRead, testing::ValuesIn(ReadCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(ReplyHeadTest, ARefusedHeadLeavesTheLastGoodOne)
{
    TReplyHeadCheck Check;
    FeedHead(Check, "HTTP/1.1 100 Continue\r\n\r\n");
    FeedHead(Check, Status + "Location: /a\r\nLocation: /b\r\n\r\n");
    EXPECT_EQ(Check.Head().Status, 100);
    EXPECT_EQ(Check.Head().Location, std::nullopt);
}

// The status is known from its line, before the head ends and whatever the
// head's end finds; a status line refused leaves the last one that kept the rules.
TEST(ReplyHeadTest, TheStatusIsKnownAtItsLine)
{
    TReplyHeadCheck Check;
    EXPECT_EQ(Check.Status(), 0);
    Check.Feed("HTTP/1.1 100 Continue\r\n");
    EXPECT_EQ(Check.Status(), 100);
    Check.Feed("\r\n");
    Check.Feed("HTTP/1.1 302 Found\r\n");
    EXPECT_EQ(Check.Status(), 302);
    EXPECT_EQ(Check.Head().Status, 100);
    FeedHead(Check, "Location: /a\r\nLocation: /b\r\n\r\n");
    EXPECT_EQ(Check.Status(), 302);

    TReplyHeadCheck Refused;
    FeedHead(Refused, "HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_EQ(Refused.Feed("HTTP/1.1 600 Beyond\r\n"), TVerdict::Refuse);
    EXPECT_EQ(Refused.Status(), 100);
}
} // namespace
