// Endings on POSIX systems: signals.

#include "platform/Endings.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace
{
// Every signal whose default would end the program with its temporary files
// left behind, but for SIGPIPE and SIGXFSZ, which are ignored.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

void InstallEndHandler(void (*Handler)(int), int Flags)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction Action = {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESETHAND | Flags;
    for (const int Signal : EndingSignals)
        sigaction(Signal, &Action, nullptr);
}

// The handler may only write: the byte wakes the event loop's thread.
int EndingPipe[2] = {-1, -1};

extern "C" void OnEndingByPipe(int Signal)
{
    const int Saved = errno;
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    [[maybe_unused]] const ssize_t Written = ::write(EndingPipe[1], &Byte, 1);
    errno = Saved;
}
} // namespace

void WatchEndings(void (*OnEnd)(int Signal))
{
    InstallEndHandler(OnEnd, 0);
}

int WatchEndingsByDescriptor()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    if (::pipe2(EndingPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    InstallEndHandler(OnEndingByPipe, SA_RESTART);
    return EndingPipe[0];
}

int TakeEnding()
{
    int Signal = 0;
    unsigned char Byte = 0;
    while (EndingPipe[0] >= 0 && ::read(EndingPipe[0], &Byte, 1) == 1)
    {
        if (Signal == 0)
            Signal = Byte;
    }
    return Signal;
}

void StopWatchingEndings()
{
    for (const int Signal : EndingSignals)
        std::signal(Signal, SIG_DFL);
    for (int &End : EndingPipe)
    {
        if (End >= 0)
            ::close(End);
        End = -1;
    }
}
