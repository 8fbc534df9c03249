#pragma once

// What differs between systems, behind one face: names are UTF-8 strings,
// results are errno values (0 for success), and nothing here raises.
//
// The download folder is the user's, but others may make entries in it (a
// shared or synced folder, /tmp, an unpacked archive). So a file we write is
// opened from a folder we hold, never through a link, never blocking, and
// only when it is a regular file of ours with one name.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The errno names the core uses that mingw's run time lacks; the Windows
// file maps the system's errors onto them.
#ifndef EDQUOT
#define EDQUOT 10069
#endif
#ifndef ESTALE
#define ESTALE 10070
#endif

#ifdef _WIN32
using TNativeHandle = void *;
#else
using TNativeHandle = int;
#endif

// For the few texts that tell what only one kind of system has (its endings).
#ifdef _WIN32
inline constexpr bool RunsOnWindows = true;
#else
inline constexpr bool RunsOnWindows = false;
#endif

// An open file or folder, closed when it goes.
class THandle
{
public:
    THandle() = default;
    explicit THandle(TNativeHandle Native) : FNative(Native) {}
    ~THandle() { Close(); }
    THandle(THandle &&Other) noexcept : FNative(std::exchange(Other.FNative, NoNative())) {}
    THandle &operator=(THandle &&Other) noexcept
    {
        if (this != &Other)
        {
            Close();
            FNative = std::exchange(Other.FNative, NoNative());
        }
        return *this;
    }
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;

    bool Valid() const;
    TNativeHandle Native() const { return FNative; }
    // Gives the close's errno (a late write error on some file systems), 0
    // also when nothing was open.
    int Close();

private:
    TNativeHandle FNative = NoNative();
    static TNativeHandle NoNative();
};

// What tells one file from another on the same machine, also from a file
// that once had its number (by its birth, where the file system keeps it).
struct TFileIdentity
{
    std::uint64_t Device = 0;
    std::uint64_t Node = 0;
    std::int64_t Birth = 0; // nanoseconds since 1970, 0 when not kept
    bool operator==(const TFileIdentity &) const = default;
    auto operator<=>(const TFileIdentity &) const = default;
};

// ---- Paths

// A path of UTF-8 text as the standard library takes it (a narrow string
// would be read in the ANSI code page on Windows), and back.
inline std::filesystem::path PathOf(const std::string &Utf8)
{
    return std::filesystem::path(std::u8string(Utf8.begin(), Utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path &Path)
{
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

// Where the last name of Path starts: just after its last separator ("/",
// and on Windows "\\" too), or 0 when it has none.
std::size_t NameStart(const std::string &Path);

// ---- Processes

using TProcessId = std::int64_t;

TProcessId ThisProcess();
// True only when the process is known to have ended; false also when that
// cannot be told.
bool ProcessEnded(TProcessId Process);
// Marks this process as running under Name until it ends, for an installer
// that must not replace files in use (a named mutex on Windows; nothing
// elsewhere, where a running program's files may be replaced).
void MarkRunning(const char *Name);

// ---- Folders

// Opens a folder the user named (links on its way followed: the name is
// theirs); "" is the current folder.
int OpenFolder(const std::string &Path, THandle &Folder);
// Opens Name in Parent without following a link: ELOOP for a link, ENOTDIR
// for anything but a folder. With Make a missing folder is made first.
int OpenSubfolder(const THandle &Parent, const std::string &Name, bool Make, THandle &Folder);
// The most bytes a name may take in the folder.
std::size_t NameLimit(const THandle &Folder);
// Puts the folder's entries on disk, so a rename into it lasts through a crash.
int SyncFolder(const THandle &Folder);

// The facts of one entry of a folder, the entry itself (a link is not followed).
struct TEntryFacts
{
    bool OwnRegularFile = false;   // a regular file of this user's
    std::int64_t ModifiedTime = 0; // seconds since 1970
};
std::optional<TEntryFacts> EntryFacts(const THandle &Folder, const std::string &Name);

// Calls Each with the name of every entry in the folder ("." and ".." left
// out), in the order the folder keeps them.
int ListFolder(const THandle &Folder, const std::function<void(const std::string &Name)> &Each);

// ---- Files in a folder

// Makes Name in Folder, to write and read back; EEXIST when anything stands under it.
// Where the system can, the file is hidden and goes by itself when its
// handle closes, so that even a crash leaves nothing, until KeepFile.
int CreateNewFile(const THandle &Folder, const std::string &Name, THandle &File);
// Keeps a file CreateNewFile made once its handle closes, and shows it.
int KeepFile(const THandle &File);

// Opens Name in Folder to read and write, made empty when missing and
// Create (else ENOENT), only when it is ours: never through a link (ELOOP),
// never blocking on a FIFO or a device (ENODEV for anything but a regular
// file, EISDIR for a folder), never a file with another name elsewhere
// (EMLINK), never another user's (EPERM). What it refuses is left as it is.
int OpenOwnFile(const THandle &Folder, const std::string &Name, bool Create, THandle &File);

// Locks File for this process alone without waiting: EWOULDBLOCK while
// another holds it. The lock goes with the handle.
int LockFile(const THandle &File);

int FileIdentityOf(const THandle &File, TFileIdentity &Identity);
// Whether Name in Folder is the file open as File (a link is not followed).
bool NamesFile(const THandle &Folder, const std::string &Name, const THandle &File);

int RemoveFile(const THandle &Folder, const std::string &Name);

// Puts From under To, both in Folder. Without Replace a file that stands
// under To is kept, and EEXIST given.
int PlaceFile(const THandle &Folder, const std::string &From, const std::string &To, bool Replace);

// ---- What is in a file

int WriteAll(const THandle &File, const char *Data, std::size_t Size);
// Reads from the start up to Limit bytes.
int ReadStart(const THandle &File, std::size_t Limit, std::string &Bytes);
// Reads up to Limit bytes from Offset on, where the file is read next
// unchanged.
int ReadAt(const THandle &File, std::int64_t Offset, std::size_t Limit, std::string &Bytes);
// Reads what is left, to the end.
int ReadRest(const THandle &File, std::string &Bytes);
// Starts writing Length bytes from From back to disk without waiting for it.
void StartWriteBack(const THandle &File, std::int64_t From, std::int64_t Length);
int SeekTo(const THandle &File, std::int64_t Offset);
int Truncate(const THandle &File, std::int64_t Length);
int SyncFile(const THandle &File);
int FileSize(const THandle &File, std::int64_t &Size);
// The free bytes of the file system that holds File; nothing when that
// cannot be told.
std::optional<std::int64_t> FreeSpace(const THandle &File);

// ---- Files the user names on the command line

// Opens Path (links on its way followed: the name is the user's) to read,
// or with Append to read and to add at its end, made when missing. Never
// waits on a FIFO or a device: EISDIR for a folder, ENODEV for anything but
// a regular file.
int OpenUserPath(const std::string &Path, bool Append, THandle &File);
// All of the standard input.
int ReadStandardInput(std::string &Bytes);

// ---- The console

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

// ---- Endings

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

// The same for an event loop: a descriptor that becomes readable when an
// ending comes, then TakeEnding gives the signal number (0 when none). -1
// where the system ends a window through its session instead.
int WatchEndingsByDescriptor();
int TakeEnding();
void StopWatchingEndings();

// ---- Sockets of the HTTP layer

using TSocket = std::intptr_t; // SOCKET on Windows, a descriptor elsewhere
constexpr TSocket NoSocket = -1;

TSocket OpenSocket(int Family, int Type, int Protocol);
int CloseSocket(TSocket Socket);

// What the system tells of a connected TCP socket's receiving, for the
// receive wait: the milliseconds since a byte last came (Linux) or the bytes
// received so far (Windows 10 1703 and later). Nothing when it tells
// neither, and then only the data the transfer has seen counts.
struct TReceiveFacts
{
    std::optional<std::int64_t> SilentFor;
    std::optional<std::uint64_t> BytesIn;
};
std::optional<TReceiveFacts> ReceiveFacts(TSocket Socket);
// The bytes that reached Socket and wait to be read, in any state of the
// connection (also once the peer has closed); nothing when it cannot be told.
std::optional<std::uint64_t> UnreadBytes(TSocket Socket);

// The numeric IPv4 (Family 4) or IPv6 (6) address Text is, in network order.
bool ParseNumericAddress(int Family, const std::string &Text, unsigned char *Bytes);
// ---- The standard output

// Puts the standard output in binary mode, so a body written there goes out
// byte for byte (on POSIX there is no text mode: nothing to do).
void MakeStandardOutputBinary();
// A handle of its own on the standard output; closing it leaves the
// standard output open. EBADF when there is none to write to.
int DuplicateStandardOutput(THandle &Output);
