// The console on Windows: UTF-16 to a console, bytes to a pipe or a file.

#include "platform/Console.h"
#include "platform/WindowsPaths.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <uniwidth.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{
HANDLE StreamHandle(std::FILE *Stream)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(Stream)));
}

// What a write to a pipe whose reader has gone fails with (wine: 233).
bool IsReaderGone(DWORD Error)
{
    return Error == ERROR_NO_DATA || Error == ERROR_BROKEN_PIPE ||
           Error == ERROR_PIPE_NOT_CONNECTED;
}

bool IsConsole(HANDLE Handle)
{
    DWORD Mode = 0;
    return Handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(Handle, &Mode);
}

// Whether stdout's and stderr's consoles took ESC sequences, as
// PrepareStandardStreams found.
bool OutputReadsSequences = false, ErrorReadsSequences = false;
} // namespace

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    int Count = 0;
    wchar_t **Words = ::CommandLineToArgvW(::GetCommandLineW(), &Count);
    if (Words == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> Arguments;
    for (int I = 0; I < Count; ++I)
        Arguments.push_back(Utf8(Words[I]));
    ::LocalFree(Words);
    return Arguments;
}

int GuardStandardStreams()
{
    // The run time keeps its descriptors 0 to 2 taken even with no stream
    // behind them, and our files are handles, never made standard ones: no
    // file can take a stream's place. But a standard handle the parent named
    // without passing it on is a value a handle opened later may get:
    // forgotten, it reads as no stream.
    for (const DWORD Which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    {
        const HANDLE Handle = ::GetStdHandle(Which);
        if (Handle == nullptr || Handle == INVALID_HANDLE_VALUE)
            continue;
        ::SetLastError(NO_ERROR);
        if (::GetFileType(Handle) == FILE_TYPE_UNKNOWN &&
            ::GetLastError() == ERROR_INVALID_HANDLE && !::SetStdHandle(Which, nullptr))
            return LastErrno();
    }
    return 0;
}

void PrepareStandardStreams()
{
    // Text mode would make each "\n" "\r\n" in what is printed and read.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    for (const DWORD Which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    {
        const HANDLE Handle = ::GetStdHandle(Which);
        DWORD Mode = 0;
        if (Handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(Handle, &Mode))
            continue;
        // A console before Windows 10 refuses the mode: it would print the
        // sequences as they are.
        const bool Taken = ::SetConsoleMode(Handle, Mode | ENABLE_PROCESSED_OUTPUT |
                                                        ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
                           ::GetConsoleMode(Handle, &Mode) &&
                           (Mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
        (Which == STD_OUTPUT_HANDLE ? OutputReadsSequences : ErrorReadsSequences) = Taken;
    }
}

std::size_t WriteText(std::FILE *Stream, std::string_view Text)
{
    const HANDLE Handle = StreamHandle(Stream);
    if (!IsConsole(Handle))
    {
        const std::size_t Written = std::fwrite(Text.data(), 1, Text.size(), Stream);
        // The run time calls a closed pipe EINVAL; it is a reader gone.
        if (Written != Text.size())
        {
            const DWORD Error = ::GetLastError();
            if (IsReaderGone(Error))
                errno = EPIPE;
        }
        return Written;
    }
    // A console takes UTF-16 whatever its code page (866 on a Russian system).
    std::fflush(Stream);
    const std::wstring Wide = WideShown(Text);
    for (std::size_t Done = 0; Done < Wide.size();)
    {
        DWORD Written = 0;
        const DWORD Piece = static_cast<DWORD>(std::min<std::size_t>(Wide.size() - Done, 8192));
        if (!::WriteConsoleW(Handle, Wide.data() + Done, Piece, &Written, nullptr) || Written == 0)
        {
            errno = LastErrno();
            return 0;
        }
        Done += Written;
    }
    return Text.size();
}

int FlushText(std::FILE *Stream)
{
    const int Result = std::fflush(Stream);
    if (Result != 0)
    {
        const DWORD Error = ::GetLastError();
        if (IsReaderGone(Error))
            errno = EPIPE;
    }
    return Result;
}

bool IsTerminal(std::FILE *Stream)
{
    return IsConsole(StreamHandle(Stream));
}

namespace
{
// Whether the console acts on a sequence, not only takes the mode: wine's
// takes it and shows ESC as a character. A sequence with no effect ("show
// the cursor") moves the cursor only where it is printed; then it is wiped.
bool ActsOnSequences(HANDLE Console)
{
    CONSOLE_SCREEN_BUFFER_INFO Before = {}, After = {};
    if (!::GetConsoleScreenBufferInfo(Console, &Before))
        return false;
    static const wchar_t Probe[] = L"\x1b[?25h";
    const DWORD Length = static_cast<DWORD>(std::size(Probe) - 1);
    DWORD Written = 0;
    if (!::WriteConsoleW(Console, Probe, Length, &Written, nullptr) ||
        !::GetConsoleScreenBufferInfo(Console, &After))
        return false;
    if (After.dwCursorPosition.X == Before.dwCursorPosition.X &&
        After.dwCursorPosition.Y == Before.dwCursorPosition.Y)
        return true;
    DWORD Wiped = 0;
    ::FillConsoleOutputCharacterW(Console, L' ', Length, Before.dwCursorPosition, &Wiped);
    ::FillConsoleOutputAttribute(Console, Before.wAttributes, Length, Before.dwCursorPosition,
                                 &Wiped);
    ::SetConsoleCursorPosition(Console, Before.dwCursorPosition);
    return false;
}
} // namespace

bool ReadsCursorMoves(std::FILE *Stream)
{
    const bool Taken = Stream == stdout   ? OutputReadsSequences
                       : Stream == stderr ? ErrorReadsSequences
                                          : false;
    const HANDLE Handle = StreamHandle(Stream);
    return Taken && IsConsole(Handle) && ActsOnSequences(Handle);
}

std::optional<int> TerminalWidth(std::FILE *Stream)
{
    CONSOLE_SCREEN_BUFFER_INFO Info = {};
    if (!::GetConsoleScreenBufferInfo(StreamHandle(Stream), &Info))
        return std::nullopt;
    const int Width = Info.srWindow.Right - Info.srWindow.Left + 1;
    return Width > 0 ? std::optional<int>(Width) : std::nullopt;
}

int CharacterColumns(char32_t Code)
{
    // wchar_t is 16 bits here, and the run time has no wcwidth.
    return ::uc_width(static_cast<ucs4_t>(Code), "UTF-8");
}

// The console gets UTF-16 and pipes and files UTF-8: no conversion here.
TLocalCodeset::TLocalCodeset() = default;
TLocalCodeset::~TLocalCodeset() = default;

std::optional<std::string> TLocalCodeset::FromUtf8(std::string_view Text) const
{
    return std::string(Text);
}

std::optional<std::string> TLocalCodeset::ToUtf8(std::string_view Bytes) const
{
    return std::string(Bytes);
}
