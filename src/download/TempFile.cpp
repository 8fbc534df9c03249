// The temporary file beside a download's target and its buffered writer.

#include "download/TempFile.h"

#include "download/FolderPlus.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <thread>

namespace
{
constexpr std::size_t WriteBufferSize = 256 * 1024;
constexpr off_t WritebackStep = 8 * 1024 * 1024;

struct TSplitPath
{
    std::string Folder; // "" for the current folder, else ends with "/"
    std::string Name;
};

TSplitPath SplitPath(const std::string &Path)
{
    const auto Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return {"", Path};
    return {Path.substr(0, Slash + 1), Path.substr(Slash + 1)};
}

std::string RandomTag()
{
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 Generator(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    std::uniform_int_distribution<std::size_t> Pick(0, sizeof Alphabet - 2);
    std::string Tag(6, 'X');
    for (char &Char : Tag)
        Char = Alphabet[Pick(Generator)];
    return Tag;
}

bool WriteAll(int Fd, const char *Data, std::size_t Size)
{
    while (Size > 0)
    {
        const ssize_t Written = ::write(Fd, Data, Size);
        if (Written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        Data += Written;
        Size -= static_cast<std::size_t>(Written);
    }
    return true;
}
} // namespace

TTempFile::~TTempFile()
{
    if (FFd >= 0)
        ::close(FFd);
    if (!FName.empty())
        ::unlinkat(FFolderFd, FName.c_str(), 0);
    if (FFolderFd >= 0)
        ::close(FFolderFd);
}

int TTempFile::Create(const std::string &TargetPath)
{
    TSplitPath Split = SplitPath(TargetPath);
    if (Split.Name.empty())
        return TargetPath.empty() ? ENOENT : EISDIR;
    FFolderFd = ::open(Split.Folder.empty() ? "." : Split.Folder.c_str(),
                       O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFolderFd < 0)
        return errno;
    // Told before the transfer, not after it at the rename.
    const long NameMax = ::fpathconf(FFolderFd, _PC_NAME_MAX);
    if (Split.Name.size() > static_cast<std::size_t>(NameMax > 0 ? NameMax : NAME_MAX))
        return ENAMETOOLONG;
    FTargetName = Split.Name;
    RemoveStaleTempFiles(FFolderFd);
    for (int Attempt = 0; Attempt < 100; ++Attempt)
    {
        std::string Name = TempFileName(Split.Name, ::getpid(), RandomTag());
        // 0666 through the umask and the folder's default ACL, as for any
        // file the user creates.
        const int Fd =
            ::openat(FFolderFd, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0)
        {
            FFd = Fd;
            FName = std::move(Name);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int TTempFile::Commit(bool Replace)
{
    if (::fsync(FFd) != 0)
        return errno;
    const int Fd = FFd;
    FFd = -1;
    if (::close(Fd) != 0)
        return errno;
    if (const int Error = PlaceFile(FFolderFd, FName, FTargetName, Replace); Error != 0)
        return Error;
    FName.clear();
    // The rename itself lasts through a crash only once the folder is synced;
    // the file is already in place, so a failure here changes nothing.
    ::fsync(FFolderFd);
    return 0;
}

TFileSink::TFileSink(int Fd) : FFd(Fd)
{
    FBuffer.reserve(WriteBufferSize);
}

bool TFileSink::Write(const char *Data, std::size_t Size)
{
    if (FError != 0)
        return false;
    if (FBuffer.size() + Size > WriteBufferSize && !Flush())
        return false;
    if (Size >= WriteBufferSize)
    {
        if (!WriteOut(Data, Size))
            return false;
    }
    else
    {
        FBuffer.insert(FBuffer.end(), Data, Data + Size);
    }
    FWritten += static_cast<std::int64_t>(Size);
    return true;
}

bool TFileSink::Flush()
{
    if (FError != 0)
        return false;
    if (!FBuffer.empty() && !WriteOut(FBuffer.data(), FBuffer.size()))
        return false;
    FBuffer.clear();
    return true;
}

bool TFileSink::WriteOut(const char *Data, std::size_t Size)
{
    if (!WriteAll(FFd, Data, Size))
    {
        FError = errno;
        return false;
    }
    FOnFile += static_cast<off_t>(Size);
    // The disk starts on each step while the rest still arrives, so the
    // fsync before the rename waits for the last step, not the whole file.
    if (FOnFile - FWrittenBack >= WritebackStep)
    {
        ::sync_file_range(FFd, FWrittenBack, FOnFile - FWrittenBack, SYNC_FILE_RANGE_WRITE);
        FWrittenBack = FOnFile;
    }
    return true;
}
