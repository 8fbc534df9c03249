#include "ModalDriver.h"
#include "WindowDriver.h"
#include "app/ErrorReport.h"
#include "app/MainUnit.h"
#include "messages/SearchText.h"
#include "search/JournalSearch.h"
#include "support/ScriptedServer.h"
#include "text/Win1251.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace
{
std::string Cp(const char *Utf8)
{
    return ToWin1251(Utf8);
}

std::string DiaryPage(const std::string &Number)
{
    return "<html><body>\r\n<h1>diary</h1>\r\n<img src=\"/c.gif?click;dnevnik_" + Number +
           "\">\r\n</body></html>\r\n";
}

std::string TrackLine(const std::string &Artist, const std::string &Title, const std::string &File)
{
    return "<track artist=\"" + Artist + "\" title=\"" + Title + "\" file=\"" + File + "\"/>\r\n";
}

const std::string ThreeTracks =
    TrackLine(Cp("[Лена]"), Cp("Первая"), "http://h/1.mp3") +
    TrackLine("[bob]", "Rock &amp; Roll & &quot;Live&quot;", "http://h/2.mp3") +
    TrackLine("[eve]", "Third", "http://h/3.mp3");

class MainFormTest : public TWindowTest
{
protected:
    void OpenService(const std::string &Page, const std::string &Playlist)
    {
        Open(
            RouteTable({{"/diary", HTTPReply(200, Page)},
                        {"/playlist.php?journalid=77", HTTPReply(302, "", {"Location: /list.txt"})},
                        {"/list.txt", HTTPReply(200, Playlist)}}));
    }

    // "/silent" accepts and never answers; "/diary" is a diary of three
    // tracks. The count is of the silent transfers the client ended.
    std::shared_ptr<std::atomic<int>> OpenSilentAndDiary()
    {
        auto SilentClosed = std::make_shared<std::atomic<int>>(0);
        Open(
            [SilentClosed](TConnection &Connection)
            {
                Connection.ReadRequest();
                if (Connection.Target() == "/silent")
                {
                    if (Connection.WaitForClose(std::chrono::seconds(30)))
                        ++*SilentClosed;
                    return;
                }
                if (Connection.Target() == "/diary")
                    Connection.Send(HTTPReply(200, DiaryPage("77")));
                else if (Connection.Target() == "/playlist.php?journalid=77")
                    Connection.Send(HTTPReply(200, ThreeTracks));
                Connection.Close();
            },
            std::chrono::seconds(90));
        return SilentClosed;
    }

    QString Text(const char *Name) const { return Get<QLabel>(Name)->text(); }
    // What «Открыть» hands the shell for the track shown.
    QByteArray FileOpened()
    {
        Shell.Opened.clear();
        Click("ButtonOpen");
        return Shell.Opened.value(0);
    }
    // What a click on the uploader hands the shell.
    QByteArray DiaryOpened()
    {
        Shell.Opened.clear();
        QTest::mouseClick(Get<QLabel>("LUserName"), Qt::LeftButton);
        return Shell.Opened.value(0);
    }
    bool Shown(const char *Name) const { return Get<QWidget>(Name)->isVisible(); }

    static constexpr const char *TrackControls[] = {
        "ButtonPre", "ButtonSave", "ButtonOpen", "ButtonNext", "ButtonCopy",
        "IUser",     "LUserName",  "LFileName",  "LTrack",     "InterLabelSoundTrack"};

    void ExpectInfoView(bool Info)
    {
        EXPECT_EQ(Shown("InterLabelInfo"), Info);
        for (const char *Name : TrackControls)
            EXPECT_EQ(Shown(Name), !Info) << Name;
        for (const char *Name : {"InterImageFonPlast", "InterImageFace", "InterImageLogo",
                                 "EditLink", "ButtonSearch", "ButtonAbout"})
            EXPECT_TRUE(Shown(Name)) << Name;
    }
};

TEST_F(MainFormTest, StartsInTheInfoViewWithTheServiceHost)
{
    OpenService("", "");
    ExpectInfoView(true);
    EXPECT_TRUE(Get<QLineEdit>("EditLink")->text().isEmpty());
    EXPECT_TRUE(Text("InterLabelInfo").startsWith(QString::fromUtf8("Введите ссылку на дневник")));
    EXPECT_TRUE(Text("InterLabelInfo").endsWith(QString::fromUtf8("на сервере 127.0.0.1")));
    EXPECT_EQ(Form->windowTitle(), "Orvella");
    EXPECT_EQ(ApplicationTitle(), "Orvella");
    EXPECT_EQ(Form->size(), QSize(465, 280));
    EXPECT_EQ(Form->minimumSize(), Form->maximumSize());
    EXPECT_FALSE(Form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(Form->windowIcon().isNull());
}

TEST_F(MainFormTest, ButtonsCarryTheirGlyphsAndTakeNoFocus)
{
    OpenService("", "");
    const std::pair<const char *, int> Glyphs[] = {{"ButtonPre", 1},  {"ButtonNext", 2},
                                                   {"ButtonSave", 3}, {"ButtonOpen", 4},
                                                   {"ButtonCopy", 5}, {"ButtonAbout", 7}};
    for (auto [Name, Index] : Glyphs)
    {
        QImage Shown = Get<QToolButton>(Name)->icon().pixmap(16, 16).toImage().convertToFormat(
            QImage::Format_ARGB32);
        QImage Expected = QImage(QStringLiteral(":/glyphs/%1.png").arg(Index))
                              .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(Shown, Expected) << Name;
        EXPECT_EQ(Get<QToolButton>(Name)->focusPolicy(), Qt::NoFocus) << Name;
    }
    EXPECT_FALSE(Get<QToolButton>("ButtonSearch")->icon().isNull());
    EXPECT_EQ(Get<QLabel>("LUserName")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(MainFormTest, BackgroundIsTiledFromTheTile)
{
    OpenService("", "");
    QImage Window = Form->grab().toImage();
    QImage Tile(QStringLiteral(":/tile.png"));
    ASSERT_EQ(Tile.size(), QSize(9, 330));
    const qreal Ratio = Window.devicePixelRatio();
    for (int Y : {0, 20, 150, 279})
        EXPECT_EQ(Window.pixelColor(int(460 * Ratio), int(Y * Ratio)).rgb(),
                  Tile.pixelColor(1, Y).rgb())
            << "row " << Y;
}

TEST_F(MainFormTest, ASuccessfulSearchShowsTrackOne)
{
    OpenService(DiaryPage("77"), ThreeTracks);
    Search("  " + Server->BaseURL() + "/diary  ");

    ExpectInfoView(false);
    EXPECT_EQ(Text("LTrack"), QString::fromUtf8("1 из 3"));
    EXPECT_EQ(Text("LUserName"), QString::fromUtf8("Лена"));
    EXPECT_EQ(Text("LFileName"), QString::fromUtf8("Первая"));
    EXPECT_EQ(FileOpened(), "http://h/1.mp3");
    // The uploader is one query value of its diary's address.
    EXPECT_EQ(DiaryOpened().toStdString(),
              Server->BaseURL() + "/showjournal.php?nick=%CB%E5%ED%E0");
    EXPECT_EQ(Form->TrackIndex(), 1);
    EXPECT_EQ(Form->TrackCount(), 3);
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
}

TEST_F(MainFormTest, AServiceAddressEndingInASlashIsTheSameService)
{
    OpenService(DiaryPage("77"), ThreeTracks);
    const std::chrono::milliseconds Wait(1000);
    Form = std::make_unique<TMainForm>(Dialogs, Shell, Server->BaseURL() + "/",
                                       THTTPSettings{Wait, Wait});
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Search(Server->BaseURL() + "/diary");

    EXPECT_EQ(Text("LTrack"), QString::fromUtf8("1 из 3"));
    QTest::mouseClick(Get<QLabel>("LUserName"), Qt::LeftButton);
    ASSERT_EQ(Shell.Opened.size(), 1);
    EXPECT_EQ(Shell.Opened[0].toStdString(),
              Server->BaseURL() + "/showjournal.php?nick=%CB%E5%ED%E0");
}

TEST_F(MainFormTest, NextAndPreviousWrapAround)
{
    OpenService(DiaryPage("77"), ThreeTracks);
    Search(Server->BaseURL() + "/diary");

    Click("ButtonNext");
    EXPECT_EQ(Text("LTrack"), QString::fromUtf8("2 из 3"));
    // "&" is shown as itself, and &quot; as a double quote.
    EXPECT_EQ(Text("LFileName"), QString::fromUtf8("Rock &amp; Roll & \"Live\""));
    Click("ButtonNext");
    Click("ButtonNext");
    EXPECT_EQ(Text("LTrack"), QString::fromUtf8("1 из 3"));
    Click("ButtonPre");
    EXPECT_EQ(Text("LTrack"), QString::fromUtf8("3 из 3"));
    EXPECT_EQ(Text("LUserName"), "eve");
    EXPECT_EQ(FileOpened(), "http://h/3.mp3");
}

TEST_F(MainFormTest, OneTrackStaysOnItself)
{
    OpenService(DiaryPage("77"), TrackLine("[a]", "Only", "http://h/only.mp3"));
    Search(Server->BaseURL() + "/diary");
    for (const char *Button : {"ButtonNext", "ButtonPre"})
    {
        Click(Button);
        EXPECT_EQ(Text("LTrack"), QString::fromUtf8("1 из 1")) << Button;
        EXPECT_EQ(Text("LFileName"), "Only");
    }
}

struct TFailureCase
{
    const char *Name;
    std::string PageReply;
    std::string PlaylistReply; // behind the playlist request's 302
    std::string Text;
};

const std::string Generic =
    "Ошибка: неудалось установить соединение с интернетом или неправельный формат ссылки.";

// The designed sentence stays as written; a generic failure gets the cause
// the terminal program prints on a line under it.
TEST_F(MainFormTest, EachFailureShowsItsText)
{
    const TFailureCase Cases[] = {
        {"no marker", HTTPReply(200, "<html>nothing here</html>\r\n"), HTTPReply(200, ThreeTracks),
         Generic + "\nНа странице нет номера дневника: это не страница дневника"},
        {"empty page", HTTPReply(200, ""), HTTPReply(200, ThreeTracks),
         Generic + "\nСервер прислал пустую страницу"},
        {"a diary answering 404", HTTPReply(404, "<html>no such diary</html>\r\n"),
         HTTPReply(200, ThreeTracks),
         Generic + "\nСтраница дневника не получена: сервер ответил кодом 404"},
        {"a playlist answering 503", HTTPReply(200, DiaryPage("77")),
         HTTPReply(503, "<html>busy</html>\r\n"),
         Generic + "\nПлейлист дневника не получен: сервер ответил кодом 503"},
        {"a playlist answering 404", HTTPReply(200, DiaryPage("77")),
         HTTPReply(404, "<html>not here</html>\r\n"),
         Generic + "\nПлейлист дневника не получен: сервер ответил кодом 404"},
        {"empty number", HTTPReply(200, DiaryPage("")), HTTPReply(200, ThreeTracks),
         "Ошибка: не найден дневник пользователя или сообщества. Возможно вы допустили ошибку при "
         "вводе. Введите адрес ещё раз и повторите попытку."},
        {"no music", HTTPReply(200, DiaryPage("77")), HTTPReply(200, ""),
         "Ошибка: не найдены музыкальные файлы. Возможно у данного пользователя нет музыкальных "
         "файлов."},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Open(
            RouteTable({{"/diary", Case.PageReply},
                        {"/playlist.php?journalid=77", HTTPReply(302, "", {"Location: /list.txt"})},
                        {"/list.txt", Case.PlaylistReply}}));
        Search(Server->BaseURL() + "/diary");
        ExpectInfoView(true);
        EXPECT_EQ(Text("InterLabelInfo").toStdString(), Case.Text);
        EXPECT_EQ(Form->TrackCount(), 0);
        EXPECT_TRUE(Dialogs.Errors.isEmpty());
    }
}

TEST_F(MainFormTest, AnUnreachableOrEmptyAddressShowsTheGenericTextAndWhy)
{
    OpenService("", "");
    const TRefusedPort RefusedPort;
    const std::string Refused = RefusedPort.BaseURL() + "/diary";
    // What the terminal program prints under the sentence for this address.
    const std::string RefusedReason = SearchReasonText(
        RunJournalSearch(ToWin1251(Refused), Server->BaseURL(),
                         {std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)}));
    ASSERT_NE(RefusedReason.find("127.0.0.1"), std::string::npos) << RefusedReason;
    const std::pair<std::string, std::string> Cases[] = {
        {Refused, RefusedReason},
        {"", "Адрес дневника не введён"},
        {"   ", "Адрес дневника не введён"},
        {"https://", "Запрос не отправлен: адрес отклонён как недопустимый"},
    };
    for (const auto &[Address, Reason] : Cases)
    {
        Search(Address);
        EXPECT_EQ(Text("InterLabelInfo").toStdString(), Generic + "\n" + Reason)
            << "[" << Address << "]";
    }
    EXPECT_EQ(Server->ConnectionCount(), 0);
}

TEST_F(MainFormTest, ARaisedErrorGoesToTheErrorReport)
{
    // The playlist request gets no status line back.
    Open(
        [](TConnection &Connection)
        {
            Connection.ReadRequest();
            if (Connection.Target() == "/diary")
                Connection.Send(HTTPReply(200, DiaryPage("77")));
            Connection.Close();
        });
    // Titled with the program's name, not with the caption a download gives.
    Form->setWindowTitle(QString::fromUtf8("1 файл загружается - Orvella"));
    Search(Server->BaseURL() + "/diary");
    const QStringList Lines = Text("InterLabelInfo").split(QLatin1Char('\n'));
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines[0].toStdString(), Generic);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs.Errors.isEmpty(); })) << "no report came";
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_TRUE(Dialogs.Errors[0].startsWith("Orvella|"));
    EXPECT_TRUE(Dialogs.Errors[0].endsWith("."));
    // The cause under the sentence is the one the report tells.
    EXPECT_EQ(Dialogs.Errors[0], "Orvella|" + Lines[1] + ".");
}

TEST_F(MainFormTest, TheSearchRunsOffTheWindowThread)
{
    std::atomic<bool> Release{false};
    Open(
        [&](TConnection &Connection)
        {
            Connection.ReadRequest();
            while (!Release)
                QThread::msleep(10);
            Connection.Send(HTTPReply(200, "<html/>"));
            Connection.Close();
        },
        std::chrono::milliseconds(5000));
    Get<QLineEdit>("EditLink")->setText(QString::fromStdString(Server->BaseURL() + "/diary"));
    QSignalSpy Finished(Form.get(), &TMainForm::SearchFinished);
    Click("ButtonSearch");
    QTest::qWait(200); // the window's loop keeps running meanwhile
    EXPECT_EQ(Text("InterLabelInfo"), QString::fromUtf8("Производится поиск..."));
    // While it runs the search can be started again (and this one given up).
    EXPECT_TRUE(Get<QToolButton>("ButtonSearch")->isEnabled());
    Release = true;
    ASSERT_TRUE(Finished.wait(5000));
    EXPECT_EQ(Finished.count(), 1);
    EXPECT_EQ(Server->ConnectionCount(), 1);
    EXPECT_TRUE(Get<QToolButton>("ButtonSearch")->isEnabled());
}

TEST_F(MainFormTest, ASearchIsGivenUpForTheNextOne)
{
    const auto SilentClosed = OpenSilentAndDiary();
    auto *Edit = Get<QLineEdit>("EditLink");
    QSignalSpy Finished(Form.get(), &TMainForm::SearchFinished);

    // Two given up in a row: each click starts anew at once.
    for (int Silent = 0; Silent < 2; ++Silent)
    {
        Edit->setText(QString::fromStdString(Server->BaseURL() + "/silent"));
        Click("ButtonSearch");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Server->ConnectionCount() == Silent + 1; }, 5000));
        EXPECT_TRUE(Get<QToolButton>("ButtonSearch")->isEnabled());
    }

    Edit->setText(QString::fromStdString(Server->BaseURL() + "/diary"));
    QElapsedTimer Clock;
    Clock.start();
    Click("ButtonSearch");
    EXPECT_EQ(Text("InterLabelInfo"), QString::fromUtf8("Производится поиск..."));
    // Far below the 30 s the given-up ones are held, on however busy a machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished.count() == 1; }, 10000));
    EXPECT_LT(Clock.elapsed(), 10000);
    ExpectInfoView(false);
    EXPECT_EQ(Text("LTrack"), QString::fromUtf8("1 из 3"));

    // The transfers given up are ended, and what they end with is not shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SilentClosed->load() == 2; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(Finished.count(), 1);
    ExpectInfoView(false);
    EXPECT_EQ(Text("LTrack"), QString::fromUtf8("1 из 3"));
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
}

TEST_F(MainFormTest, EscapeGivesUpTheSearchAtOnce)
{
    const auto SilentClosed = OpenSilentAndDiary();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    auto *Edit = Get<QLineEdit>("EditLink");
    Edit->setFocus();
    const auto Escape = [&]
    {
        QTest::keyClick(Form->windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
    };

    // With no search running, Escape changes nothing.
    const QString Startup = Text("InterLabelInfo");
    Escape();
    EXPECT_EQ(Text("InterLabelInfo"), Startup);

    Edit->setText(QString::fromStdString(Server->BaseURL() + "/silent"));
    QSignalSpy Finished(Form.get(), &TMainForm::SearchFinished);
    Click("ButtonSearch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server->ConnectionCount() == 1; }, 5000));
    EXPECT_EQ(Text("InterLabelInfo"), QString::fromUtf8("Производится поиск..."));
    QElapsedTimer Clock;
    Clock.start();
    Escape(); // the focus is in the address field, where the user typed
    EXPECT_EQ(Text("InterLabelInfo"), QString::fromUtf8("Поиск отменён."));
    ExpectInfoView(true);
    // Its request ends with it, far within the 90 s the server would take.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SilentClosed->load() == 1; }, 5000))
        << "the request given up still runs";
    EXPECT_LT(Clock.elapsed(), 5000);
    EXPECT_EQ(Text("InterLabelInfo"), QString::fromUtf8("Поиск отменён."));
    EXPECT_EQ(Server->ConnectionCount(), 1);

    // What the search given up ended with is dropped: the next search alone
    // is told, and Escape in the track view changes nothing.
    Edit->setText(QString::fromStdString(Server->BaseURL() + "/diary"));
    Click("ButtonSearch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished.count() == 1; }, 5000));
    ExpectInfoView(false);
    Escape();
    ExpectInfoView(false);
    EXPECT_EQ(Text("LTrack"), QString::fromUtf8("1 из 3"));
    EXPECT_EQ(Finished.count(), 1);
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
}

TEST_F(MainFormTest, EnterStartsNothingWhileASearchRuns)
{
    Open(SilentAfterRequest(std::chrono::seconds(30)), std::chrono::seconds(90));
    auto *Edit = Get<QLineEdit>("EditLink");
    Edit->setText(QString::fromStdString(Server->BaseURL() + "/silent"));
    QSignalSpy Finished(Form.get(), &TMainForm::SearchFinished);
    Click("ButtonSearch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server->ConnectionCount() == 1; }, 5000));
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_Return);
    QTest::keyClick(Edit, Qt::Key_Enter);
    QTest::qWait(200);
    EXPECT_EQ(Server->ConnectionCount(), 1);
    EXPECT_EQ(Finished.count(), 0);
    EXPECT_EQ(Text("InterLabelInfo"), QString::fromUtf8("Производится поиск..."));
}

TEST_F(MainFormTest, ClosingDuringASearchDoesNotWaitForTheServer)
{
    Open(SilentAfterRequest(std::chrono::seconds(60)), std::chrono::seconds(90));
    Get<QLineEdit>("EditLink")->setText(QString::fromStdString(Server->BaseURL() + "/diary"));
    Click("ButtonSearch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server->ConnectionCount() == 1; }, 5000));
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_TRUE(Form->close());
    Form.reset();
    // Far below the 90 s the server would make a search wait.
    EXPECT_LT(Clock.elapsed(), 10000);
}

TEST_F(MainFormTest, InfoModeRoundTripKeepsEverything)
{
    OpenService(DiaryPage("77"), ThreeTracks);
    Search(Server->BaseURL() + "/diary");
    Click("ButtonNext");
    const QString Track = Text("LTrack"), Title = Text("LFileName"), User = Text("LUserName");
    const QByteArray File = FileOpened();
    Form->SetInfoMode(true);
    ExpectInfoView(true);
    Form->SetInfoMode(false);
    ExpectInfoView(false);
    EXPECT_EQ(Text("LTrack"), Track);
    EXPECT_EQ(Text("LFileName"), Title);
    EXPECT_EQ(Text("LUserName"), User);
    EXPECT_EQ(FileOpened(), File);
    EXPECT_EQ(Form->TrackIndex(), 2);
}

TEST_F(MainFormTest, EnterInTheEditStartsNothing)
{
    OpenService(DiaryPage("77"), ThreeTracks);
    auto *Edit = Get<QLineEdit>("EditLink");
    Edit->setText(QString::fromStdString(Server->BaseURL() + "/diary"));
    Edit->setFocus();
    const QString Before = Text("InterLabelInfo");
    QTest::keyClick(Edit, Qt::Key_Return);
    QTest::keyClick(Edit, Qt::Key_Enter);
    QTest::qWait(100);
    EXPECT_TRUE(Get<QToolButton>("ButtonSearch")->isEnabled());
    EXPECT_EQ(Text("InterLabelInfo"), Before);
    EXPECT_EQ(Server->ConnectionCount(), 0);
}

TEST_F(MainFormTest, ServiceTextIsNeverMarkup)
{
    const char *Markups[] = {
        "<b>bold</b>",
        "<a href='file:///etc/passwd'>click me</a>",
        "<img src=':/tile.png'>",
        "<table height=100000><tr><td>x</td></tr></table>",
        "&lt;i&gt; &amp; <br>",
    };
    std::string Playlist;
    for (const char *Markup : Markups)
        Playlist += "<t artist=\"[" + std::string(Markup) + "]\" title=\"" + Markup +
                    "\" file=\"javascript:" + Markup + "\"/>\r\n";
    OpenService(DiaryPage("77"), Playlist);
    Search(Server->BaseURL() + "/diary");
    ASSERT_EQ(Form->TrackCount(), 5);

    // The error report goes through the real box, answered as it opens.
    TQtDialogs Real;
    QString BoxText;
    Qt::TextFormat BoxFormat = Qt::AutoText;
    int BoxHeight = 0;
    Dialogs.DuringError = [&]
    {
        WhenModal<QMessageBox>(
            [&](QMessageBox *Box)
            {
                auto *Label = Box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                ASSERT_NE(Label, nullptr);
                BoxText = Label->text();
                BoxFormat = Label->textFormat();
                BoxHeight = Box->sizeHint().height();
                Box->buttons()[0]->click();
            });
        Real.ShowError(Form.get(), "Orvella", Dialogs.Errors.last().section('|', 1));
    };

    for (const char *Markup : Markups)
    {
        SCOPED_TRACE(Markup);
        const QString Text = QString::fromUtf8(Markup);
        for (const char *Name : {"LUserName", "LFileName"})
        {
            auto *Label = Get<QLabel>(Name);
            EXPECT_EQ(Label->textFormat(), Qt::PlainText) << Name;
            EXPECT_EQ(Label->text(), Text) << Name;
            // Drawn as plain text: every character, on one line.
            const QFontMetrics Metrics(Label->font());
            EXPECT_GE(Label->sizeHint().width(), Metrics.horizontalAdvance(Text)) << Name;
            EXPECT_LE(Label->sizeHint().height(), 2 * Metrics.height()) << Name;
        }
        EXPECT_EQ(Get<QLabel>("InterLabelInfo")->textFormat(), Qt::PlainText);
        EXPECT_EQ(Get<QLabel>("LTrack")->textFormat(), Qt::PlainText);

        // The tooltip is taken as rich text, so its escapes draw the address as it is.
        auto *Title = Get<QLabel>("LFileName");
        const QString Tip = Title->toolTip();
        EXPECT_TRUE(Qt::mightBeRichText(Tip));
        QTextDocument Drawn;
        Drawn.setHtml(Tip);
        EXPECT_EQ(Drawn.toPlainText(), "javascript:" + Text);
        QToolTip::showText(Title->mapToGlobal(QPoint(2, 2)), Tip, Title);
        QLabel *TipLabel = nullptr;
        for (QWidget *Top : QApplication::topLevelWidgets())
            if (Top->objectName() == QLatin1String("qtooltip_label") && Top->isVisible())
                TipLabel = qobject_cast<QLabel *>(Top);
        ASSERT_NE(TipLabel, nullptr);
        EXPECT_LT(TipLabel->sizeHint().height(), 100);
        QToolTip::hideText();

        // Open refuses the address and the report quotes it as text.
        BoxText.clear();
        Click("ButtonOpen");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !BoxText.isEmpty(); }, 5000));
        EXPECT_TRUE(Shell.Opened.isEmpty());
        EXPECT_EQ(BoxFormat, Qt::PlainText);
        EXPECT_TRUE(BoxText.contains("javascript:" + Text));
        EXPECT_LT(BoxHeight, 400);
        Click("ButtonNext");
    }
}
} // namespace
