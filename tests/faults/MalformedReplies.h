#pragma once

// Replies whose head breaks HTTP/1.1's rules, or comes close to their
// bounds, in one table for every path that reads a reply: the download and
// the search (ReplyRulesTest) and the window (WindowFaultTest).

#include "net/HTTPSend.h"

#include <ostream>
#include <string>
#include <vector>

struct TMalformedReply
{
    const char *Name;
    // The whole reply for Body. A redirect of the row points to Next, where
    // the server answers plainly with Body.
    std::string (*Reply)(const std::string &Body, const std::string &Next);
    // The head is refused: no file, and the search fails with its text.
    bool Refused;
    // A redirect to Next, which only the playlist request and a download follow.
    bool Redirect = false;
    // How a refused reply ends.
    THTTPOutcome Outcome = THTTPOutcome::MalformedReply;
};

const std::vector<TMalformedReply> &MalformedReplies();

// Failures name the row rather than print its bytes.
void PrintTo(const TMalformedReply &Row, std::ostream *Stream);
