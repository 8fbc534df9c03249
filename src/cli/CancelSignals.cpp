// The terminal program's cancel flag, raised by the platform's endings.

#include "cli/CancelSignals.h"

#include "platform/Endings.h"

#include <csignal>

namespace
{
std::atomic<bool> Cancel{false};
std::atomic<int> CancelSignalNumber{0};

// Only lock-free atomic stores are allowed in a handler.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnCancelSignal(int Signal)
{
    int None = 0;
    CancelSignalNumber.compare_exchange_strong(None, Signal);
    Cancel.store(true);
}
} // namespace

void InstallCancelHandlers()
{
    WatchEndings(OnCancelSignal);
}

const std::atomic<bool> &CancelFlag()
{
    return Cancel;
}

int CancelExitStatus()
{
    const int Signal = CancelSignalNumber.load();
    return 128 + (Signal != 0 ? Signal : SIGINT);
}
