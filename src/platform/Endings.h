#pragma once

// How the program is told it must end.

// The ways a user or the system ends a program (Ctrl-C, a closed terminal
// or console, a logout, kill) each call OnEnd once with a signal number,
// POSIX's (on Windows Ctrl-C is SIGINT's 2, Ctrl-Break SIGQUIT's 3, a closed
// console, a logout or a shutdown SIGHUP's 1). OnEnd runs in a signal handler
// or on a thread of its own: it may only store lock-free atomics. A second
// one of the same kind ends the program at once. A closed output and a file
// over the size limit end nothing: the write fails instead. After a closed
// console Windows ends the program some 5 seconds later; until then it may
// clean up.
void WatchEndings(void (*OnEnd)(int Signal));
// Whether those endings are a console's events (Windows) rather than signals:
// then no SIGTERM comes, and a closed console stands for SIGHUP. Also for the
// few texts that tell what only one kind of system has.
#ifdef _WIN32
inline constexpr bool RunsOnWindows = true;
#else
inline constexpr bool RunsOnWindows = false;
#endif

// The same for an event loop: a descriptor that becomes readable when an
// ending comes, then TakeEnding gives the signal number (0 when none). -1
// where the system ends a window through its session instead.
int WatchEndingsByDescriptor();
int TakeEnding();
void StopWatchingEndings();
