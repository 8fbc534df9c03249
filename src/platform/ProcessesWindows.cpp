// Processes on Windows.

#include "platform/Processes.h"

#include <windows.h>

#include <cstring>
#include <string>

TProcessId ThisProcess()
{
    return static_cast<TProcessId>(::GetCurrentProcessId());
}

void MarkRunning(const char *Name)
{
    // Held, never closed: Windows drops it when the process ends, however it ends.
    const std::wstring Wide = L"Local\\" + std::wstring(Name, Name + std::strlen(Name));
    ::CreateMutexW(nullptr, FALSE, Wide.c_str());
}

bool ProcessEnded(TProcessId Process)
{
    if (Process <= 0 || Process > 0xFFFFFFFFLL)
        return false;
    HANDLE Handle =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(Process));
    if (Handle == nullptr)
        return ::GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    DWORD Code = 0;
    const bool Ended = ::GetExitCodeProcess(Handle, &Code) && Code != STILL_ACTIVE;
    ::CloseHandle(Handle);
    return Ended;
}
