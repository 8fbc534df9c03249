// DownloadToFile: one download from its address to a complete file under the
// target's name, following redirects, or nothing.

#include "download/SafeDownload.h"

#include "download/TempFile.h"
#include "net/Address.h"
#include "search/HTTPPlus.h"

#include <cerrno>

namespace
{
bool IsRedirect(int Status)
{
    return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308;
}

bool Raised(const std::atomic<bool> *Flag)
{
    return Flag != nullptr && Flag->load();
}
} // namespace

TDownloadResult DownloadToFile(const std::string &URL, const std::string &TargetPath,
                               const THTTPSettings &Settings, const TDownloadOptions &Options)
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
    auto FailTransfer = [&Result, &Fail](THTTPOutcome Outcome)
    {
        Result.Outcome = Outcome;
        return Fail(TDownloadFailure::Transfer);
    };

    // Made before the transfer, so a folder that takes no file costs no download.
    TTempFile Temporary;
    if (const int Error = Temporary.Create(TargetPath); Error != 0)
        return Fail(TDownloadFailure::CannotWrite, Error);
    TFileSink Sink(Temporary.Descriptor());
    std::optional<TLimitSink> Limit;
    if (Options.MaxFileSize)
        Limit.emplace(Sink, *Options.MaxFileSize);

    std::string Current = URL;
    for (int Followed = 0;; ++Followed)
    {
        if (Raised(Options.CancelFlag))
            return FailTransfer(THTTPOutcome::Cancelled);

        THTTPSend HTTP(Settings);
        HTTP.CancelFlag = Options.CancelFlag;
        HTTP.OnProgress = Options.OnProgress;
        if (Limit)
            Limit->Begin(&HTTP.Headers);
        const THTTPOutcome Outcome =
            HTTP.HTTPMethod("GET", Current, Limit ? static_cast<THTTPSink *>(&*Limit) : &Sink);
        Result.Status = HTTP.ResultCode();

        if (Limit && Limit->Exceeded())
            return Fail(TDownloadFailure::TooLarge);
        if (Outcome == THTTPOutcome::WriteFailed)
            return Fail(TDownloadFailure::CannotWrite, Sink.Error() != 0 ? Sink.Error() : EIO);
        if (Outcome != THTTPOutcome::Complete)
            return FailTransfer(Outcome);
        if (Result.Status == 0)
            return FailTransfer(THTTPOutcome::NoStatusLine);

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
