// Signal handlers that raise the terminal program's cancel flag.

#include "cli/CancelSignals.h"

#include <csignal>

namespace
{
// Every signal whose default would end the program with its temporary files
// left behind, but for SIGPIPE and SIGXFSZ, which are ignored.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

std::atomic<bool> Cancel{false};
volatile std::sig_atomic_t CancelSignalNumber = 0;

// Only a lock-free atomic store is allowed in a handler.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnCancelSignal(int Signal)
{
    if (CancelSignalNumber == 0)
        CancelSignalNumber = Signal;
    Cancel.store(true);
}
} // namespace

void InstallCancelHandlers()
{
    struct sigaction Action = {};
    Action.sa_handler = OnCancelSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESETHAND;
    for (const int Signal : EndingSignals)
        sigaction(Signal, &Action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

const std::atomic<bool> &CancelFlag()
{
    return Cancel;
}

int CancelExitStatus()
{
    const int Signal = CancelSignalNumber;
    return 128 + (Signal != 0 ? Signal : SIGINT);
}
