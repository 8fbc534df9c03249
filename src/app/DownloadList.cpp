// The run's downloads as rows: their tasks, their states and the figures a
// table shows of them.

#include "app/DownloadList.h"

#include "app/DownloadFileTHead.h"
#include "app/TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <utility>

namespace
{
// A few updates a second are enough for the eye; the threads never wait for them.
constexpr int TickMs = 250;

TDownloadResult CancelledResult(const TDownloadJob &Job)
{
    TDownloadResult Result;
    Result.Failure = TDownloadFailure::Transfer;
    Result.Outcome = THTTPOutcome::Cancelled;
    Result.URL = Job.URL;
    Result.TargetFile = Job.Path;
    return Result;
}
} // namespace

TDownloadList::TDownloadList(std::function<void()> RetryStarted, TDownloadDone RetryDone,
                             QObject *Parent)
    : QObject(Parent), FRetryStarted(std::move(RetryStarted)), FRetryDone(std::move(RetryDone))
{
    QStringList Headings;
    for (int Column = 0; Column < DownloadColumnCount; ++Column)
        Headings << QString::fromUtf8(DownloadColumnText(static_cast<TDownloadColumn>(Column)));
    FTable = new TTextTable(Headings,
                            {static_cast<int>(TDownloadColumn::Size),
                             static_cast<int>(TDownloadColumn::Percent),
                             static_cast<int>(TDownloadColumn::Speed)},
                            this);
    FTick = new QTimer(this);
    FTick->setInterval(TickMs);
    connect(FTick, &QTimer::timeout, this, &TDownloadList::Tick);
}

TDownloadList::~TDownloadList()
{
    for (TRow &Row : FRows)
        if (Row.Control)
            Row.Control->Cancel.store(true);
    for (TDOWNThread *Task : findChildren<TDOWNThread *>(Qt::FindDirectChildrenOnly))
        Task->wait();
}

int TDownloadList::Add(TDownloadJob Job, TDownloadDone Done)
{
    const int Row = static_cast<int>(FRows.size());
    TRow &Added = FRows.emplace_back();
    Added.Job = std::move(Job);
    Added.Done = std::move(Done);
    // After the row is here: whoever hears of the table's new row may ask of it.
    FTable->Append(Cells(Row));
    return Row;
}

bool TDownloadList::Start(int Row)
{
    if (!Valid(Row) || FRows[Row].State != TDownloadState::Waiting)
        return false;
    TRow &Started = FRows[Row];
    // A control of its own each attempt: an ended task may still hold the last.
    auto Control = std::make_shared<TControl>();
    Started.Control = Control;
    TDownloadOptions Options;
    Options.CancelFlag = &Control->Cancel;
    Options.ReplaceExisting = Started.Job.ReplaceExisting;
    Options.Tags = Started.Job.Tags;
    Options.OnProgress = [Control](std::int64_t Received, std::int64_t Total)
    { Control->Progress.Report(Received, Total); };
    auto *Task = new TDOWNThread(true, Started.Job.URL, Started.Job.Path, Started.Job.Settings,
                                 std::move(Options), this);
    // Queued, so an end never lands inside the click that started it.
    connect(
        Task, &TDOWNThread::Completed, this,
        [this, Row](const TDownloadResult &Result) { Ended(Row, Result); }, Qt::QueuedConnection);
    connect(Task, &QThread::finished, Task, &QObject::deleteLater);
    Task->Resume();
    if (!Task->isRunning() && !Task->isFinished())
    {
        delete Task;
        Started.Result = TDownloadResult{};
        Started.Result.Failure = TDownloadFailure::Internal;
        Started.Result.URL = Started.Job.URL;
        Started.Result.TargetFile = Started.Job.Path;
        Started.Done = nullptr;
        SetState(Row, TDownloadState::Failed);
        return false;
    }
    Started.Clock.start();
    Started.Received = 0;
    Started.Total = -1;
    if (FRunning++ == 0)
        FTick->start();
    SetState(Row, TDownloadState::Running);
    return true;
}

void TDownloadList::Ended(int Row, const TDownloadResult &Result)
{
    TRow &Done = FRows[Row];
    Done.Result = Result;
    Done.Received = Done.Control->Progress.Received();
    Done.Total = Done.Control->Progress.Total();
    if (Result.Succeeded())
        Done.Received = Done.Total = Result.BytesWritten;
    if (--FRunning == 0)
        FTick->stop();
    SetState(Row, Result.Succeeded()   ? TDownloadState::Saved
                  : Result.Cancelled() ? TDownloadState::Cancelled
                                       : TDownloadState::Failed);
    // Moved out first: whoever is told may start the row again.
    if (TDownloadDone Tell = std::exchange(Done.Done, nullptr))
        Tell(Result);
}

void TDownloadList::Cancel(int Row)
{
    if (!Valid(Row))
        return;
    TRow &Cancelled = FRows[Row];
    if (Cancelled.State == TDownloadState::Running)
        Cancelled.Control->Cancel.store(true);
    else if (Cancelled.State == TDownloadState::Waiting)
    {
        Cancelled.Result = CancelledResult(Cancelled.Job);
        SetState(Row, TDownloadState::Cancelled);
        // Queued, as a task's end is.
        if (TDownloadDone Tell = std::exchange(Cancelled.Done, nullptr))
            QMetaObject::invokeMethod(
                this, [Tell = std::move(Tell), Result = Cancelled.Result] { Tell(Result); },
                Qt::QueuedConnection);
    }
}

void TDownloadList::CancelAll()
{
    for (int Row = 0; Row < static_cast<int>(FRows.size()); ++Row)
        Cancel(Row);
}

void TDownloadList::Retry(int Row)
{
    if (!CanRetry(Row))
        return;
    FRows[Row].Done = FRetryDone;
    SetState(Row, TDownloadState::Waiting);
    FRetryStarted();
    if (!Start(Row))
        FRetryDone(FRows[Row].Result);
}

TDownloadState TDownloadList::State(int Row) const
{
    return Valid(Row) ? FRows[Row].State : TDownloadState::Waiting;
}

TDownloadResult TDownloadList::Result(int Row) const
{
    return Valid(Row) ? FRows[Row].Result : TDownloadResult{};
}

bool TDownloadList::CanCancel(int Row) const
{
    return Valid(Row) && (FRows[Row].State == TDownloadState::Waiting ||
                          FRows[Row].State == TDownloadState::Running);
}

bool TDownloadList::CanRetry(int Row) const
{
    return Valid(Row) && (FRows[Row].State == TDownloadState::Failed ||
                          FRows[Row].State == TDownloadState::Cancelled);
}

bool TDownloadList::CanShowFolder(int Row) const
{
    return Valid(Row) && FRows[Row].State == TDownloadState::Saved;
}

bool TDownloadList::AnyToCancel() const
{
    for (int Row = 0; Row < static_cast<int>(FRows.size()); ++Row)
        if (CanCancel(Row))
            return true;
    return false;
}

QString TDownloadList::Folder(int Row) const
{
    if (!Valid(Row))
        return {};
    return QDir::toNativeSeparators(
        QFileInfo(QString::fromStdString(FRows[Row].Job.Path)).absolutePath());
}

void TDownloadList::SetState(int Row, TDownloadState State)
{
    FRows[Row].State = State;
    FTable->Show(Row, Cells(Row));
    emit StateChanged(Row);
}

void TDownloadList::Tick()
{
    // The running rows' figures only: their speed moves even while no byte comes.
    for (int Row = 0; Row < static_cast<int>(FRows.size()); ++Row)
        if (FRows[Row].State == TDownloadState::Running)
            FTable->Show(Row, Cells(Row));
}

TProgressFigures TDownloadList::Figures(const TRow &Row) const
{
    switch (Row.State)
    {
    case TDownloadState::Waiting:
        return ProgressFigures(0, -1, 0);
    case TDownloadState::Running:
        return ProgressFigures(Row.Control->Progress.Received(), Row.Control->Progress.Total(),
                               static_cast<double>(Row.Clock.elapsed()) / 1000.0);
    default:
        // No speed once it has ended.
        return ProgressFigures(Row.Received, Row.Total, 0);
    }
}

QAbstractItemModel &TDownloadList::Table() const
{
    return *FTable;
}

QStringList TDownloadList::Cells(int Row) const
{
    const TRow &Shown = FRows[Row];
    const TProgressFigures Now = Figures(Shown);
    QStringList Texts(DownloadColumnCount);
    const auto Put = [&Texts](TDownloadColumn Column, QString Text)
    { Texts[static_cast<int>(Column)] = std::move(Text); };
    Put(TDownloadColumn::FileName, QFileInfo(QString::fromStdString(Shown.Job.Path)).fileName());
    Put(TDownloadColumn::Folder, Folder(Row));
    if (Shown.State != TDownloadState::Waiting)
        Put(TDownloadColumn::Size, QString::fromStdString(DownloadSizeText(Now)));
    Put(TDownloadColumn::Percent, QString::fromStdString(DownloadPercentText(Now)));
    Put(TDownloadColumn::Speed, QString::fromStdString(DownloadSpeedText(Now)));
    Put(TDownloadColumn::State,
        QString::fromStdString(DownloadStateText(Shown.State, Shown.Result)));
    return Texts;
}
