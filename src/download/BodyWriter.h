#pragma once

// TBodyWriter: the one writer of a download's bodies, onto the target the
// download keeps its body in; the download loop's own.

#include "download/BodyTarget.h"
#include "download/DownloadSteps.h"
#include "download/Placement.h"
#include "download/TempFile.h"
#include "net/HTTPSend.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Places the bodies of one download's responses in its target, each where
// its head says (Placement), and takes the file to its last step. A body the
// disk cannot hold, or one above the size limit, is refused at its first
// bytes, not when the disk is full; one that grows past the limit is stopped.
class TBodyWriter : public THTTPSink
{
public:
    // Target must outlive the writer.
    TBodyWriter(TBodyPolicy Policy, TBodyTarget &Target, const TDownloadOptions &Options);
    TBodyWriter(const TBodyWriter &) = delete;
    TBodyWriter &operator=(const TBodyWriter &) = delete;

    // Opens the target; see TBodyTarget::Open.
    TDownloadFailure Open(int &Error) { return FTarget.Open(Error); }

    // What the next request asks for: the rest after what the partial file
    // holds ("bytes=N-"), or everything ("").
    std::string Range() const;
    // What the target held when opened, or after it started over.
    const THeld &Held() const { return FTarget.Held(); }
    // The bytes of the file before the current response's body.
    std::int64_t Offset() const { return FPlaced.Offset; }

    // Before each request.
    void Begin();
    void HeadEnded(const TReplyHead &Head) override;
    bool Write(const char *Data, std::size_t Size) override;
    // The head of the last response as the head rules read it: nothing but a
    // status 0 when none kept them.
    const TReplyHead &Head() const { return FHead; }
    // After a whole transfer: decides for a body that was empty. False when refused.
    bool Finish();
    // After a failed download: what came stays in the file for the next try,
    // or goes out to the output.
    void Keep();
    // The bytes written onto the file, whatever became of the download.
    std::int64_t Sent() const { return FSink ? FSink->Written() : 0; }

    TPlacement Placed() const { return FPlaced.Where; }
    // TooLarge or NoRoom when the body was refused, None until then.
    TDownloadFailure Refusal() const { return FBody.Refusal(); }
    std::int64_t RefusedSize() const { return FBody.RefusedSize(); }
    // errno of a failed write, 0 when none is known.
    int Error() const;

    // Whether the last response cannot continue the partial file.
    bool MustStartOver() const;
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
    bool Complete() const { return FPlaced.Total < 0 || FSize == FPlaced.Total; }
    // Puts the file under the target's name; Size then counts its tag. Gives errno.
    int Commit(bool Replace);
    // What the commit did to the file's tag.
    TTagOutcome Tagging() const { return FTarget.Tagged().Outcome; }
    // After a failed download.
    void Abandon(const TDownloadResult &Result) { FTarget.Abandon(Result); }

private:
    bool Decide();

    TBodyPolicy FPolicy;
    TBodyTarget &FTarget;
    const TDownloadOptions &FOptions;
    TBodyLimit FBody;
    TReplyHead FHead;
    TBodyPlacement FPlaced;
    std::optional<TFileSink> FSink;
    std::int64_t FWritten = 0; // of this response's body
    std::int64_t FSize = 0;
    int FError = 0;
};
