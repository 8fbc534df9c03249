// The terminal program's -v trace.

#include "cli/VerboseTrace.h"

#include "platform/Console.h"

#include <cstdio>
#include <mutex>

namespace
{
// The one stderr of the process, and the board that owns it for a while.
struct TTraceOutput
{
    std::mutex Lock;
    TProgressBoard *Board = nullptr;
    TTerminalText Text;
};

TTraceOutput &Output()
{
    static TTraceOutput Shared;
    return Shared;
}
} // namespace

std::string TraceLine(THTTPTrace What, std::string_view Line)
{
    std::string Shown;
    switch (What)
    {
    case THTTPTrace::Request:
        Shown = "> ";
        break;
    case THTTPTrace::Status:
        Shown = "< ";
        break;
    case THTTPTrace::Redirect:
        Shown = "< Location: ";
        break;
    }
    return VisibleText(Shown + ValidUtf8(Line));
}

std::function<void(THTTPTrace What, const std::string &Line)> TraceToStderr()
{
    return [](THTTPTrace What, const std::string &Line)
    {
        const std::string Shown = TraceLine(What, Line);
        TTraceOutput &Out = Output();
        const std::lock_guard Guard(Out.Lock);
        if (Out.Board != nullptr)
        {
            Out.Board->PrintError(Shown);
            return;
        }
        const std::string Bytes = Out.Text.Encode(Shown) + "\n";
        WriteText(stderr, Bytes);
        std::fflush(stderr);
    };
}

TTraceRoute::TTraceRoute(TProgressBoard &Board)
{
    const std::lock_guard Guard(Output().Lock);
    Output().Board = &Board;
}

TTraceRoute::~TTraceRoute()
{
    const std::lock_guard Guard(Output().Lock);
    Output().Board = nullptr;
}
