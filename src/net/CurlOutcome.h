#pragma once

// How a finished libcurl transfer maps onto the client's outcome.

#include "net/HTTPSend.h"

#include <curl/curl.h>

#include <optional>
#include <string>

// What the client saw of one transfer.
struct TTransferFacts
{
    CURLcode Code = CURLE_OK;          // what curl_easy_perform returned
    std::optional<THTTPOutcome> Abort; // why a callback of ours stopped it
    bool Connected = false;            // a connection to the server was made
    bool GotStatus = false;            // a status line came back
    bool HeadEnded = false;            // the header block ended with its empty line
    std::string ErrorText;             // curl's own words for the failure, if any
};

THTTPOutcome OutcomeOf(const TTransferFacts &Facts);
