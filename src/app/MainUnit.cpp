// The main window: its views, its search, its downloads, its link actions and its closing.

#include "app/MainUnit.h"

#include "app/AboutUnit.h"
#include "app/AccessiblePlus.h"
#include "app/ClipboardPlus.h"
#include "app/Dialogs.h"
#include "app/DownloadList.h"
#include "app/DownloadsUnit.h"
#include "app/ErrorReport.h"
#include "app/FitText.h"
#include "app/FontsPlus.h"
#include "app/OutsideAddress.h"
#include "app/ScreenPlus.h"
#include "app/Shell.h"
#include "app/ShellPlus.h"
#include "app/ThreadChecks.h"
#include "app/TrackMenu.h"
#include "download/FileNames.h"
#include "messages/LangFunctions.h"
#include "messages/ReportText.h"
#include "messages/SearchText.h"
#include "messages/WindowText.h"
#include "net/Address.h"
#include "search/ServiceAddress.h"
#include "search/Track.h"
#include "ui_MainUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

static void InitResources()
{
    Q_INIT_RESOURCE(orvella);
}

namespace
{
// Characters a line of a tooltip holds at most.
constexpr int TipWidth = 80;

QString StartupInfo(const std::string &ServiceBase)
{
    const QString Host = QUrl(QString::fromStdString(ServiceBase)).host();
    return QString::fromStdString(StartupText(Host.toStdString()));
}

// The window's report of a failed download, naming the file.
QString DownloadReport(const TDownloadResult &Result)
{
    const QString FileName = QString::fromStdString(Result.TargetFile);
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
      FServiceBase(ServiceBaseOf(std::move(ServiceBase))), FSettings(Settings),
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
    FUi->EditLink->installEventFilter(this);
    InstallKeys();
    LimitAddressField();
    SetUpDownloads();
    SetUpTrackMenu();
    // The field would take a drop as text typed in; the window searches it.
    FUi->EditLink->setAcceptDrops(false);
    setAcceptDrops(true);

    // The About window is made the first time it is asked for: nothing of it
    // is seen before, and start-up is quicker without it.
}

TMainForm::~TMainForm()
{
    FCancel.store(true);
    FDownloads->CancelAll();
    if (FSearchCancel)
        FSearchCancel->store(true);
    for (auto *Search : FGivenUp)
        Search->waitForFinished();
    if (FSearch)
        FSearch->waitForFinished();
    // The download list, a child, waits for its tasks as it goes.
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
    TrayIcon->setToolTip(QString::fromUtf8(ProgramName()));
    FTrayTimer = new QTimer(this);
    FTrayTimer->setInterval(200);
    connect(FTrayTimer, &QTimer::timeout, this, &TMainForm::TrayTick);
}

void TMainForm::InstallKeys()
{
    // Keys in place of clicks: the buttons still take no focus and Enter in
    // the field still starts nothing. A key acts only while its button shows.
    const std::pair<QKeySequence, QToolButton *> Keys[] = {
        {Qt::Key_F5, FUi->ButtonSearch},
        {Qt::Key_PageDown, FUi->ButtonNext},
        {Qt::ALT | Qt::Key_Right, FUi->ButtonNext},
        {Qt::Key_PageUp, FUi->ButtonPre},
        {Qt::ALT | Qt::Key_Left, FUi->ButtonPre},
        {Qt::CTRL | Qt::Key_S, FUi->ButtonSave},
        {Qt::CTRL | Qt::Key_O, FUi->ButtonOpen},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_C, FUi->ButtonCopy},
        {Qt::Key_F1, FUi->ButtonAbout},
    };
    for (const auto &[Key, Button] : Keys)
    {
        auto *Shortcut = new QShortcut(Key, this);
        connect(Shortcut, &QShortcut::activated, Button,
                [Button = Button]
                {
                    if (Button->isVisible())
                        Button->click();
                });
    }
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this,
            &TMainForm::CancelSearch);

    // The track view's menu and its whole-diary save, while the track view
    // shows. X11 and Windows also turn the Menu key into a context menu
    // event for the field, which the filter turns to the track menu.
    for (const QKeySequence &Key :
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        connect(new QShortcut(Key, this), &QShortcut::activated, this, &TMainForm::TrackMenuKey);
    connect(new QShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S, this), &QShortcut::activated, this,
            [this]
            {
                if (FUi->ButtonSave->isVisible())
                    FTrackMenu->SaveAllClick();
            });
}

void TMainForm::LimitAddressField()
{
    // Qt would cut what goes over the field's limit without a word. The field
    // takes one character more, so an address that long is seen, and refused
    // whole: the field goes back to what it held.
    QLineEdit &Field = *FUi->EditLink;
    const int Limit = Field.maxLength();
    Field.setMaxLength(Limit + 1);
    connect(&Field, &QLineEdit::textChanged, this,
            [this, &Field, Limit](const QString &Text)
            {
                if (Text.size() <= Limit)
                {
                    FFieldText = Text;
                    return;
                }
                const int Cursor = static_cast<int>(
                    std::min<qsizetype>(Field.cursorPosition(), FFieldText.size()));
                Field.setText(FFieldText);
                Field.setCursorPosition(Cursor);
                ReportError(QString::fromStdString(AddressTooLongText(Limit)));
            });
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

void TMainForm::ButtonSearchClick()
{
    // A click while a search runs gives that one up and starts anew at once.
    GiveUpSearch();
    FUi->InterLabelInfo->setText(QString::fromUtf8(SearchingText()));
    SetInfoMode(true);

    // Each search has a cancel flag of its own: a new click gives it up,
    // and closing the window ends it at once.
    auto Cancel = std::make_shared<std::atomic<bool>>(false);
    std::string Typed = FUi->EditLink->text().toStdString();
    std::string Address = DiaryAddressSent(Typed);

    // The requests run on a worker, so the window keeps painting meanwhile.
    auto *Search = new QFutureWatcher<TSearchOutcome>(this);
    FSearch = Search;
    FSearchCancel = Cancel;
    connect(Search, &QFutureWatcher<TSearchOutcome>::finished, this,
            [this, Search, Typed = std::move(Typed)]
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
                if (Outcome.Store)
                    FDiaryAddress = Typed;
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

void TMainForm::SearchFromArguments(const QStringList &Arguments)
{
    if (Arguments.size() > 1)
        SearchAddress(Arguments.at(1));
}

void TMainForm::SearchAddress(const QString &Address)
{
    QLineEdit &Field = *FUi->EditLink;
    Field.setText(Address);
    if (Field.text() != Address)
        return; // refused, and told so
    ButtonSearchClick();
}

void TMainForm::dragEnterEvent(QDragEnterEvent *Event)
{
    if (!DroppedAddress(*Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *Event)
{
    const QString Address = DroppedAddress(*Event->mimeData());
    if (Address.isEmpty())
        return;
    Event->acceptProposedAction();
    SearchAddress(Address);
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

void TMainForm::CancelSearch()
{
    if (!FSearch)
        return;
    // The flag ends its transfer at once; what it ends with is dropped.
    GiveUpSearch();
    FUi->InterLabelInfo->setText(QString::fromUtf8(SearchCancelledText()));
    SetInfoMode(true);
}

void TMainForm::ApplySearchOutcome(TSearchOutcome Outcome)
{
    // Read before the store is taken: the cause may lie in the page it holds.
    const std::string Reason =
        Outcome.Result == TSearchResult::GenericFailure ? SearchReasonText(Outcome) : "";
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
        // One sentence covers every cause; the line under it tells which, in
        // the terminal program's words.
        QString Text = QString::fromUtf8(SearchResultText(Outcome.Result));
        if (!Reason.empty())
            Text += QLatin1Char('\n') + ShortText(QString::fromStdString(Reason), LabelTextLimit);
        FUi->InterLabelInfo->setText(Text);
    }
    if (const std::string Error = SearchErrorText(Outcome.Error); !Error.empty())
        ReportError(QString::fromStdString(Error));
}

void TMainForm::ShowTrack(int N)
{
    FTrack = TrackAt(MBuffer, N, FServiceBase);
    FUi->LTrack->setText(QString::fromStdString(TrackPositionText(N, FTrackCount)));
    FUi->LTrack->adjustSize();

    ShowUploader();
    ShowTitle();
}

// What a line holds may be of any length: the labels and tooltips lay out a
// bounded start of it, and FTrack keeps it whole for the actions.
void TMainForm::ShowUploader()
{
    QLabel &Label = *FUi->LUserName;
    bool Cut = false;
    const QString Uploader = ShortUtf8Text(FTrack.Uploader, LabelTextLimit, &Cut);
    const bool Shortened = FitLabel(Label, Uploader, width() - Label.x() - 8, Cut);
    Label.setToolTip(Shortened ? PlainToolTip(WrappedText(
                                     ShortUtf8Text(FTrack.Uploader, TipTextLimit), TipWidth))
                               : QString());
}

void TMainForm::ShowTitle()
{
    // The caption is the proposed file name; only its display is shortened
    // where a long title would run off the window.
    QLabel &Label = *FUi->LFileName;
    bool Cut = false;
    const QString Title = ShortUtf8Text(FTrack.Title, LabelTextLimit, &Cut);
    const bool Shortened = FitLabel(Label, Title, width() - Label.x() - 8, Cut);
    QString Tip = WrappedText(ShortUtf8Text(FTrack.FileAddress, TipTextLimit), TipWidth);
    if (Shortened)
        Tip = WrappedText(ShortUtf8Text(FTrack.Title, TipTextLimit), TipWidth) + QLatin1Char('\n') +
              Tip;
    Label.setToolTip(PlainToolTip(Tip));
}

void TMainForm::SetUpTrackMenu()
{
    FTrackMenu = new TTrackMenu(
        {.PlaylistCount = [this] { return FTrackCount; },
         .PlaylistTrack = [this](int Number) { return TrackAt(MBuffer, Number, FServiceBase); },
         .DiaryAddress = [this] { return FDiaryAddress; },
         .SaveShownTrack = [this] { ButtonSaveClick(); },
         .CopyShownAddress = [this] { ButtonCopyClick(); },
         .DownloadsStarted = [this](int Count) { AddDownloads(Count); },
         .DownloadEnded = [this](bool Failed) { EndDownload(Failed); },
         .Report = [this](const QString &Text, const QString &Title) { ReportError(Text, Title); },
         .Downloads = [this]() -> TDownloadList & { return *FDownloads; },
         .ShowDownloads = [this] { ShowDownloads(); }},
        FDialogs, *this, FSettings, FCancel);
    connect(FTrackMenu, &TTrackMenu::BatchEnded, this, &TMainForm::BatchEnded);
    // The track's labels and «Скачать»: all of them are seen in the track
    // view only, so is the menu.
    for (QWidget *Control :
         {static_cast<QWidget *>(FUi->LFileName), static_cast<QWidget *>(FUi->LUserName),
          static_cast<QWidget *>(FUi->LTrack), static_cast<QWidget *>(FUi->InterLabelSoundTrack),
          static_cast<QWidget *>(FUi->IUser), static_cast<QWidget *>(FUi->ButtonSave)})
        FTrackMenu->AttachTo(*Control);
}

void TMainForm::SetUpDownloads()
{
    // A retry is a download of the window's own, counted and told as one.
    FDownloads = new TDownloadList(
        [this] { AddDownloads(1); },
        [this](const TDownloadResult &Result) { DownloadCompleted(Result); }, this);
    connect(new QShortcut(Qt::CTRL | Qt::Key_J, this), &QShortcut::activated, this,
            &TMainForm::ShowDownloads);
}

void TMainForm::ShowDownloads()
{
    if (Closing())
        return;
    if (!DownloadsForm)
    {
        DownloadsForm = new TDownloadsForm(
            *FDownloads, FShell, [this](const QString &Text) { ReportError(Text); }, this);
        // First under the main window, centred on it, as much of it as the
        // screen lets show.
        const QRect Main = frameGeometry();
        MoveInsideScreen(*DownloadsForm,
                         {Main.center().x() - DownloadsForm->width() / 2, Main.bottom() + 1});
    }
    DownloadsForm->show();
    DownloadsForm->raise();
    DownloadsForm->activateWindow();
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
    // Never the application title: while downloads run that is the caption,
    // "all files downloaded", which would stand above the news of a failure.
    // Whatever a text quotes, the box lays out a bounded one.
    QueueErrorReport(FDialogs, this, ShortText(Text, ReportTextLimit),
                     Title.isEmpty() ? QString::fromUtf8(ProgramName()) : Title);
}

bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FUi->LUserName && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton)
    {
        LUserNameClick();
        return true;
    }
    if (Watched == FUi->EditLink && Event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent *>(Event)->reason() == QContextMenuEvent::Keyboard &&
        FUi->LFileName->isVisible())
    {
        TrackMenuKey();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TMainForm::TrackMenuKey()
{
    // Under the title, as a keyboard opens a menu: it has no pointer to follow.
    if (FUi->LFileName->isVisible())
        FTrackMenu->PopUpUnder(*FUi->LFileName);
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    if (!Closing() && !FormCloseQuery())
    {
        Event->ignore();
        return;
    }
    FCancel.store(true);
    FDownloads->CancelAll();
    if (FSearchCancel)
        FSearchCancel->store(true);
    // Closing the program, not the window alone: the list goes with it.
    if (DownloadsForm)
        DownloadsForm->close();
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
    if (!FileAddressUsable())
        return;
    const QString Path = FDialogs.GetSaveFileName(
        this, QString::fromStdString(ProposedFileName(FTrack.Title, FTrack.Number)),
        QString::fromUtf8(SaveFilterText()));
    if (Path.isEmpty())
        return;

    // A row of the run's downloads, which joins its task when the window
    // goes; it takes its address, path and tag choice now and does not follow
    // the track shown or the menu.
    const int Row = FDownloads->Add(
        {FTrack.FileURL, Path.toStdString(), FSettings, true, FTrackMenu->Tags(FTrack.Title)},
        [this](const TDownloadResult &Result) { DownloadCompleted(Result); });
    ++FDownloadCount;
    if (!FDownloads->Start(Row))
    {
        --FDownloadCount;
        ReportError(QString::fromStdString(StartFailureText(Path.toStdString())));
        return;
    }
    UpdateDownloadCaption();
}

void TMainForm::DownloadCompleted(const TDownloadResult &Result)
{
    // A download the user cancelled needs no word.
    const bool Failed = !Result.Succeeded() && !Result.Cancelled();
    EndDownload(Failed);
    if (Failed && !Closing())
        ReportError(DownloadReport(Result));
    emit DownloadFinished();
}

void TMainForm::AddDownloads(int Count)
{
    FDownloadCount += Count;
    UpdateDownloadCaption();
}

void TMainForm::EndDownload(bool Failed)
{
    --FDownloadCount;
    if (Failed)
        FDownloadFailed = true;
    UpdateDownloadCaption();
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
    setWindowTitle(QString::fromStdString(DownloadCaption(FDownloadCount, FDownloadFailed)));
    // The caption at 0 has told of the failures; the next downloads start clean.
    if (FDownloadCount <= 0)
        FDownloadFailed = false;
}

void TMainForm::TrayTick()
{
    FTrayTicked = true;
    FTrayFrame = (FTrayFrame + 1) % ImageListTray.Count();
    TrayIcon->setIcon(QIcon(ImageListTray.Image(FTrayFrame)));
}

void TMainForm::ButtonOpenClick()
{
    if (FileAddressUsable())
        OpenAddress(QByteArray::fromStdString(FTrack.FileURL), false);
}

void TMainForm::ButtonCopyClick()
{
    // The clipboard hands nothing to another program: any address is
    // copied as it stands, and without one the clipboard keeps what it held.
    if (!FTrack.FileAddress.empty())
        CopyTextToClipboard(this, QString::fromStdString(FTrack.FileAddress));
}

bool TMainForm::FileAddressUsable()
{
    // What the download client would fetch; Save and Open tell the same
    // story of an address it would not, before any dialog opens.
    if (ParseAddress(FTrack.FileURL))
        return true;
    ReportError(QString::fromStdString(
        NoFileAddressText(ShortUtf8Text(FTrack.FileAddress, BoxTextLimit).toStdString())));
    return false;
}

void TMainForm::LUserNameClick()
{
    OpenAddress(QByteArray::fromStdString(FTrack.UploaderAddress), false);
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
    else
    {
        // The platform's shell would say so itself; here nothing else does.
        QWidget *Owner =
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
        FShell.Open(Owner, *Checked,
                    [this, Text = NoProgramText(*Checked)]
                    {
                        if (!Closing())
                            ReportError(Text);
                    });
    }
}
