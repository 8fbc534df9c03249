// The writer of a download's body: the file it opens, the decision at a
// body's first bytes, and the last step that puts the file in place.

#include "download/BodyWriter.h"

#include "download/ResumeDownload.h"
#include "net/TextPlus.h"
#include "platform/Platform.h"

#include <cerrno>
#include <functional>
#include <string_view>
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

// "bytes */TOTAL" of a 416: the whole file's length.
std::optional<std::int64_t> UnsatisfiedTotal(std::string_view Value)
{
    if (!Value.starts_with("bytes */"))
        return std::nullopt;
    return DigitsNumber(Value.substr(8));
}

bool IsSuccess(int Status)
{
    return Status >= 200 && Status <= 299;
}

// The errno values by which OpenOwnFile refuses a file that is not ours.
bool IsForeignFile(int Error)
{
    return Error == ELOOP || Error == ENODEV || Error == EISDIR || Error == EMLINK ||
           Error == EPERM;
}

bool IsFullDisk(const TDownloadResult &Result)
{
    if (Result.Failure == TDownloadFailure::NoRoom)
        return true;
    if (Result.ErrorNumber == EDQUOT)
        return Result.Failure == TDownloadFailure::CannotWrite;
    return Result.Failure == TDownloadFailure::CannotWrite && Result.ErrorNumber == ENOSPC;
}

constexpr std::size_t MaxValidator = 1024;

// A validator we send back as it came: printable, short, one line.
bool IsSendable(std::string_view Value)
{
    if (Value.empty() || Value.size() > MaxValidator)
        return false;
    for (const char Char : Value)
    {
        if (static_cast<unsigned char>(Char) < 0x20 || static_cast<unsigned char>(Char) > 0x7E)
            return false;
    }
    return true;
}

// What a reply names its file by: a strong ETag, else Last-Modified (If-Range
// takes no weak one); "" when neither is one we could send.
std::string ReplyValidator(const TReplyHead &Head)
{
    if (const std::string &Tag = Head.ETag.value_or(""); !Tag.starts_with("W/") && IsSendable(Tag))
        return Tag;
    if (const std::string &Date = Head.LastModified.value_or(""); IsSendable(Date))
        return Date;
    return {};
}
} // namespace

TBodyWriter::TBodyWriter(TBodyPolicy Policy, const std::string &TargetPath,
                         const TDownloadOptions &Options)
    : FPolicy(Policy), FTargetPath(TargetPath), FOptions(Options), FBody(Options.MaxFileSize)
{
}

TBodyWriter::TBodyWriter(const THandle &Output, const TDownloadOptions &Options)
    : FPolicy(TBodyPolicy::Output), FOptions(Options), FFile(&Output), FBody(Options.MaxFileSize)
{
}

TBodyWriter::~TBodyWriter() = default;

TDownloadFailure TBodyWriter::Open(int &Error)
{
    Error = 0;
    if (FPolicy == TBodyPolicy::Output)
        return TDownloadFailure::None;
    Error = OpenTargetPlace(FTargetPath, FOptions.Within, FPlace);
    if (Error != 0)
        return Error == ELOOP ? TDownloadFailure::LinkedFolder : TDownloadFailure::CannotWrite;
    return FPolicy == TBodyPolicy::NewFile ? InitAndOpenFile(Error) : OpenExistingFile(Error);
}

TDownloadFailure TBodyWriter::InitAndOpenFile(int &Error)
{
    if ((Error = FTemporary.Create(FPlace.Folder, FPlace.Name)) != 0)
        return TDownloadFailure::CannotWrite;
    FFile = &FTemporary.File();
    return TDownloadFailure::None;
}

TDownloadFailure TBodyWriter::OpenExistingFile(int &Error)
{
    FPartialName = PartialFileName(FPlace.Name);
    for (int Attempt = 0;; ++Attempt)
    {
        THandle File;
        if ((Error = OpenOwnFile(FPlace.Folder, FPartialName, true, File)) != 0)
            return IsForeignFile(Error) ? TDownloadFailure::NotOwnFile
                                        : TDownloadFailure::CannotWrite;
        if ((Error = LockFile(File)) != 0)
            return Error == EWOULDBLOCK ? TDownloadFailure::PartialFileBusy
                                        : TDownloadFailure::CannotWrite;
        // Between the open and the lock another run may have put its file in
        // place or removed it: only the file under the name is ours to use.
        if (NamesFile(FPlace.Folder, FPartialName, File))
        {
            FPartial = std::move(File);
            break;
        }
        if (Attempt == 3)
        {
            Error = EBUSY;
            return TDownloadFailure::CannotWrite;
        }
    }
    FFile = &FPartial;
    if ((Error = FileSize(FPartial, FHave)) != 0)
        return TDownloadFailure::CannotWrite;
    if (FHave > 0)
        ReadValidator();
    return TDownloadFailure::None;
}

// The validator is ours or nothing: one that is not a file of ours is not read.
void TBodyWriter::ReadValidator()
{
    THandle File;
    std::string Bytes;
    if (OpenOwnFile(FPlace.Folder, ValidatorFileName(FPartialName), false, File) != 0 ||
        ReadStart(File, MaxValidator + 1, Bytes) != 0)
        return;
    if (!Bytes.empty() && Bytes.back() == '\n')
        Bytes.pop_back();
    if (IsSendable(Bytes))
        FValidator = std::move(Bytes);
}

// Kept beside the partial file for the next run, since the bytes are the
// first reply's: a strong ETag, else Last-Modified (If-Range takes no weak one).
void TBodyWriter::SaveValidator()
{
    std::string Value = ReplyValidator(FHTTP->ReplyHead());
    if (Value.empty())
    {
        FValidator.clear();
        RemoveValidator();
        return;
    }
    THandle File;
    const std::string Line = Value + "\n";
    if (OpenOwnFile(FPlace.Folder, ValidatorFileName(FPartialName), true, File) != 0 ||
        Truncate(File, 0) != 0 || WriteAll(File, Line.data(), Line.size()) != 0)
    {
        FValidator.clear();
        return;
    }
    FValidator = std::move(Value);
}

void TBodyWriter::RemoveValidator()
{
    THandle File;
    const std::string Name = ValidatorFileName(FPartialName);
    if (OpenOwnFile(FPlace.Folder, Name, false, File) == 0)
        RemoveFile(FPlace.Folder, Name);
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
    FSink.reset();
    FWritten = 0;
}

bool TBodyWriter::Write(const char *Data, std::size_t Size)
{
    if (FPlacement == TPlacement::Undecided && !Decide())
        return false;
    if (!FSink)
        return true; // a body that never reaches the file
    FWritten += static_cast<std::int64_t>(Size);
    return FBody.Holds(FOffset + FWritten) && FSink->Write(Data, Size);
}

bool TBodyWriter::Finish()
{
    return FPlacement != TPlacement::Undecided || Decide();
}

void TBodyWriter::Keep()
{
    if (FPolicy != TBodyPolicy::NewFile && FSink)
        FSink->Flush();
}

std::int64_t TBodyWriter::Sent() const
{
    return FPolicy == TBodyPolicy::Output && FSink ? FSink->Written() : 0;
}

int TBodyWriter::Error() const
{
    return FError != 0 ? FError : FSink ? FSink->Error() : 0;
}

// Without a Range asked for, any 2xx is weighed from the start (only a 200
// becomes the file); the partial file takes a 200 afresh and a 206 only where
// it ends. What goes to the output cannot be taken back, so only a 200 goes there.
TBodyWriter::TDecision TBodyWriter::Decision() const
{
    const TReplyHead &Head = FHTTP->ReplyHead();
    if (IsWholeAlready(Head))
        return {TPlacement::Whole, FHave, FHave};
    if (!IsSuccess(Head.Status))
        return {TPlacement::Dropped};
    if (FPolicy == TBodyPolicy::Output && Head.Status != 200)
        return {TPlacement::NoFile};
    if (FPolicy != TBodyPolicy::PartialFile || Head.Status == 200)
        return {TPlacement::FromStart, 0, Head.Length.value_or(-1)};
    if (Head.Status != 206)
        return {TPlacement::NoFile};
    const auto Range = ContentRange(Head.ContentRange.value_or(""));
    if (!Range || Range->First != FHave)
        return {TPlacement::Mismatched};
    // A server that ignores If-Range sends the rest of whatever file it has now.
    if (const std::string Named = ReplyValidator(Head);
        !FValidator.empty() && !Named.empty() && Named != FValidator)
        return {TPlacement::Changed};
    return {TPlacement::Continued, FHave, Range->Total};
}

// A range past the end of a file exactly as long as the partial file: the
// partial file holds it all already.
bool TBodyWriter::IsWholeAlready(const TReplyHead &Head) const
{
    return FPolicy == TBodyPolicy::PartialFile && Head.Status == 416 && FHave > 0 &&
           UnsatisfiedTotal(Head.ContentRange.value_or("")) == FHave;
}

bool TBodyWriter::Decide()
{
    const TDecision Decided = Decision();
    FPlacement = Decided.Placement;
    FStatus = FHTTP->ReplyHead().Status;
    if (FPlacement != TPlacement::FromStart && FPlacement != TPlacement::Continued &&
        FPlacement != TPlacement::Whole)
        return true;
    FOffset = Decided.Offset;
    FTotal = Decided.Total;
    if (FPlacement == TPlacement::Whole)
        return true; // the 416's own body goes nowhere
    if (FPlacement == TPlacement::Continued && !FValidator.empty() &&
        ReplyValidator(FHTTP->ReplyHead()).empty() && FOptions.OnUnchecked)
        FOptions.OnUnchecked();
    if (FPlacement == TPlacement::FromStart && (FError = Restart()) != 0)
        return false;
    if (FPolicy == TBodyPolicy::PartialFile && FPlacement == TPlacement::FromStart)
        SaveValidator();
    // An output has no free space to weigh.
    if (FPolicy == TBodyPolicy::Output ? !FBody.Holds(FTotal)
                                       : !FBody.Admits(*FFile, FTotal, FOffset))
        return false;
    return OpenAt(FOffset);
}

bool TBodyWriter::OpenAt(std::int64_t Offset)
{
    if (FPolicy != TBodyPolicy::Output && (FError = SeekTo(*FFile, Offset)) != 0)
        return false;
    FSink.emplace(*FFile);
    return true;
}

bool TBodyWriter::MustStartOver(int Status) const
{
    return (FPlacement == TPlacement::Mismatched || FPlacement == TPlacement::Changed ||
            (Status == 416 && FPlacement != TPlacement::Whole)) &&
           FHave > 0;
}

int TBodyWriter::StartOver()
{
    if (FPolicy == TBodyPolicy::Output)
        return 0;
    if (const int Error = Truncate(*FFile, 0); Error != 0)
        return Error;
    FHave = 0;
    FValidator.clear(); // it named the bytes that are gone
    return 0;
}

int TBodyWriter::Restart()
{
    if (FHave > 0 && FOptions.OnStartOver)
        FOptions.OnStartOver();
    return StartOver();
}

bool TBodyWriter::HoldsFile() const
{
    const bool Whole = (FPlacement == TPlacement::FromStart && FStatus == 200) ||
                       FPlacement == TPlacement::Continued || FPlacement == TPlacement::Whole;
    return Whole && FOffset + FWritten > 0;
}

int TBodyWriter::Sync()
{
    // The partial file's bytes are all there is of a file that is whole already.
    if (FPlacement != TPlacement::Whole && (!FSink || !FSink->Flush()))
        return FSink ? FSink->Error() : EIO;
    if (FPolicy != TBodyPolicy::PartialFile)
    {
        // The commit syncs a new file itself, on its way into place; an
        // output is the user's, a pipe or a terminal as often as a file.
        FSize = FWritten;
        return 0;
    }
    if (const int Error = SyncFile(FPartial); Error != 0)
        return Error;
    return FileSize(FPartial, FSize);
}

int TBodyWriter::Commit(bool Replace)
{
    if (FPolicy == TBodyPolicy::Output)
        return 0;
    if (FPolicy == TBodyPolicy::NewFile)
        return FTemporary.Commit(Replace);
    // Still locked, so no run of ours moves the name; anyone else's file
    // under it is not put in place.
    if (!NamesFile(FPlace.Folder, FPartialName, FPartial))
        return ESTALE;
    if (const int Error = PlaceFile(FPlace.Folder, FPartialName, FPlace.Name, Replace); Error != 0)
        return Error;
    RemoveValidator();
    SyncFolder(FPlace.Folder);
    FPartial.Close();
    return 0;
}

void TBodyWriter::Abandon(const TDownloadResult &Result)
{
    if (FPolicy != TBodyPolicy::PartialFile || !FPartial.Valid())
        return; // the temporary file goes with its owner; a file not opened is not ours
    std::int64_t Size = 0;
    const bool Useless = FileSize(FPartial, Size) == 0 && Size == 0;
    if (Useless || Result.Failure == TDownloadFailure::TooLarge ||
        Result.Failure == TDownloadFailure::NameTaken ||
        (IsFullDisk(Result) && !FOptions.KeepPartialFiles))
    {
        if (NamesFile(FPlace.Folder, FPartialName, FPartial))
            RemoveFile(FPlace.Folder, FPartialName);
        RemoveValidator();
    }
    FPartial.Close();
}
