// A batch of downloads with a few tasks at a time.

#include "app/BatchDownload.h"

#include "app/DownloadList.h"

#include <utility>

TBatchDownload::TBatchDownload(std::vector<TBatchJob> Jobs, const THTTPSettings &Settings,
                               const std::atomic<bool> *CancelFlag, TDownloadList &List,
                               QObject *Parent)
    : QObject(Parent), FJobs(std::move(Jobs)), FSettings(Settings), FCancelFlag(CancelFlag),
      FList(List), FStarted(FJobs.size(), false)
{
}

void TBatchDownload::Start()
{
    if (FCancelFlag != nullptr && FCancelFlag->load())
        return;
    // Every job is a row from the start, so the list shows what waits.
    for (std::size_t Index = 0; Index < FJobs.size(); ++Index)
        FRows.push_back(
            FList.Add({FJobs[Index].URL, FJobs[Index].Path, FSettings, false, FJobs[Index].Tags},
                      [this, Index](const TDownloadResult &Result) { JobEnded(Index, Result); }));
    StartWaiting();
    if (FJobs.empty())
        emit Finished();
}

void TBatchDownload::StartWaiting()
{
    while (FRunning < Parallel && FNext < FJobs.size())
    {
        if (FCancelFlag != nullptr && FCancelFlag->load())
            return;
        const std::size_t Index = FNext++;
        // A job cancelled while it waited has ended already.
        if (FList.State(FRows[Index]) != TDownloadState::Waiting)
            continue;
        FStarted[Index] = true;
        ++FRunning;
        if (!FList.Start(FRows[Index]))
            JobEnded(Index, FList.Result(FRows[Index]));
    }
}

void TBatchDownload::JobEnded(std::size_t Index, const TDownloadResult &Result)
{
    if (FStarted[Index])
        --FRunning;
    ++FEnded;
    emit TrackFinished(FJobs[Index], Result);
    if (FEnded == FJobs.size())
        emit Finished();
    else
        StartWaiting();
}
