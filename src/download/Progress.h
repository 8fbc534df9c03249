#pragma once

// A download's progress: what its thread reports, and the figures shown of it.

#include <atomic>
#include <cstdint>
#include <optional>

// What a progress line or a row shows of a download: the bytes so far, the
// whole when the reply announced it, the share of it, the mean speed since
// the download began and the time left at that speed.
struct TProgressFigures
{
    std::int64_t Received = 0;
    std::int64_t Total = -1; // -1: not announced
    std::optional<int> Percent;
    std::optional<std::int64_t> BytesPerSecond;
    std::optional<double> SecondsLeft;
};

// The figures of Received bytes out of Total (-1 when unknown) after Seconds.
TProgressFigures ProgressFigures(std::int64_t Received, std::int64_t Total, double Seconds);

// The last report of a download's thread (TDownloadOptions::OnProgress), read
// by another thread whenever it likes: the thread pays two stores a report
// and never waits for a reader.
class TDownloadProgress
{
public:
    void Report(std::int64_t Received, std::int64_t Total)
    {
        FTotal.store(Total, std::memory_order_relaxed);
        FReceived.store(Received, std::memory_order_release);
    }
    std::int64_t Received() const { return FReceived.load(std::memory_order_acquire); }
    std::int64_t Total() const { return FTotal.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> FReceived{0};
    std::atomic<std::int64_t> FTotal{-1};
};
