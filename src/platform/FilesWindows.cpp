// Files and folders on Windows (10 and later).
//
// Every name goes to the system as UTF-16 through the wide calls: the narrow
// ones read the ANSI code page. A file in a folder is reached through the
// folder's final path as the system gives it (a \\?\ path, so no 260
// character limit), never through a reparse point.

#include "platform/Files.h"
#include "platform/WindowsPaths.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
// Carries out folder and file work through Win32 calls and turns their failures into errno values.
// A caller first opens a folder; the functions for its entries then build a full path from that
// handle and a name with ChildPath, and act on the path. Opened handles sit in a local THandle
// until the checks pass, so a failed open leaves the caller's handle as it was. A file from
// CreateNewFile vanishes on close unless KeepFile runs first; PlaceFile gives it its final name.
// Reads and writes loop, since one system call may move fewer bytes than asked.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Reads the last error before another call can overwrite it, so the opening call should stand
// directly in the argument. On failure Handle is untouched; on success the move assignment closes
// whatever it held.
int Adopt(HANDLE Opened, THandle &Handle)
{
    if (Opened == INVALID_HANDLE_VALUE)
        return LastErrno();
    Handle = THandle(Opened);
    return 0;
}

// FILETIME counts 100 ns ticks since 1601, so the difference from 1970 times 100 gives
// nanoseconds: 10,000,000 ticks past Epoch become 1,000,000,000, one second. Times before 1970, a
// zero FILETIME among them, become 0, as the unsigned subtraction would otherwise wrap round.
std::int64_t UnixNanoseconds(const FILETIME &Time)
{
    const std::uint64_t Ticks =
        (static_cast<std::uint64_t>(Time.dwHighDateTime) << 32) | Time.dwLowDateTime;
    constexpr std::uint64_t Epoch = 116444736000000000ULL; // 1970 in 100 ns since 1601
    return Ticks < Epoch ? 0 : static_cast<std::int64_t>(Ticks - Epoch) * 100;
}

// Opens the entry Name in Folder itself, a reparse point too, to look at.
int OpenEntry(const THandle &Folder, const std::string &Name, THandle &Entry)
{
    std::wstring Path;
    if (const int Error = ChildPath(Folder, Name, Path); Error != 0)
        return Error;
    // Asking for attributes alone does not clash with the share modes of other handles, so this
    // works on a file someone else has open. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW
    // open a folder.
    return Adopt(::CreateFileW(Path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                 Entry);
}

// A folder just opened, checked: ELOOP for a reparse point, ENOTDIR for
// anything but a folder.
int CheckFolder(const THandle &Folder)
{
    BY_HANDLE_FILE_INFORMATION Info = {};
    if (!::GetFileInformationByHandle(Native(Folder), &Info))
        return LastErrno();
    // Tested before the folder bit, because a junction or a folder symlink carries both attributes
    // and has to give ELOOP.
    if ((Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return ELOOP;
    if ((Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ENOTDIR;
    return 0;
}
} // namespace

TNativeHandle THandle::NoNative()
{
    return INVALID_HANDLE_VALUE;
}

bool THandle::Valid() const
{
    // Both values mean "none": CreateFileW reports failure as INVALID_HANDLE_VALUE, while other
    // Win32 calls use null.
    return FNative != NoNative() && FNative != nullptr;
}

int THandle::Close()
{
    if (!Valid())
        return 0;
    // The member is emptied before the handle is closed, so a second Close, or the destructor
    // after an explicit one, returns 0 and does not close twice. The path is forgotten while the
    // handle is still open: once closed, its value may be given to a new object.
    const HANDLE Closed = static_cast<HANDLE>(std::exchange(FNative, NoNative()));
    ForgetPath(Closed);
    return ::CloseHandle(Closed) ? 0 : LastErrno();
}

int OpenFolder(const std::string &Path, THandle &Folder)
{
    std::wstring Full;
    if (const int Error = UserPath(Path, Full); Error != 0)
        return Error;
    THandle Opened;
    // Without FILE_FLAG_OPEN_REPARSE_POINT the system follows links on the way, the last one
    // included. FILE_LIST_DIRECTORY is the same bit as FILE_READ_DATA, so a plain file opens here
    // too, and CheckFolder has to turn it away.
    if (const int Error = Adopt(
            ::CreateFileW(Full.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                          ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
            Opened);
        Error != 0)
        return Error;
    if (const int Error = CheckFolder(Opened); Error != 0)
        return Error;
    // Recorded under the handle's value, which the move into Folder does not change.
    RememberPath(Opened, Full);
    Folder = std::move(Opened);
    return 0;
}

int OpenSubfolder(const THandle &Parent, const std::string &Name, bool Make, THandle &Folder)
{
    std::wstring Path;
    if (const int Error = ChildPath(Parent, Name, Path); Error != 0)
        return Error;
    // Opens what stands under the name itself, so that CheckFolder sees a link and not its target.
    // It is a lambda because the same open may be needed twice, before and after the folder is
    // made.
    const auto Open = [&Path](THandle &Opened)
    {
        return Adopt(
            ::CreateFileW(Path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                          ShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
            Opened);
    };
    THandle Opened;
    int Error = Open(Opened);
    if (Error == ENOENT && Make)
    {
        // Another process may make the folder between the failed open and this call. That is no
        // error: the second open and CheckFolder then judge whatever stands there, just as if it
        // had been found at first.
        if (!::CreateDirectoryW(Path.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return LastErrno();
        Error = Open(Opened);
    }
    if (Error != 0)
        return Error;
    if ((Error = CheckFolder(Opened)) != 0)
        return Error;
    RememberPath(Opened, Path);
    Folder = std::move(Opened);
    return 0;
}

std::size_t NameLimit(const THandle &Folder)
{
    // In UTF-16 units, which a name's UTF-8 bytes never undercount.
    DWORD Limit = 0;
    if (::GetVolumeInformationByHandleW(Native(Folder), nullptr, 0, nullptr, &Limit, nullptr,
                                        nullptr, 0) &&
        Limit > 0)
        return Limit;
    // Used when the volume cannot be asked or reports 0.
    return 255;
}

int SyncFolder(const THandle &)
{
    // The commit's MOVEFILE_WRITE_THROUGH returns once the rename is on disk;
    // a folder cannot be flushed without being opened to write.
    return 0;
}

std::optional<TEntryFacts> EntryFacts(const THandle &Folder, const std::string &Name)
{
    std::wstring Path;
    if (ChildPath(Folder, Name, Path) != 0)
        return std::nullopt;
    WIN32_FILE_ATTRIBUTE_DATA Data = {};
    if (!::GetFileAttributesExW(Path.c_str(), GetFileExInfoStandard, &Data))
        return std::nullopt;
    // A regular file is what has none of these three bits. A link therefore does not count as one,
    // whatever it points to, since the attributes read are the link's own.
    constexpr DWORD NotRegular =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    // Whole seconds: 1,500,000,000 ns gives 1.
    return TEntryFacts{(Data.dwFileAttributes & NotRegular) == 0,
                       UnixNanoseconds(Data.ftLastWriteTime) / 1000000000};
}

int ListFolder(const THandle &Folder, const std::function<void(const std::string &Name)> &Each)
{
    std::wstring Pattern;
    if (const int Error = FinalPath(Native(Folder), Pattern); Error != 0)
        return Error;
    // The root of a drive already ends in a backslash; other folders do not, so one is added
    // before the wildcard: \\?\C:\a becomes \\?\C:\a\*.
    if (!Pattern.ends_with(L'\\'))
        Pattern += L'\\';
    Pattern += L'*';
    WIN32_FIND_DATAW Data = {};
    // FindExInfoBasic leaves out the short 8.3 names, which are not used here, and the large fetch
    // asks for more entries per query.
    HANDLE Find = ::FindFirstFileExW(Pattern.c_str(), FindExInfoBasic, &Data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // An empty folder normally still yields "." and "..", but the root of a drive has neither, so
    // "not found" there means an empty list and not a failure.
    if (Find == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : LastErrno();
    int Error = 0;
    do
    {
        const std::wstring_view Name = Data.cFileName;
        if (Name != L"." && Name != L"..")
            Each(Utf8(Name));
    } while (::FindNextFileW(Find, &Data));
    // FindNextFileW returns false both at the end and on failure, and only the last error tells
    // them apart. It has to be read before FindClose, which may change it. Names passed to Each
    // before a failure are not taken back.
    if (::GetLastError() != ERROR_NO_MORE_FILES)
        Error = LastErrno();
    ::FindClose(Find);
    return Error;
}

int CreateNewFile(const THandle &Folder, const std::string &Name, THandle &File)
{
    std::wstring Path;
    if (const int Error = ChildPath(Folder, Name, Path); Error != 0)
        return Error;
    // Others may read it and the commit may rename it while it is open.
    THandle Made;
    // CREATE_NEW makes the test for an existing name and the creation one step, so two processes
    // cannot both get the file. DELETE access is needed to set the disposition below and in
    // KeepFile. FILE_SHARE_WRITE is left out, so nobody else can open the file for writing
    // meanwhile.
    if (const int Error = Adopt(::CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr),
                                Made);
        Error != 0)
        return Error;
    // Gone when the handle closes, whatever ends the program.
    FILE_DISPOSITION_INFO Disposition = {TRUE};
    ::SetFileInformationByHandle(Native(Made), FileDispositionInfo, &Disposition,
                                 sizeof Disposition);
    RememberPath(Made, Path);
    File = std::move(Made);
    return 0;
}

// Needs a handle with DELETE access, as CreateNewFile gives; one from OpenOwnFile lacks it. It has
// to run before that handle closes, because the file is gone afterwards. The deletion is called
// off first, so if changing the attributes fails the file stays, still hidden, and the error is
// returned.
int KeepFile(const THandle &File)
{
    FILE_DISPOSITION_INFO Disposition = {FALSE};
    if (!::SetFileInformationByHandle(Native(File), FileDispositionInfo, &Disposition,
                                      sizeof Disposition))
        return LastErrno();
    // The hidden attribute would go with the file under its new name.
    FILE_BASIC_INFO Basic = {};
    if (!::GetFileInformationByHandleEx(Native(File), FileBasicInfo, &Basic, sizeof Basic))
        return LastErrno();
    Basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
    // In FILE_BASIC_INFO an attribute value of 0 means "leave as is", so clearing the only bit
    // would keep the file hidden. With HIDDEN alone, 0x2 becomes 0 and then FILE_ATTRIBUTE_NORMAL;
    // with ARCHIVE as well, 0x22 becomes 0x20 and is used directly.
    if (Basic.FileAttributes == 0)
        Basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    Basic.CreationTime.QuadPart = Basic.LastAccessTime.QuadPart = 0; // unchanged
    Basic.LastWriteTime.QuadPart = Basic.ChangeTime.QuadPart = 0;
    return ::SetFileInformationByHandle(Native(File), FileBasicInfo, &Basic, sizeof Basic)
               ? 0
               : LastErrno();
}

int OpenOwnFile(const THandle &Folder, const std::string &Name, bool Create, THandle &File)
{
    std::wstring Path;
    if (const int Error = ChildPath(Folder, Name, Path); Error != 0)
        return Error;
    THandle Opened;
    // OPEN_ALWAYS makes a missing file but does not empty one that exists, so a file refused by
    // the checks below keeps its content. The reparse flag opens a link itself, which lets those
    // checks see it.
    if (const int Error = Adopt(::CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll,
                                              nullptr, Create ? OPEN_ALWAYS : OPEN_EXISTING,
                                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                                Opened);
        Error != 0)
    {
        // A folder cannot be opened as a file at all.
        const DWORD Attributes = ::GetFileAttributesW(Path.c_str());
        // Gives a folder, or a link to one, the same errno it would get from the checks on an open
        // handle, instead of a bare EACCES. Error was saved earlier, so the attribute query cannot
        // disturb it.
        if (Error == EACCES && Attributes != INVALID_FILE_ATTRIBUTES &&
            (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ELOOP : EISDIR;
        return Error;
    }
    if (::GetFileType(Native(Opened)) != FILE_TYPE_DISK)
        return ENODEV;
    BY_HANDLE_FILE_INFORMATION Info = {};
    if (!::GetFileInformationByHandle(Native(Opened), &Info))
        return LastErrno();
    if ((Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return ELOOP;
    if ((Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EISDIR;
    // With a second hard link, a write through this name would also change the file under its
    // other name.
    if (Info.nNumberOfLinks != 1)
        return EMLINK;
    RememberPath(Opened, Path);
    File = std::move(Opened);
    return 0;
}

int LockFile(const THandle &File)
{
    // Windows' locks are mandatory for the bytes they cover: the one locked
    // lies past any data a file can have.
    OVERLAPPED Where = {};
    Where.Offset = 0xFFFFFFFE;
    Where.OffsetHigh = 0x7FFFFFFF;
    // The locked range is the one byte at 0x7FFFFFFFFFFFFFFE. Every process has to use this same
    // offset, or their locks would not meet. Reads and writes of the data do not touch that byte,
    // so they go on while the lock is held.
    if (::LockFileEx(Native(File), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &Where))
        return 0;
    const DWORD Error = ::GetLastError();
    // Both codes can report that someone else holds the lock when the call is told not to wait.
    return Error == ERROR_LOCK_VIOLATION || Error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                      : ErrnoOf(Error);
}

int FileIdentityOf(const THandle &File, TFileIdentity &Identity)
{
    BY_HANDLE_FILE_INFORMATION Info = {};
    if (!::GetFileInformationByHandle(Native(File), &Info))
        return LastErrno();
    Identity.Device = Info.dwVolumeSerialNumber;
    // The two halves form one 64-bit number: high 1 and low 2 give 0x100000002. It is unique only
    // within a volume, hence Device beside it.
    Identity.Node = (static_cast<std::uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow;
    Identity.Birth = UnixNanoseconds(Info.ftCreationTime);
    return 0;
}

bool NamesFile(const THandle &Folder, const std::string &Name, const THandle &File)
{
    THandle Entry;
    TFileIdentity Named, Open;
    // The chain stops at the first failure, so a missing entry or one that cannot be opened counts
    // as "not this file". Birth is not compared: both handles are open at the same time, when
    // volume and index are enough to tell files apart.
    return OpenEntry(Folder, Name, Entry) == 0 && FileIdentityOf(Entry, Named) == 0 &&
           FileIdentityOf(File, Open) == 0 && Named.Device == Open.Device &&
           Named.Node == Open.Node;
}

int RemoveFile(const THandle &Folder, const std::string &Name)
{
    std::wstring Path;
    if (const int Error = ChildPath(Folder, Name, Path); Error != 0)
        return Error;
    if (::DeleteFileW(Path.c_str()))
        return 0;
    // Saved before the attribute query, which sets the last error anew. The query only serves to
    // report a folder as EISDIR, since DeleteFileW refuses one with a plain access error.
    const int Error = LastErrno();
    const DWORD Attributes = ::GetFileAttributesW(Path.c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               ? EISDIR
               : Error;
}

// Tries the rename up to 21 times with 50 ms between, so a file that stays blocked costs about one
// second before the error is returned. Other errors, such as an existing target without Replace,
// return at once.
int PlaceFile(const THandle &Folder, const std::string &From, const std::string &To, bool Replace)
{
    std::wstring FromPath, ToPath;
    if (const int Error = ChildPath(Folder, From, FromPath); Error != 0)
        return Error;
    if (const int Error = ChildPath(Folder, To, ToPath); Error != 0)
        return Error;
    const DWORD Flags = MOVEFILE_WRITE_THROUGH | (Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    // A virus scanner or an indexer may hold a new file for a moment (32),
    // a player the one replaced (5): a short wait, then the error is true.
    for (int Attempt = 0;; ++Attempt)
    {
        if (::MoveFileExW(FromPath.c_str(), ToPath.c_str(), Flags))
            return 0;
        const DWORD Error = ::GetLastError();
        if (Error == ERROR_ACCESS_DENIED)
        {
            // A folder under To also gives "access denied", but waiting will not cure that, so it
            // is recognised here and ends the loop early.
            const DWORD Attributes = ::GetFileAttributesW(ToPath.c_str());
            if (Attributes != INVALID_FILE_ATTRIBUTES &&
                (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return Replace ? EISDIR : EEXIST;
        }
        if ((Error != ERROR_SHARING_VIOLATION && Error != ERROR_ACCESS_DENIED) || Attempt >= 20)
            return ErrnoOf(Error);
        ::Sleep(50);
    }
}

int WriteAll(const THandle &File, const char *Data, std::size_t Size)
{
    while (Size > 0)
    {
        // WriteFile takes a 32-bit count, and a cast of a larger Size would drop its high bits.
        // Pieces of at most 1 GiB avoid that: 2.5 GiB goes out as 1, 1 and 0.5 when each write is
        // complete.
        const DWORD Piece = static_cast<DWORD>(std::min<std::size_t>(Size, 1 << 30));
        DWORD Written = 0;
        if (!::WriteFile(Native(File), Data, Piece, &Written, nullptr))
            return LastErrno();
        // A success that wrote nothing would otherwise repeat this loop without end.
        if (Written == 0)
            return EIO;
        Data += Written;
        Size -= Written;
    }
    return 0;
}

int ReadStart(const THandle &File, std::size_t Limit, std::string &Bytes)
{
    // Shares ReadAt's way with the position: reading the start does not move where ReadRest or
    // WriteAll goes on.
    return ReadAt(File, 0, Limit, Bytes);
}

// Replaces Bytes with what was read: fewer than Limit bytes when the file ends first, and none at
// all after an error, even if some pieces had arrived. Room for the whole Limit is taken up front,
// however short the file is.
int ReadAt(const THandle &File, std::int64_t Offset, std::size_t Limit, std::string &Bytes)
{
    // A read at an offset moves a handle's position on Windows; it is put back.
    LARGE_INTEGER Zero = {}, Position = {};
    const bool Kept = ::SetFilePointerEx(Native(File), Zero, &Position, FILE_CURRENT);
    Bytes.assign(Limit, '\0');
    std::size_t Have = 0;
    int Error = 0;
    while (Have < Limit)
    {
        const std::uint64_t At = static_cast<std::uint64_t>(Offset) + Have;
        OVERLAPPED Where = {};
        // The offset travels in two 32-bit halves: 0x100000005 is passed as Offset 5 and
        // OffsetHigh 1.
        Where.Offset = static_cast<DWORD>(At);
        Where.OffsetHigh = static_cast<DWORD>(At >> 32);
        DWORD Read = 0;
        const DWORD Piece = static_cast<DWORD>(std::min<std::size_t>(Limit - Have, 1 << 30));
        if (!::ReadFile(Native(File), Bytes.data() + Have, Piece, &Read, &Where))
        {
            // Reading at or past the end with an OVERLAPPED offset fails with this code instead of
            // succeeding with 0 bytes; both mean the end of the file.
            if (::GetLastError() != ERROR_HANDLE_EOF)
                Error = LastErrno();
            break;
        }
        if (Read == 0)
            break;
        Have += Read;
    }
    if (Kept)
        ::SetFilePointerEx(Native(File), Position, nullptr, FILE_BEGIN);
    Bytes.resize(Error != 0 ? 0 : Have);
    return Error;
}

namespace
{
// Reads from the current position and appends to Bytes without clearing it, unlike ReadAt. What
// arrived before an error stays in Bytes.
int ReadRestOf(HANDLE From, std::string &Bytes)
{
    char Block[65536];
    for (;;)
    {
        DWORD Got = 0;
        if (!::ReadFile(From, Block, sizeof Block, &Got, nullptr))
        {
            const DWORD Error = ::GetLastError();
            // A pipe whose writer has closed its end reports a broken pipe; for a reader that is
            // the normal end of input.
            return Error == ERROR_BROKEN_PIPE || Error == ERROR_HANDLE_EOF ? 0 : ErrnoOf(Error);
        }
        if (Got == 0)
            return 0;
        Bytes.append(Block, Got);
    }
}
} // namespace

int ReadRest(const THandle &File, std::string &Bytes)
{
    return ReadRestOf(Native(File), Bytes);
}

void StartWriteBack(const THandle &, std::int64_t, std::int64_t)
{
    // Windows' lazy writer starts on its own; FlushFileBuffers waits at the end.
}

int SeekTo(const THandle &File, std::int64_t Offset)
{
    LARGE_INTEGER To = {};
    To.QuadPart = Offset;
    // A position past the end is accepted and the file does not grow until something is written
    // there.
    return ::SetFilePointerEx(Native(File), To, nullptr, FILE_BEGIN) ? 0 : LastErrno();
}

// A Length beyond the present end makes the file longer. After shortening, the position may lie
// past the new end, so a caller that writes on has to call SeekTo first.
int Truncate(const THandle &File, std::int64_t Length)
{
    // Unlike SetEndOfFile, this leaves the position where it is, as ftruncate does.
    FILE_END_OF_FILE_INFO End = {};
    End.EndOfFile.QuadPart = Length;
    return ::SetFileInformationByHandle(Native(File), FileEndOfFileInfo, &End, sizeof End)
               ? 0
               : LastErrno();
}

int SyncFile(const THandle &File)
{
    // FlushFileBuffers needs a handle opened with write access.
    return ::FlushFileBuffers(Native(File)) ? 0 : LastErrno();
}

int FileSize(const THandle &File, std::int64_t &Size)
{
    LARGE_INTEGER Length = {};
    if (!::GetFileSizeEx(Native(File), &Length))
        return LastErrno();
    Size = Length.QuadPart;
    return 0;
}

std::optional<std::int64_t> FreeSpace(const THandle &File)
{
    std::wstring Path;
    if (FinalPath(Native(File), Path) != 0)
        return std::nullopt;
    // GetDiskFreeSpaceExW wants a folder: \\?\C:\a\b.bin is cut to \\?\C:\a\.
    Path.resize(Path.rfind(L'\\') + 1); // its folder, ending in a backslash
    ULARGE_INTEGER Free = {};
    // The first figure is what this user may still take, which a quota can make smaller than the
    // free space of the volume.
    if (!::GetDiskFreeSpaceExW(Path.c_str(), &Free, nullptr, nullptr))
        return std::nullopt;
    return Free.QuadPart > static_cast<unsigned long long>(INT64_MAX)
               ? INT64_MAX
               : static_cast<std::int64_t>(Free.QuadPart);
}

// ---- Files the user names

int OpenUserPath(const std::string &Path, bool Append, THandle &File)
{
    std::wstring Full;
    if (const int Error = UserPath(Path, Full); Error != 0)
        return Error;
    // Append alone (no FILE_WRITE_DATA): every write goes to the end, as O_APPEND.
    THandle Opened;
    // Links are followed here, unlike in OpenOwnFile, and a file with several hard links is
    // accepted. Without Append a missing file is an error; with it, an empty one is made.
    if (const int Error =
            Adopt(::CreateFileW(Full.c_str(), GENERIC_READ | (Append ? FILE_APPEND_DATA : 0),
                                ShareAll, nullptr, Append ? OPEN_ALWAYS : OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
                  Opened);
        Error != 0)
    {
        const DWORD Attributes = ::GetFileAttributesW(Full.c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return EISDIR;
        return Error;
    }
    if (::GetFileType(Native(Opened)) != FILE_TYPE_DISK)
        return ENODEV;
    RememberPath(Opened, Full);
    File = std::move(Opened);
    return 0;
}

void MakeStandardOutputBinary()
{
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

int DuplicateStandardOutput(THandle &Output)
{
    // Text still in the C library's buffer has to go out before bytes written straight to the
    // handle, or the two would arrive in the wrong order.
    std::fflush(stdout);
    // INVALID_HANDLE_VALUE is also the process's own pseudo-handle, which
    // DuplicateHandle would take.
    const HANDLE Standard = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (Standard == nullptr || Standard == INVALID_HANDLE_VALUE)
        return EBADF;
    HANDLE Duplicate = INVALID_HANDLE_VALUE;
    const HANDLE Process = ::GetCurrentProcess();
    // The copy is not inherited by child processes, and Output can close it without touching the
    // original.
    if (!::DuplicateHandle(Process, Standard, Process, &Duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return LastErrno();
    Output = THandle(Duplicate);
    return 0;
}

int ReadStandardInput(std::string &Bytes)
{
    const HANDLE Standard = ::GetStdHandle(STD_INPUT_HANDLE);
    if (Standard == nullptr || Standard == INVALID_HANDLE_VALUE)
        return EBADF;
    return ReadRestOf(Standard, Bytes);
}
