#include "MalformedReplies.h"

#include "net/ReplyHead.h"
#include "support/ScriptedServer.h"

#include <cstdio>

namespace
{
// Body as one chunk, then the last chunk and Trailers (each line ended).
std::string Chunked(const std::string &Body, const std::string &Trailers = "")
{
    char Size[32];
    std::snprintf(Size, sizeof Size, "%zx", Body.size());
    return Size + ("\r\n" + Body) + "\r\n0\r\n" + Trailers + "\r\n";
}

std::string Length(const std::string &Body)
{
    return std::to_string(Body.size());
}

const std::string Status = "HTTP/1.1 200 OK\r\n";

const std::vector<TMalformedReply> Rows = {
    {"TwoDifferentContentLengths",
     [](const std::string &B, const std::string &)
     {
         return Status + "Content-Length: " + Length(B) + "\r\nContent-Length: " + Length(B) +
                "1\r\n\r\n" + B;
     },
     true},
    {"ContentLengthListThatDiffers",
     [](const std::string &B, const std::string &)
     { return Status + "Content-Length: " + Length(B) + ", 3\r\n\r\n" + B; },
     true},
    {"EqualContentLengths",
     [](const std::string &B, const std::string &)
     {
         return Status + "Content-Length: " + Length(B) + "\r\ncontent-length: " + Length(B) +
                ", " + Length(B) + "\r\n\r\n" + B;
     },
     false},
    {"ContentLengthNotANumber",
     [](const std::string &B, const std::string &)
     { return Status + "Content-Length: " + Length(B) + "x\r\n\r\n" + B; },
     true},
    {"ContentLengthBeyond63Bits",
     [](const std::string &B, const std::string &)
     { return Status + "Content-Length: 9223372036854775808\r\n\r\n" + B; },
     true},
    {"LengthsThatDifferBesideChunked",
     [](const std::string &B, const std::string &)
     {
         char Size[32];
         std::snprintf(Size, sizeof Size, "%zx", B.size());
         return Status +
                "Content-Length: 1\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n" +
                Size + "\r\n" + B + "\r\n0\r\n\r\n";
     },
     false},
    {"BareCR",
     [](const std::string &B, const std::string &)
     { return Status + "X-A: a\rContent-Length: 0\r\n\r\n" + B; },
     true},
    // libcurl refuses a line without a colon, and a continuation before any
    // field with it, before the head's lines reach the client.
    {"FoldBeforeAnyField",
     [](const std::string &B, const std::string &)
     { return Status + " stray\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true},
    {"LineWithoutAColon",
     [](const std::string &B, const std::string &)
     { return Status + "X-A: a\r\nno colon\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true},
    {"HeaderLineOfOneMebibyte",
     [](const std::string &B, const std::string &)
     { return HTTPReply(200, B, {"X-Big: " + std::string(1 << 20, 'h')}); },
     true},
    {"FoldAfterAField",
     [](const std::string &B, const std::string &)
     { return Status + "X-A: a\r\n  b\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     false},
    {"TwoDifferentLocations",
     [](const std::string &, const std::string &Next)
     {
         return "HTTP/1.1 302 Found\r\nLocation: " + Next + "\r\nLocation: " + Next +
                "/other\r\nContent-Length: 0\r\n\r\n";
     },
     true, true},
    {"TwoEqualLocations",
     [](const std::string &, const std::string &Next)
     {
         return "HTTP/1.1 302 Found\r\nLocation: " + Next + "\r\nLocation:  " + Next +
                "\r\nContent-Length: 0\r\n\r\n";
     },
     false, true},
    {"TwoDifferentContentRanges",
     [](const std::string &B, const std::string &)
     {
         return Status + "Content-Range: bytes 0-" + std::to_string(B.size() - 1) + "/" +
                Length(B) + "\r\nContent-Range: bytes 1-" + std::to_string(B.size() - 1) + "/" +
                Length(B) + "\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B;
     },
     true},
    {"ManyFieldsWithinTheBound",
     [](const std::string &B, const std::string &)
     { return HTTPReply(200, B, std::vector<std::string>(4000, "X-Line: v")); },
     false},
    {"TooManyFields",
     [](const std::string &B, const std::string &)
     {
         return HTTPReply(200, B,
                          std::vector<std::string>(TReplyHeadCheck::MaxFields + 1, "X-Line: v"));
     },
     true},
    {"OversizedHeaderBlock",
     [](const std::string &B, const std::string &) {
         return HTTPReply(200, B, std::vector<std::string>(4, "X-Big: " + std::string(90000, 'h')));
     },
     true},
    {"OversizedStatusLine",
     [](const std::string &B, const std::string &)
     { return HTTPReply(200, B, {}, std::string(TReplyHeadCheck::MaxStatusLine, 'r')); },
     true},
    // Near copies of the rows above, far past the bounds or the other way.
    {"ASecondContentLengthThatIsShorter",
     [](const std::string &B, const std::string &)
     {
         return Status + "Content-Length: " + Length(B) +
                "\r\nContent-Length: " + std::to_string(B.size() / 2) + "\r\n\r\n" + B;
     },
     true},
    {"ThousandsOfHeaderLines",
     [](const std::string &B, const std::string &)
     {
         std::vector<std::string> Lines;
         for (int I = 0; I < 4000; ++I)
             Lines.push_back("X-Line-" + std::to_string(I) + ": v");
         return HTTPReply(200, B, Lines);
     },
     false},
    {"TenThousandHeaderLines",
     [](const std::string &B, const std::string &)
     {
         std::vector<std::string> Lines;
         for (int I = 0; I < 10000; ++I)
             Lines.push_back("X-Line-" + std::to_string(I) + ": v");
         return HTTPReply(200, B, Lines);
     },
     true},
    {"HeaderBlockOfHalfAMebibyte",
     [](const std::string &B, const std::string &) {
         return HTTPReply(200, B,
                          std::vector<std::string>(8, "X-Big: " + std::string(64 << 10, 'h')));
     },
     true},
    {"StatusLineOfSixteenKibibytes",
     [](const std::string &B, const std::string &)
     { return HTTPReply(200, B, {}, std::string(16 << 10, 'r')); },
     true},
    // A body comes as it was sent, or in chunks; a coding libcurl would undo
    // (a small reply that grows into a huge file) is refused unread.
    {"TransferCodingGzip",
     [](const std::string &B, const std::string &)
     { return Status + "Transfer-Encoding: gzip\r\nConnection: close\r\n\r\n" + B; },
     true},
    {"TransferCodingDeflate",
     [](const std::string &B, const std::string &)
     { return Status + "Transfer-Encoding: deflate\r\n\r\n" + B; },
     true},
    {"GzipThenChunked",
     [](const std::string &B, const std::string &)
     { return Status + "Transfer-Encoding: gzip, chunked\r\n\r\n" + Chunked(B); },
     true},
    {"ChunkedTwice",
     [](const std::string &B, const std::string &)
     {
         return Status + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" +
                Chunked(B);
     },
     true},
    {"ChunkedAlone",
     [](const std::string &B, const std::string &)
     { return Status + "Transfer-Encoding: Chunked\r\n\r\n" + Chunked(B); },
     false},
    // Trailers after the last chunk are fields of no reply of their own.
    {"TrailersAfterTheLastChunk",
     [](const std::string &B, const std::string &)
     { return Status + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(B, "X-Sum: 1\r\n"); },
     false},
    {"TrailerThatReadsAsAStatusLine",
     [](const std::string &B, const std::string &)
     {
         return Status + "Transfer-Encoding: chunked\r\n\r\n" +
                Chunked(B, "HTTP/1.1 404 Forged: x\r\n");
     },
     true},
    {"InterimHeadBeforeTheReply",
     [](const std::string &B, const std::string &)
     { return "HTTP/1.1 100 Continue\r\n\r\n" + HTTPReply(200, B); },
     false},
    // Not asked for, so never undone: the bytes are kept as they came.
    {"ContentCodingKeptAsSent",
     [](const std::string &B, const std::string &)
     { return Status + "Content-Encoding: gzip\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     false},
    // Another protocol, or a status no protocol has: told as such.
    {"HTTP2StatusLine",
     [](const std::string &B, const std::string &)
     { return "HTTP/2 200\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true, false, THTTPOutcome::UnknownProtocol},
    {"HTTP3StatusLine",
     [](const std::string &B, const std::string &)
     { return "HTTP/3 200\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true, false, THTTPOutcome::UnknownProtocol},
    {"StatusOfFourDigits",
     [](const std::string &B, const std::string &)
     { return "HTTP/1.0 2000 OK\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true, false, THTTPOutcome::ImpossibleStatus},
    {"Status600",
     [](const std::string &B, const std::string &)
     { return "HTTP/1.0 600 OK\r\nContent-Length: " + Length(B) + "\r\n\r\n" + B; },
     true, false, THTTPOutcome::ImpossibleStatus},
};
} // namespace

const std::vector<TMalformedReply> &MalformedReplies()
{
    return Rows;
}

void PrintTo(const TMalformedReply &Row, std::ostream *Stream)
{
    *Stream << Row.Name;
}
