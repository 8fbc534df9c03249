#pragma once

// Names of the client's outcomes, so that failed expectations read well.

#include "net/HTTPSend.h"

#include <ostream>

inline const char *OutcomeName(THTTPOutcome Outcome)
{
    switch (Outcome)
    {
    case THTTPOutcome::Complete:
        return "Complete";
    case THTTPOutcome::NoConnection:
        return "NoConnection";
    case THTTPOutcome::TLSFailure:
        return "TLSFailure";
    case THTTPOutcome::NoStatusLine:
        return "NoStatusLine";
    case THTTPOutcome::TimedOut:
        return "TimedOut";
    case THTTPOutcome::BodyCutShort:
        return "BodyCutShort";
    case THTTPOutcome::WriteFailed:
        return "WriteFailed";
    case THTTPOutcome::Cancelled:
        return "Cancelled";
    case THTTPOutcome::MalformedReply:
        return "MalformedReply";
    case THTTPOutcome::AddressRefused:
        return "AddressRefused";
    case THTTPOutcome::AddressTooLong:
        return "AddressTooLong";
    case THTTPOutcome::UnknownProtocol:
        return "UnknownProtocol";
    case THTTPOutcome::ImpossibleStatus:
        return "ImpossibleStatus";
    }
    return "Unknown";
}

inline void PrintTo(THTTPOutcome Outcome, std::ostream *Stream)
{
    *Stream << OutcomeName(Outcome);
}
