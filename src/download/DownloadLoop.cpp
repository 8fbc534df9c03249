// A download's life as named steps: each request, the check of how its
// transfer ended, the choice of what comes next, and putting the file in place.

#include "download/DownloadLoop.h"
#include "download/OutputDownload.h"

#include "download/BodyWriter.h"
#include "download/DownloadSteps.h"
#include "download/NewFileTarget.h"
#include "download/OutputTarget.h"
#include "download/PartialFileTarget.h"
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

    THTTPOutcome Request();
    bool CheckTransfer(THTTPOutcome Outcome);
    TTurn NextTurn(int Followed);
    TTurn Follow(int Followed);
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
    if (const THeld &Held = FWriter.Held(); Held.Bytes > 0 && FOptions.OnResume)
        FOptions.OnResume(Held.Bytes, !Held.Validator.empty());
    for (int Followed = 0;; ++Followed)
    {
        if (Raised(FOptions.CancelFlag))
            return FailedTransfer(FResult, THTTPOutcome::Cancelled);
        if (!CheckTransfer(Request()))
            return FResult;
        switch (NextTurn(Followed))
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

THTTPOutcome TDownloadRun::Request()
{
    THTTPSend HTTP(FSettings);
    HTTP.CancelFlag = FOptions.CancelFlag;
    HTTP.Range = FWriter.Range();
    HTTP.IfRange = FWriter.Held().Validator;
    if (FOptions.OnProgress)
    {
        // The bar counts what a partial file held already once the server sends
        // the rest, and nothing of a body that goes nowhere (a redirect's, an
        // error page's): the head has been weighed by the first report.
        HTTP.OnProgress = [this](std::int64_t Received, std::int64_t Total)
        {
            if (FWriter.Placed() != TPlacement::FromStart &&
                FWriter.Placed() != TPlacement::Continued)
                return;
            const std::int64_t Offset = FWriter.Offset();
            FOptions.OnProgress(Received + Offset, Total >= 0 ? Total + Offset : -1);
        };
    }
    FWriter.Begin();
    const THTTPOutcome Outcome = HTTP.HTTPMethod("GET", FCurrent, &FWriter);
    FResult.Status = FWriter.Head().Status;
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
TDownloadRun::TTurn TDownloadRun::NextTurn(int Followed)
{
    const int Status = FResult.Status;
    if (IsRedirect(Status))
        return Follow(Followed);
    if (FWriter.Placed() == TPlacement::Whole)
        return TTurn::Place;
    if (FWriter.MustStartOver())
    {
        // The partial file cannot be continued (the file may have changed): start over.
        if (const int Error = FWriter.Restart(); Error != 0)
            return Stop(TDownloadFailure::CannotWrite, Error);
        return TTurn::Again;
    }
    if (Status < 200 || Status > 299 || FWriter.Placed() == TPlacement::Mismatched ||
        FWriter.Placed() == TPlacement::Changed)
        return Stop(TDownloadFailure::BadStatus);
    return TTurn::Place;
}

// The redirect's own body never reached the file.
TDownloadRun::TTurn TDownloadRun::Follow(int Followed)
{
    if (Followed == MaxRedirects)
        return Stop(TDownloadFailure::TooManyRedirects);
    const std::optional<std::string> &Location = FWriter.Head().Location;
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
    FResult.Tagging = FWriter.Tagging();
}

// The one run of a download onto Target, and what becomes of the target after a failure.
TDownloadResult RunOnto(const std::string &URL, const std::string &TargetPath,
                        const THTTPSettings &Settings, const TDownloadOptions &Options,
                        TBodyPolicy Policy, TBodyTarget &Target)
{
    TBodyWriter Writer(Policy, Target, Options);
    TDownloadResult Result = TDownloadRun(URL, TargetPath, Settings, Options, Writer).Run();
    if (!Result.Succeeded())
    {
        Writer.Keep(); // what came stays for the next try, or goes out
        Writer.Abandon(Result);
    }
    if (Policy == TBodyPolicy::Output)
        Result.BytesSent = Writer.Sent();
    return Result;
}
} // namespace

TDownloadResult RunDownload(const std::string &URL, const std::string &TargetPath,
                            const THTTPSettings &Settings, const TDownloadOptions &Options,
                            TBodyPolicy Policy)
{
    if (Policy == TBodyPolicy::PartialFile)
    {
        TPartialFileTarget Target(TargetPath, Options.Within, Options.KeepPartialFiles,
                                  Options.Tags);
        return RunOnto(URL, TargetPath, Settings, Options, Policy, Target);
    }
    TNewFileTarget Target(TargetPath, Options.Within, Options.Tags);
    return RunOnto(URL, TargetPath, Settings, Options, TBodyPolicy::NewFile, Target);
}

TDownloadResult DownloadToOutput(const std::string &URL, const THandle &Output,
                                 const THTTPSettings &Settings, const TDownloadOptions &Options)
{
    TOutputTarget Target(Output);
    return RunOnto(URL, "-", Settings, Options, TBodyPolicy::Output, Target);
}
