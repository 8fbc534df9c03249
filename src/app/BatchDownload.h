#pragma once

// TBatchDownload: the downloads of many tracks, a few at a time.

#include "download/DownloadTypes.h"
#include "net/HTTPSettings.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class TDownloadList;

// One file of a batch.
struct TBatchJob
{
    std::string URL;      // the service's bytes, as the client sends them
    std::string Path;     // UTF-8, as the platform unit takes every path
    std::string FileName; // UTF-8, as the user is told it
    std::optional<TTagRequest> Tags;
};

// Runs its jobs as rows of the download list, at most Parallel at a time,
// the rest waiting in order. A file already under a job's name when its
// download ends is kept (the job ends NameTaken). Once the cancel flag is up
// no job starts; a job cancelled in the list while it waits ends at once.
class TBatchDownload : public QObject
{
    Q_OBJECT

public:
    static constexpr int Parallel = 4;

    // The list runs the tasks; it must outlive the batch's jobs.
    TBatchDownload(std::vector<TBatchJob> Jobs, const THTTPSettings &Settings,
                   const std::atomic<bool> *CancelFlag, TDownloadList &List,
                   QObject *Parent = nullptr);

    void Start();
    int Running() const { return FRunning; }

signals:
    // Once for each job, on the owner's thread, when its task has ended or
    // the list cancelled it while it waited (as closing does). A batch started
    // once the cancel flag is up adds no job and tells neither signal.
    void TrackFinished(const TBatchJob &Job, const TDownloadResult &Result);
    // After the last TrackFinished.
    void Finished();

private:
    void StartWaiting();
    void JobEnded(std::size_t Index, const TDownloadResult &Result);

    const std::vector<TBatchJob> FJobs;
    const THTTPSettings FSettings;
    const std::atomic<bool> *FCancelFlag;
    TDownloadList &FList;
    std::vector<int> FRows;     // each job's row in the list
    std::vector<bool> FStarted; // whether its task was started
    std::size_t FNext = 0;
    std::size_t FEnded = 0;
    int FRunning = 0;
};
