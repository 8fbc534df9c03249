// The mapping from what libcurl reported to the client's outcome.

#include "net/CurlOutcome.h"

namespace
{
bool IsTLSError(CURLcode Code)
{
    switch (Code)
    {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return true;
    default:
        return false;
    }
}

// How libcurl refuses a head by rules of its own: a line without a colon (a
// continuation before any field among them), a NUL, a line over its bound.
bool IsRefusedHead(CURLcode Code)
{
    return Code == CURLE_WEIRD_SERVER_REPLY || Code == CURLE_BAD_FUNCTION_ARGUMENT ||
           Code == CURLE_OUT_OF_MEMORY;
}
// libcurl refuses some status lines itself, before any reaches the client,
// and only its words tell which rule they broke; any other refusal (no
// "HTTP/" at all, a line it cannot read) is no status line.
std::optional<THTTPOutcome> RefusedStatusLine(const std::string &ErrorText)
{
    if (ErrorText.starts_with("Unsupported HTTP version ("))
        return THTTPOutcome::UnknownProtocol;
    if (ErrorText.starts_with("Unsupported response code"))
        return THTTPOutcome::ImpossibleStatus;
    return std::nullopt;
}
} // namespace

THTTPOutcome OutcomeOf(const TTransferFacts &Facts)
{
    const CURLcode Code = Facts.Code;
    // Our callbacks stop a transfer by returning an error; curl then reports
    // one of these two, and the callback's reason is the real one.
    if (Facts.Abort && (Code == CURLE_ABORTED_BY_CALLBACK || Code == CURLE_WRITE_ERROR))
        return *Facts.Abort;
    if (Facts.GotStatus && !Facts.HeadEnded && IsRefusedHead(Code))
        return THTTPOutcome::MalformedReply;
    if (Code == CURLE_OK && Facts.GotStatus && !Facts.HeadEnded)
        return THTTPOutcome::BodyCutShort; // closed within the head: nothing is whole
    if (Code == CURLE_OK)
        return THTTPOutcome::Complete;
    if (Code == CURLE_OPERATION_TIMEDOUT)
        return THTTPOutcome::TimedOut;
    if (!Facts.Connected && IsTLSError(Code))
        return THTTPOutcome::TLSFailure;
    if (!Facts.Connected)
        return THTTPOutcome::NoConnection;
    if (!Facts.GotStatus && Code == CURLE_UNSUPPORTED_PROTOCOL)
        return RefusedStatusLine(Facts.ErrorText).value_or(THTTPOutcome::NoStatusLine);
    if (!Facts.GotStatus)
        return THTTPOutcome::NoStatusLine;
    return THTTPOutcome::BodyCutShort;
}
