#pragma once

// The few socket calls the scripted test servers make, for POSIX systems
// and for Windows (TestSocketsPosix.cpp, TestSocketsWindows.cpp).

#include <cstddef>
#include <cstdint>

using TTestSocket = std::intptr_t;
constexpr TTestSocket NoTestSocket = -1;

// A listening socket on 127.0.0.1; Port 0 takes a free one and is set to it.
// Throws std::runtime_error when none can be made.
TTestSocket ListenOnLoopback(int &Port);
// A socket bound to a free port of 127.0.0.1 (Port is set to it) that never
// listens: a connection to the port is refused, and no other socket, of
// this process or another, can bind the port while this one is open.
// Throws std::runtime_error when none can be made.
TTestSocket BoundOnLoopback(int &Port);
// A connection waiting on Listener, or NoTestSocket.
TTestSocket AcceptOn(TTestSocket Listener);
// 1 when Socket can be read (or is closed) within Milliseconds, 0 when not,
// -1 on an error.
int WaitReadable(TTestSocket Socket, int Milliseconds);
// recv's answer; Peek leaves the bytes to be read again.
std::ptrdiff_t ReceiveBytes(TTestSocket Socket, char *Data, std::size_t Size, bool Peek = false);
// send's answer, never raising SIGPIPE.
std::ptrdiff_t SendBytes(TTestSocket Socket, const char *Data, std::size_t Size);
void ShutdownSocket(TTestSocket Socket);
void CloseTestSocket(TTestSocket Socket);
