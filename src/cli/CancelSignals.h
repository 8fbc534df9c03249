#pragma once

// The terminal program's cancel flag and the signals that raise it.

#include <atomic>

// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM (on Windows Ctrl-C, Ctrl-Break
// and a closed console) raise one shared flag that every transfer reads, so they all end
// Cancelled and remove their temporary files. A second signal of the same kind ends the program
// at once. SIGPIPE and SIGXFSZ are ignored: a closed output only loses the printing, and a file
// over the size limit fails its write and is reported (see WatchEndings).
void InstallCancelHandlers();
const std::atomic<bool> &CancelFlag();
// 128 + the number of the signal that raised the flag (130 for Ctrl-C).
int CancelExitStatus();
