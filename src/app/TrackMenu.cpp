// The track view's menu: the whole diary saved into a folder, the playlist
// written as an M3U8 file, the one-track actions handed to the window.

#include "app/TrackMenu.h"

#include "app/BatchDownload.h"
#include "app/Dialogs.h"
#include "download/FileNames.h"
#include "download/Playlists.h"
#include "download/TrackNames.h"
#include "messages/DownloadsText.h"
#include "platform/Paths.h"
#include "search/ServiceAddress.h"
#include "search/Track.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
QString Text(const char *Utf8)
{
    return QString::fromUtf8(Utf8);
}
} // namespace

TTrackMenu::TTrackMenu(TTrackMenuHost Host, TDialogs &Dialogs, QWidget &Window,
                       const THTTPSettings &Settings, const std::atomic<bool> &CancelFlag)
    : QObject(&Window), FHost(std::move(Host)), FDialogs(Dialogs), FWindow(Window),
      FSettings(Settings), FCancelFlag(CancelFlag)
{
    FMenu = new QMenu(&Window);
    FMenu->setObjectName(QStringLiteral("TrackMenu"));
    // Each entry shows the window's key for it; the window's keys act while
    // the menu is closed, the menu's own filter while it is open.
    FMenu->addAction(Text(SaveTrackActionText()), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                     [this] { FHost.SaveShownTrack(); });
    FSaveAll =
        FMenu->addAction(Text(SaveAllActionText()), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                         this, &TTrackMenu::SaveAllClick);
    FMenu->addAction(Text(SavePlaylistActionText()), this, &TTrackMenu::SavePlaylistClick);
    FMenu->addAction(Text(CopyAddressActionText()), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                     this, [this] { FHost.CopyShownAddress(); });
    FMenu->addSeparator();
    FFixTags = FMenu->addAction(Text(FixTagsActionText()));
    FFixTags->setCheckable(true);
    FMenu->addAction(Text(ShowDownloadsActionText()), QKeySequence(Qt::CTRL | Qt::Key_J), this,
                     [this] { FHost.ShowDownloads(); });
    for (QAction *Action : FMenu->actions())
        Action->setShortcutVisibleInContextMenu(true);
    FMenu->installEventFilter(this);
}

bool TTrackMenu::eventFilter(QObject *Watched, QEvent *Event)
{
    // An open popup keeps the window's keys from the window: the menu acts on
    // them itself, as the entry they name.
    if (Watched == FMenu && Event->type() == QEvent::KeyPress)
    {
        const QKeySequence Pressed(static_cast<QKeyEvent *>(Event)->keyCombination());
        for (QAction *Action : FMenu->actions())
        {
            if (Action->shortcut().isEmpty() || Action->shortcut() != Pressed)
                continue;
            FMenu->hide();
            if (Action->isEnabled())
                Action->trigger();
            return true;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

void TTrackMenu::AttachTo(QWidget &Control)
{
    Control.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&Control, &QWidget::customContextMenuRequested, this,
            [this, &Control](const QPoint &At) { PopUp(Control.mapToGlobal(At)); });
}

void TTrackMenu::PopUp(const QPoint &At)
{
    // One batch at a time: a second would count its tracks twice.
    FSaveAll->setEnabled(FBatch == nullptr);
    FMenu->popup(At);
}

void TTrackMenu::PopUpUnder(const QWidget &Control)
{
    // A platform may send the key and a context menu event for it both.
    if (FMenu->isVisible())
        return;
    PopUp(Control.mapToGlobal(QPoint(0, Control.height())));
}

std::optional<TTagRequest> TTrackMenu::Tags(const std::string &Title) const
{
    if (!FFixTags->isChecked())
        return std::nullopt;
    return TTagRequest{Title};
}

void TTrackMenu::SaveAllClick()
{
    const int Count = FHost.PlaylistCount();
    if (FBatch != nullptr || Count <= 0)
        return;
    const QString Folder = FDialogs.GetFolder(&FWindow);
    if (Folder.isEmpty())
        return;
    // The core takes UTF-8 names on every system (encodeName is the ANSI code
    // page on Windows).
    const std::string FolderBytes = Folder.toStdString();

    // Named as the terminal program names a whole diary, repeats numbered.
    std::vector<TTrackFields> Fields;
    std::vector<TTrack> Tracks;
    Fields.reserve(static_cast<std::size_t>(Count));
    for (int N = 1; N <= Count; ++N)
    {
        TTrack Track = FHost.PlaylistTrack(N);
        Fields.push_back({N, Count, Track.Title, Track.Uploader, ""});
        Tracks.push_back(std::move(Track));
    }
    TNameBook Book;
    const std::vector<std::optional<std::string>> Names =
        TrackFileNames(DefaultTrackTemplate, Fields, Book);

    FBatchSaved = 0;
    FBatchSkipped = 0;
    FBatchFailures.clear();
    std::vector<TBatchJob> Jobs;
    for (std::size_t I = 0; I < Names.size(); ++I)
    {
        // Never from the default template: {title} is cleaned of every "/".
        if (!Names[I])
            continue;
        const std::string Path = TrackPath(FolderBytes, *Names[I]);
        if (PathExists(Path))
            ++FBatchSkipped; // kept, as the terminal program keeps it
        else
            Jobs.push_back({Tracks[I].FileURL, Path, *Names[I], Tags(Tracks[I].Title)});
    }
    if (Jobs.empty())
    {
        BatchFinished();
        return;
    }

    const auto Waiting = static_cast<std::int32_t>(Jobs.size());
    FBatch = new TBatchDownload(std::move(Jobs), FSettings, &FCancelFlag, FHost.Downloads(), this);
    connect(FBatch, &TBatchDownload::TrackFinished, this, &TTrackMenu::BatchTrackFinished);
    connect(FBatch, &TBatchDownload::Finished, this, &TTrackMenu::BatchFinished);
    // Every track waiting counts, so the caption counts the batch down.
    FHost.DownloadsStarted(Waiting);
    FBatch->Start();
}

void TTrackMenu::BatchTrackFinished(const TBatchJob &Job, const TDownloadResult &Result)
{
    bool Failed = false;
    if (Result.Succeeded())
        ++FBatchSaved;
    else if (Result.Failure == TDownloadFailure::NameTaken)
        ++FBatchSkipped;
    else if (!Result.Cancelled())
    {
        FBatchFailures.push_back({Job.FileName, Result});
        Failed = true;
    }
    FHost.DownloadEnded(Failed);
}

void TTrackMenu::BatchFinished()
{
    if (FBatch != nullptr)
        FBatch->deleteLater();
    FBatch = nullptr;
    // Told once for the whole batch, titled as a download's failure is; once
    // the window has agreed to close, nothing more is told.
    if (!FBatchFailures.empty() && !FCancelFlag.load())
        FHost.Report(
            QString::fromStdString(BatchReportText(FBatchSaved, FBatchSkipped, FBatchFailures)),
            QStringLiteral("Orvella"));
    emit BatchEnded();
}

void TTrackMenu::SavePlaylistClick()
{
    const std::string Proposed =
        ProposedPlaylistName(DiaryNameOf(FHost.DiaryAddress()), PlaylistFileName());
    const QString Path = FDialogs.GetSaveFileName(&FWindow, QString::fromStdString(Proposed),
                                                  Text(PlaylistFilterText()));
    if (Path.isEmpty())
        return;
    const int Count = FHost.PlaylistCount();
    std::vector<TPlaylistTrack> Tracks;
    Tracks.reserve(static_cast<std::size_t>(std::max(Count, 0)));
    for (int N = 1; N <= Count; ++N)
    {
        TTrack Track = FHost.PlaylistTrack(N);
        Tracks.push_back(
            {std::move(Track.Uploader), std::move(Track.Title), std::move(Track.FileURL)});
    }
    const std::string Bytes = M3U8Playlist(Tracks);

    QSaveFile File(Path);
    errno = 0;
    const bool Written = File.open(QIODevice::WriteOnly) &&
                         File.write(Bytes.data(), static_cast<qint64>(Bytes.size())) ==
                             static_cast<qint64>(Bytes.size()) &&
                         File.commit();
    if (!Written)
        FHost.Report(QString::fromStdString(PlaylistFailureText(Path.toStdString(), errno)),
                     QStringLiteral("Orvella"));
}
