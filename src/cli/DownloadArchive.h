#pragma once

// TDownloadArchive: get's --download-archive, the file of addresses already downloaded.

#include "platform/Files.h"

#include <mutex>
#include <string>
#include <unordered_set>

// The file addresses already downloaded, one a line; each new download is
// added as it completes, so an interrupted run keeps what it fetched.
class TDownloadArchive
{
public:
    TDownloadArchive() = default;
    ~TDownloadArchive();
    TDownloadArchive(const TDownloadArchive &) = delete;
    TDownloadArchive &operator=(const TDownloadArchive &) = delete;

    // Reads the addresses the file holds (a missing file holds none) and
    // opens it for adding; false, with the reason in words in Problem, when it
    // cannot be opened so or is no regular file (a FIFO, a device).
    bool Open(const std::string &Path, std::string &Problem);

    // Whether a file was opened; without one nothing is known or recorded.
    bool Active() const { return FFile.Valid(); }

    bool Contains(const std::string &Address) const { return FSeen.count(Address) != 0; }

    // Adds Address as a line of its own unless it is known already, after a
    // line end when the file does not end with one. Safe from several
    // downloads at once.
    void Record(const std::string &Address);

private:
    bool EndsInLineEnd() const;

    std::unordered_set<std::string> FSeen;
    THandle FFile;
    std::mutex FLock;
};
