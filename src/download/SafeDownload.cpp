#include "download/SafeDownload.h"

#include "search/HTTPPlus.h"

#include "net/Address.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
// Keeps the temporary name within NAME_MAX however long the target's name is.
constexpr std::size_t MaxNameStem = 200;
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
// otherwise it is removed when this object goes.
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
        if (!FPath.empty())
            ::unlink(FPath.c_str());
    }

    // Gives errno on failure, 0 on success.
    int Create(const std::string &TargetPath)
    {
        TPathParts Parts = SplitPath(TargetPath);
        if (Parts.Name.empty())
            return TargetPath.empty() ? ENOENT : EISDIR;
        const std::string Stem = Parts.Name.substr(0, MaxNameStem);
        for (int Attempt = 0; Attempt < 100; ++Attempt)
        {
            std::string Path = Parts.Folder + "." + Stem + "." + RandomTag() + ".part";
            // 0666 through the umask and the folder's default ACL, as for any
            // file the user creates.
            const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (Fd >= 0)
            {
                FFd = Fd;
                FPath = std::move(Path);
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

    // Puts the data on disk and the file under TargetPath. Gives errno on
    // failure, 0 on success.
    int Commit(const std::string &TargetPath)
    {
        if (::fsync(FFd) != 0)
            return errno;
        const int Fd = FFd;
        FFd = -1;
        if (::close(Fd) != 0)
            return errno;
        if (::rename(FPath.c_str(), TargetPath.c_str()) != 0)
            return errno;
        FPath.clear();
        SyncFolder(TargetPath);
        return 0;
    }

private:
    // The rename itself lasts through a crash only once the folder is synced;
    // the file is already in place, so a failure here changes nothing.
    static void SyncFolder(const std::string &TargetPath)
    {
        const TPathParts Parts = SplitPath(TargetPath);
        const std::string Folder = Parts.Folder.empty() ? "." : Parts.Folder;
        const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (Fd >= 0)
        {
            ::fsync(Fd);
            ::close(Fd);
        }
    }

    int FFd = -1;
    std::string FPath;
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
    case THTTPOutcome::MalformedReply:
        return TDownloadFailure::MalformedReply;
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

    std::string Current = URL;
    for (int Followed = 0;; ++Followed)
    {
        if (Raised(Options.CancelFlag))
            return Fail(TDownloadFailure::Cancelled);

        THTTPSend HTTP(Options.ConnectTimeout, Options.ReceiveTimeout);
        HTTP.CancelFlag = Options.CancelFlag;
        HTTP.CAFile = Options.CAFile;
        HTTP.OnProgress = Options.OnProgress;
        const THTTPOutcome Outcome = HTTP.HTTPMethod("GET", Current, &Sink);
        Result.Status = HTTP.ResultCode();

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

        if (!Sink.Flush())
            return Fail(TDownloadFailure::CannotWrite, Sink.Error());
        if (const int Error = Temporary.Commit(TargetPath); Error != 0)
            return Fail(TDownloadFailure::CannotWrite, Error);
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
    case TDownloadFailure::MalformedReply:
        return "сервер прислал неверный ответ";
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
        default:
            return "не удаётся записать файл";
        }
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
