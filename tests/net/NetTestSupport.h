#pragma once

#include "net/HTTPSend.h"
#include "support/OutcomeNames.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace nettest
{
using namespace std::chrono_literals;

inline const std::string UserAgentLine = "User-Agent: Mozilla/4.0 (compatible; Synapse)";

// The request head the client must send, line by line.
inline std::string RequestHead(const std::string &Target, const std::string &Host,
                               const std::string &Cookie = "")
{
    std::string Head = "GET " + Target + " HTTP/1.0\r\nHost: " + Host + "\r\n";
    if (!Cookie.empty())
        Head += "Cookie: " + Cookie + "\r\n";
    return Head + UserAgentLine + "\r\nContent-Length: 0\r\n\r\n";
}

// The same request as the lines Headers holds when nothing was sent.
inline std::vector<std::string> RequestLines(const std::string &Target, const std::string &Host)
{
    return {"GET " + Target + " HTTP/1.0", "Host: " + Host, UserAgentLine, "Content-Length: 0", ""};
}

inline std::string HostOf(const TScriptedServer &Server)
{
    return "127.0.0.1:" + std::to_string(Server.Port());
}

} // namespace nettest
