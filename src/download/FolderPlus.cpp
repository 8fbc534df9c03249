// Names of temporary download files, their clean-up, and the no-replace rename.

#include "download/FolderPlus.h"

#include "download/FileNames.h"
#include "net/TextPlus.h"
#include "text/Utf8Cut.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <limits>

namespace
{
constexpr std::string_view Marker = ".orvella-";
constexpr std::string_view Extension = ".part";
constexpr std::size_t TagSize = 6;
// Room for the dot, the marker, a pid, the tag and the extension.
constexpr std::size_t MaxStem =
    MaxFileNameBytes - 1 - Marker.size() - 10 - 1 - TagSize - Extension.size();

bool IsTagChar(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9');
}

bool ProcessHasEnded(pid_t Pid)
{
    return ::kill(Pid, 0) != 0 && errno == ESRCH;
}
} // namespace

std::string TempFileName(std::string_view TargetName, pid_t Pid, std::string_view Tag)
{
    std::string Name = ".";
    Name += CutAtCharacter(TargetName, MaxStem);
    Name += Marker;
    Name += std::to_string(Pid);
    Name += '-';
    Name += Tag;
    Name += Extension;
    return Name;
}

std::optional<pid_t> TempFileMaker(std::string_view Name)
{
    if (Name.size() < 1 + Marker.size() + 1 + 1 + TagSize + Extension.size() ||
        Name.front() != '.' || !Name.ends_with(Extension))
        return std::nullopt;
    Name.remove_suffix(Extension.size());
    const std::string_view Tag = Name.substr(Name.size() - TagSize);
    for (char C : Tag)
    {
        if (!IsTagChar(C))
            return std::nullopt;
    }
    Name.remove_suffix(TagSize);
    if (!Name.ends_with('-'))
        return std::nullopt;
    Name.remove_suffix(1);
    const std::size_t Start = Name.rfind(Marker);
    if (Start == std::string_view::npos || Start == 0)
        return std::nullopt;
    const std::string_view Digits = Name.substr(Start + Marker.size());
    const std::optional<std::int64_t> Pid = DigitsNumber(Digits);
    if (!Pid || *Pid <= 0 || *Pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return static_cast<pid_t>(*Pid);
}

int RemoveStaleTempFiles(int FolderFd)
{
    const int ListFd = ::openat(FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ListFd < 0)
        return 0;
    DIR *Folder = ::fdopendir(ListFd);
    if (Folder == nullptr)
    {
        ::close(ListFd);
        return 0;
    }
    const std::time_t Before =
        std::time(nullptr) -
        std::chrono::duration_cast<std::chrono::seconds>(StaleTempFileAge).count();
    const uid_t User = ::geteuid();
    const pid_t Self = ::getpid();
    int Removed = 0;
    while (const dirent *Entry = ::readdir(Folder))
    {
        const std::optional<pid_t> Maker = TempFileMaker(Entry->d_name);
        if (!Maker || *Maker == Self)
            continue;
        struct stat Info
        {
        };
        if (::fstatat(FolderFd, Entry->d_name, &Info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(Info.st_mode) || Info.st_uid != User || Info.st_mtime > Before ||
            !ProcessHasEnded(*Maker))
            continue;
        if (::unlinkat(FolderFd, Entry->d_name, 0) == 0)
            ++Removed;
    }
    ::closedir(Folder);
    return Removed;
}

int PlaceFile(int FolderFd, const std::string &From, const std::string &To, bool Replace)
{
    if (Replace)
        return ::renameat(FolderFd, From.c_str(), FolderFd, To.c_str()) == 0 ? 0 : errno;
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
    struct stat Info
    {
    };
    if (::fstatat(FolderFd, To.c_str(), &Info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(FolderFd, From.c_str(), FolderFd, To.c_str()) == 0 ? 0 : errno;
}

bool FitsFreeSpace(int Fd, std::int64_t Length)
{
    struct statvfs Info
    {
    };
    if (Length <= 0 || ::fstatvfs(Fd, &Info) != 0)
        return true;
    const unsigned long long Free = static_cast<unsigned long long>(Info.f_bavail) *
                                    static_cast<unsigned long long>(Info.f_frsize);
    return static_cast<unsigned long long>(Length) <= Free;
}
