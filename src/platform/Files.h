#pragma once

// Files and folders, behind one face: names are UTF-8 strings, results are
// errno values (0 for success), and nothing here raises.
//
// The download folder is the user's, but others may make entries in it (a
// shared or synced folder, /tmp, an unpacked archive). So a file we write is
// opened from a folder we hold, never through a link, never blocking, and
// only when it is a regular file of ours with one name.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

// The errno names the core uses that mingw's run time lacks; the Windows
// files map the system's errors onto them.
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

// ---- The standard output

// Puts the standard output in binary mode, so a body written there goes out
// byte for byte (on POSIX there is no text mode: nothing to do).
void MakeStandardOutputBinary();
// A handle of its own on the standard output; closing it leaves the
// standard output open. EBADF when there is none to write to.
int DuplicateStandardOutput(THandle &Output);
