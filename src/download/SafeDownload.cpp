// DownloadToFile: one download from its address to a complete file under the
// target's name, following redirects, or nothing.

#include "download/SafeDownload.h"

#include "download/DownloadSteps.h"
#include "download/TempFile.h"
#include "search/HTTPPlus.h"

#include <optional>

namespace
{
// Lets through only a body that may become the file: a redirect's or an
// error page's goes nowhere, and a file whose announced length the disk
// cannot hold is refused at its first bytes, not when the disk is full. So is
// one announced above the size limit, and one that grows past it is stopped.
class TBodyGate : public THTTPSink
{
public:
    TBodyGate(THTTPSink &Inner, int Fd, std::optional<std::int64_t> Limit)
        : FInner(Inner), FBody(Fd, Limit)
    {
    }

    // The head of the response about to come; its first bytes are checked.
    void Expect(const std::vector<std::string> &Headers)
    {
        FHeaders = &Headers;
        FChecked = false;
        FPassing = false;
        FWritten = 0;
    }

    bool Write(const char *Data, std::size_t Size) override
    {
        if (!FChecked && FHeaders != nullptr)
        {
            FChecked = true;
            const int Status = ReplyStatus(*FHeaders);
            FPassing = Status >= 200 && Status <= 299;
            if (FPassing && !FBody.Admits(AnnouncedLength(*FHeaders), 0))
                return false;
        }
        if (!FPassing)
            return true;
        FWritten += static_cast<std::int64_t>(Size);
        return FBody.Holds(FWritten) && FInner.Write(Data, Size);
    }

    // TooLarge or NoRoom when the body was refused.
    TDownloadFailure Refusal() const { return FBody.Refusal(); }

private:
    THTTPSink &FInner;
    TBodyLimit FBody;
    const std::vector<std::string> *FHeaders = nullptr;
    bool FChecked = false;
    bool FPassing = false;
    std::int64_t FWritten = 0; // of this response's body
};

} // namespace

TDownloadResult DownloadToFile(const std::string &URL, const std::string &TargetPath,
                               const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    TDownloadResult Result;
    Result.URL = URL;
    Result.TargetFile = TargetPath;
    auto Fail = [&Result](TDownloadFailure Failure, int ErrorNumber = 0)
    { return Failed(Result, Failure, ErrorNumber); };
    auto FailTransfer = [&Result](THTTPOutcome Outcome) { return FailedTransfer(Result, Outcome); };

    // Made before the transfer, so a folder that takes no file costs no download.
    TTempFile Temporary;
    if (const int Error = Temporary.Create(TargetPath); Error != 0)
        return Fail(TDownloadFailure::CannotWrite, Error);
    TFileSink Sink(Temporary.Descriptor());
    TBodyGate Gate(Sink, Temporary.Descriptor(), Options.MaxFileSize);

    std::string Current = URL;
    for (int Followed = 0;; ++Followed)
    {
        if (Raised(Options.CancelFlag))
            return FailTransfer(THTTPOutcome::Cancelled);

        THTTPSend HTTP(Settings);
        HTTP.CancelFlag = Options.CancelFlag;
        HTTP.OnProgress = Options.OnProgress;
        Gate.Expect(HTTP.Headers);
        const THTTPOutcome Outcome = HTTP.HTTPMethod("GET", Current, &Gate);
        Result.Status = HTTP.ResultCode();

        if (Outcome == THTTPOutcome::WriteFailed)
            return FailedWrite(Result, Gate.Refusal(), Sink.Error());
        if (Outcome != THTTPOutcome::Complete)
            return FailTransfer(Outcome);
        if (Result.Status == 0)
            return FailTransfer(THTTPOutcome::NoStatusLine);

        if (IsRedirect(Result.Status))
        {
            if (Followed == MaxRedirects)
                return Fail(TDownloadFailure::TooManyRedirects);
            const auto Next = RedirectTarget(HTTP.Headers, Current);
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
        // 204 and 205 carry none, a 206 only a range of it.
        if (Result.Status != 200 || Sink.Written() == 0)
            return Fail(TDownloadFailure::NoFile);

        if (!Sink.Flush())
            return Fail(TDownloadFailure::CannotWrite, Sink.Error());
        if (const int Error = Temporary.Commit(Options.ReplaceExisting); Error != 0)
            return Fail(PlaceFailure(Error, Options.ReplaceExisting), Error);
        Result.BytesWritten = Sink.Written();
        return Result;
    }
}
