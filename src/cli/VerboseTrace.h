#pragma once

// -v's lines: each request as it was sent, each reply's status and redirect as
// they came, on stderr.

#include "cli/ProgressBoard.h"
#include "cli/TerminalText.h"
#include "net/HTTPSettings.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// One line of the trace as display text: "> GET http://host/a%20b HTTP/1.0",
// "< HTTP/1.1 302 Found", "< Location: /next". The network's bytes are read
// as UTF-8 and every control character in them replaced.
std::string TraceLine(THTTPTrace What, std::string_view Line);

// The hook THTTPSettings::OnTrace takes, writing TraceLine to stderr in the
// locale's codeset from any thread; while a TTraceRoute lives, through its
// board instead. Call setlocale(LC_ALL, "") first.
std::function<void(THTTPTrace What, const std::string &Line)> TraceToStderr();

// While a board redraws its progress lines on stderr, the trace's lines go
// through it so that those stay in place. -q does not hide them.
class TTraceRoute
{
public:
    explicit TTraceRoute(TProgressBoard &Board);
    ~TTraceRoute();
    TTraceRoute(const TTraceRoute &) = delete;
    TTraceRoute &operator=(const TTraceRoute &) = delete;
};
