// Files and folders on POSIX systems (Linux first).

#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace
{
// Works on entries relative to an open folder's descriptor, so that renaming or swapping the
// folder's path midway cannot send a call elsewhere. Descriptors that are opened for a caller go
// through one helper into an owning handle, and failures come back as errno values. The functions
// that open existing files inspect the opened descriptor first and hand it over only once it
// passes. A new file is created under one name, written, and then put under its final name by a
// rename that can refuse to replace.
int Fd(const THandle &Handle)
{
    return Handle.Native();
}

// Must directly follow the call that gave Fd, as errno is read here. On success the handle's
// former descriptor is closed by the move; on failure the handle stays as it was.
int Adopt(int Fd, THandle &Handle)
{
    if (Fd < 0)
        return errno;
    Handle = THandle(Fd);
    return 0;
}

// Why Info is no file of ours to write, or 0.
int OwnFileProblem(const struct stat &Info)
{
    // The kind is tested before the links, because a folder commonly has a link count above 1 and
    // would be reported as EMLINK.
    if (S_ISDIR(Info.st_mode))
        return EISDIR;
    if (!S_ISREG(Info.st_mode))
        return ENODEV;
    // A count of 0, a file removed while open, is refused too.
    if (Info.st_nlink != 1)
        return EMLINK;
    if (Info.st_uid != ::geteuid())
        return EPERM;
    return 0;
}
} // namespace

TNativeHandle THandle::NoNative()
{
    return -1;
}

bool THandle::Valid() const
{
    return FNative >= 0;
}

int THandle::Close()
{
    if (FNative < 0)
        return 0;
    // The handle is emptied before the close, so the destructor cannot close the number again.
    // EINTR counts as closed: Linux has already released the descriptor, and a retry could hit one
    // that another thread has just been given.
    const int Result = ::close(std::exchange(FNative, -1));
    return Result == 0 || errno == EINTR ? 0 : errno;
}

int OpenFolder(const std::string &Path, THandle &Folder)
{
    return Adopt(::open(Path.empty() ? "." : Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                 Folder);
}

int OpenSubfolder(const THandle &Parent, const std::string &Name, bool Make, THandle &Folder)
{
    constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int Opened = ::openat(Fd(Parent), Name.c_str(), Flags);
    // EEXIST from mkdirat is no failure, as another process may have made the entry in between.
    // The second open uses the same flags, so a link or a file put there is still refused.
    if (Opened < 0 && errno == ENOENT && Make)
    {
        // 0777 through the umask, as for any folder the user makes.
        if (::mkdirat(Fd(Parent), Name.c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        Opened = ::openat(Fd(Parent), Name.c_str(), Flags);
    }
    if (Opened >= 0)
        return Adopt(Opened, Folder);
    const int Error = errno;
    if (Error != ELOOP && Error != ENOTDIR)
        return Error;
    // Which of the two depends on the kernel; the entry itself says.
    struct stat Info = {};
    if (::fstatat(Fd(Parent), Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(Info.st_mode))
        return ELOOP;
    return ENOTDIR;
}

std::size_t NameLimit(const THandle &Folder)
{
    // fpathconf gives -1 both for an error and for no fixed limit; NAME_MAX stands in for either.
    const long Limit = ::fpathconf(Fd(Folder), _PC_NAME_MAX);
    return static_cast<std::size_t>(Limit > 0 ? Limit : NAME_MAX);
}

int SyncFolder(const THandle &Folder)
{
    return ::fsync(Fd(Folder)) == 0 ? 0 : errno;
}

std::optional<TEntryFacts> EntryFacts(const THandle &Folder, const std::string &Name)
{
    struct stat Info = {};
    if (::fstatat(Fd(Folder), Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return TEntryFacts{S_ISREG(Info.st_mode) && Info.st_uid == ::geteuid(),
                       static_cast<std::int64_t>(Info.st_mtime)};
}

int ListFolder(const THandle &Folder, const std::function<void(const std::string &Name)> &Each)
{
    // A descriptor of its own, because closedir closes it and reading moves its position; Folder
    // stays open and each listing starts at the first entry.
    const int ListFd = ::openat(Fd(Folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ListFd < 0)
        return errno;
    DIR *List = ::fdopendir(ListFd);
    if (List == nullptr)
    {
        const int Error = errno;
        ::close(ListFd);
        return Error;
    }
    // readdir returns null at the end and on failure alike, and only errno tells them apart. It is
    // cleared again after each entry, since Each may have set it.
    errno = 0;
    while (const dirent *Entry = ::readdir(List))
    {
        const std::string Name = Entry->d_name;
        if (Name != "." && Name != "..")
            Each(Name);
        errno = 0;
    }
    const int Error = errno;
    ::closedir(List);
    return Error;
}

int CreateNewFile(const THandle &Folder, const std::string &Name, THandle &File)
{
    // 0666 through the umask and the folder's default ACL, as for any file
    // the user creates.
    return Adopt(::openat(Fd(Folder), Name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666),
                 File);
}

int OpenOwnFile(const THandle &Folder, const std::string &Name, bool Create, THandle &File)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or a device before its kind can be checked.
    const int Flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (Create ? O_CREAT : 0);
    THandle Opened;
    if (const int Error = Adopt(::openat(Fd(Folder), Name.c_str(), Flags, 0666), Opened);
        Error != 0)
        return Error == ENXIO ? ENODEV : Error; // a socket, or a FIFO nobody reads
    struct stat Info = {};
    // Asks the open descriptor, not the name, so the entry cannot be swapped between the check and
    // the use. A refused file closes with Opened, and File keeps what it had.
    if (::fstat(Fd(Opened), &Info) != 0)
        return errno;
    if (const int Problem = OwnFileProblem(Info); Problem != 0)
        return Problem;
    File = std::move(Opened);
    return 0;
}

int LockFile(const THandle &File)
{
    while (::flock(Fd(File), LOCK_EX | LOCK_NB) != 0)
    {
        if (errno != EINTR)
            return errno == EAGAIN ? EWOULDBLOCK : errno;
    }
    return 0;
}

int FileIdentityOf(const THandle &File, TFileIdentity &Identity)
{
#ifdef STATX_BTIME
    struct statx Extended = {};
    if (::statx(Fd(File), "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &Extended) == 0)
    {
        // Major and minor share one number: 8 and 1 give 8 * 2^32 + 1 = 34359738369.
        Identity.Device =
            (static_cast<std::uint64_t>(Extended.stx_dev_major) << 32) | Extended.stx_dev_minor;
        Identity.Node = Extended.stx_ino;
        // The call can succeed without a birth time, so the returned mask decides.
        Identity.Birth = (Extended.stx_mask & STATX_BTIME) != 0
                             ? Extended.stx_btime.tv_sec * 1000000000LL + Extended.stx_btime.tv_nsec
                             : 0;
        return 0;
    }
#endif
    struct stat Info = {};
    if (::fstat(Fd(File), &Info) != 0)
        return errno;
    Identity = {static_cast<std::uint64_t>(Info.st_dev), static_cast<std::uint64_t>(Info.st_ino)};
    return 0;
}

// Device and inode together name the file, and the inode number cannot be reused while File is
// open. A missing entry gives false, as does a link, which has an inode of its own.
bool NamesFile(const THandle &Folder, const std::string &Name, const THandle &File)
{
    struct stat Entry = {}, Open = {};
    return ::fstatat(Fd(Folder), Name.c_str(), &Entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(Fd(File), &Open) == 0 && Entry.st_dev == Open.st_dev &&
           Entry.st_ino == Open.st_ino;
}

int RemoveFile(const THandle &Folder, const std::string &Name)
{
    return ::unlinkat(Fd(Folder), Name.c_str(), 0) == 0 ? 0 : errno;
}

int PlaceFile(const THandle &Folder, const std::string &From, const std::string &To, bool Replace)
{
    const int FolderFd = Fd(Folder);
    if (Replace)
        return ::renameat(FolderFd, From.c_str(), FolderFd, To.c_str()) == 0 ? 0 : errno;
    // The kernel checks and renames in one step here, so no file can appear under To in between.
    // Only errors that mean the flag is not supported lead on to the next way; EEXIST goes
    // straight back.
    if (::renameat2(FolderFd, From.c_str(), FolderFd, To.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without the flag: a new link fails on a taken name just as well.
    if (::linkat(FolderFd, From.c_str(), FolderFd, To.c_str(), 0) == 0)
    {
        ::unlinkat(FolderFd, From.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK)
        return errno;
    // Nor links (FAT): the narrowest window left is a look just before the rename.
    struct stat Info = {};
    if (::fstatat(FolderFd, To.c_str(), &Info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(FolderFd, From.c_str(), FolderFd, To.c_str()) == 0 ? 0 : errno;
}

int KeepFile(const THandle &)
{
    // A file of a dot name is hidden already; the commit's rename shows it.
    return 0;
}

int WriteAll(const THandle &File, const char *Data, std::size_t Size)
{
    // A write may take only part: of 10 bytes with 4 taken, Data moves on by 4 and 6 remain.
    while (Size > 0)
    {
        const ssize_t Written = ::write(Fd(File), Data, Size);
        if (Written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        Data += Written;
        Size -= static_cast<std::size_t>(Written);
    }
    return 0;
}

int ReadStart(const THandle &File, std::size_t Limit, std::string &Bytes)
{
    return ReadAt(File, 0, Limit, Bytes);
}

int ReadAt(const THandle &File, std::int64_t Offset, std::size_t Limit, std::string &Bytes)
{
    // The whole Limit is allocated up front, then cut to what was read. With Limit 100 at offset
    // 40 of a 100-byte file, 60 bytes are read, the next pread gives 0, and Bytes ends with 60.
    // Reaching the end is success, so callers must look at the size.
    Bytes.assign(Limit, '\0');
    std::size_t Have = 0;
    while (Have < Limit)
    {
        const ssize_t Read = ::pread(Fd(File), Bytes.data() + Have, Limit - Have,
                                     static_cast<off_t>(Offset + static_cast<std::int64_t>(Have)));
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read < 0)
        {
            Bytes.clear();
            return errno;
        }
        if (Read == 0)
            break;
        Have += static_cast<std::size_t>(Read);
    }
    Bytes.resize(Have);
    return 0;
}

void StartWriteBack(const THandle &File, std::int64_t From, std::int64_t Length)
{
#ifdef __linux__
    ::sync_file_range(Fd(File), From, Length, SYNC_FILE_RANGE_WRITE);
#else
    (void)File;
    (void)From;
    (void)Length;
#endif
}

int SeekTo(const THandle &File, std::int64_t Offset)
{
    return ::lseek(Fd(File), static_cast<off_t>(Offset), SEEK_SET) < 0 ? errno : 0;
}

int Truncate(const THandle &File, std::int64_t Length)
{
    return ::ftruncate(Fd(File), static_cast<off_t>(Length)) == 0 ? 0 : errno;
}

int SyncFile(const THandle &File)
{
    return ::fsync(Fd(File)) == 0 ? 0 : errno;
}

int FileSize(const THandle &File, std::int64_t &Size)
{
    struct stat Info = {};
    if (::fstat(Fd(File), &Info) != 0)
        return errno;
    Size = static_cast<std::int64_t>(Info.st_size);
    return 0;
}

std::optional<std::int64_t> FreeSpace(const THandle &File)
{
    struct statvfs Info = {};
    if (::fstatvfs(Fd(File), &Info) != 0)
        return std::nullopt;
    // f_bavail leaves out blocks reserved for the superuser and counts in units of f_frsize: 1000
    // blocks of 4096 give 4096000 bytes. A result beyond the signed range is capped.
    const unsigned long long Free = static_cast<unsigned long long>(Info.f_bavail) *
                                    static_cast<unsigned long long>(Info.f_frsize);
    return Free > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX
                                                             : static_cast<std::int64_t>(Free);
}

namespace
{
// Appends to what Bytes already holds, and on an error leaves in it what was read until then,
// unlike ReadAt, which clears it.
int ReadRestOf(int From, std::string &Bytes)
{
    char Block[65536];
    for (;;)
    {
        const ssize_t Got = ::read(From, Block, sizeof Block);
        if (Got == 0)
            return 0;
        if (Got < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        Bytes.append(Block, static_cast<std::size_t>(Got));
    }
}
} // namespace

int ReadRest(const THandle &File, std::string &Bytes)
{
    return ReadRestOf(Fd(File), Bytes);
}

int OpenUserPath(const std::string &Path, bool Append, THandle &File)
{
    // With O_APPEND each write goes to the end, wherever reading has left the position.
    const int Flags = Append ? O_RDWR | O_CREAT | O_APPEND : O_RDONLY;
    // O_NONBLOCK: opening a FIFO nobody writes to would wait for good.
    THandle Opened;
    if (const int Error =
            Adopt(::open(Path.c_str(), Flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666), Opened);
        Error != 0)
        return Error;
    struct stat Info = {};
    if (::fstat(Fd(Opened), &Info) != 0)
        return errno;
    if (!S_ISREG(Info.st_mode))
        return S_ISDIR(Info.st_mode) ? EISDIR : ENODEV;
    ::fcntl(Fd(Opened), F_SETFL, ::fcntl(Fd(Opened), F_GETFL) & ~O_NONBLOCK);
    File = std::move(Opened);
    return 0;
}

int ReadStandardInput(std::string &Bytes)
{
    return ReadRestOf(STDIN_FILENO, Bytes);
}

void MakeStandardOutputBinary() {}

int DuplicateStandardOutput(THandle &Output)
{
    // Open to read only: closed when the program started (its stand-in), or
    // made so by the user; its first write would fail only once a body came.
    const int Flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (Flags == -1)
        return errno;
    // The access mode is a field of its own, with O_RDONLY 0 on Linux, so it is masked and
    // compared rather than tested as a bit.
    if ((Flags & O_ACCMODE) == O_RDONLY)
        return EBADF;
    return Adopt(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0), Output);
}
