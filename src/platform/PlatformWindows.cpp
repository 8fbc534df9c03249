// The platform unit on Windows (10 and later).
//
// Every name goes to the system as UTF-16 through the wide calls: the narrow
// ones read the ANSI code page. A file in a folder is reached through the
// folder's final path as the system gives it (a \\?\ path, so no 260
// character limit), never through a reparse point.

#include "platform/Platform.h"

// Winsock first: <windows.h> must come after it.
#include <winsock2.h>

#include <windows.h>
#include <ws2tcpip.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <uniwidth.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace
{
HANDLE Native(const THandle &Handle)
{
    return static_cast<HANDLE>(Handle.Native());
}

int ErrnoOf(DWORD Error)
{
    switch (Error)
    {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DELETE_PENDING:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case 1295: // ERROR_DISK_QUOTA_EXCEEDED, which mingw lacks
        return EDQUOT;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return ENOTSUP;
    default:
        return EIO;
    }
}

int LastErrno()
{
    return ErrnoOf(::GetLastError());
}

std::optional<std::wstring> Wide(std::string_view Utf8)
{
    if (Utf8.empty())
        return std::wstring();
    const int Size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(),
                                           static_cast<int>(Utf8.size()), nullptr, 0);
    if (Size <= 0)
        return std::nullopt;
    std::wstring Text(static_cast<std::size_t>(Size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(), static_cast<int>(Utf8.size()),
                          Text.data(), Size);
    return Text;
}

// Bad UTF-8 becomes U+FFFD: for text shown, never for names.
std::wstring WideShown(std::string_view Utf8)
{
    if (Utf8.empty())
        return std::wstring();
    const int Size =
        ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Text(static_cast<std::size_t>(std::max(Size, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Text.data(),
                          Size);
    return Text;
}

std::string Utf8(std::wstring_view Text)
{
    if (Text.empty())
        return std::string();
    const int Size = ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string Bytes(static_cast<std::size_t>(std::max(Size, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Bytes.data(),
                          Size, nullptr, nullptr);
    return Bytes;
}

// A path the user gave, made whole and long: \\?\C:\... or \\?\UNC\...; a
// device (\\.\) as it is.
int UserPath(const std::string &Path, std::wstring &Full)
{
    std::optional<std::wstring> Given = Wide(Path.empty() ? "." : Path);
    if (!Given)
        return EILSEQ;
    std::replace(Given->begin(), Given->end(), L'/', L'\\');
    if (Given->starts_with(L"\\\\?\\") || Given->starts_with(L"\\\\.\\"))
    {
        Full = std::move(*Given);
        return 0;
    }
    const DWORD Size = ::GetFullPathNameW(Given->c_str(), 0, nullptr, nullptr);
    if (Size == 0)
        return LastErrno();
    std::wstring Whole(Size, L'\0');
    const DWORD Length = ::GetFullPathNameW(Given->c_str(), Size, Whole.data(), nullptr);
    if (Length == 0 || Length >= Size)
        return LastErrno();
    Whole.resize(Length);
    if (Whole.starts_with(L"\\\\.\\"))
        Full = std::move(Whole);
    else if (Whole.starts_with(L"\\\\"))
        Full = L"\\\\?\\UNC\\" + Whole.substr(2);
    else
        Full = L"\\\\?\\" + Whole;
    return 0;
}

// The path each handle was opened by, for when the system cannot say it
// (wine 8 gives ERROR_MORE_DATA for any final path over MAX_PATH).
std::mutex OpenedPathsLock;
std::unordered_map<HANDLE, std::wstring> OpenedPaths;

void RememberPath(const THandle &Handle, const std::wstring &Path)
{
    const std::lock_guard Hold(OpenedPathsLock);
    OpenedPaths[static_cast<HANDLE>(Handle.Native())] = Path;
}

void ForgetPath(HANDLE Handle)
{
    const std::lock_guard Hold(OpenedPathsLock);
    OpenedPaths.erase(Handle);
}

// The final path of an open file or folder, \\?\ form: where it is now,
// though renamed since it was opened.
int FinalPath(HANDLE Handle, std::wstring &Path)
{
    std::wstring Text(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD Length = ::GetFinalPathNameByHandleW(
            Handle, Text.data(), static_cast<DWORD>(Text.size()), FILE_NAME_NORMALIZED);
        if (Length == 0)
        {
            const int Error = LastErrno();
            const std::lock_guard Hold(OpenedPathsLock);
            const auto Known = OpenedPaths.find(Handle);
            if (Known == OpenedPaths.end())
                return Error;
            Path = Known->second;
            return 0;
        }
        if (Length < Text.size())
        {
            Text.resize(Length);
            Path = std::move(Text);
            return 0;
        }
        Text.resize(Length + 1);
    }
}

// Name in Folder as a whole path. A name is one entry: no separator, no
// stream (":"), not "." or "..".
int ChildPath(const THandle &Folder, const std::string &Name, std::wstring &Path)
{
    if (Name.empty() || Name == "." || Name == ".." || Name.find_first_of("/\\:") != Name.npos)
        return EINVAL;
    const std::optional<std::wstring> WideName = Wide(Name);
    if (!WideName)
        return EILSEQ;
    std::wstring Parent;
    if (const int Error = FinalPath(Native(Folder), Parent); Error != 0)
        return Error;
    if (!Parent.ends_with(L'\\'))
        Parent += L'\\';
    Path = Parent + *WideName;
    return 0;
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int Adopt(HANDLE Opened, THandle &Handle)
{
    if (Opened == INVALID_HANDLE_VALUE)
        return LastErrno();
    Handle = THandle(Opened);
    return 0;
}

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
    return FNative != NoNative() && FNative != nullptr;
}

int THandle::Close()
{
    if (!Valid())
        return 0;
    const HANDLE Closed = static_cast<HANDLE>(std::exchange(FNative, NoNative()));
    ForgetPath(Closed);
    return ::CloseHandle(Closed) ? 0 : LastErrno();
}

std::size_t NameStart(const std::string &Path)
{
    const auto Separator = Path.find_last_of("/\\");
    return Separator == std::string::npos ? 0 : Separator + 1;
}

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

int OpenFolder(const std::string &Path, THandle &Folder)
{
    std::wstring Full;
    if (const int Error = UserPath(Path, Full); Error != 0)
        return Error;
    THandle Opened;
    if (const int Error = Adopt(
            ::CreateFileW(Full.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                          ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
            Opened);
        Error != 0)
        return Error;
    if (const int Error = CheckFolder(Opened); Error != 0)
        return Error;
    RememberPath(Opened, Full);
    Folder = std::move(Opened);
    return 0;
}

int OpenSubfolder(const THandle &Parent, const std::string &Name, bool Make, THandle &Folder)
{
    std::wstring Path;
    if (const int Error = ChildPath(Parent, Name, Path); Error != 0)
        return Error;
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
    constexpr DWORD NotRegular =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    return TEntryFacts{(Data.dwFileAttributes & NotRegular) == 0,
                       UnixNanoseconds(Data.ftLastWriteTime) / 1000000000};
}

int ListFolder(const THandle &Folder, const std::function<void(const std::string &Name)> &Each)
{
    std::wstring Pattern;
    if (const int Error = FinalPath(Native(Folder), Pattern); Error != 0)
        return Error;
    if (!Pattern.ends_with(L'\\'))
        Pattern += L'\\';
    Pattern += L'*';
    WIN32_FIND_DATAW Data = {};
    HANDLE Find = ::FindFirstFileExW(Pattern.c_str(), FindExInfoBasic, &Data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (Find == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : LastErrno();
    int Error = 0;
    do
    {
        const std::wstring_view Name = Data.cFileName;
        if (Name != L"." && Name != L"..")
            Each(Utf8(Name));
    } while (::FindNextFileW(Find, &Data));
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
    if (const int Error = Adopt(::CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll,
                                              nullptr, Create ? OPEN_ALWAYS : OPEN_EXISTING,
                                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                                Opened);
        Error != 0)
    {
        // A folder cannot be opened as a file at all.
        const DWORD Attributes = ::GetFileAttributesW(Path.c_str());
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
    if (::LockFileEx(Native(File), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &Where))
        return 0;
    const DWORD Error = ::GetLastError();
    return Error == ERROR_LOCK_VIOLATION || Error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                      : ErrnoOf(Error);
}

int FileIdentityOf(const THandle &File, TFileIdentity &Identity)
{
    BY_HANDLE_FILE_INFORMATION Info = {};
    if (!::GetFileInformationByHandle(Native(File), &Info))
        return LastErrno();
    Identity.Device = Info.dwVolumeSerialNumber;
    Identity.Node = (static_cast<std::uint64_t>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow;
    Identity.Birth = UnixNanoseconds(Info.ftCreationTime);
    return 0;
}

bool NamesFile(const THandle &Folder, const std::string &Name, const THandle &File)
{
    THandle Entry;
    TFileIdentity Named, Open;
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
    const int Error = LastErrno();
    const DWORD Attributes = ::GetFileAttributesW(Path.c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               ? EISDIR
               : Error;
}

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
        const DWORD Piece = static_cast<DWORD>(std::min<std::size_t>(Size, 1 << 30));
        DWORD Written = 0;
        if (!::WriteFile(Native(File), Data, Piece, &Written, nullptr))
            return LastErrno();
        if (Written == 0)
            return EIO;
        Data += Written;
        Size -= Written;
    }
    return 0;
}

int ReadStart(const THandle &File, std::size_t Limit, std::string &Bytes)
{
    return ReadAt(File, 0, Limit, Bytes);
}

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
        Where.Offset = static_cast<DWORD>(At);
        Where.OffsetHigh = static_cast<DWORD>(At >> 32);
        DWORD Read = 0;
        const DWORD Piece = static_cast<DWORD>(std::min<std::size_t>(Limit - Have, 1 << 30));
        if (!::ReadFile(Native(File), Bytes.data() + Have, Piece, &Read, &Where))
        {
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
int ReadRestOf(HANDLE From, std::string &Bytes)
{
    char Block[65536];
    for (;;)
    {
        DWORD Got = 0;
        if (!::ReadFile(From, Block, sizeof Block, &Got, nullptr))
        {
            const DWORD Error = ::GetLastError();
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
    return ::SetFilePointerEx(Native(File), To, nullptr, FILE_BEGIN) ? 0 : LastErrno();
}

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
    Path.resize(Path.rfind(L'\\') + 1); // its folder, ending in a backslash
    ULARGE_INTEGER Free = {};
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
    std::fflush(stdout);
    // INVALID_HANDLE_VALUE is also the process's own pseudo-handle, which
    // DuplicateHandle would take.
    const HANDLE Standard = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (Standard == nullptr || Standard == INVALID_HANDLE_VALUE)
        return EBADF;
    HANDLE Duplicate = INVALID_HANDLE_VALUE;
    const HANDLE Process = ::GetCurrentProcess();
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

// ---- The console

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

// ---- Endings

namespace
{
void (*EndHandler)(int) = nullptr;
std::atomic<bool> SeenInterrupt{false}, SeenBreak{false};

BOOL WINAPI OnConsoleEvent(DWORD Event)
{
    switch (Event)
    {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    {
        // The second of a kind goes on to the default handler, which ends the program.
        std::atomic<bool> &Seen = Event == CTRL_C_EVENT ? SeenInterrupt : SeenBreak;
        if (Seen.exchange(true))
            return FALSE;
        EndHandler(Event == CTRL_C_EVENT ? SIGINT : 3);
        return TRUE;
    }
    default:
        // A closed console, a logout, a shutdown: the program ends as soon as
        // this returns, so it waits here while the transfers end and clean
        // up; Windows ends the program after about 5 seconds anyway.
        EndHandler(1);
        ::Sleep(10000);
        return TRUE;
    }
}
} // namespace

void WatchEndings(void (*OnEnd)(int Signal))
{
    EndHandler = OnEnd;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int WatchEndingsByDescriptor()
{
    // A window has no console; Qt's session end ends it.
    return -1;
}

int TakeEnding()
{
    return 0;
}

void StopWatchingEndings() {}

// ---- Sockets

namespace
{
// SIO_TCP_INFO's answer, version 0 (Windows 10 1703); mingw declares it only
// for that target and later.
struct TTcpInfoV0
{
    int State;
    ULONG Mss;
    ULONG64 ConnectionTimeMs;
    BOOLEAN TimestampsEnabled;
    ULONG RttUs;
    ULONG MinRttUs;
    ULONG BytesInFlight;
    ULONG Cwnd;
    ULONG SndWnd;
    ULONG RcvWnd;
    ULONG RcvBuf;
    ULONG64 BytesOut;
    ULONG64 BytesIn;
    ULONG BytesReordered;
    ULONG BytesRetrans;
    ULONG FastRetrans;
    ULONG DupAcksIn;
    ULONG TimeoutEpisodes;
    UCHAR SynRetrans;
};
constexpr DWORD TcpInfoControl = _WSAIORW(IOC_VENDOR, 39);
constexpr int TcpEstablished = 4;

// Once the system has said it has no such call (wine 8, Windows before
// 1703), it is not asked again.
std::atomic<bool> NoTcpInfo{false};
} // namespace

TSocket OpenSocket(int Family, int Type, int Protocol)
{
    const SOCKET Socket = ::WSASocketW(Family, Type, Protocol, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    return Socket == INVALID_SOCKET ? NoSocket : static_cast<TSocket>(Socket);
}

int CloseSocket(TSocket Socket)
{
    return ::closesocket(static_cast<SOCKET>(Socket));
}

std::optional<TReceiveFacts> ReceiveFacts(TSocket Socket)
{
    if (NoTcpInfo.load(std::memory_order_relaxed))
        return std::nullopt;
    DWORD Version = 0, Returned = 0;
    TTcpInfoV0 Info = {};
    if (::WSAIoctl(static_cast<SOCKET>(Socket), TcpInfoControl, &Version, sizeof Version, &Info,
                   sizeof Info, &Returned, nullptr, nullptr) != 0)
    {
        const int Error = ::WSAGetLastError();
        if (Error == WSAEOPNOTSUPP || Error == WSAEINVAL)
            NoTcpInfo.store(true, std::memory_order_relaxed);
        return std::nullopt;
    }
    if (Info.State != TcpEstablished)
        return std::nullopt;
    return TReceiveFacts{std::nullopt, static_cast<std::uint64_t>(Info.BytesIn)};
}

std::optional<std::uint64_t> UnreadBytes(TSocket Socket)
{
    u_long Count = 0;
    if (::ioctlsocket(static_cast<SOCKET>(Socket), FIONREAD, &Count) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(Count);
}

bool ParseNumericAddress(int Family, const std::string &Text, unsigned char *Bytes)
{
    return ::inet_pton(Family == 6 ? AF_INET6 : AF_INET, Text.c_str(), Bytes) == 1;
}
