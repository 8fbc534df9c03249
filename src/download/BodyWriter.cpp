// The writer of a download's body: the placement at a body's first bytes,
// the limits it keeps, and the last steps through its target.

#include "download/BodyWriter.h"

#include <cerrno>
#include <functional>

TBodyWriter::TBodyWriter(TBodyPolicy Policy, TBodyTarget &Target, const TDownloadOptions &Options)
    : FPolicy(Policy), FTarget(Target), FOptions(Options), FBody(Options.MaxFileSize)
{
}

std::string TBodyWriter::Range() const
{
    const std::int64_t Held = FTarget.Held().Bytes;
    return Held > 0 ? "bytes=" + std::to_string(Held) + "-" : std::string();
}

void TBodyWriter::Begin()
{
    FHead = {};
    FPlaced = {};
    FSink.reset();
    FWritten = 0;
}

// An interim head is followed by the final one, which replaces it.
void TBodyWriter::HeadEnded(const TReplyHead &Head)
{
    FHead = Head;
}

bool TBodyWriter::Write(const char *Data, std::size_t Size)
{
    if (FPlaced.Where == TPlacement::Undecided && !Decide())
        return false;
    if (!FSink)
        return true; // a body that never reaches the file
    FWritten += static_cast<std::int64_t>(Size);
    return FBody.Holds(FPlaced.Offset + FWritten) && FSink->Write(Data, Size);
}

bool TBodyWriter::Finish()
{
    return FPlaced.Where != TPlacement::Undecided || Decide();
}

void TBodyWriter::Keep()
{
    if (FSink)
        FSink->Flush();
}

int TBodyWriter::Error() const
{
    return FError != 0 ? FError : FSink ? FSink->Error() : 0;
}

bool TBodyWriter::Decide()
{
    FPlaced = Placement(FHead, FTarget.Held(), FPolicy);
    const TPlacement Where = FPlaced.Where;
    if (Where != TPlacement::FromStart && Where != TPlacement::Continued)
        return true; // a 416 that says the file is whole brings none of it
    if (FPlaced.Unchecked && FOptions.OnUnchecked)
        FOptions.OnUnchecked();
    if (Where == TPlacement::FromStart && (FError = Restart()) != 0)
        return false;
    if (!FBody.Admits(FPlaced.Total, FTarget.Fits(FPlaced.Total - FPlaced.Offset)))
        return false;
    if ((FError = FTarget.WriteAt(FPlaced.Offset, FHead)) != 0)
        return false;
    FSink.emplace(FTarget.File());
    return true;
}

bool TBodyWriter::MustStartOver() const
{
    const TPlacement Where = FPlaced.Where;
    return (Where == TPlacement::Mismatched || Where == TPlacement::Changed ||
            (FHead.Status == 416 && Where != TPlacement::Whole)) &&
           FTarget.Held().Bytes > 0;
}

int TBodyWriter::StartOver()
{
    return FTarget.Restart();
}

int TBodyWriter::Restart()
{
    if (FTarget.Held().Bytes > 0 && FOptions.OnStartOver)
        FOptions.OnStartOver();
    return StartOver();
}

bool TBodyWriter::HoldsFile() const
{
    const TPlacement Where = FPlaced.Where;
    const bool Whole = (Where == TPlacement::FromStart && FHead.Status == 200) ||
                       Where == TPlacement::Continued || Where == TPlacement::Whole;
    return Whole && FPlaced.Offset + FWritten > 0;
}

int TBodyWriter::Commit(bool Replace)
{
    const int Error = FTarget.Commit(Replace);
    FSize += FTarget.Tagged().Growth;
    return Error;
}

int TBodyWriter::Sync()
{
    // The partial file's bytes are all there is of a file that is whole already.
    if (FPlaced.Where != TPlacement::Whole && (!FSink || !FSink->Flush()))
        return FSink ? FSink->Error() : EIO;
    return FTarget.Sync(FWritten, FSize);
}
