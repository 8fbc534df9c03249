// The platform unit on POSIX systems (Linux first).

#include "platform/Platform.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <limits.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace
{
int Fd(const THandle &Handle)
{
    return Handle.Native();
}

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
    if (S_ISDIR(Info.st_mode))
        return EISDIR;
    if (!S_ISREG(Info.st_mode))
        return ENODEV;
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
    const int Result = ::close(std::exchange(FNative, -1));
    return Result == 0 || errno == EINTR ? 0 : errno;
}

std::size_t NameStart(const std::string &Path)
{
    const auto Separator = Path.rfind('/');
    return Separator == std::string::npos ? 0 : Separator + 1;
}

TProcessId ThisProcess()
{
    return ::getpid();
}

void MarkRunning(const char *) {}

bool ProcessEnded(TProcessId Process)
{
    if (Process <= 0 || Process > INT_MAX)
        return false;
    return ::kill(static_cast<pid_t>(Process), 0) != 0 && errno == ESRCH;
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
    const int Flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (Create ? O_CREAT : 0);
    THandle Opened;
    if (const int Error = Adopt(::openat(Fd(Folder), Name.c_str(), Flags, 0666), Opened);
        Error != 0)
        return Error == ENXIO ? ENODEV : Error; // a socket, or a FIFO nobody reads
    struct stat Info = {};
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
        Identity.Device =
            (static_cast<std::uint64_t>(Extended.stx_dev_major) << 32) | Extended.stx_dev_minor;
        Identity.Node = Extended.stx_ino;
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
    const unsigned long long Free = static_cast<unsigned long long>(Info.f_bavail) *
                                    static_cast<unsigned long long>(Info.f_frsize);
    return Free > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX
                                                             : static_cast<std::int64_t>(Free);
}

namespace
{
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

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

int GuardStandardStreams()
{
    for (const int Stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    {
        if (::fcntl(Stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The way opposite to the stream's, so that using it fails as a
        // closed stream does rather than reading nothing or writing nowhere.
        const int Way = Stream == STDIN_FILENO ? O_WRONLY : O_RDONLY;
        const int StandIn = ::open("/dev/null", Way | O_NOCTTY);
        if (StandIn == -1)
            return errno;
        // The lowest free number: the stream's own, as those below it are open.
        if (StandIn != Stream)
        {
            const int Placed = ::dup2(StandIn, Stream);
            const int Error = errno;
            ::close(StandIn);
            if (Placed == -1)
                return Error;
        }
    }
    return 0;
}

void PrepareStandardStreams() {}

std::size_t WriteText(std::FILE *Stream, std::string_view Text)
{
    return std::fwrite(Text.data(), 1, Text.size(), Stream);
}

int FlushText(std::FILE *Stream)
{
    return std::fflush(Stream);
}

bool IsTerminal(std::FILE *Stream)
{
    return ::isatty(::fileno(Stream)) == 1;
}

bool ReadsCursorMoves(std::FILE *Stream)
{
    return IsTerminal(Stream);
}

std::optional<int> TerminalWidth(std::FILE *Stream)
{
    winsize Size = {};
    if (::ioctl(::fileno(Stream), TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0)
        return Size.ws_col;
    return std::nullopt;
}

int CharacterColumns(char32_t Code)
{
    return ::wcwidth(static_cast<wchar_t>(Code));
}

namespace
{
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// iconv: with //TRANSLIT it writes a look-alike for a letter the locale's
// codeset lacks (a Cyrillic title in a Latin-1 terminal) where a codec gives
// only "?"; it also knows every name nl_langinfo can give.
std::optional<std::string> Convert(void *Handle, std::string_view Input)
{
    auto *Converter = static_cast<iconv_t>(Handle);
    iconv(Converter, nullptr, nullptr, nullptr, nullptr);
    std::string Output(Input.size() * 4 + 16, '\0');
    char *In = const_cast<char *>(Input.data());
    std::size_t InLeft = Input.size();
    char *Out = Output.data();
    std::size_t OutLeft = Output.size();
    while (InLeft > 0)
    {
        if (iconv(Converter, &In, &InLeft, &Out, &OutLeft) != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
        {
            const std::size_t Used = Output.size() - OutLeft;
            Output.resize(Output.size() * 2);
            Out = Output.data() + Used;
            OutLeft = Output.size() - Used;
            continue;
        }
        return std::nullopt;
    }
    if (iconv(Converter, nullptr, nullptr, &Out, &OutLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    Output.resize(Output.size() - OutLeft);
    return Output;
}
} // namespace

TLocalCodeset::TLocalCodeset()
{
    const char *Codeset = nl_langinfo(CODESET);
    if (Codeset == nullptr || *Codeset == '\0' || std::strcmp(Codeset, "UTF-8") == 0)
        return;
    const std::string Translit = std::string(Codeset) + "//TRANSLIT";
    iconv_t To = iconv_open(Translit.c_str(), "UTF-8");
    iconv_t From = iconv_open("UTF-8", Codeset);
    if (To == NoConverter || From == NoConverter)
    {
        if (To != NoConverter)
            iconv_close(To);
        if (From != NoConverter)
            iconv_close(From);
        return;
    }
    FTo = To;
    FFrom = From;
}

TLocalCodeset::~TLocalCodeset()
{
    if (FTo != nullptr)
        iconv_close(static_cast<iconv_t>(FTo));
    if (FFrom != nullptr)
        iconv_close(static_cast<iconv_t>(FFrom));
}

std::optional<std::string> TLocalCodeset::FromUtf8(std::string_view Text) const
{
    return FTo == nullptr ? std::string(Text) : Convert(FTo, Text);
}

std::optional<std::string> TLocalCodeset::ToUtf8(std::string_view Bytes) const
{
    return FFrom == nullptr ? std::string(Bytes) : Convert(FFrom, Bytes);
}

namespace
{
// Every signal whose default would end the program with its temporary files
// left behind, but for SIGPIPE and SIGXFSZ, which are ignored.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

void InstallEndHandler(void (*Handler)(int), int Flags)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction Action = {};
    Action.sa_handler = Handler;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESETHAND | Flags;
    for (const int Signal : EndingSignals)
        sigaction(Signal, &Action, nullptr);
}

// The handler may only write: the byte wakes the event loop's thread.
int EndingPipe[2] = {-1, -1};

extern "C" void OnEndingByPipe(int Signal)
{
    const int Saved = errno;
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    [[maybe_unused]] const ssize_t Written = ::write(EndingPipe[1], &Byte, 1);
    errno = Saved;
}
} // namespace

void WatchEndings(void (*OnEnd)(int Signal))
{
    InstallEndHandler(OnEnd, 0);
}

int WatchEndingsByDescriptor()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    if (::pipe2(EndingPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    InstallEndHandler(OnEndingByPipe, SA_RESTART);
    return EndingPipe[0];
}

int TakeEnding()
{
    int Signal = 0;
    unsigned char Byte = 0;
    while (EndingPipe[0] >= 0 && ::read(EndingPipe[0], &Byte, 1) == 1)
    {
        if (Signal == 0)
            Signal = Byte;
    }
    return Signal;
}

void StopWatchingEndings()
{
    for (const int Signal : EndingSignals)
        std::signal(Signal, SIG_DFL);
    for (int &End : EndingPipe)
    {
        if (End >= 0)
            ::close(End);
        End = -1;
    }
}

TSocket OpenSocket(int Family, int Type, int Protocol)
{
    return ::socket(Family, Type | SOCK_CLOEXEC, Protocol);
}

int CloseSocket(TSocket Socket)
{
    return ::close(static_cast<int>(Socket));
}

std::optional<TReceiveFacts> ReceiveFacts(TSocket Socket)
{
    tcp_info Info{};
    socklen_t Size = sizeof Info;
    if (::getsockopt(static_cast<int>(Socket), IPPROTO_TCP, TCP_INFO, &Info, &Size) != 0 ||
        Info.tcpi_state != TCP_ESTABLISHED)
        return std::nullopt;
    return TReceiveFacts{static_cast<std::int64_t>(Info.tcpi_last_data_recv), std::nullopt};
}

std::optional<std::uint64_t> UnreadBytes(TSocket Socket)
{
    int Count = 0;
    if (::ioctl(static_cast<int>(Socket), FIONREAD, &Count) != 0 || Count < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(Count);
}

bool ParseNumericAddress(int Family, const std::string &Text, unsigned char *Bytes)
{
    return ::inet_pton(Family == 6 ? AF_INET6 : AF_INET, Text.c_str(), Bytes) == 1;
}

void MakeStandardOutputBinary() {}

int DuplicateStandardOutput(THandle &Output)
{
    // Open to read only: closed when the program started (its stand-in), or
    // made so by the user; its first write would fail only once a body came.
    const int Flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (Flags == -1)
        return errno;
    if ((Flags & O_ACCMODE) == O_RDONLY)
        return EBADF;
    return Adopt(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0), Output);
}
