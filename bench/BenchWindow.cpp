// Drives the program's window headless (QT_QPA_PLATFORM=offscreen) through
// its own buttons, with a dialog seam that answers the save box at once.
//
//   bench_window search DIARY-URL SERVICE-BASE
//     ButtonSearch to SearchFinished, then ShowTrack of the last track and
//     ButtonNext / ButtonPre around it, each timed on its own.
//   bench_window downloads DIARY-URL SERVICE-BASE FOLDER COUNT
//     after a search, ButtonSave on COUNT tracks one after another, each to
//     its own file in FOLDER; the time to the last DownloadFinished and the
//     worst lateness of a 10 ms timer on the window's thread meanwhile.
//
// Figures go to standard output as "name value" lines.
#include "FakeDialogs.h"
#include "FakeShell.h"
#include "app/FontsPlus.h"
#include "app/MainUnit.h"
#include "net/NetworkLayer.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
using TClock = std::chrono::steady_clock;

double MsBetween(TClock::time_point From, TClock::time_point To)
{
    return std::chrono::duration<double, std::milli>(To - From).count();
}

QToolButton *Button(TMainForm &Form, const char *Name)
{
    return Form.findChild<QToolButton *>(QString::fromLatin1(Name));
}

// Runs the event loop until Done holds, re-checked whenever Signal fires.
template <typename TSignal>
bool WaitFor(TMainForm &Form, TSignal Signal, const std::function<bool()> &Done, int TimeoutMs)
{
    if (Done())
        return true;
    QEventLoop Loop;
    QObject::connect(&Form, Signal, &Loop,
                     [&]
                     {
                         if (Done())
                             Loop.quit();
                     });
    QTimer::singleShot(TimeoutMs, &Loop, &QEventLoop::quit);
    Loop.exec();
    return Done();
}

// The search as a click starts it; the time runs to SearchFinished, by
// which the first track is in the window.
bool Search(TMainForm &Form, const QString &Diary, double *Ms)
{
    Form.findChild<QLineEdit *>(QStringLiteral("EditLink"))->setText(Diary);
    bool Finished = false;
    TClock::time_point End;
    auto Connection = QObject::connect(&Form, &TMainForm::SearchFinished, &Form,
                                       [&]
                                       {
                                           End = TClock::now();
                                           Finished = true;
                                       });
    const TClock::time_point Start = TClock::now();
    Button(Form, "ButtonSearch")->click();
    WaitFor(
        Form, &TMainForm::SearchFinished, [&] { return Finished; }, 120000);
    QObject::disconnect(Connection);
    if (Ms != nullptr)
        *Ms = MsBetween(Start, End);
    return Finished && Form.TrackCount() > 0;
}

double TimedMs(const std::function<void()> &Action)
{
    const TClock::time_point Start = TClock::now();
    Action();
    return MsBetween(Start, TClock::now());
}

int RunSearch(TMainForm &Form, const QString &Diary)
{
    double SearchMs = 0;
    if (!Search(Form, Diary, &SearchMs))
    {
        std::fputs("bench_window: the search found no tracks\n", stderr);
        return 1;
    }
    const int Count = Form.TrackCount();
    std::printf("tracks %d\nsearch_ms %.3f\n", Count, SearchMs);

    // The worst of many rounds: Previous from the first track wraps to the
    // last, Previous and Next step around it, Next from the last wraps.
    double ShowLast = 0, Next = 0, Previous = 0;
    QToolButton *Pre = Button(Form, "ButtonPre");
    QToolButton *Nxt = Button(Form, "ButtonNext");
    for (int Round = 0; Round < 50; ++Round)
    {
        Previous = std::max(Previous, TimedMs([&] { Pre->click(); })); // 1 -> last
        ShowLast = std::max(ShowLast, TimedMs([&] { Form.ShowTrack(Count); }));
        Previous = std::max(Previous, TimedMs([&] { Pre->click(); })); // last -> last - 1
        Next = std::max(Next, TimedMs([&] { Nxt->click(); }));         // -> last
        Next = std::max(Next, TimedMs([&] { Nxt->click(); }));         // last -> 1
        QCoreApplication::processEvents();
    }
    if (Form.TrackIndex() != 1)
    {
        std::fputs("bench_window: the navigation lost its place\n", stderr);
        return 1;
    }
    std::printf("show_last_ms %.4f\nnext_ms %.4f\nprevious_ms %.4f\n", ShowLast, Next, Previous);
    return 0;
}

int RunDownloads(TMainForm &Form, TFakeDialogs &Dialogs, const QString &Diary,
                 const QString &Folder, int Count)
{
    if (!Search(Form, Diary, nullptr) || Form.TrackCount() < Count)
    {
        std::fprintf(stderr, "bench_window: the search found %d tracks, %d wanted\n",
                     Form.TrackCount(), Count);
        return 1;
    }

    int Finished = 0;
    QObject::connect(&Form, &TMainForm::DownloadFinished, &Form, [&] { ++Finished; });

    QTimer Ticker;
    Ticker.setTimerType(Qt::PreciseTimer);
    Ticker.setInterval(10);
    TClock::time_point LastTick;
    double WorstLateMs = 0;
    QObject::connect(&Ticker, &QTimer::timeout, &Ticker,
                     [&]
                     {
                         const TClock::time_point Now = TClock::now();
                         WorstLateMs = std::max(WorstLateMs, MsBetween(LastTick, Now) - 10.0);
                         LastTick = Now;
                     });

    const TClock::time_point Start = TClock::now();
    QToolButton *Save = Button(Form, "ButtonSave");
    QToolButton *Next = Button(Form, "ButtonNext");
    for (int Index = 1; Index <= Count; ++Index)
    {
        Dialogs.SavePath = QDir(Folder).filePath(QStringLiteral("track%1.mp3").arg(Index));
        Save->click();
        Next->click();
    }
    // The timer runs while the downloads do: the 64 clicks above are one
    // burst no user makes within a single turn of the loop.
    LastTick = TClock::now();
    Ticker.start();
    const bool AllDone = WaitFor(
        Form, &TMainForm::DownloadFinished, [&] { return Finished == Count; }, 600000);
    const TClock::time_point End = TClock::now();
    Ticker.stop();

    std::printf("downloads %d\nwall_ms %.3f\nworst_timer_lateness_ms %.3f\nerrors %lld\n", Finished,
                MsBetween(Start, End), WorstLateMs, static_cast<long long>(Dialogs.Errors.size()));
    for (const QString &Error : Dialogs.Errors)
        std::fprintf(stderr, "%s\n", Error.toLocal8Bit().constData());
    return AllDone && Dialogs.Errors.isEmpty() ? 0 : 1;
}
} // namespace

int main(int argc, char *argv[])
{
    const QStringList Usage = {QStringLiteral("search"), QStringLiteral("downloads")};
    if (argc < 4 || (QString::fromLatin1(argv[1]) == Usage[1] && argc != 6) ||
        !Usage.contains(QString::fromLatin1(argv[1])))
    {
        std::fputs("usage: bench_window search DIARY-URL SERVICE-BASE\n"
                   "       bench_window downloads DIARY-URL SERVICE-BASE FOLDER COUNT\n",
                   stderr);
        return 2;
    }
    const TNetworkLayer NetworkLayer;
    if (!NetworkLayer.Started())
        return 1;
    int Code = 1;
    {
        QApplication Application(argc, argv);
        InstallFontSubstitutes();
        TFakeDialogs Dialogs;
        TFakeShell Shell;
        TMainForm Form(Dialogs, Shell, argv[3]);
        Form.show();
        QCoreApplication::processEvents();

        const QString Mode = QString::fromLatin1(argv[1]);
        const QString Diary = QString::fromLocal8Bit(argv[2]);
        if (Mode == Usage[0])
            Code = RunSearch(Form, Diary);
        else
            Code = RunDownloads(Form, Dialogs, Diary, QString::fromLocal8Bit(argv[4]),
                                std::atoi(argv[5]));
        std::fflush(stdout);
    }
    return Code;
}
