#pragma once

// The console and the terminal: the standard streams, the arguments, the
// text written to them and what a terminal shows. Text is UTF-8; nothing
// here raises.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Called first of all in main: a standard stream that is closed gets a stand-in
// that refuses its use (EBADF on a read of the input, a write of the output
// or the error), so no file, socket or spool the program opens later can take
// its place and receive what is printed. 0, or the errno of a stand-in that
// could not be made.
int GuardStandardStreams();
// The program's arguments as UTF-8, whatever the system's code page.
std::vector<std::string> ProgramArguments(int argc, char **argv);
// Sets up the standard streams before anything is written: bytes go out as
// they are (no line end is made two), and a console reads the live line's
// cursor moves.
void PrepareStandardStreams();
// Writes UTF-8 text to Stream, which is stdout or stderr: a console gets its
// characters, a pipe or a file the bytes. The count written, as fwrite's.
std::size_t WriteText(std::FILE *Stream, std::string_view Text);
// fflush's answer, with errno EPIPE when the reader has gone.
int FlushText(std::FILE *Stream);
// Whether Stream is a terminal (a console).
bool IsTerminal(std::FILE *Stream);
// Whether Stream is a terminal that reads the live line's cursor moves (ESC
// sequences). On Windows only a console whose SetConsoleMode took
// ENABLE_VIRTUAL_TERMINAL_PROCESSING in PrepareStandardStreams (an older one
// prints them as they are), and which then acts on one: wine's takes the mode
// and prints them anyway. Finding that out may write to the console, then
// wipe what it wrote.
bool ReadsCursorMoves(std::FILE *Stream);
// The terminal's width in columns, nothing when Stream is none.
std::optional<int> TerminalWidth(std::FILE *Stream);

// The columns a character takes on the terminal, -1 for one it cannot show.
int CharacterColumns(char32_t Code);

// The text the terminal takes, when it is not UTF-8: the locale's codeset
// where a terminal has one; on a console none (WriteText gives it UTF-16).
class TLocalCodeset
{
public:
    TLocalCodeset(); // after setlocale(LC_ALL, "")
    ~TLocalCodeset();
    TLocalCodeset(const TLocalCodeset &) = delete;
    TLocalCodeset &operator=(const TLocalCodeset &) = delete;

    bool Utf8() const { return FTo == nullptr; }
    // Nothing when a character cannot be converted even to a look-alike.
    std::optional<std::string> FromUtf8(std::string_view Text) const;
    std::optional<std::string> ToUtf8(std::string_view Bytes) const;

private:
    void *FTo = nullptr;
    void *FFrom = nullptr;
};
