// The writer of a download's body: the file it opens, the decision at a
// body's first bytes, and the last step that puts the file in place.

#include "download/BodyWriter.h"

#include "download/FolderPlus.h"
#include "download/ResumeDownload.h"
#include "net/HTTPPlus.h"
#include "net/TextPlus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace
{
struct TContentRange
{
    std::int64_t First;
    std::int64_t Total;
};

// "bytes FIRST-LAST/TOTAL" of a range that runs to the file's end.
std::optional<TContentRange> ContentRange(std::string_view Value)
{
    if (!Value.starts_with("bytes "))
        return std::nullopt;
    const auto Dash = Value.find('-');
    const auto Slash = Value.find('/');
    if (Dash == std::string_view::npos || Slash == std::string_view::npos || Dash > Slash)
        return std::nullopt;
    const auto First = DigitsNumber(Value.substr(6, Dash - 6));
    const auto Last = DigitsNumber(Value.substr(Dash + 1, Slash - Dash - 1));
    const auto Total = DigitsNumber(Value.substr(Slash + 1));
    if (!First || !Last || !Total || *Last < *First || *Last != *Total - 1)
        return std::nullopt;
    return TContentRange{*First, *Total};
}

bool IsSuccess(int Status)
{
    return Status >= 200 && Status <= 299;
}
} // namespace

TBodyWriter::TBodyWriter(TBodyPolicy Policy, const std::string &TargetPath,
                         std::optional<std::int64_t> Limit)
    : FPolicy(Policy), FTargetPath(TargetPath),
      FPartialPath(Policy == TBodyPolicy::PartialFile ? ResumeFilePath(TargetPath) : std::string()),
      FBody(Limit)
{
}

TBodyWriter::~TBodyWriter()
{
    if (FPartialFd >= 0)
        ::close(FPartialFd);
}

int TBodyWriter::Open()
{
    return FPolicy == TBodyPolicy::NewFile ? InitAndOpenFile() : OpenExistingFile();
}

int TBodyWriter::InitAndOpenFile()
{
    if (const int Error = FTemporary.Create(FTargetPath); Error != 0)
        return Error;
    FFd = FTemporary.Descriptor();
    return 0;
}

int TBodyWriter::OpenExistingFile()
{
    FPartialFd = ::open(FPartialPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (FPartialFd < 0)
        return errno;
    struct stat Info = {};
    if (::fstat(FPartialFd, &Info) != 0)
        return errno;
    FFd = FPartialFd;
    FHave = Info.st_size;
    return 0;
}

std::string TBodyWriter::Range() const
{
    return FHave > 0 ? "bytes=" + std::to_string(FHave) + "-" : std::string();
}

void TBodyWriter::Begin(const THTTPSend &HTTP)
{
    FHTTP = &HTTP;
    FPlacement = TPlacement::Undecided;
    FStatus = 0;
    FFile.reset();
    FWritten = 0;
}

bool TBodyWriter::Write(const char *Data, std::size_t Size)
{
    if (FPlacement == TPlacement::Undecided && !Decide())
        return false;
    if (!FFile)
        return true; // a body that never reaches the file
    FWritten += static_cast<std::int64_t>(Size);
    return FBody.Holds(FOffset + FWritten) && FFile->Write(Data, Size);
}

bool TBodyWriter::Finish()
{
    return FPlacement != TPlacement::Undecided || Decide();
}

void TBodyWriter::Keep()
{
    if (FPolicy == TBodyPolicy::PartialFile && FFile)
        FFile->Flush();
}

int TBodyWriter::Error() const
{
    return FError != 0 ? FError : FFile ? FFile->Error() : 0;
}

// Without a Range asked for, any 2xx is weighed from the start (only a 200
// becomes the file); the partial file takes a 200 afresh and a 206 only where
// it ends.
TBodyWriter::TDecision TBodyWriter::Decision() const
{
    const TReplyHead &Head = FHTTP->ReplyHead();
    if (!IsSuccess(Head.Status))
        return {TPlacement::Dropped};
    if (FPolicy == TBodyPolicy::NewFile || Head.Status == 200)
        return {TPlacement::FromStart, 0, Head.Length.value_or(-1)};
    if (Head.Status != 206)
        return {TPlacement::NoFile};
    const auto Range = ContentRange(HeaderValue(FHTTP->Headers, "Content-Range"));
    if (!Range || Range->First != FHave)
        return {TPlacement::Mismatched};
    return {TPlacement::Continued, FHave, Range->Total};
}

bool TBodyWriter::Decide()
{
    const TDecision Decided = Decision();
    FPlacement = Decided.Placement;
    FStatus = FHTTP->ReplyHead().Status;
    if (FPlacement != TPlacement::FromStart && FPlacement != TPlacement::Continued)
        return true;
    FOffset = Decided.Offset;
    FTotal = Decided.Total;
    if (FPlacement == TPlacement::FromStart && (FError = StartOver()) != 0)
        return false;
    if (!FBody.Admits(FFd, FTotal, FOffset))
        return false;
    return OpenAt(FOffset);
}

bool TBodyWriter::OpenAt(std::int64_t Offset)
{
    if (::lseek(FFd, Offset, SEEK_SET) < 0)
    {
        FError = errno;
        return false;
    }
    FFile.emplace(FFd);
    return true;
}

bool TBodyWriter::MustStartOver(int Status) const
{
    return (FPlacement == TPlacement::Mismatched || Status == 416) && FHave > 0;
}

int TBodyWriter::StartOver()
{
    if (::ftruncate(FFd, 0) != 0)
        return errno;
    FHave = 0;
    return 0;
}

bool TBodyWriter::HoldsFile() const
{
    const bool Whole = (FPlacement == TPlacement::FromStart && FStatus == 200) ||
                       FPlacement == TPlacement::Continued;
    return Whole && FOffset + FWritten > 0;
}

int TBodyWriter::Sync()
{
    if (!FFile || !FFile->Flush())
        return FFile ? FFile->Error() : EIO;
    if (FPolicy == TBodyPolicy::NewFile)
    {
        // The commit syncs the new file itself, on its way into place.
        FSize = FWritten;
        return 0;
    }
    struct stat Done = {};
    if (::fsync(FFd) != 0 || ::fstat(FFd, &Done) != 0)
        return errno;
    FSize = Done.st_size;
    return 0;
}

int TBodyWriter::Commit(bool Replace)
{
    if (FPolicy == TBodyPolicy::NewFile)
        return FTemporary.Commit(Replace);
    const int Fd = std::exchange(FPartialFd, -1);
    if (::close(Fd) != 0)
        return errno;
    if (const int Error = PlaceFile(AT_FDCWD, FPartialPath, FTargetPath, Replace); Error != 0)
        return Error;
    SyncFolderOf(FTargetPath);
    return 0;
}

void TBodyWriter::Abandon(TDownloadFailure Failure)
{
    if (FPolicy != TBodyPolicy::PartialFile)
        return; // the temporary file goes with its owner
    if (FPartialFd >= 0)
        ::close(std::exchange(FPartialFd, -1));
    struct stat Info = {};
    if (::stat(FPartialPath.c_str(), &Info) == 0 &&
        (Info.st_size == 0 || Failure == TDownloadFailure::TooLarge ||
         Failure == TDownloadFailure::NameTaken))
        ::unlink(FPartialPath.c_str());
}
