#pragma once

// TTrackMenu: the track view's menu, and the whole-diary save it runs.

#include "download/TrackTags.h"
#include "messages/BatchText.h"
#include "net/HTTPSettings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QWidget;
class TBatchDownload;
class TDialogs;
class TDownloadList;
struct TBatchJob;
struct TDownloadResult;
struct TTrack;

// What the track menu asks of the window whose tracks it offers; the window
// answers each from its own members.
struct TTrackMenuHost
{
    // The playlist found: tracks 1 .. PlaylistCount().
    std::function<int()> PlaylistCount;
    std::function<TTrack(int Number)> PlaylistTrack;
    // The address (UTF-8, as typed) whose search found that playlist.
    std::function<std::string()> DiaryAddress;
    // The one-track entries do what the window's «Скачать» and «Копировать» do.
    std::function<void()> SaveShownTrack;
    std::function<void()> CopyShownAddress;
    // For the caption's count: Count downloads have started; one has ended,
    // Failed when for a reason the caption tells.
    std::function<void(int Count)> DownloadsStarted;
    std::function<void(bool Failed)> DownloadEnded;
    // Text for the window's error report, titled Title.
    std::function<void(const QString &Text, const QString &Title)> Report;
    // The run's downloads, which the batch's jobs join; and their window.
    std::function<TDownloadList &()> Downloads;
    std::function<void()> ShowDownloads;
};

// The menu of the track view: one track saved or its address copied (by the
// window), the whole diary saved into a folder, the playlist written as an
// M3U8 file, the list of downloads opened (by the window), and whether the
// downloads it and the window start repair tags (off until checked, for this
// run only). It holds the batch of a whole-diary save while it runs, one at a
// time, and its tally for the one report at its end.
class TTrackMenu : public QObject
{
    Q_OBJECT

public:
    // Window owns the menu's widget, the dialogs and the batch's tasks; it
    // raises CancelFlag when it closes and joins those tasks before it goes.
    TTrackMenu(TTrackMenuHost Host, TDialogs &Dialogs, QWidget &Window,
               const THTTPSettings &Settings, const std::atomic<bool> &CancelFlag);

    // A right click on Control opens the menu there.
    void AttachTo(QWidget &Control);
    // Opens the menu at At, in global coordinates.
    void PopUp(const QPoint &At);
    // Opens the menu under Control's left edge, as a key opens it; nothing
    // when it is open.
    void PopUpUnder(const QWidget &Control);
    // «Скачать все композиции…», from the menu or from its key.
    void SaveAllClick();
    // What a download started now of the track titled Title (UTF-8, as the
    // playlist shows it) asks of its tags, as «Исправлять теги» stands.
    std::optional<TTagRequest> Tags(const std::string &Title) const;

signals:
    // A whole-diary save has ended, its failures told (also one that found
    // nothing to fetch).
    void BatchEnded();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void SavePlaylistClick();
    void BatchTrackFinished(const TBatchJob &Job, const TDownloadResult &Result);
    void BatchFinished();

    const TTrackMenuHost FHost;
    TDialogs &FDialogs;
    QWidget &FWindow;
    const THTTPSettings FSettings;
    const std::atomic<bool> &FCancelFlag;

    QMenu *FMenu = nullptr;
    QAction *FSaveAll = nullptr;
    QAction *FFixTags = nullptr;

    // The whole-diary save while it runs, and its tally so far.
    TBatchDownload *FBatch = nullptr;
    int FBatchSaved = 0;
    int FBatchSkipped = 0;
    std::vector<TBatchFailure> FBatchFailures;
};
