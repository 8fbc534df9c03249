#pragma once

// What the tests of the folder's rules share on a POSIX system: waiting for
// a flag another thread raises, and the number of a process that has ended.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

// True once Flag is raised, false after ten seconds without.
inline bool WaitUntil(const std::atomic<bool> &Flag)
{
    for (int I = 0; I < 1000 && !Flag; ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Flag;
}

// A process number that was in use and is no more: a stale file's owner.
inline pid_t EndedProcess()
{
    const pid_t Child = ::fork();
    if (Child == 0)
        ::_exit(0);
    ::waitpid(Child, nullptr, 0);
    return Child;
}
