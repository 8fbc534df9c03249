// The platform unit's console, on Windows: a console that takes the
// escape-sequence mode and one that acts on it.

#include "platform/Console.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <cstdio>
#include <string>

namespace
{
#ifdef _WIN32
// stderr on a console screen buffer of its own while it lives.
class TConsoleStderr
{
public:
    TConsoleStderr()
    {
        // Wine makes buffers only in a console of a terminal's (a test's
        // standard input, tools/windows/run-tests.sh).
        FBuffer = NewBuffer();
        if (FBuffer == INVALID_HANDLE_VALUE && ::AllocConsole())
            FBuffer = NewBuffer();
        if (FBuffer == INVALID_HANDLE_VALUE)
            return;
        std::fflush(stderr);
        FOldHandle = ::GetStdHandle(STD_ERROR_HANDLE);
        FOldDescriptor = ::_dup(::_fileno(stderr));
        HANDLE Copy = INVALID_HANDLE_VALUE;
        ::DuplicateHandle(::GetCurrentProcess(), FBuffer, ::GetCurrentProcess(), &Copy, 0, FALSE,
                          DUPLICATE_SAME_ACCESS);
        const int Descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(Copy), _O_BINARY);
        ::_dup2(Descriptor, ::_fileno(stderr));
        ::_close(Descriptor);
        ::SetStdHandle(STD_ERROR_HANDLE, FBuffer);
    }
    ~TConsoleStderr()
    {
        if (FBuffer == INVALID_HANDLE_VALUE)
            return;
        std::fflush(stderr);
        ::_dup2(FOldDescriptor, ::_fileno(stderr));
        ::_close(FOldDescriptor);
        ::SetStdHandle(STD_ERROR_HANDLE, FOldHandle);
        ::CloseHandle(FBuffer);
    }
    HANDLE Buffer() const { return FBuffer; }

private:
    static HANDLE NewBuffer()
    {
        return ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
    }

    HANDLE FBuffer = INVALID_HANDLE_VALUE;
    HANDLE FOldHandle = INVALID_HANDLE_VALUE;
    int FOldDescriptor = -1;
};

COORD CursorOf(HANDLE Console)
{
    CONSOLE_SCREEN_BUFFER_INFO Info = {};
    EXPECT_TRUE(::GetConsoleScreenBufferInfo(Console, &Info));
    return Info.dwCursorPosition;
}

// Wine's console takes the escape-sequence mode and prints the sequences; a
// Windows 10 one acts on them. Only one that acts on them is said to read
// cursor moves, and finding that out leaves the screen as it was.
TEST(PlatformConsoleTest, CursorMovesOnlyForAConsoleThatActsOnThem)
{
    const TConsoleStderr Console;
    if (Console.Buffer() == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no console buffer to be had (error " << ::GetLastError() << ")";
    PrepareStandardStreams();
    DWORD Count = 0;
    ASSERT_TRUE(::WriteConsoleW(Console.Buffer(), L"> ", 2, &Count, nullptr));
    const COORD Start = CursorOf(Console.Buffer());
    const bool Reads = ReadsCursorMoves(stderr);

    const COORD After = CursorOf(Console.Buffer());
    EXPECT_EQ(After.X, Start.X);
    EXPECT_EQ(After.Y, Start.Y);
    wchar_t Shown[16] = {};
    ASSERT_TRUE(
        ::ReadConsoleOutputCharacterW(Console.Buffer(), Shown, 16, COORD{0, Start.Y}, &Count));
    EXPECT_EQ(std::wstring(Shown, Count).find_last_not_of(L' '), 0u) << "the line kept a mark";

    // An attribute reset moves nothing where the console acts on it.
    ASSERT_TRUE(::WriteConsoleW(Console.Buffer(), L"\x1b[m", 3, &Count, nullptr));
    const COORD Moved = CursorOf(Console.Buffer());
    EXPECT_EQ(Reads, Moved.X == Start.X && Moved.Y == Start.Y);
}
#endif
} // namespace
