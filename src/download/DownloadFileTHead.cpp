#include "download/DownloadFileTHead.h"

#include <exception>

namespace
{
TDownloadOptions WithCancelFlag(const std::atomic<bool> *CancelFlag)
{
    TDownloadOptions Options;
    Options.CancelFlag = CancelFlag;
    return Options;
}
} // namespace

TDOWNThread::TDOWNThread(bool CreateSuspended, std::string FileURL, std::string TargetFile,
                         const std::atomic<bool> *CancelFlag, QObject *Parent)
    : TDOWNThread(CreateSuspended, std::move(FileURL), std::move(TargetFile),
                  WithCancelFlag(CancelFlag), Parent)
{
}

TDOWNThread::TDOWNThread(bool CreateSuspended, std::string FileURL, std::string TargetFile,
                         TDownloadOptions Options, QObject *Parent)
    : QThread(Parent), FFileURL(std::move(FileURL)), FTargetFile(std::move(TargetFile)),
      FOptions(std::move(Options))
{
    qRegisterMetaType<TDownloadResult>();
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
        Result = DownloadToFile(FFileURL, FTargetFile, FOptions);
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
