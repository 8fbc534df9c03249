// A download's life as named steps: each request, the check of how its
// transfer ended, the choice of what comes next, and putting the file in place.

#include "download/DownloadLoop.h"

#include "download/DownloadSteps.h"
#include "net/Address.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace
{
class TDownloadRun
{
public:
    TDownloadRun(const std::string &URL, const std::string &TargetPath,
                 const THTTPSettings &Settings, const TDownloadOptions &Options,
                 TBodyWriter &Writer)
        : FSettings(Settings), FOptions(Options), FWriter(Writer), FCurrent(URL)
    {
        FResult.URL = URL;
        FResult.TargetFile = TargetPath;
    }

    TDownloadResult Run();

private:
    enum class TTurn
    {
        Again, // a further request: a redirect followed, or the partial file started over
        Place, // the response is the file, or says why it is none
        Stop,  // the download failed; the result says why
    };

    THTTPOutcome Request(THTTPSend &HTTP);
    bool CheckTransfer(THTTPOutcome Outcome);
    TTurn NextTurn(const THTTPSend &HTTP, int Followed);
    TTurn Follow(const THTTPSend &HTTP, int Followed);
    void PutInPlace();

    TTurn Stop(TDownloadFailure Failure, int ErrorNumber = 0)
    {
        Failed(FResult, Failure, ErrorNumber);
        return TTurn::Stop;
    }

    const THTTPSettings &FSettings;
    const TDownloadOptions &FOptions;
    TBodyWriter &FWriter;
    std::string FCurrent; // the address of the next request
    TDownloadResult FResult;
};

TDownloadResult TDownloadRun::Run()
{
    // Before the transfer, so a folder that takes no file costs no download.
    int Error = 0;
    if (const TDownloadFailure Failure = FWriter.Open(Error); Failure != TDownloadFailure::None)
        return Failed(FResult, Failure, Error);
    if (FWriter.Held() > 0 && FOptions.OnResume)
        FOptions.OnResume(FWriter.Held(), !FWriter.Validator().empty());
    for (int Followed = 0;; ++Followed)
    {
        if (Raised(FOptions.CancelFlag))
            return FailedTransfer(FResult, THTTPOutcome::Cancelled);
        THTTPSend HTTP(FSettings);
        if (!CheckTransfer(Request(HTTP)))
            return FResult;
        switch (NextTurn(HTTP, Followed))
        {
        case TTurn::Again:
            continue;
        case TTurn::Place:
            PutInPlace();
            return FResult;
        case TTurn::Stop:
            return FResult;
        }
    }
}

THTTPOutcome TDownloadRun::Request(THTTPSend &HTTP)
{
    HTTP.CancelFlag = FOptions.CancelFlag;
    HTTP.Range = FWriter.Range();
    HTTP.IfRange = FWriter.Validator();
    if (FOptions.OnProgress)
    {
        // The bar counts what a partial file held already once the server sends the rest.
        HTTP.OnProgress = [this](std::int64_t Received, std::int64_t Total)
        {
            const std::int64_t Offset = FWriter.Offset();
            FOptions.OnProgress(Received + Offset, Total >= 0 ? Total + Offset : -1);
        };
    }
    FWriter.Begin(HTTP);
    const THTTPOutcome Outcome = HTTP.HTTPMethod("GET", FCurrent, &FWriter);
    FResult.Status = HTTP.ResultCode();
    return Outcome;
}

// How the transfer ended: false, with the result failed, when it did not
// bring a whole response whose body the writer took.
bool TDownloadRun::CheckTransfer(THTTPOutcome Outcome)
{
    if (Outcome == THTTPOutcome::WriteFailed || FWriter.Refusal() != TDownloadFailure::None)
    {
        FailedWrite(FResult, FWriter.Refusal(), FWriter.Error()).RefusedSize =
            FWriter.RefusedSize();
        return false;
    }
    if (Outcome != THTTPOutcome::Complete)
    {
        FWriter.Keep();
        FailedTransfer(FResult, Outcome);
        return false;
    }
    if (FResult.Status == 0)
    {
        FailedTransfer(FResult, THTTPOutcome::NoStatusLine);
        return false;
    }
    if (!FWriter.Finish())
    {
        FailedWrite(FResult, FWriter.Refusal(), FWriter.Error()).RefusedSize =
            FWriter.RefusedSize();
        return false;
    }
    return true;
}

// The redirect rule and the status rules.
TDownloadRun::TTurn TDownloadRun::NextTurn(const THTTPSend &HTTP, int Followed)
{
    const int Status = FResult.Status;
    if (IsRedirect(Status))
        return Follow(HTTP, Followed);
    if (FWriter.Placement() == TPlacement::Whole)
        return TTurn::Place;
    if (FWriter.MustStartOver(Status))
    {
        // The partial file cannot be continued (the file may have changed): start over.
        if (const int Error = FWriter.Restart(); Error != 0)
            return Stop(TDownloadFailure::CannotWrite, Error);
        return TTurn::Again;
    }
    if (Status < 200 || Status > 299 || FWriter.Placement() == TPlacement::Mismatched ||
        FWriter.Placement() == TPlacement::Changed)
        return Stop(TDownloadFailure::BadStatus);
    return TTurn::Place;
}

// The redirect's own body never reached the file.
TDownloadRun::TTurn TDownloadRun::Follow(const THTTPSend &HTTP, int Followed)
{
    if (Followed == MaxRedirects)
        return Stop(TDownloadFailure::TooManyRedirects);
    const std::optional<std::string> &Location = HTTP.ReplyHead().Location;
    const std::optional<std::string> Next =
        Location && !Location->empty() ? ResolveAddress(FCurrent, *Location) : std::nullopt;
    if (!Next)
        return Stop(TDownloadFailure::BadRedirect);
    FCurrent = *Next;
    return TTurn::Again;
}

void TDownloadRun::PutInPlace()
{
    // No Range was asked for a new file, so only a 200 with a body is the whole
    // file there: 204 and 205 carry none, a 206 only a range of it.
    if (!FWriter.HoldsFile())
    {
        Failed(FResult, TDownloadFailure::NoFile);
        return;
    }
    if (const int Error = FWriter.Sync(); Error != 0)
    {
        Failed(FResult, TDownloadFailure::CannotWrite, Error);
        return;
    }
    if (!FWriter.Complete())
    {
        // Not the file the server described: the next try starts afresh, and
        // a partial file that cannot be emptied is no use to it either.
        if (const int Error = FWriter.StartOver(); Error != 0)
            Failed(FResult, TDownloadFailure::CannotWrite, Error);
        else
            FailedTransfer(FResult, THTTPOutcome::BodyCutShort);
        return;
    }
    if (const int Error = FWriter.Commit(FOptions.ReplaceExisting); Error != 0)
    {
        Failed(FResult, PlaceFailure(Error, FOptions.ReplaceExisting), Error);
        return;
    }
    FResult.BytesWritten = FWriter.Size();
}
} // namespace

TDownloadResult RunDownload(const std::string &URL, const std::string &TargetPath,
                            const THTTPSettings &Settings, const TDownloadOptions &Options,
                            TBodyPolicy Policy)
{
    TBodyWriter Writer(Policy, TargetPath, Options);
    TDownloadResult Result = TDownloadRun(URL, TargetPath, Settings, Options, Writer).Run();
    if (!Result.Succeeded())
        Writer.Abandon(Result);
    return Result;
}

TDownloadResult RunDownloadToOutput(const std::string &URL, const THandle &Output,
                                    const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    TBodyWriter Writer(Output, Options);
    TDownloadResult Result = TDownloadRun(URL, "-", Settings, Options, Writer).Run();
    if (!Result.Succeeded())
        Writer.Keep(); // what came goes out, as after a broken transfer
    Result.BytesSent = Writer.Sent();
    return Result;
}
