// Processes on POSIX systems.

#include "platform/Processes.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

TProcessId ThisProcess()
{
    return ::getpid();
}

void MarkRunning(const char *) {}

bool ProcessEnded(TProcessId Process)
{
    if (Process <= 0 || Process > INT_MAX)
        return false;
    return ::kill(static_cast<pid_t>(Process), 0) != 0 && errno == ESRCH;
}
