#pragma once

#include "download/SafeDownload.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// A fresh folder per test, removed afterwards.
class TDownloadFolderTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string &Name) const { return FFolder + "/" + Name; }
    const std::string &Folder() const { return FFolder; }

    // The names in the folder, sorted, hidden ones included.
    std::vector<std::string> Entries() const;

private:
    std::string FFolder;
};

// Bytes of every value, CR, LF and NUL among them, in no simple pattern.
std::string BinaryBody(std::size_t Size);

// MPEG-1 Layer III frames at 128 kbit/s and 44.1 kHz, Count of them, each
// AudioFrameBytes long, whose payload never holds a sync byte.
constexpr std::size_t AudioFrameBytes = 417;
std::string AudioFrames(std::size_t Count);

// Waits for Done while the event loop runs, deferred deletes included;
// gives Done() at the end. Built with the window only, where Qt is.
bool WaitFor(const std::function<bool()> &Done,
             std::chrono::milliseconds Limit = std::chrono::seconds(10));

THTTPSettings ShortWaits();

// How a download ended, comparable in one go: its failure and, for a failed
// transfer, how the request ended.
struct TEnding
{
    TDownloadFailure Failure = TDownloadFailure::None;
    THTTPOutcome Outcome = THTTPOutcome::Complete;
    bool operator==(const TEnding &) const = default;
};
TEnding EndingOf(const TDownloadResult &Result);
TEnding Transferred(THTTPOutcome Outcome);
void PrintTo(const TEnding &Ending, std::ostream *Out);
