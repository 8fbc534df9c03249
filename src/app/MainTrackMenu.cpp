// The main window's track menu: one track saved or copied, the whole diary
// saved into a folder, the playlist written as an M3U8 file.

#include "app/BatchDownload.h"
#include "app/Dialogs.h"
#include "app/MainUnit.h"
#include "download/Playlists.h"
#include "download/TrackNames.h"
#include "messages/BatchText.h"
#include "platform/Platform.h"
#include "search/Track.h"
#include "ui_MainUnit.h"

#include <QMenu>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
bool Exists(const std::string &Path)
{
    std::error_code Error;
    return std::filesystem::exists(std::filesystem::symlink_status(PathOf(Path), Error));
}

QString Text(const char *Utf8)
{
    return QString::fromUtf8(Utf8);
}
} // namespace

void TMainForm::SetUpTrackMenu()
{
    FTrackMenu = new QMenu(this);
    FTrackMenu->setObjectName(QStringLiteral("TrackMenu"));
    FTrackMenu->addAction(Text(SaveTrackActionText()), this, &TMainForm::ButtonSaveClick);
    FTrackMenu->addAction(Text(SaveAllActionText()), this, &TMainForm::SaveAllClick);
    FTrackMenu->addAction(Text(SavePlaylistActionText()), this, &TMainForm::SavePlaylistClick);
    FTrackMenu->addAction(Text(CopyAddressActionText()), this, &TMainForm::ButtonCopyClick);
    // The track's labels and «Скачать»: all of them are seen in the track
    // view only, so is the menu.
    for (QWidget *Control :
         {static_cast<QWidget *>(FUi->LFileName), static_cast<QWidget *>(FUi->LUserName),
          static_cast<QWidget *>(FUi->LTrack), static_cast<QWidget *>(FUi->InterLabelSoundTrack),
          static_cast<QWidget *>(FUi->IUser), static_cast<QWidget *>(FUi->ButtonSave)})
    {
        Control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Control, &QWidget::customContextMenuRequested, this,
                [this, Control](const QPoint &At)
                { TrackMenuRequested(Control->mapToGlobal(At)); });
    }
}

void TMainForm::TrackMenuRequested(const QPoint &At)
{
    // One batch at a time: a second would count its tracks twice.
    FTrackMenu->actions()[1]->setEnabled(FBatch == nullptr);
    FTrackMenu->popup(At);
}

void TMainForm::SaveAllClick()
{
    if (FBatch != nullptr || FTrackCount <= 0)
        return;
    const QString Folder = FDialogs.GetFolder(this);
    if (Folder.isEmpty())
        return;
    // The core takes UTF-8 names on every system (encodeName is the ANSI code
    // page on Windows).
    const std::string FolderBytes = Folder.toStdString();

    // Named as the terminal program names a whole diary, repeats numbered.
    std::vector<TTrackFields> Fields;
    std::vector<std::string> URLs;
    Fields.reserve(static_cast<std::size_t>(FTrackCount));
    for (int N = 1; N <= FTrackCount; ++N)
    {
        TTrack Track = TrackAt(MBuffer, N, FServiceBase);
        Fields.push_back({N, FTrackCount, Track.Title, Track.Uploader, ""});
        URLs.push_back(std::move(Track.FileURL));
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
        if (Exists(Path))
            ++FBatchSkipped; // kept, as the terminal program keeps it
        else
            Jobs.push_back({URLs[I], Path, *Names[I]});
    }
    if (Jobs.empty())
    {
        BatchFinished();
        return;
    }

    const auto Waiting = static_cast<std::int32_t>(Jobs.size());
    FBatch = new TBatchDownload(std::move(Jobs), FSettings, &FCancel, this, this);
    connect(FBatch, &TBatchDownload::TrackFinished, this, &TMainForm::BatchTrackFinished);
    connect(FBatch, &TBatchDownload::Finished, this, &TMainForm::BatchFinished);
    // Every track waiting counts, so the caption counts the batch down.
    FDownloadCount += Waiting;
    UpdateDownloadCaption();
    FBatch->Start();
}

void TMainForm::BatchTrackFinished(const TBatchJob &Job, const TDownloadResult &Result)
{
    --FDownloadCount;
    if (Result.Succeeded())
        ++FBatchSaved;
    else if (Result.Failure == TDownloadFailure::NameTaken)
        ++FBatchSkipped;
    else if (!Result.Cancelled())
    {
        FBatchFailures.push_back({Job.FileName, Result});
        FDownloadFailed = true;
    }
    UpdateDownloadCaption();
}

void TMainForm::BatchFinished()
{
    if (FBatch != nullptr)
        FBatch->deleteLater();
    FBatch = nullptr;
    // Told once for the whole batch, titled as a download's failure is.
    if (!FBatchFailures.empty() && !Closing())
        ReportError(
            QString::fromStdString(BatchReportText(FBatchSaved, FBatchSkipped, FBatchFailures)),
            QStringLiteral("Orvella"));
    emit BatchEnded();
}

void TMainForm::SavePlaylistClick()
{
    const QString Path =
        FDialogs.GetSaveFileName(this, Text(PlaylistFileName()), Text(PlaylistFilterText()));
    if (Path.isEmpty())
        return;
    std::vector<TPlaylistTrack> Tracks;
    Tracks.reserve(static_cast<std::size_t>(std::max(FTrackCount, 0)));
    for (int N = 1; N <= FTrackCount; ++N)
    {
        TTrack Track = TrackAt(MBuffer, N, FServiceBase);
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
        ReportError(QString::fromStdString(PlaylistFailureText(Path.toStdString(), errno)),
                    QStringLiteral("Orvella"));
}
