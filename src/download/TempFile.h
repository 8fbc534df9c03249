#pragma once

// TTempFile and TFileSink: where a download's body goes until it is complete.
//
// A hidden file is made beside the target, the body streams into it through a
// fixed buffer, and only Commit puts it under the target's name. Qt's
// QSaveFile would do the same in outline, but the core links no Qt, and it
// would get four things wrong for us: its temporary name is visible in the
// folder while the download runs; it replaces whatever stands under the name
// at the commit, where a file that came meanwhile must be kept; it cannot
// start writing back to disk while the data still arrives (so the final sync
// waits for the whole file); and it does not sync the folder after the
// rename, which the rename needs to last through a crash.

#include "net/HTTPSend.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A hidden file beside the target that becomes the target only by Commit;
// otherwise it is removed when this object goes. It is made in, and put in
// place through, the folder its owner holds open, which must outlive it; a
// folder renamed meanwhile still loses the file. The first one made in a
// folder in a run removes the stale temporary files that ended runs left
// there.
class TTempFile
{
public:
    TTempFile() = default;
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;
    ~TTempFile();

    // Gives errno on failure, 0 on success.
    int Create(const THandle &Folder, const std::string &TargetName);

    const THandle &File() const { return FFile; }

    // Puts the data on disk and the file under the target's name; without
    // Replace a file that stands there is kept (EEXIST). Gives errno on
    // failure, 0 on success.
    int Commit(bool Replace);

private:
    const THandle *FFolder = nullptr;
    THandle FFile;
    std::string FName; // the temporary file's, in the folder
    std::string FTargetName;
};

// Streams a body into a file through a fixed buffer, so memory stays flat
// whatever the size.
class TFileSink : public THTTPSink
{
public:
    explicit TFileSink(const THandle &File);

    bool Write(const char *Data, std::size_t Size) override;
    bool Flush();

    int Error() const { return FError; } // errno of the failed write, 0 when none
    std::int64_t Written() const { return FWritten; }

private:
    bool WriteOut(const char *Data, std::size_t Size);

    const THandle &FFile;
    std::vector<char> FBuffer;
    int FError = 0;
    std::int64_t FWritten = 0;
    std::int64_t FOnFile = 0;      // bytes handed to the file
    std::int64_t FWrittenBack = 0; // bytes whose writing to disk has been started
};
