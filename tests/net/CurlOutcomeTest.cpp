#include "net/CurlOutcome.h"
#include "support/OutcomeNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace
{
struct TOutcomeCase
{
    const char *Name;
    TTransferFacts Facts;
    THTTPOutcome Outcome;
};

TTransferFacts Facts(CURLcode Code, bool Connected, bool GotStatus, bool HeadEnded,
                     std::optional<THTTPOutcome> Abort = std::nullopt, std::string ErrorText = {})
{
    return {Code, Abort, Connected, GotStatus, HeadEnded, std::move(ErrorText)};
}

TTransferFacts CurlRefused(const char *ErrorText)
{
    return Facts(CURLE_UNSUPPORTED_PROTOCOL, true, false, false, std::nullopt, ErrorText);
}

TEST(CurlOutcome, EachEndingOfATransferHasItsOutcome)
{
    const TOutcomeCase Cases[] = {
        {"whole reply", Facts(CURLE_OK, true, true, true), THTTPOutcome::Complete},
        {"closed inside the head", Facts(CURLE_OK, true, true, false), THTTPOutcome::BodyCutShort},
        {"cancelled by the tick",
         Facts(CURLE_ABORTED_BY_CALLBACK, true, true, true, THTTPOutcome::Cancelled),
         THTTPOutcome::Cancelled},
        {"silent past the wait",
         Facts(CURLE_ABORTED_BY_CALLBACK, true, false, false, THTTPOutcome::TimedOut),
         THTTPOutcome::TimedOut},
        {"sink refused", Facts(CURLE_WRITE_ERROR, true, true, true, THTTPOutcome::WriteFailed),
         THTTPOutcome::WriteFailed},
        // A reason of ours counts only when curl says a callback stopped it.
        {"stale abort reason", Facts(CURLE_RECV_ERROR, true, true, true, THTTPOutcome::Cancelled),
         THTTPOutcome::BodyCutShort},
        {"connect timeout", Facts(CURLE_OPERATION_TIMEDOUT, false, false, false),
         THTTPOutcome::TimedOut},
        {"refused", Facts(CURLE_COULDNT_CONNECT, false, false, false), THTTPOutcome::NoConnection},
        {"unresolved", Facts(CURLE_COULDNT_RESOLVE_HOST, false, false, false),
         THTTPOutcome::NoConnection},
        {"certificate", Facts(CURLE_PEER_FAILED_VERIFICATION, false, false, false),
         THTTPOutcome::TLSFailure},
        {"handshake", Facts(CURLE_SSL_CONNECT_ERROR, false, false, false),
         THTTPOutcome::TLSFailure},
        {"nothing came back", Facts(CURLE_GOT_NOTHING, true, false, false),
         THTTPOutcome::NoStatusLine},
        {"HTTP/0.9 reply", Facts(CURLE_UNSUPPORTED_PROTOCOL, true, false, false),
         THTTPOutcome::NoStatusLine},
        {"short of Content-Length", Facts(CURLE_PARTIAL_FILE, true, true, true),
         THTTPOutcome::BodyCutShort},
        {"reset in the body", Facts(CURLE_RECV_ERROR, true, true, true),
         THTTPOutcome::BodyCutShort},
        {"head refused by the client",
         Facts(CURLE_WRITE_ERROR, true, true, false, THTTPOutcome::MalformedReply),
         THTTPOutcome::MalformedReply},
        {"line without a colon", Facts(CURLE_WEIRD_SERVER_REPLY, true, true, false),
         THTTPOutcome::MalformedReply},
        {"header line over curl's bound", Facts(CURLE_OUT_OF_MEMORY, true, true, false),
         THTTPOutcome::MalformedReply},
        {"out of memory in the body", Facts(CURLE_OUT_OF_MEMORY, true, true, true),
         THTTPOutcome::BodyCutShort},
        // Status lines libcurl refuses before the client sees them, told by its words.
        {"a version curl does not speak", CurlRefused("Unsupported HTTP version (3.0) in response"),
         THTTPOutcome::UnknownProtocol},
        {"a status curl does not take", CurlRefused("Unsupported response code in HTTP response"),
         THTTPOutcome::ImpossibleStatus},
        {"a status line curl cannot read", CurlRefused("Unsupported HTTP version in response"),
         THTTPOutcome::NoStatusLine},
        {"HTTP/0.9 in curl's words", CurlRefused("Received HTTP/0.9 when not allowed"),
         THTTPOutcome::NoStatusLine},
        {"words of another failure",
         Facts(CURLE_RECV_ERROR, true, false, false, std::nullopt,
               "Unsupported response code in HTTP response"),
         THTTPOutcome::NoStatusLine},
        // Status lines the head rules refuse.
        {"a version the head rules refuse",
         Facts(CURLE_WRITE_ERROR, true, false, false, THTTPOutcome::UnknownProtocol),
         THTTPOutcome::UnknownProtocol},
        {"a status the head rules refuse",
         Facts(CURLE_WRITE_ERROR, true, false, false, THTTPOutcome::ImpossibleStatus),
         THTTPOutcome::ImpossibleStatus},
    };
    for (const TOutcomeCase &Case : Cases)
        EXPECT_EQ(OutcomeOf(Case.Facts), Case.Outcome) << Case.Name;
}
} // namespace
