#include "download/SafeDownload.h"

#include "search/HTTPPlus.h"

#include "net/Address.h"

#include "download/PartFiles.h"

#include <QFile>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
constexpr std::size_t WriteBufferSize = 256 * 1024;
constexpr off_t WritebackStep = 8 * 1024 * 1024;

struct TPathParts
{
    std::string Folder; // "" for the current folder, else ends with "/"
    std::string Name;
};

TPathParts SplitPath(const std::string &Path)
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

// A hidden file beside the target that becomes the target only by Commit;
// otherwise it is removed when this object goes. The folder is held open, so
// a folder renamed meanwhile still loses the file.
class TTemporaryFile
{
public:
    TTemporaryFile() = default;
    TTemporaryFile(const TTemporaryFile &) = delete;
    TTemporaryFile &operator=(const TTemporaryFile &) = delete;

    ~TTemporaryFile()
    {
        if (FFd >= 0)
            ::close(FFd);
        if (!FName.empty())
            ::unlinkat(FFolderFd, FName.c_str(), 0);
        if (FFolderFd >= 0)
            ::close(FFolderFd);
    }

    // Gives errno on failure, 0 on success.
    int Create(const std::string &TargetPath)
    {
        TPathParts Parts = SplitPath(TargetPath);
        if (Parts.Name.empty())
            return TargetPath.empty() ? ENOENT : EISDIR;
        FFolderFd = ::open(Parts.Folder.empty() ? "." : Parts.Folder.c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFolderFd < 0)
            return errno;
        // Told before the transfer, not after it at the rename.
        const long NameMax = ::fpathconf(FFolderFd, _PC_NAME_MAX);
        if (Parts.Name.size() > static_cast<std::size_t>(NameMax > 0 ? NameMax : NAME_MAX))
            return ENAMETOOLONG;
        FTargetName = Parts.Name;
        RemoveStaleParts(FFolderFd);
        for (int Attempt = 0; Attempt < 100; ++Attempt)
        {
            std::string Name = PartFileName(Parts.Name, ::getpid(), RandomTag());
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

    int Descriptor() const { return FFd; }

    // Empties the file for the next response (after a redirect).
    int Reset()
    {
        if (::ftruncate(FFd, 0) != 0 || ::lseek(FFd, 0, SEEK_SET) != 0)
            return errno;
        return 0;
    }

    // Puts the data on disk and the file under the target's name; without
    // Replace a file that stands there is kept (EEXIST). Gives errno on
    // failure, 0 on success.
    int Commit(bool Replace)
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
        // The rename itself lasts through a crash only once the folder is
        // synced; the file is already in place, so a failure here changes
        // nothing.
        ::fsync(FFolderFd);
        return 0;
    }

private:
    int FFolderFd = -1;
    int FFd = -1;
    std::string FName; // the temporary file's, in the folder
    std::string FTargetName;
};

// Streams a body into the temporary file through a fixed buffer, so memory
// stays flat whatever the size.
class TFileSink : public THTTPSink
{
public:
    explicit TFileSink(int Fd) : FFd(Fd) { FBuffer.reserve(WriteBufferSize); }

    bool Write(const char *Data, std::size_t Size) override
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

    bool Flush()
    {
        if (FError != 0)
            return false;
        if (!FBuffer.empty() && !WriteOut(FBuffer.data(), FBuffer.size()))
            return false;
        FBuffer.clear();
        return true;
    }

    void Reset()
    {
        FBuffer.clear();
        FWritten = 0;
        FOnFile = 0;
        FWrittenBack = 0;
    }

    int Error() const { return FError; }
    std::int64_t Written() const { return FWritten; }

private:
    bool WriteOut(const char *Data, std::size_t Size)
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

    int FFd;
    std::vector<char> FBuffer;
    int FError = 0;
    std::int64_t FWritten = 0;
    off_t FOnFile = 0;      // bytes handed to the file
    off_t FWrittenBack = 0; // bytes whose writing to disk has been started
};

// Lets through only a body that may become the file: a redirect's or an
// error page's goes nowhere, and a file whose announced length the disk
// cannot hold is refused at its first bytes, not when the disk is full.
class TBodyGate : public THTTPSink
{
public:
    TBodyGate(THTTPSink &Inner, int Fd) : FInner(Inner), FFd(Fd) {}

    // The head of the response about to come; its first bytes are checked.
    void Expect(const std::vector<std::string> &Headers)
    {
        FHeaders = &Headers;
        FChecked = false;
        FPassing = false;
    }

    bool Write(const char *Data, std::size_t Size) override
    {
        if (!FChecked && FHeaders != nullptr)
        {
            FChecked = true;
            const int Status = StatusOf(*FHeaders);
            FPassing = Status >= 200 && Status <= 299;
            if (FPassing && !FitsFreeSpace(FFd, AnnouncedLength(*FHeaders)))
            {
                FRefused = true;
                return false;
            }
        }
        return !FPassing || FInner.Write(Data, Size);
    }

    bool Refused() const { return FRefused; }

private:
    static int StatusOf(const std::vector<std::string> &Headers)
    {
        try
        {
            return HeaderResultCode(Headers);
        }
        catch (const THeaderError &)
        {
            return 0;
        }
    }

    static std::int64_t AnnouncedLength(const std::vector<std::string> &Headers)
    {
        const std::string Value = HeaderValue(Headers, "Content-Length");
        std::int64_t Length = -1;
        const auto [End, Error] =
            std::from_chars(Value.data(), Value.data() + Value.size(), Length);
        if (Value.empty() || Error != std::errc() || End != Value.data() + Value.size())
            return -1;
        return Length;
    }

    THTTPSink &FInner;
    int FFd;
    const std::vector<std::string> *FHeaders = nullptr;
    bool FChecked = false;
    bool FPassing = false;
    bool FRefused = false;
};

bool IsRedirect(int Status)
{
    return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308;
}

TDownloadFailure FailureOf(THTTPOutcome Outcome)
{
    switch (Outcome)
    {
    case THTTPOutcome::Complete:
        return TDownloadFailure::None;
    case THTTPOutcome::NoConnection:
        return TDownloadFailure::NoConnection;
    case THTTPOutcome::TLSFailure:
        return TDownloadFailure::TLSFailure;
    case THTTPOutcome::NoStatusLine:
        return TDownloadFailure::NoStatusLine;
    case THTTPOutcome::TimedOut:
        return TDownloadFailure::TimedOut;
    case THTTPOutcome::BodyCutShort:
        return TDownloadFailure::CutShort;
    case THTTPOutcome::WriteFailed:
        return TDownloadFailure::CannotWrite;
    case THTTPOutcome::Cancelled:
        return TDownloadFailure::Cancelled;
    }
    return TDownloadFailure::Internal;
}

bool Raised(const std::atomic<bool> *Flag)
{
    return Flag != nullptr && Flag->load();
}
} // namespace

TDownloadResult DownloadToFile(const std::string &URL, const std::string &TargetPath,
                               const TDownloadOptions &Options)
{
    TDownloadResult Result;
    Result.URL = URL;
    Result.TargetFile = TargetPath;
    auto Fail = [&Result](TDownloadFailure Failure, int ErrorNumber = 0)
    {
        Result.Failure = Failure;
        Result.ErrorNumber = ErrorNumber;
        Result.BytesWritten = 0;
        return Result;
    };

    // Made before the transfer, so a folder that takes no file costs no download.
    TTemporaryFile Temporary;
    if (const int Error = Temporary.Create(TargetPath); Error != 0)
        return Fail(TDownloadFailure::CannotWrite, Error);
    TFileSink Sink(Temporary.Descriptor());
    TBodyGate Gate(Sink, Temporary.Descriptor());

    std::string Current = URL;
    for (int Followed = 0;; ++Followed)
    {
        if (Raised(Options.CancelFlag))
            return Fail(TDownloadFailure::Cancelled);

        THTTPSend HTTP(Options.ConnectTimeout, Options.ReceiveTimeout);
        HTTP.CancelFlag = Options.CancelFlag;
        HTTP.CAFile = Options.CAFile;
        HTTP.OnProgress = Options.OnProgress;
        Gate.Expect(HTTP.Headers);
        const THTTPOutcome Outcome = HTTP.HTTPMethod("GET", Current, &Gate);
        Result.Status = HTTP.ResultCode();

        if (Outcome == THTTPOutcome::WriteFailed && Gate.Refused())
            return Fail(TDownloadFailure::NoRoom);
        if (Outcome == THTTPOutcome::WriteFailed)
            return Fail(TDownloadFailure::CannotWrite, Sink.Error() != 0 ? Sink.Error() : EIO);
        if (Outcome != THTTPOutcome::Complete)
            return Fail(FailureOf(Outcome));
        if (Result.Status == 0)
            return Fail(TDownloadFailure::NoStatusLine);

        if (IsRedirect(Result.Status))
        {
            if (Followed == MaxRedirects)
                return Fail(TDownloadFailure::TooManyRedirects);
            const std::string Location = HeaderValue(HTTP.Headers, "Location");
            const auto Next = Location.empty() ? std::nullopt : ResolveAddress(Current, Location);
            if (!Next)
                return Fail(TDownloadFailure::BadRedirect);
            // The redirect's own body never reaches the target.
            Sink.Reset();
            if (const int Error = Temporary.Reset(); Error != 0)
                return Fail(TDownloadFailure::CannotWrite, Error);
            Current = *Next;
            continue;
        }
        if (Result.Status < 200 || Result.Status > 299)
            return Fail(TDownloadFailure::BadStatus);
        // No Range was asked for, so only a 200 with a body is the whole file:
        // 204 and 205 carry none, a 206 only a part.
        if (Result.Status != 200 || Sink.Written() == 0)
            return Fail(TDownloadFailure::NoFile);

        if (!Sink.Flush())
            return Fail(TDownloadFailure::CannotWrite, Sink.Error());
        if (const int Error = Temporary.Commit(Options.ReplaceExisting); Error != 0)
        {
            if (Error == EEXIST && !Options.ReplaceExisting)
                return Fail(TDownloadFailure::NameTaken);
            return Fail(TDownloadFailure::CannotWrite, Error);
        }
        Result.BytesWritten = Sink.Written();
        return Result;
    }
}

std::string TDownloadResult::Reason() const
{
    switch (Failure)
    {
    case TDownloadFailure::None:
        return "файл загружен";
    case TDownloadFailure::NoConnection:
        return "нет соединения с сервером";
    case TDownloadFailure::TLSFailure:
        return "не удалось установить защищённое соединение с сервером";
    case TDownloadFailure::TimedOut:
        return "сервер не отвечает";
    case TDownloadFailure::NoStatusLine:
        return "сервер не прислал ответа";
    case TDownloadFailure::CutShort:
        return "передача прервана";
    case TDownloadFailure::BadStatus:
        return "сервер ответил кодом " + std::to_string(Status);
    case TDownloadFailure::TooManyRedirects:
        return "слишком много перенаправлений";
    case TDownloadFailure::BadRedirect:
        return "сервер перенаправил загрузку, не указав верного адреса";
    case TDownloadFailure::CannotWrite:
        switch (ErrorNumber)
        {
        case ENOSPC:
        case EDQUOT:
            return "не удаётся записать файл: на диске нет места";
        case EFBIG:
            return "не удаётся записать файл: файл слишком велик";
        case EACCES:
        case EPERM:
        case EROFS:
            return "не удаётся записать файл: нет прав на запись в папку";
        case ENOENT:
        case ENOTDIR:
            return "не удаётся записать файл: папка не найдена";
        case EISDIR:
            return "не удаётся записать файл: под этим именем есть папка";
        case ENAMETOOLONG:
            return "не удаётся записать файл: слишком длинное имя";
        case EILSEQ:
        case EINVAL:
            return "не удаётся записать файл: такое имя недопустимо в этой папке";
        default:
            return "не удаётся записать файл";
        }
    case TDownloadFailure::NoFile:
        if (Status == 200)
            return "сервер прислал пустой ответ";
        if (Status == 206)
            return "сервер прислал только часть файла (код 206)";
        return "сервер не прислал файла (код " + std::to_string(Status) + ")";
    case TDownloadFailure::NoRoom:
        return "на диске не хватит места для файла";
    case TDownloadFailure::NameTaken:
        return "имя уже занято другим файлом";
    case TDownloadFailure::Cancelled:
        return "загрузка отменена";
    case TDownloadFailure::Internal:
        return "внутренняя ошибка программы";
    }
    return {};
}

QString TDownloadResult::Message() const
{
    const QString Path = QFile::decodeName(QByteArray::fromStdString(TargetFile));
    if (Succeeded())
        return QStringLiteral("Файл \"%1\" загружен").arg(Path);
    return QStringLiteral("Не удалось загрузить файл \"%1\": %2")
        .arg(Path, QString::fromStdString(Reason()));
}
