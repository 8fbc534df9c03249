#pragma once

// TDOWNThread: one background download on a thread of its own.

#include "download/SafeDownload.h"
#include "net/HTTPSettings.h"

#include <QThread>

#include <string>

// Fetches FFileURL into FTargetFile (see DownloadToFile) and reports through
// Completed.
//
// Completed is emitted exactly once per task that runs, whatever happens:
// success, a failed transfer, a file that cannot be written, cancellation.
// It comes from the task's thread; connect it queued (or automatically, from
// a receiver on another thread) so it is handled on the receiver's thread.
//
// Nothing keeps a list of tasks: an owner may connect finished() to
// deleteLater(). Destroying a task that still runs waits for it, so raise
// the cancel flag first.
class TDOWNThread : public QThread
{
    Q_OBJECT

public:
    // With CreateSuspended false the task starts itself once control is back
    // in the creating thread's event loop, so its signals can be connected
    // first; with true it waits for Resume(). Options.CancelFlag must outlive
    // the task.
    TDOWNThread(bool CreateSuspended, std::string FileURL, std::string TargetFile,
                THTTPSettings Settings = {}, TDownloadOptions Options = {},
                QObject *Parent = nullptr);
    ~TDOWNThread() override;

    void Resume();

    const std::string FFileURL;
    const std::string FTargetFile;

signals:
    void Completed(TDownloadResult Result);

protected:
    void run() override;
    void Execute();

private:
    const THTTPSettings FSettings;
    const TDownloadOptions FOptions;
};
