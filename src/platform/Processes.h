#pragma once

// Processes: this one, another's end, and this one's mark while it runs.

#include <cstdint>

using TProcessId = std::int64_t;

TProcessId ThisProcess();
// True only when the process is known to have ended; false also when that
// cannot be told.
bool ProcessEnded(TProcessId Process);
// Marks this process as running under Name until it ends, for an installer
// that must not replace files in use (a named mutex on Windows; nothing
// elsewhere, where a running program's files may be replaced).
void MarkRunning(const char *Name);
