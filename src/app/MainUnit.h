#pragma once

// TMainForm: the program's one working window, its search, its downloads and
// its link actions.

#include "app/Icons.h"
#include "net/HTTPSettings.h"
#include "search/JournalSearch.h"
#include "search/PlaylistStore.h"
#include "search/Track.h"

#include <QFutureWatcher>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Ui
{
class TMainForm;
}

class TDialogs;
class TShell;
class TAboutForm;
class TTrackMenu;
class TDownloadList;
class TDownloadsForm;
class QSystemTrayIcon;
class QTimer;
struct TDownloadResult;

// The program's one working window.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    TMainForm(TDialogs &Dialogs, TShell &Shell, std::string ServiceBase,
              const THTTPSettings &Settings = {}, QWidget *Parent = nullptr);
    ~TMainForm() override;

    void SetInfoMode(bool Info);
    // Puts Address into the field and searches it, as «Поиск» does; one over
    // the field's limit is refused as a paste is, and nothing is searched.
    void SearchAddress(const QString &Address);
    // Searches the first argument after the program's name (Qt has taken out
    // its own options by then); nothing without one.
    void SearchFromArguments(const QStringList &Arguments);
    void ShowTrack(int N);
    void UpdateDownloadCaption();

    // Shows Text in the application's standard error report, in its one
    // queue (see QueueErrorReport). The box is titled "Orvella" unless Title
    // is given.
    void ReportError(const QString &Text, const QString &Title = QString());

    // Closes without the question, ending every transfer: the desktop is
    // ending the program.
    void EndWithoutQuestion();

    std::int32_t TrackIndex() const { return FTrackIndex; }
    std::int32_t TrackCount() const { return FTrackCount; }
    std::int32_t DownloadCount() const { return FDownloadCount; }
    // The one About window, hidden between showings.
    TAboutForm *About();
    // The «Загрузки» window, shown and brought to the front: made once, hidden
    // between showings.
    void ShowDownloads();

signals:
    void SearchFinished();
    void DownloadFinished();
    void BatchEnded();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // A link dropped anywhere on the window is searched.
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private slots:
    void ButtonSearchClick();
    void ButtonNextClick();
    void ButtonPreClick();
    void ButtonSaveClick();
    void ButtonOpenClick();
    void ButtonCopyClick();
    void ButtonAboutClick();
    void LUserNameClick();

private:
    void FormCreate();
    void InstallKeys();
    void LimitAddressField();
    void FormShow();
    void FormDestroy();
    bool FormCloseQuery();
    void ApplySearchOutcome(TSearchOutcome Outcome);
    void GiveUpSearch();
    // Escape: the search running is given up and the user told so.
    void CancelSearch();
    void ShowUploader();
    void ShowTitle();
    void DownloadCompleted(const TDownloadResult &Result);
    void TrayTick();
    void OpenAddress(const QByteArray &Address, bool AllowMail);
    // False, and the user told, when the track shown has no file address
    // that can be downloaded.
    bool FileAddressUsable();
    void SetUpTrackMenu();
    // The Menu key or Shift+F10: the track view's menu, while it shows.
    void TrackMenuKey();
    void SetUpDownloads();
    // The caption's count: Count more downloads run; one has ended, Failed
    // when for a reason the caption tells.
    void AddDownloads(int Count);
    void EndDownload(bool Failed);

    std::unique_ptr<Ui::TMainForm> FUi;
    TDialogs &FDialogs;
    TShell &FShell;
    std::string FServiceBase;
    const THTTPSettings FSettings;

    QPixmap FBackground;
    std::int32_t FTrackIndex = 0;
    std::int32_t FTrackCount = 0;
    std::int32_t FDownloadCount = 0;
    // Whether a download failed since the count was last 0.
    bool FDownloadFailed = false;

    TPlaylistStore MBuffer;
    TImageList ImageListMain;
    TImageList ImageListTray;
    QSystemTrayIcon *TrayIcon = nullptr;
    QTimer *FTrayTimer = nullptr;
    int FTrayFrame = 0;
    bool FTrayTicked = false; // until the first tick the tray shows the window's icon
    TAboutForm *AboutForm = nullptr;

    // What the address field held last within its limit.
    QString FFieldText;
    // The address whose search filled the playlist store, as typed.
    std::string FDiaryAddress;

    // The track view's menu, and with it the whole-diary save.
    TTrackMenu *FTrackMenu = nullptr;
    // This run's downloads, each with a flag of its own, and their window.
    TDownloadList *FDownloads = nullptr;
    TDownloadsForm *DownloadsForm = nullptr;

    // The track shown, whole, whatever its labels show of it: its title is
    // the proposed file name, its FileURL what «Скачать» fetches and
    // «Открыть» hands on, its FileAddress what «Копировать» copies.
    TTrack FTrack;

    // The search whose outcome will be shown, and its own cancel flag; a
    // search given up keeps running until it sees its flag, unheard.
    QFutureWatcher<TSearchOutcome> *FSearch = nullptr;
    std::shared_ptr<std::atomic<bool>> FSearchCancel;
    QList<QFutureWatcher<TSearchOutcome> *> FGivenUp; // cancelled, not yet ended
    // Raised when the window closes: every transfer still running ends. The
    // destructor waits for them all before it goes.
    std::atomic<bool> FCancel{false};
    // Once the window has agreed to close, nothing more is shown.
    bool Closing() const { return FCancel.load(); }
};

// A tooltip that shows Text as it is, whatever markup it holds.
QString PlainToolTip(const QString &Text);
