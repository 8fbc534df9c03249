#pragma once

// TBodyWriter: the one writer of a download's body, with its three policies.

#include "download/DownloadSteps.h"
#include "download/FolderPlus.h"
#include "download/TempFile.h"
#include "net/HTTPSend.h"
#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

enum class TBodyPolicy
{
    NewFile,     // a hidden temporary file, put under the target's name once whole
    PartialFile, // the visible NAME.part, continued by a Range request, kept for a later try
    Output,      // an output open already (the standard output): written as it comes, only
                 // a 200's body, never committed; what went out stays out
};

// Where a response's body goes, decided at its first bytes (or at its end
// when it has none), when its head is whole.
enum class TPlacement
{
    Undecided,
    Dropped,    // not a 2xx: a redirect's or an error page's body goes nowhere
    NoFile,     // a 2xx that carries no file (partial file: neither 200 nor 206)
    FromStart,  // the file from its first byte
    Continued,  // a 206 that continues the partial file where it ends
    Mismatched, // a 206 of some other range: nothing of it can be placed
    Changed,    // a 206 under another validator than If-Range's: the rest of another file
    Whole,      // a 416 that says the partial file holds the whole file already
};

// Writes the bodies of one download's responses into its file: made afresh
// beside the target (NewFile) or opened again to continue it (PartialFile);
// or onto an output its caller holds open (Output), where nothing is synced,
// renamed or taken back. Every file is reached from the target's folder, held
// open from the start to the commit. A body the disk cannot hold, or one above the size limit, is
// refused at its first bytes, not when the disk is full; one that grows past
// the limit is stopped.
class TBodyWriter : public THTTPSink
{
public:
    TBodyWriter(TBodyPolicy Policy, const std::string &TargetPath, const TDownloadOptions &Options);
    // The Output policy: onto Output, which must outlive the writer.
    TBodyWriter(const THandle &Output, const TDownloadOptions &Options);
    ~TBodyWriter() override;
    TBodyWriter(const TBodyWriter &) = delete;
    TBodyWriter &operator=(const TBodyWriter &) = delete;

    // Opens the target's folder and the file as the policy says, before any
    // request, so a folder that takes no file costs no transfer. Gives why it
    // could not (None when it could), with errno in Error.
    TDownloadFailure Open(int &Error);

    // What the next request asks for: the rest after what the partial file
    // holds ("bytes=N-"), or everything ("").
    std::string Range() const;
    // The bytes the partial file held when opened, or after it started over.
    std::int64_t Held() const { return FHave; }
    // The validator of the reply the partial file's bytes came from, for the
    // next request's If-Range; "" when it gave none.
    const std::string &Validator() const { return FValidator; }
    // The bytes of the file before the current response's body.
    std::int64_t Offset() const { return FOffset; }

    // Before each request: its client, whose checked head decides the body.
    void Begin(const THTTPSend &HTTP);
    bool Write(const char *Data, std::size_t Size) override;
    // After a whole transfer: decides for a body that was empty. False when refused.
    bool Finish();
    // After a broken transfer: what came stays in a partial file for the next
    // try, or goes out to the output.
    void Keep();
    // The bytes written onto the output (Output policy), whatever became of the download.
    std::int64_t Sent() const;

    TPlacement Placement() const { return FPlacement; }
    // TooLarge or NoRoom when the body was refused, None until then.
    TDownloadFailure Refusal() const { return FBody.Refusal(); }
    std::int64_t RefusedSize() const { return FBody.RefusedSize(); }
    // errno of a failed write, 0 when none is known.
    int Error() const;

    // Whether a response with Status cannot continue the partial file.
    bool MustStartOver(int Status) const;
    // Empties the file for a start from its first byte. Gives errno. On the
    // output nothing is taken back.
    int StartOver();
    // StartOver because the server does not continue the partial file, told
    // through TDownloadOptions::OnStartOver when it held bytes.
    int Restart();

    // Whether the last response is the whole file with bytes in it: a 200
    // from the start, a 206 that continues the partial file, or a 416 that
    // says the partial file is whole.
    bool HoldsFile() const;
    // Puts what was written into the file. Gives errno.
    int Sync();
    // The file's size once synced.
    std::int64_t Size() const { return FSize; }
    // Whether the file is as long as the server said the whole file is.
    bool Complete() const { return FTotal < 0 || FSize == FTotal; }
    // Puts the file under the target's name. Gives errno.
    int Commit(bool Replace);

    // After a failed download: a partial file stays only when a later try
    // can continue it and it does not keep others from the disk.
    void Abandon(const TDownloadResult &Result);

private:
    struct TDecision
    {
        TPlacement Placement;
        std::int64_t Offset = 0;
        std::int64_t Total = -1; // of the whole file, -1 when not told
    };

    TDownloadFailure InitAndOpenFile(int &Error);
    TDownloadFailure OpenExistingFile(int &Error);
    void ReadValidator();
    void SaveValidator();
    void RemoveValidator();
    TDecision Decision() const;
    bool IsWholeAlready(const TReplyHead &Head) const;
    bool Decide();
    bool OpenAt(std::int64_t Offset);

    TBodyPolicy FPolicy;
    std::string FTargetPath;
    const TDownloadOptions &FOptions;
    TTargetPlace FPlace; // before the files, which it outlives
    TTempFile FTemporary;
    THandle FPartial;
    std::string FPartialName;
    std::string FValidator;
    const THandle *FFile = nullptr;
    TBodyLimit FBody;
    std::int64_t FHave = 0; // what the file held before this response
    const THTTPSend *FHTTP = nullptr;
    TPlacement FPlacement = TPlacement::Undecided;
    int FStatus = 0;
    std::optional<TFileSink> FSink;
    std::int64_t FOffset = 0;
    std::int64_t FTotal = -1;
    std::int64_t FWritten = 0; // of this response's body
    std::int64_t FSize = 0;
    int FError = 0;
};
