// ResumeToFile: Range requests against a stable ".part" beside the target.

#include "download/ResumeDownload.h"

#include "download/DownloadSteps.h"
#include "download/FileNames.h"
#include "download/FolderPlus.h"
#include "download/TempFile.h"
#include "search/HTTPPlus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <optional>

namespace
{
std::optional<std::int64_t> Number(const std::string &Text)
{
    if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos ||
        Text.size() > 18)
        return std::nullopt;
    return std::stoll(Text);
}

// "bytes FIRST-LAST/TOTAL": its first byte and the whole length.
std::optional<std::pair<std::int64_t, std::int64_t>> ContentRange(const std::string &Value)
{
    if (!Value.starts_with("bytes "))
        return std::nullopt;
    const auto Dash = Value.find('-');
    const auto Slash = Value.find('/');
    if (Dash == std::string::npos || Slash == std::string::npos || Dash > Slash)
        return std::nullopt;
    const auto First = Number(Value.substr(6, Dash - 6));
    const auto Last = Number(Value.substr(Dash + 1, Slash - Dash - 1));
    const auto Total = Number(Value.substr(Slash + 1));
    if (!First || !Last || !Total || *Last < *First || *Last + 1 != *Total)
        return std::nullopt;
    return std::pair(*First, *Total);
}

// Writes a response's body into the partial file: after what it holds when the
// server sends the rest, from the start when it sends the whole file, not
// at all for anything else. Decided at the body's first bytes, when the
// response's head is whole.
class TPartialSink : public THTTPSink
{
public:
    TPartialSink(int Fd, std::int64_t Have, std::optional<std::int64_t> Limit)
        : FFd(Fd), FHave(Have), FBody(Fd, Limit)
    {
    }

    void Begin(const std::vector<std::string> *Headers)
    {
        FHeaders = Headers;
        FDecided = false;
        FMismatch = false;
        FPassing = false;
        FWritten = 0;
        FFile.reset();
    }

    // The last response was a 206 that does not continue the partial file.
    bool Mismatched() const { return FMismatch; }

    bool Write(const char *Data, std::size_t Size) override
    {
        if (!FDecided && !Decide())
            return false;
        if (!FFile)
            return true; // a body that never reaches the file
        FWritten += static_cast<std::int64_t>(Size);
        return FBody.Holds(FOffset + FWritten) && FFile->Write(Data, Size);
    }

    // TooLarge or NoRoom when the body was refused.
    TDownloadFailure Refusal() const { return FBody.Refusal(); }
    // A 2xx that carries no file: not 200 or 206, or a 200 without a body.
    bool NoFile() const { return FDecided && FPassing && !FFile; }

    // Decides for a response whose body was empty.
    bool Finish()
    {
        if (!FDecided && !Decide())
            return false;
        return !FFile || FFile->Flush();
    }

    // Puts what came of a broken response into the partial file, for the next try.
    void Keep()
    {
        if (FFile)
            FFile->Flush();
    }

    int Error() const { return FError != 0 ? FError : FFile ? FFile->Error() : 0; }
    std::int64_t Offset() const { return FOffset; }
    // The length the server gave for the whole file, -1 when it gave none.
    std::int64_t Total() const { return FTotal; }
    std::int64_t Have() const { return FHave; }

private:
    bool Decide()
    {
        FDecided = true;
        const int Status = ReplyStatus(*FHeaders);
        FPassing = Status >= 200 && Status <= 299;
        if (!FPassing || (Status != 200 && Status != 206))
            return true;
        FTotal = -1;
        auto Range = ContentRange(HeaderValue(*FHeaders, "Content-Range"));
        if (Status == 206 && Range && Range->first == FHave)
        {
            FOffset = FHave;
            FTotal = Range->second;
        }
        else if (Status == 206)
        {
            // Some other range of the file: nothing of it can be placed.
            FMismatch = true;
            return true;
        }
        else
        {
            FOffset = 0;
            FTotal = AnnouncedLength(*FHeaders);
            FHave = 0;
            if (::ftruncate(FFd, 0) != 0)
            {
                FError = errno;
                return false;
            }
        }
        if (!FBody.Admits(FTotal, FOffset))
            return false;
        if (::lseek(FFd, FOffset, SEEK_SET) < 0)
        {
            FError = errno;
            return false;
        }
        FFile.emplace(FFd);
        return true;
    }

    int FFd;
    std::int64_t FHave;
    TBodyLimit FBody;
    std::int64_t FWritten = 0; // of this response's body
    const std::vector<std::string> *FHeaders = nullptr;
    bool FDecided = false;
    bool FPassing = false;
    bool FMismatch = false;
    std::optional<TFileSink> FFile;
    std::int64_t FOffset = 0;
    std::int64_t FTotal = -1;
    int FError = 0;
};

class TDescriptor
{
public:
    explicit TDescriptor(int Fd) : FFd(Fd) {}
    ~TDescriptor()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Get() const { return FFd; }
    int Close()
    {
        const int Fd = FFd;
        FFd = -1;
        return ::close(Fd) == 0 ? 0 : errno;
    }

private:
    int FFd;
};
} // namespace

std::string ResumeFilePath(const std::string &TargetPath)
{
    static const std::string Suffix = ".part";
    const auto Slash = TargetPath.rfind('/');
    const std::size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
    std::size_t End = TargetPath.size();
    // The same shortening every time, so a later run finds the partial file again.
    while (End - NameStart + Suffix.size() > static_cast<std::size_t>(MaxFileNameBytes) &&
           End > NameStart)
    {
        --End;
        while (End > NameStart && (static_cast<unsigned char>(TargetPath[End]) & 0xC0) == 0x80)
            --End;
    }
    return TargetPath.substr(0, End) + Suffix;
}

namespace
{
TDownloadResult ResumeSteps(const std::string &URL, const std::string &TargetPath,
                            const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    TDownloadResult Result;
    Result.URL = URL;
    Result.TargetFile = TargetPath;
    auto Fail = [&Result](TDownloadFailure Failure, int ErrorNumber = 0)
    { return Failed(Result, Failure, ErrorNumber); };
    auto FailTransfer = [&Result](THTTPOutcome Outcome) { return FailedTransfer(Result, Outcome); };

    const std::string PartialPath = ResumeFilePath(TargetPath);
    TDescriptor Partial(::open(PartialPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (Partial.Get() < 0)
        return Fail(TDownloadFailure::CannotWrite, errno);
    struct stat Info = {};
    if (::fstat(Partial.Get(), &Info) != 0)
        return Fail(TDownloadFailure::CannotWrite, errno);
    TPartialSink Sink(Partial.Get(), Info.st_size, Options.MaxFileSize);

    std::string Current = URL;
    for (int Followed = 0;; ++Followed)
    {
        if (Raised(Options.CancelFlag))
            return FailTransfer(THTTPOutcome::Cancelled);

        THTTPSend HTTP(Settings);
        HTTP.CancelFlag = Options.CancelFlag;
        if (Sink.Have() > 0)
            HTTP.Range = "bytes=" + std::to_string(Sink.Have()) + "-";
        if (Options.OnProgress)
        {
            // The bar counts what the partial file held already once the server sends the rest.
            HTTP.OnProgress = [&Options, &Sink](std::int64_t Received, std::int64_t Total)
            {
                const std::int64_t Offset = Sink.Offset();
                Options.OnProgress(Received + Offset, Total >= 0 ? Total + Offset : -1);
            };
        }
        Sink.Begin(&HTTP.Headers);
        const THTTPOutcome Outcome = HTTP.HTTPMethod("GET", Current, &Sink);
        Result.Status = HTTP.ResultCode();

        if (Outcome == THTTPOutcome::WriteFailed || Sink.Refusal() != TDownloadFailure::None)
            return FailedWrite(Result, Sink.Refusal(), Sink.Error());
        if (Outcome != THTTPOutcome::Complete)
        {
            Sink.Keep();
            return FailTransfer(Outcome);
        }
        if (Result.Status == 0)
            return FailTransfer(THTTPOutcome::NoStatusLine);
        // Decides what an empty body means too.
        if (!Sink.Finish())
            return FailedWrite(Result, Sink.Refusal(), Sink.Error());
        if (IsRedirect(Result.Status))
        {
            if (Followed == MaxRedirects)
                return Fail(TDownloadFailure::TooManyRedirects);
            const auto Next = RedirectTarget(HTTP.Headers, Current);
            if (!Next)
                return Fail(TDownloadFailure::BadRedirect);
            Current = *Next;
            continue;
        }
        if ((Sink.Mismatched() || Result.Status == 416) && Sink.Have() > 0)
        {
            // The partial file cannot be continued (the file may have changed): start over.
            if (::ftruncate(Partial.Get(), 0) != 0)
                return Fail(TDownloadFailure::CannotWrite, errno);
            Sink = TPartialSink(Partial.Get(), 0, Options.MaxFileSize);
            continue;
        }
        if (Result.Status < 200 || Result.Status > 299 || Sink.Mismatched())
            return Fail(TDownloadFailure::BadStatus);
        if (Sink.NoFile())
            return Fail(TDownloadFailure::NoFile);

        struct stat Done = {};
        if (::fsync(Partial.Get()) != 0 || ::fstat(Partial.Get(), &Done) != 0)
            return Fail(TDownloadFailure::CannotWrite, errno);
        if (Sink.Total() >= 0 && Done.st_size != Sink.Total())
        {
            // Not the file the server described: the next try starts afresh,
            // and a partial file that cannot be emptied is no use to it either.
            if (::ftruncate(Partial.Get(), 0) != 0)
                return Fail(TDownloadFailure::CannotWrite, errno);
            return FailTransfer(THTTPOutcome::BodyCutShort);
        }
        if (const int Error = Partial.Close(); Error != 0)
            return Fail(TDownloadFailure::CannotWrite, Error);
        if (Done.st_size == 0)
            return Fail(TDownloadFailure::NoFile);
        if (const int Error = PlaceFile(AT_FDCWD, PartialPath, TargetPath, Options.ReplaceExisting);
            Error != 0)
            return Fail(PlaceFailure(Error, Options.ReplaceExisting), Error);
        SyncFolderOf(TargetPath);
        Result.BytesWritten = Done.st_size;
        return Result;
    }
}
} // namespace

TDownloadResult ResumeToFile(const std::string &URL, const std::string &TargetPath,
                             const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    TDownloadResult Result = ResumeSteps(URL, TargetPath, Settings, Options);
    // A partial file is kept only when a later try can continue it.
    struct stat Info = {};
    const std::string PartialPath = ResumeFilePath(TargetPath);
    if (!Result.Succeeded() && ::stat(PartialPath.c_str(), &Info) == 0 &&
        (Info.st_size == 0 || Result.Failure == TDownloadFailure::TooLarge ||
         Result.Failure == TDownloadFailure::NameTaken))
        ::unlink(PartialPath.c_str());
    return Result;
}
