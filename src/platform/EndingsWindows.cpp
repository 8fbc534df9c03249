// Endings on Windows: the console's events.

#include "platform/Endings.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace
{
void (*EndHandler)(int) = nullptr;
std::atomic<bool> SeenInterrupt{false}, SeenBreak{false};

BOOL WINAPI OnConsoleEvent(DWORD Event)
{
    switch (Event)
    {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    {
        // The second of a kind goes on to the default handler, which ends the program.
        std::atomic<bool> &Seen = Event == CTRL_C_EVENT ? SeenInterrupt : SeenBreak;
        if (Seen.exchange(true))
            return FALSE;
        EndHandler(Event == CTRL_C_EVENT ? SIGINT : 3);
        return TRUE;
    }
    default:
        // A closed console, a logout, a shutdown: the program ends as soon as
        // this returns, so it waits here while the transfers end and clean
        // up; Windows ends the program after about 5 seconds anyway.
        EndHandler(1);
        ::Sleep(10000);
        return TRUE;
    }
}
} // namespace

void WatchEndings(void (*OnEnd)(int Signal))
{
    EndHandler = OnEnd;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int WatchEndingsByDescriptor()
{
    // A window has no console; Qt's session end ends it.
    return -1;
}

int TakeEnding()
{
    return 0;
}

void StopWatchingEndings() {}
