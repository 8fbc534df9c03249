// A batch of downloads with a few tasks at a time.

#include "app/BatchDownload.h"

#include "app/DownloadFileTHead.h"

#include <utility>

TBatchDownload::TBatchDownload(std::vector<TBatchJob> Jobs, const THTTPSettings &Settings,
                               const std::atomic<bool> *CancelFlag, QObject *TaskOwner,
                               QObject *Parent)
    : QObject(Parent), FJobs(std::move(Jobs)), FSettings(Settings), FCancelFlag(CancelFlag),
      FTaskOwner(TaskOwner)
{
}

void TBatchDownload::Start()
{
    if (FCancelFlag != nullptr && FCancelFlag->load())
        return;
    while (FRunning < Parallel && FNext < FJobs.size())
        StartNext();
    if (FJobs.empty())
        emit Finished();
}

void TBatchDownload::StartNext()
{
    if (FCancelFlag != nullptr && FCancelFlag->load())
        return;
    const std::size_t Index = FNext++;
    const TBatchJob &Job = FJobs[Index];
    TDownloadOptions Options;
    Options.CancelFlag = FCancelFlag;
    Options.ReplaceExisting = false;
    auto *Task = new TDOWNThread(true, Job.URL, Job.Path, FSettings, Options, FTaskOwner);
    // Queued, so a job's end never lands inside the start of another.
    connect(
        Task, &TDOWNThread::Completed, this,
        [this, Index](const TDownloadResult &Result) { JobEnded(Index, Result); },
        Qt::QueuedConnection);
    connect(Task, &QThread::finished, Task, &QObject::deleteLater);
    ++FRunning;
    Task->Resume();
    if (!Task->isRunning() && !Task->isFinished())
    {
        delete Task;
        TDownloadResult Result;
        Result.Failure = TDownloadFailure::Internal;
        Result.URL = Job.URL;
        Result.TargetFile = Job.Path;
        JobEnded(Index, Result);
    }
}

void TBatchDownload::JobEnded(std::size_t Index, const TDownloadResult &Result)
{
    --FRunning;
    ++FEnded;
    emit TrackFinished(FJobs[Index], Result);
    if (FNext < FJobs.size())
        StartNext();
    else if (FEnded == FJobs.size())
        emit Finished();
}
