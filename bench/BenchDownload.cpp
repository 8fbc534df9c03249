// One download the way a click on ButtonSave runs it: a TDOWNThread with the
// window's own waits, its result handled on the main thread's event loop.
// The launcher times the process and reads its peak memory.
#include "app/DownloadFileTHead.h"
#include "messages/FailureText.h"
#include "net/NetworkLayer.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 3)
    {
        std::fputs("usage: bench_download URL TARGET-FILE\n", stderr);
        return 2;
    }
    const TNetworkLayer NetworkLayer;
    if (!NetworkLayer.Started())
        return 1;
    int Code = 1;
    {
        QCoreApplication Application(argc, argv);
        std::atomic<bool> Cancel{false};
        TDownloadOptions Options;
        Options.CancelFlag = &Cancel;

        TDownloadResult Outcome;
        TDOWNThread Task(true, argv[1], argv[2], THTTPSettings{}, Options);
        QObject::connect(
            &Task, &TDOWNThread::Completed, &Application,
            [&Outcome](const TDownloadResult &Result)
            {
                Outcome = Result;
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        Task.Resume();
        QCoreApplication::exec();
        Task.wait();

        std::printf("bytes %lld\n", static_cast<long long>(Outcome.BytesWritten));
        if (!Outcome.Succeeded())
            std::fprintf(stderr, "%s\n", DownloadFailureText(Outcome).c_str());
        Code = Outcome.Succeeded() ? 0 : 1;
    }
    return Code;
}
