#pragma once

// TDownloadList: this run's downloads, each a row of a table, started,
// cancelled and retried here.

#include "download/DownloadTypes.h"
#include "download/Progress.h"
#include "messages/DownloadsText.h"
#include "net/HTTPSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractItemModel;
class QTimer;
class TTextTable;

// What a row fetches, and under which rules; a retry keeps them.
struct TDownloadJob
{
    std::string URL;  // the service's bytes, as the client sends them
    std::string Path; // UTF-8 on every system
    THTTPSettings Settings;
    bool ReplaceExisting = true;     // false: a file that came under the name is kept
    std::optional<TTagRequest> Tags; // nothing: the file stays the server's bytes
};

// Told once an attempt of a row has ended, on the list's thread, queued.
using TDownloadDone = std::function<void(const TDownloadResult &Result)>;

// The downloads of this run, newest last, kept in memory only. Each row runs
// its own TDOWNThread with a cancel flag of its own; its thread reports its
// progress into the row (TDownloadProgress), which the list reads a few
// times a second into the texts of its table. Every member runs on the
// window's thread.
class TDownloadList : public QObject
{
    Q_OBJECT

public:
    // A retry counts as a download of its own: RetryStarted when it starts,
    // RetryDone when it ends.
    TDownloadList(std::function<void()> RetryStarted, TDownloadDone RetryDone,
                  QObject *Parent = nullptr);
    // Cancels what still runs and waits for it.
    ~TDownloadList() override;

    // A new row that waits; Done is told how its first attempt ends.
    int Add(TDownloadJob Job, TDownloadDone Done);
    // Starts a waiting row. False when its thread could not start: the row
    // has failed then, and Done is not told.
    bool Start(int Row);
    // A waiting row ends cancelled at once; a running one's transfer stops,
    // its temporary file goes, and it ends cancelled.
    void Cancel(int Row);
    // Every row that waits or runs, as closing the window does.
    void CancelAll();
    // A failed or cancelled row once more: the same address to the same
    // path under the same rules.
    void Retry(int Row);

    TDownloadState State(int Row) const;
    // How the row's last attempt ended, a start that failed included.
    TDownloadResult Result(int Row) const;
    bool CanCancel(int Row) const;
    bool CanRetry(int Row) const;
    bool CanShowFolder(int Row) const;
    bool AnyToCancel() const;
    // The row's folder, in the system's own notation.
    QString Folder(int Row) const;

    // The rows as the «Загрузки» window shows them, a row a download in the
    // same order; a row is added there when Add adds it here.
    QAbstractItemModel &Table() const;

signals:
    // A row's state has changed (not its figures).
    void StateChanged(int Row);

private:
    // What a row's thread shares with the list: its flag and its progress.
    struct TControl
    {
        std::atomic<bool> Cancel{false};
        TDownloadProgress Progress;
    };
    struct TRow
    {
        TDownloadJob Job;
        TDownloadState State = TDownloadState::Waiting;
        TDownloadResult Result;
        std::shared_ptr<TControl> Control;
        TDownloadDone Done;
        QElapsedTimer Clock;                   // from the attempt's start
        std::int64_t Received = 0, Total = -1; // the last figures once ended
    };

    void Ended(int Row, const TDownloadResult &Result);
    void SetState(int Row, TDownloadState State);
    void Tick();
    TProgressFigures Figures(const TRow &Row) const;
    QStringList Cells(int Row) const;
    bool Valid(int Row) const { return Row >= 0 && Row < static_cast<int>(FRows.size()); }

    std::function<void()> FRetryStarted;
    TDownloadDone FRetryDone;
    std::vector<TRow> FRows;
    TTextTable *FTable = nullptr;
    QTimer *FTick = nullptr;
    int FRunning = 0;
};
