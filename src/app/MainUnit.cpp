// The main window: its views, its search, its downloads, its link actions and its closing.

#include "app/MainUnit.h"

#include "app/AboutUnit.h"
#include "app/AccessiblePlus.h"
#include "app/ClipboardPlus.h"
#include "app/Dialogs.h"
#include "app/DownloadFileTHead.h"
#include "app/ErrorReport.h"
#include "app/FontsPlus.h"
#include "app/ScreenPlus.h"
#include "app/Shell.h"
#include "app/ShellPlus.h"
#include "app/ThreadChecks.h"
#include "download/FileNames.h"
#include "messages/LangFunctions.h"
#include "messages/ReportText.h"
#include "messages/SearchText.h"
#include "messages/WindowText.h"
#include "search/TrackEntry.h"
#include "text/Win1251.h"
#include "ui_MainUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

static void InitResources()
{
    Q_INIT_RESOURCE(orvella);
}

namespace
{
const char *const HintProperty = "OrvellaHint";

QString StartupInfo(const std::string &ServiceBase)
{
    const QString Host = QUrl(QString::fromStdString(ServiceBase)).host();
    return QString::fromStdString(StartupText(Host.toStdString()));
}

// The window's report of a failed download, naming the file.
QString DownloadReport(const TDownloadResult &Result)
{
    const QString FileName = QFile::decodeName(QByteArray::fromStdString(Result.TargetFile));
    return QString::fromStdString(DownloadReportText(FileName.toStdString(), Result));
}
} // namespace

QString PlainToolTip(const QString &Text)
{
    // A tooltip guesses its format from the text; an escaped paragraph is
    // always taken as rich text and so draws the text exactly as it is.
    if (Text.isEmpty())
        return Text;
    return QStringLiteral("<p style='white-space:pre'>") + Text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

TMainForm::TMainForm(TDialogs &Dialogs, TShell &Shell, std::string ServiceBase,
                     const THTTPSettings &Settings, QWidget *Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FUi(std::make_unique<Ui::TMainForm>()), FDialogs(Dialogs), FShell(Shell),
      FServiceBase(std::move(ServiceBase)), FSettings(Settings),
      ImageListMain(QStringLiteral("glyphs"), 8), ImageListTray(QStringLiteral("tray"), 8)
{
    InitResources();
    InstallAccessibility();
    FUi->setupUi(this);
    UseInstalledFamilies(*this);
    setFixedSize(465, 280);
    MoveInsideScreen(*this, {384, 256});
    FormCreate();

    connect(FUi->ButtonSearch, &QToolButton::clicked, this, &TMainForm::ButtonSearchClick);
    connect(FUi->ButtonNext, &QToolButton::clicked, this, &TMainForm::ButtonNextClick);
    connect(FUi->ButtonPre, &QToolButton::clicked, this, &TMainForm::ButtonPreClick);
    connect(FUi->ButtonSave, &QToolButton::clicked, this, &TMainForm::ButtonSaveClick);
    connect(FUi->ButtonOpen, &QToolButton::clicked, this, &TMainForm::ButtonOpenClick);
    connect(FUi->ButtonCopy, &QToolButton::clicked, this, &TMainForm::ButtonCopyClick);
    connect(FUi->ButtonAbout, &QToolButton::clicked, this, &TMainForm::ButtonAboutClick);
    FUi->LUserName->installEventFilter(this);
    SetUpTrackMenu();

    // The About window is made the first time it is asked for: nothing of it
    // is seen before, and start-up is quicker without it.
}

TMainForm::~TMainForm()
{
    FCancel.store(true);
    if (FSearchCancel)
        FSearchCancel->store(true);
    for (auto *Search : FGivenUp)
        Search->waitForFinished();
    if (FSearch)
        FSearch->waitForFinished();
    // The tasks read the cancel flag until they end, and it goes with the
    // members, before QObject deletes the children.
    for (TDOWNThread *Task : findChildren<TDOWNThread *>(Qt::FindDirectChildrenOnly))
        Task->wait();
    FormDestroy();
}

void TMainForm::FormCreate()
{
    FBackground = LoadPicture(QStringLiteral(":/tile.png"));
    for (const auto &[Picture, Path] : {std::pair{FUi->InterImageFonPlast, ":/plast.rgb32"},
                                        {FUi->InterImageFace, ":/face.rgb32"},
                                        {FUi->IUser, ":/user.png"},
                                        {FUi->InterImageLogo, ":/logo.rgb32"}})
        Picture->setPixmap(LoadPicture(QString::fromLatin1(Path)));
    FUi->LUserName->setCursor(Qt::PointingHandCursor);
    QIcon Icon;
    Icon.addPixmap(LoadPicture(QStringLiteral(":/note.png")));
    Icon.addPixmap(LoadPicture(QStringLiteral(":/note32.png")));
    setWindowIcon(Icon);
    QGuiApplication::setWindowIcon(Icon);

    LoadButtonGlyph(*FUi->ButtonPre, ImageListMain, 1);
    LoadButtonGlyph(*FUi->ButtonNext, ImageListMain, 2);
    LoadButtonGlyph(*FUi->ButtonSave, ImageListMain, 3);
    LoadButtonGlyph(*FUi->ButtonOpen, ImageListMain, 4);
    LoadButtonGlyph(*FUi->ButtonCopy, ImageListMain, 5);
    LoadButtonGlyph(*FUi->ButtonAbout, ImageListMain, 7);
    // The layout's own glyph, read the way every picture is.
    FUi->ButtonSearch->setIcon(QIcon(LoadPicture(QStringLiteral(":/search.png"))));

    // Labels size themselves to their text, as laid out.
    FUi->InterLabelSoundTrack->adjustSize();
    FUi->InterLabelInfo->setText(StartupInfo(FServiceBase));

    TrayIcon = new QSystemTrayIcon(windowIcon(), this);
    TrayIcon->setToolTip(QStringLiteral("Orvella"));
    FTrayTimer = new QTimer(this);
    FTrayTimer->setInterval(200);
    connect(FTrayTimer, &QTimer::timeout, this, &TMainForm::TrayTick);
}

void TMainForm::FormShow()
{
    SetInfoMode(true);
}

void TMainForm::FormDestroy()
{
    FBackground = QPixmap();
}

void TMainForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    if (!Event->spontaneous())
        FormShow();
}

void TMainForm::SetInfoMode(bool Info)
{
    FUi->InterLabelInfo->setVisible(Info);
    for (QWidget *Control :
         {static_cast<QWidget *>(FUi->ButtonPre), static_cast<QWidget *>(FUi->ButtonSave),
          static_cast<QWidget *>(FUi->ButtonOpen), static_cast<QWidget *>(FUi->ButtonNext),
          static_cast<QWidget *>(FUi->ButtonCopy), static_cast<QWidget *>(FUi->IUser),
          static_cast<QWidget *>(FUi->LUserName), static_cast<QWidget *>(FUi->LFileName),
          static_cast<QWidget *>(FUi->LTrack), static_cast<QWidget *>(FUi->InterLabelSoundTrack)})
        Control->setVisible(!Info);
}

void TMainForm::paintEvent(QPaintEvent *)
{
    if (FBackground.isNull())
        return; // the window colour shows
    QPainter Painter(this);
    const int W = qRound(FBackground.deviceIndependentSize().width());
    const int H = qRound(FBackground.deviceIndependentSize().height());
    const int Rows = height() / H;
    const int Cols = width() / W;
    for (int R = 0; R <= Rows; ++R)
        for (int C = 0; C <= Cols; ++C)
            Painter.drawPixmap(C * W, R * H, FBackground);
}

QByteArray TMainForm::Hint(const QWidget *Control)
{
    return Control->property(HintProperty).toByteArray();
}

void TMainForm::SetHint(QWidget *Control, const std::string &Bytes)
{
    Control->setProperty(HintProperty,
                         QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
}

void TMainForm::ButtonSearchClick()
{
    // A click while a search runs gives that one up and starts anew at once.
    GiveUpSearch();
    FUi->InterLabelInfo->setText(QString::fromUtf8(SearchingText()));
    SetInfoMode(true);

    // Each search has a cancel flag of its own: a new click gives it up,
    // and closing the window ends it at once.
    auto Cancel = std::make_shared<std::atomic<bool>>(false);
    std::string Address = ToWin1251(FUi->EditLink->text().toStdString());

    // The requests run on a worker, so the window keeps painting meanwhile.
    auto *Search = new QFutureWatcher<TSearchOutcome>(this);
    FSearch = Search;
    FSearchCancel = Cancel;
    connect(Search, &QFutureWatcher<TSearchOutcome>::finished, this,
            [this, Search]
            {
                Search->deleteLater();
                if (Search != FSearch)
                {
                    FGivenUp.removeOne(Search); // its outcome is dropped
                    return;
                }
                // Taken, not copied: the outcome holds the whole playlist.
                TSearchOutcome Outcome = Search->future().takeResult();
                FSearch = nullptr;
                FSearchCancel.reset();
                if (!Closing())
                    ApplySearchOutcome(std::move(Outcome));
                emit SearchFinished();
            });
    // The pool thread that runs it may exist already: the flag, made here,
    // reaches it through Qt's queue.
    HandOver(Cancel.get());
    Search->setFuture(QtConcurrent::run(
        [Address, Base = FServiceBase, Settings = FSettings, Cancel]
        {
            TakeOver(Cancel.get());
            return RunJournalSearch(Address, Base, Settings, Cancel.get());
        }));
}

void TMainForm::GiveUpSearch()
{
    if (!FSearch)
        return;
    FSearchCancel->store(true);
    FGivenUp.append(FSearch);
    FSearch = nullptr;
    FSearchCancel.reset();
}

void TMainForm::ApplySearchOutcome(TSearchOutcome Outcome)
{
    if (Outcome.Store)
        MBuffer = std::move(*Outcome.Store);
    if (Outcome.TrackCount)
        FTrackCount = *Outcome.TrackCount;
    if (Outcome.Result == TSearchResult::Found)
    {
        FTrackIndex = 1;
        ShowTrack(1);
        SetInfoMode(false);
    }
    else
    {
        FUi->InterLabelInfo->setText(QString::fromUtf8(SearchResultText(Outcome.Result)));
    }
    if (const std::string Error = SearchErrorText(Outcome.Error); !Error.empty())
        ReportError(QString::fromStdString(Error));
}

void TMainForm::ShowTrack(int N)
{
    TTrackEntry Entry = MakeTrackEntry(MBuffer.Line(N - 1), FServiceBase);
    FUi->LTrack->setText(QString::fromStdString(TrackPositionText(N, FTrackCount)));
    FUi->LTrack->adjustSize();

    FUi->LUserName->setText(QString::fromStdString(FromWin1251(Entry.Uploader)));
    FUi->LUserName->adjustSize();
    SetHint(FUi->LUserName, Entry.UploaderAddress);

    // The caption is the proposed file name; only its display is shortened
    // where a long title would run off the window.
    FTitle = QString::fromStdString(FromWin1251(Entry.Title));
    const int Room = width() - FUi->LFileName->x() - 8;
    FUi->LFileName->setText(FUi->LFileName->fontMetrics().elidedText(FTitle, Qt::ElideRight, Room));
    FUi->LFileName->adjustSize();
    SetHint(FUi->LFileName, Entry.FileAddress);
    FUi->LFileName->setToolTip(
        PlainToolTip(QString::fromStdString(FromWin1251(Entry.FileAddress))));
}

void TMainForm::ButtonNextClick()
{
    ++FTrackIndex;
    if (FTrackIndex > FTrackCount)
        FTrackIndex = 1;
    ShowTrack(FTrackIndex);
}

void TMainForm::ButtonPreClick()
{
    --FTrackIndex;
    if (FTrackIndex < 1)
        FTrackIndex = FTrackCount;
    ShowTrack(FTrackIndex);
}

void TMainForm::ReportError(const QString &Text, const QString &Title)
{
    QueueErrorReport(FDialogs, this, Text, Title);
}

bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FUi->LUserName && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
    {
        LUserNameClick();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    if (!Closing() && !FormCloseQuery())
    {
        Event->ignore();
        return;
    }
    FCancel.store(true);
    if (FSearchCancel)
        FSearchCancel->store(true);
    FTrayTimer->stop();
    TrayIcon->hide();
    Event->accept();
}

void TMainForm::EndWithoutQuestion()
{
    FCancel.store(true);
    close();
}

bool TMainForm::FormCloseQuery()
{
    if (FDownloadCount <= 0)
        return true;
    return FDialogs.ConfirmClose(this, QString::fromUtf8(CloseQuestionText()));
}

void TMainForm::ButtonSaveClick()
{
    const QString Path = FDialogs.GetSaveFileName(
        this, QString::fromStdString(ProposedFileName(FTitle.toStdString(), FTrackIndex)),
        QString::fromUtf8(SaveFilterText()));
    if (Path.isEmpty())
        return;

    TDownloadOptions Options;
    Options.CancelFlag = &FCancel;
    // A child of the window, so that closing the window joins it; it takes
    // its address and path now and does not follow the track shown.
    auto *Task = new TDOWNThread(true, Hint(FUi->LFileName).toStdString(),
                                 QFile::encodeName(Path).toStdString(), FSettings, Options, this);
    // Queued, so a completion never lands inside the click that started it.
    connect(Task, &TDOWNThread::Completed, this, &TMainForm::DownloadCompleted,
            Qt::QueuedConnection);
    connect(Task, &QThread::finished, Task, &QObject::deleteLater);
    ++FDownloadCount;
    Task->Resume();
    if (!Task->isRunning() && !Task->isFinished())
    {
        --FDownloadCount;
        delete Task;
        ReportError(QString::fromStdString(StartFailureText(Path.toStdString())));
        return;
    }
    UpdateDownloadCaption();
}

void TMainForm::DownloadCompleted(const TDownloadResult &Result)
{
    --FDownloadCount;
    UpdateDownloadCaption();
    // Not the application title: that is the caption just set, "all files
    // downloaded", which would stand above the news of a failure.
    if (!Result.Succeeded() && !Closing())
        ReportError(DownloadReport(Result), QStringLiteral("Orvella"));
    emit DownloadFinished();
}

void TMainForm::UpdateDownloadCaption()
{
    if (FDownloadCount > 0)
    {
        if (!TrayIcon->isVisible())
        {
            TrayIcon->setIcon(FTrayTicked ? QIcon(ImageListTray.Image(FTrayFrame)) : windowIcon());
            TrayIcon->show();
            FTrayTimer->start();
        }
    }
    else
    {
        FTrayTimer->stop();
        TrayIcon->hide();
    }
    setWindowTitle(QString::fromStdString(DownloadCaption(FDownloadCount)));
}

void TMainForm::TrayTick()
{
    FTrayTicked = true;
    FTrayFrame = (FTrayFrame + 1) % ImageListTray.Count();
    TrayIcon->setIcon(QIcon(ImageListTray.Image(FTrayFrame)));
}

void TMainForm::ButtonOpenClick()
{
    QByteArray Address = Hint(FUi->LFileName);
    if (!Address.isEmpty())
        OpenAddress(Address, false);
}

void TMainForm::ButtonCopyClick()
{
    QByteArray Address = Hint(FUi->LFileName);
    if (!Address.isEmpty())
        CopyTextToClipboard(this, QString::fromStdString(FromWin1251(Address.toStdString())));
}

void TMainForm::LUserNameClick()
{
    OpenAddress(Hint(FUi->LUserName), false);
}

void TMainForm::ButtonAboutClick()
{
    About()->exec();
}

TAboutForm *TMainForm::About()
{
    if (!AboutForm)
        AboutForm =
            new TAboutForm([this](const QByteArray &Address) { OpenAddress(Address, true); }, this);
    return AboutForm;
}

void TMainForm::OpenAddress(const QByteArray &Address, bool AllowMail)
{
    // A playlist may carry any text: only web addresses reach the system.
    auto Checked = AddressForShell(Address.toStdString(), AllowMail);
    if (!Checked)
        ReportError(RefusedAddressText(Address.toStdString()));
    // The platform's shell would say so itself; here nothing else does.
    else if (!FShell.Open(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                            : this,
                          *Checked))
        ReportError(NoProgramText(*Checked));
}
