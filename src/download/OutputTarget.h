#pragma once

// TOutputTarget: a body written onto an output its caller holds open.

#include "download/BodyTarget.h"

// The standard output, a pipe as often as a file: nothing on it is synced,
// renamed or taken back, and it has no free space to weigh.
class TOutputTarget : public TBodyTarget
{
public:
    // Output must outlive the target.
    explicit TOutputTarget(const THandle &Output) : FOutput(Output) {}

    TDownloadFailure Open(int &Error) override;
    int Restart() override { return 0; }
    int WriteAt(std::int64_t, const TReplyHead &) override { return 0; }
    const THandle &File() const override { return FOutput; }
    bool Fits(std::int64_t) const override { return true; }
    int Sync(std::int64_t Written, std::int64_t &Size) override;
    int Commit(bool) override { return 0; }
    void Abandon(const TDownloadResult &) override {}

private:
    const THandle &FOutput;
};
