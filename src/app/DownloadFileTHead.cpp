// TDOWNThread: one download run on a thread of its own.

#include "app/DownloadFileTHead.h"

#include <exception>
#include <utility>

TDOWNThread::TDOWNThread(bool CreateSuspended, std::string FileURL, std::string TargetFile,
                         THTTPSettings Settings, TDownloadOptions Options, QObject *Parent)
    : QThread(Parent), FFileURL(std::move(FileURL)), FTargetFile(std::move(TargetFile)),
      FSettings(Settings), FOptions(std::move(Options))
{
    // Queued, so the creator can connect Completed before the task can emit it.
    if (!CreateSuspended)
        QMetaObject::invokeMethod(this, &TDOWNThread::Resume, Qt::QueuedConnection);
}

TDOWNThread::~TDOWNThread()
{
    wait();
}

void TDOWNThread::Resume()
{
    if (!isRunning() && !isFinished())
        start();
}

void TDOWNThread::run()
{
    Execute();
}

void TDOWNThread::Execute()
{
    TDownloadResult Result;
    try
    {
        Result = DownloadToFile(FFileURL, FTargetFile, FSettings, FOptions);
    }
    catch (const std::exception &)
    {
        Result = TDownloadResult{};
        Result.Failure = TDownloadFailure::Internal;
        Result.URL = FFileURL;
        Result.TargetFile = FTargetFile;
    }
    emit Completed(Result);
}
