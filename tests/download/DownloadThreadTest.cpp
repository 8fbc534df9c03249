#include "DownloadTestSupport.h"

#include "messages/FailureText.h"

#include "app/DownloadFileTHead.h"
#include "support/ScriptedServer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <cerrno>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// What the receiving side saw of one task's completions.
struct TCompletions
{
    std::vector<TDownloadResult> Results;
    bool AllOnMainThread = true;
};

// Connects Task queued to a receiver on this thread, deletes it when it ends.
QPointer<TDOWNThread> Watch(TDOWNThread *Task, QObject &Receiver, TCompletions &Seen)
{
    QObject::connect(
        Task, &TDOWNThread::Completed, &Receiver,
        [&Seen](TDownloadResult Result)
        {
            Seen.AllOnMainThread =
                Seen.AllOnMainThread && QThread::currentThread() == qApp->thread();
            Seen.Results.push_back(std::move(Result));
        },
        Qt::QueuedConnection);
    QObject::connect(Task, &QThread::finished, Task, &QObject::deleteLater);
    return QPointer<TDOWNThread>(Task);
}

// Lets the event loop run a little more, so a second completion would show.
void Settle()
{
    WaitFor([] { return false; }, 100ms);
}
} // namespace

class DownloadThread : public TDownloadFolderTest
{
};

// The server answers nobody until all three have asked, so the tasks can
// only finish if they run at the same time.
TEST_F(DownloadThread, ThreeAtOnceEachCompleteOnce)
{
    std::atomic<int> Arrived{0};
    const std::map<std::string, std::string> Bodies = {
        {"/one", BinaryBody(200000)}, {"/two", "second"}, {"/three", std::string(70000, 'z')}};
    TScriptedServer Server(
        [&](TConnection &Connection)
        {
            Connection.ReadRequest();
            ++Arrived;
            for (int Wait = 0; Arrived < 3 && Wait < 500; ++Wait)
                std::this_thread::sleep_for(10ms);
            if (Arrived < 3)
                Connection.Send(HTTPReply(503, "ran one at a time"));
            else
                Connection.SendSlowly(HTTPReply(200, Bodies.at(Connection.Target())), 16384, 5ms);
            Connection.Close();
        });

    QObject Receiver;
    std::map<std::string, TCompletions> Seen;
    std::vector<QPointer<TDOWNThread>> Tasks;
    THTTPSettings Settings;
    Settings.ReceiveTimeout = 10s;
    for (const auto &[Name, Body] : Bodies)
    {
        auto *Task =
            new TDOWNThread(true, Server.BaseURL() + Name, Path(Name.substr(1) + ".mp3"), Settings);
        EXPECT_EQ(Task->FFileURL, Server.BaseURL() + Name);
        Tasks.push_back(Watch(Task, Receiver, Seen[Name]));
    }
    for (auto &Task : Tasks)
        Task->Resume();

    EXPECT_TRUE(WaitFor(
        [&]
        {
            for (const auto &Task : Tasks)
            {
                if (Task)
                    return false;
            }
            return true;
        }))
        << "every task ends and is deleted";
    Settle();

    for (const auto &[Name, Body] : Bodies)
    {
        const TCompletions &Task = Seen[Name];
        ASSERT_EQ(Task.Results.size(), 1u) << Name;
        EXPECT_TRUE(Task.AllOnMainThread) << Name;
        EXPECT_TRUE(Task.Results[0].Succeeded())
            << Name << ": " << DownloadFailureText(Task.Results[0]);
        EXPECT_EQ(Task.Results[0].TargetFile, Path(Name.substr(1) + ".mp3"));
        EXPECT_TRUE(ReadFile(Path(Name.substr(1) + ".mp3")) == Body) << Name;
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"one.mp3", "three.mp3", "two.mp3"}));
}

TEST_F(DownloadThread, CancelEndsASlowBodyAndCleansUp)
{
    std::atomic<bool> Sending{false};
    TScriptedServer Server(
        [&Sending](TConnection &Connection)
        {
            Connection.ReadRequest();
            Connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
            Sending = true;
            Connection.SendSlowly(std::string(1000000, 'x'), 1000, 20ms); // about 20 s
        });
    const std::string Target = Path("track.mp3");
    ASSERT_TRUE(WriteFile(Target, "old bytes"));
    std::atomic<bool> Cancel{false};

    QObject Receiver;
    TCompletions Seen;
    TDownloadOptions Options;
    Options.CancelFlag = &Cancel;
    QPointer<TDOWNThread> Task = Watch(
        new TDOWNThread(true, Server.BaseURL() + "/slow", Target, {}, Options), Receiver, Seen);
    Task->Resume();

    ASSERT_TRUE(WaitFor([&Sending] { return Sending.load(); }));
    std::this_thread::sleep_for(100ms);
    Cancel = true;

    EXPECT_TRUE(WaitFor([&] { return !Task && !Seen.Results.empty(); }, 5s));
    Settle();
    ASSERT_EQ(Seen.Results.size(), 1u);
    EXPECT_TRUE(Seen.Results[0].Cancelled());
    EXPECT_EQ(ReadFile(Target), "old bytes");
    EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
}

// Not suspended, the task starts by itself, and a file that cannot be
// written still completes exactly once.
TEST_F(DownloadThread, StartsItselfAndReportsAWriteFailureOnce)
{
    TScriptedServer Server(RouteTable({{"/t", HTTPReply(200, "body")}}));
    QObject Receiver;
    TCompletions Seen;
    QPointer<TDOWNThread> Task = Watch(
        new TDOWNThread(false, Server.BaseURL() + "/t", Path("missing/t.mp3")), Receiver, Seen);

    EXPECT_TRUE(WaitFor([&] { return !Task; }));
    Settle();
    ASSERT_EQ(Seen.Results.size(), 1u);
    EXPECT_EQ(Seen.Results[0].Failure, TDownloadFailure::CannotWrite);
    EXPECT_EQ(Seen.Results[0].ErrorNumber, ENOENT);
    EXPECT_EQ(Seen.Results[0].TargetFile, Path("missing/t.mp3"));
    EXPECT_TRUE(Entries().empty());
}

// The window's shutdown: the shared flag raised, then the tasks destroyed.
TEST_F(DownloadThread, DestroyingARunningTaskAfterCancelJoinsIt)
{
    TScriptedServer Server(SilentAfterRequest(10s));
    std::atomic<bool> Cancel{false};
    TDownloadOptions Options;
    Options.CancelFlag = &Cancel;
    auto *Task = new TDOWNThread(true, Server.BaseURL() + "/t", Path("t.mp3"), {}, Options);
    Task->Resume();
    ASSERT_TRUE(WaitFor([&Server] { return Server.ConnectionCount() == 1; }));

    Cancel = true;
    delete Task;

    EXPECT_TRUE(Entries().empty());
}
