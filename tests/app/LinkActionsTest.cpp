#include "ModalDriver.h"
#include "OrvellaConfig.h"
#include "WindowDriver.h"
#include "app/AboutUnit.h"
#include "app/MainUnit.h"
#include "app/ShellPlus.h"
#include "support/ScriptedServer.h"
#include "text/Win1251.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace
{
std::string Cp(const char *Utf8)
{
    return ToWin1251(Utf8);
}

struct TShellCase
{
    std::string Address;
    bool AllowMail;
    const char *Expected; // nullptr: not handed to the system
};

TEST(AddressForShell, OnlyWebAddressesLeaveTheProgram)
{
    const TShellCase Cases[] = {
        {"http://host/a.mp3", false, "http://host/a.mp3"},
        {"https://host:8443/a.mp3?x=1", false, "https://host:8443/a.mp3?x=1"},
        {"  HTTP://host/a.mp3 ", false, "http://host/a.mp3"},
        {"host/music/a.mp3", false, "http://host/music/a.mp3"},
        {"http://host/" + Cp("песня") + " 1.mp3", false, "http://host/%EF%E5%F1%ED%FF%201.mp3"},
        {"file:///etc/passwd", false, nullptr},
        {"javascript:alert(1)", false, nullptr},
        {"/home/user/a.mp3", false, nullptr},
        {"C:\\music\\a.mp3", false, nullptr},
        {"ftp://host/a.mp3", false, nullptr},
        {"", false, nullptr},
        {"mailto:me@host", false, nullptr},
        {"mailto:me@host", true, "mailto:me@host"},
        {"mailto:" + Cp("я") + "@host", true, "mailto:%FF@host"},
        {"mailto:a{b}@host", true, "mailto:a%7Bb%7D@host"},
        // Qt's strict parse would reject these: they are refused before.
        {"http://host/a%zz.mp3", false, nullptr},
        {"http://host/a%4.mp3", false, nullptr},
        {"http://host/100%", false, nullptr},
        {"http://host/a%41.mp3", false, "http://host/a%41.mp3"},
        {"mailto:me%zz@host", true, nullptr},
    };
    for (const auto &Case : Cases)
    {
        auto Result = AddressForShell(Case.Address, Case.AllowMail);
        if (Case.Expected)
        {
            ASSERT_TRUE(Result.has_value()) << Case.Address;
            EXPECT_EQ(Result->toStdString(), Case.Expected);
        }
        else
            EXPECT_FALSE(Result.has_value()) << Case.Address << " -> " << Result->toStdString();
    }
}

std::string TrackLine(const std::string &Artist, const std::string &File)
{
    return "<track artist=\"" + Artist + "\" title=\"T\" file=\"" + File + "\"/>\r\n";
}

class LinkActionsTest : public TWindowTest
{
protected:
    void OpenWithPlaylist(const std::string &Playlist)
    {
        ASSERT_NO_FATAL_FAILURE(
            Open(RouteTable({{"/d", HTTPReply(200, "x click;dnevnik_5\" y\r\n")},
                             {"/playlist.php?journalid=5", HTTPReply(200, Playlist)}})));
        ASSERT_NO_FATAL_FAILURE(Search(Server->BaseURL() + "/d"));
        ASSERT_EQ(Form->TrackCount(), Playlist.empty() ? 0 : 2);
    }
    // A click, then a pass of the event loop for what it queued (a report);
    // what comes later, a test waits for.
    void Click(const char *Name)
    {
        TWindowTest::Click(Name);
        QApplication::processEvents();
    }
    void WaitForErrors(qsizetype Count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() >= Count; }))
            << "waited for " << Count << " reports";
    }
};

TEST_F(LinkActionsTest, OpenHandsTheTrackAddressToTheSystem)
{
    OpenWithPlaylist(TrackLine("[a]", "http://music.host/1.mp3") + TrackLine("[b]", "x"));
    Click("ButtonOpen");
    ASSERT_EQ(Shell.Opened.size(), 1);
    EXPECT_EQ(Shell.Opened[0], "http://music.host/1.mp3");
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
}

struct TNoFileCase
{
    const char *Name;
    std::string File;
    const char *Told;
};

// Save and Open tell one story of an address the program cannot use, before
// any dialog opens, and hand nothing on. Copy hands nothing to another
// program: it copies any address as it stands, and tells nothing.
TEST_F(LinkActionsTest, ATrackWithoutAUsableFileAddressIsToldOnceForSaveAndOpen)
{
    const std::string Long = "ftp://h/" + std::string(100000, 'a');
    const TNoFileCase Cases[] = {
        {"none", "", "Orvella|У этой композиции нет адреса файла: её нельзя скачать или открыть."},
        {"ftp", "ftp://music.host/1.mp3",
         "Orvella|У этой композиции нет адреса файла, который можно скачать или открыть: "
         "«ftp://music.host/1.mp3» не адрес http:// или https://."},
        {"file", "file:///etc/passwd",
         "Orvella|У этой композиции нет адреса файла, который можно скачать или открыть: "
         "«file:///etc/passwd» не адрес http:// или https://."},
        {"long", Long, nullptr},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Dialogs.Errors.clear();
        Dialogs.SaveProposals.clear();
        OpenWithPlaylist(TrackLine("[a]", Case.File) + TrackLine("[b]", "x"));
        Form->setWindowTitle(QString::fromUtf8("Все файлы загружены - Orvella"));
        for (const char *Button : {"ButtonSave", "ButtonOpen"})
            Click(Button);
        WaitForErrors(2);
        EXPECT_TRUE(Dialogs.SaveProposals.isEmpty()); // no dialog opened
        EXPECT_TRUE(Shell.Opened.isEmpty());
        EXPECT_EQ(Form->DownloadCount(), 0);
        ASSERT_EQ(Dialogs.Errors.size(), 2);
        EXPECT_EQ(Dialogs.Errors[1], Dialogs.Errors[0]);
        if (Case.Told)
            EXPECT_EQ(Dialogs.Errors[0], QString::fromUtf8(Case.Told));
        else
        {
            // A long address is quoted shortened.
            EXPECT_LT(Dialogs.Errors[0].size(), 600);
            EXPECT_TRUE(Dialogs.Errors[0].contains(QString::fromUtf8("aaa…» не адрес")));
        }
    }
}

TEST_F(LinkActionsTest, CopyCopiesAnyAddressAsItStandsAndNothingWithoutOne)
{
    const std::pair<const char *, std::string> Cases[] = {
        {"javascript", "javascript:alert(1)"},
        {"ftp", "ftp://music.host/1.mp3"},
        {"file", "file:///etc/passwd"},
        {"a bare word", "not an address"},
        {"long", "ftp://h/" + std::string(100000, 'a')},
    };
    for (const auto &[Name, File] : Cases)
    {
        SCOPED_TRACE(Name);
        OpenWithPlaylist(TrackLine("[a]", File) + TrackLine("[b]", ""));
        QGuiApplication::clipboard()->setText("before");
        Click("ButtonCopy");
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), File);

        // No address: the clipboard keeps what it held, and nothing is shown.
        QGuiApplication::clipboard()->setText("kept");
        Click("ButtonNext");
        Click("ButtonCopy");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    }
    EXPECT_TRUE(Shell.Opened.isEmpty());
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
    EXPECT_TRUE(Dialogs.SaveProposals.isEmpty());
}

TEST_F(LinkActionsTest, AnAddressQtCannotOpenIsToldInRussian)
{
    OpenWithPlaylist(TrackLine("[a]", "http://h/a%zz.mp3") + TrackLine("[b]", "x"));
    Form->setWindowTitle(QString::fromUtf8("1 файл загружается - Orvella"));
    Click("ButtonOpen");
    WaitForErrors(1);
    EXPECT_TRUE(Shell.Opened.isEmpty());
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_EQ(Dialogs.Errors[0], QString::fromUtf8("Orvella|Адрес «http://h/a%zz.mp3» не открыт: "
                                                   "он записан с ошибкой."));
}

TEST_F(LinkActionsTest, WhenNoProgramTakesAnAddressTheUserIsTold)
{
    OpenWithPlaylist(TrackLine("[a]", "https://music.host/1.mp3") + TrackLine("[b]", "x"));
    // Every box below is titled with the program's name, never this caption.
    Form->setWindowTitle(QString::fromUtf8("2 файла загружается - Orvella"));
    Shell.Takes = false;
    Click("ButtonOpen");
    QTest::mouseClick(Form->findChild<QLabel *>("LUserName"), Qt::LeftButton);
    WaitForErrors(2);
    ASSERT_EQ(Shell.Opened.size(), 2);
    ASSERT_EQ(Dialogs.Errors.size(), 2);
    EXPECT_EQ(Dialogs.Errors[0],
              QString::fromUtf8("Orvella|Не удалось открыть ссылку: в системе не задана "
                                "программа для адресов https."));
    EXPECT_EQ(Dialogs.Errors[1],
              QString::fromUtf8("Orvella|Не удалось открыть ссылку: в системе не задана "
                                "программа для адресов http."));

    // From the About window: the mail link names its own kind of address.
    TAboutForm *About = Form->About();
    WhenModal<TAboutForm>(
        [&](TAboutForm *)
        {
            QTest::mouseClick(About->findChild<QLabel *>("Label6"), Qt::LeftButton);
            About->close();
        });
    Click("ButtonAbout");
    WaitForErrors(3);
    ASSERT_EQ(Dialogs.Errors.size(), 3);
    EXPECT_EQ(Dialogs.Errors[2],
              QString::fromUtf8("Orvella|Не удалось открыть ссылку: в системе не задана "
                                "программа для адресов mailto."));

    // Once a program takes them, nothing is shown.
    Shell.Takes = true;
    Click("ButtonOpen");
    QTest::qWait(50);
    EXPECT_EQ(Dialogs.Errors.size(), 3);
}

TEST_F(LinkActionsTest, CopyPutsTheDecodedAddressOnTheClipboard)
{
    OpenWithPlaylist(TrackLine("[a]", "http://h/" + Cp("трек") + ".mp3") + TrackLine("[b]", ""));
    QGuiApplication::clipboard()->setText("before");
    Click("ButtonCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("http://h/трек.mp3"));
    // No address: the clipboard keeps what it held.
    QGuiApplication::clipboard()->setText("kept");
    Click("ButtonNext");
    Click("ButtonCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_TRUE(Shell.Opened.isEmpty());
}

TEST_F(LinkActionsTest, TheUploaderLinkOpensTheUploadersDiary)
{
    OpenWithPlaylist(TrackLine(Cp("[Лена Ф]"), "http://h/1.mp3") + TrackLine("[bob]", "x"));
    QTest::mouseClick(Form->findChild<QLabel *>("LUserName"), Qt::LeftButton);
    ASSERT_EQ(Shell.Opened.size(), 1);
    EXPECT_EQ(Shell.Opened[0].toStdString(),
              Server->BaseURL() + "/showjournal.php?nick=%CB%E5%ED%E0%20%D4");
    Click("ButtonNext");
    QTest::mouseClick(Form->findChild<QLabel *>("LUserName"), Qt::LeftButton);
    ASSERT_EQ(Shell.Opened.size(), 2);
    EXPECT_EQ(Shell.Opened[1].toStdString(), Server->BaseURL() + "/showjournal.php?nick=bob");
}

TEST_F(LinkActionsTest, AnUploaderCannotNameAnotherDiary)
{
    OpenWithPlaylist(TrackLine("[a&b#c+d%41]", "http://h/1.mp3") + TrackLine("[x]", "y"));
    QTest::mouseClick(Form->findChild<QLabel *>("LUserName"), Qt::LeftButton);
    ASSERT_EQ(Shell.Opened.size(), 1);
    EXPECT_EQ(Shell.Opened[0].toStdString(),
              Server->BaseURL() + "/showjournal.php?nick=a%26b%23c%2Bd%2541");
    EXPECT_EQ(Form->findChild<QLabel *>("LUserName")->text(), "a&b#c+d%41");
}

struct TPlace
{
    const char *Name;
    QRect Designed; // the designed size, from the designed texts
    bool SizesToText;
};

TEST_F(LinkActionsTest, TheAboutWindowIsLaidOutAsDesigned)
{
    OpenWithPlaylist("");
    TAboutForm *About = Form->About();
    const TPlace Places[] = {
        {"Label6", QRect(201, 66, 120, 18), true}, {"BClose", QRect(235, 98, 93, 21), false},
        {"Label1", QRect(67, 36, 254, 18), true},  {"IUser", QRect(45, 38, 16, 16), false},
        {"Label3", QRect(8, 8, 167, 18), true},
    };
    QStringList Order;
    for (QObject *Child : About->children())
        if (Child->isWidgetType())
            Order << Child->objectName();
    QStringList Expected;
    for (const auto &Place : Places)
        Expected << Place.Name;
    EXPECT_EQ(Order, Expected); // back to front
    for (const auto &Place : Places)
    {
        SCOPED_TRACE(Place.Name);
        auto *Control = About->findChild<QWidget *>(Place.Name);
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(Control->pos(), Place.Designed.topLeft());
        if (Place.SizesToText)
        {
            EXPECT_EQ(Control->size(), Control->sizeHint());
            // The built-in texts stay inside the window.
            EXPECT_LE(Control->geometry().right(), About->width() - 1);
        }
        else
            EXPECT_EQ(Control->size(), Place.Designed.size());
        EXPECT_EQ(Control->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(About->findChild<QLabel *>("Label1")->text(),
              QString::fromUtf8(Orvella::ContactPage));
    EXPECT_EQ(About->findChild<QLabel *>("Label6")->text(),
              QString::fromUtf8(Orvella::ContactEmail));
    EXPECT_EQ(About->findChild<QToolButton *>("BClose")->text(), QString::fromUtf8("• Закрыть •"));
    EXPECT_EQ(About->findChild<QLabel *>("Label3")->text(),
              QString::fromUtf8("Контакты с разработчиком:"));
    for (const char *Link : {"Label1", "Label6"})
        EXPECT_EQ(About->findChild<QLabel *>(Link)->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(LinkActionsTest, AboutIsModalClosesAndComesBackWhereLeft)
{
    OpenWithPlaylist("");
    TAboutForm *About = Form->About();
    ASSERT_NE(About, nullptr);
    EXPECT_FALSE(About->isVisible());
    EXPECT_EQ(About->windowTitle(), QString::fromUtf8("О программе"));
    EXPECT_EQ(About->size(), QSize(336, 129));
    EXPECT_EQ(About->pos(), QPoint(432, 365));

    bool WasModal = false;
    WhenModal<TAboutForm>(
        [&](TAboutForm *)
        {
            WasModal = About->isVisible() && QApplication::activeModalWidget() == About;
            // Clicks on the links open them and leave the window open.
            QTest::mouseClick(About->findChild<QLabel *>("Label1"), Qt::LeftButton);
            QTest::mouseClick(About->findChild<QLabel *>("Label6"), Qt::LeftButton);
            QTest::mouseClick(About->findChild<QLabel *>("Label6"), Qt::LeftButton);
            EXPECT_TRUE(About->isVisible());
            About->move(500, 420);
            QTest::mouseClick(About->findChild<QToolButton *>("BClose"), Qt::LeftButton);
        });
    Click("ButtonAbout");
    EXPECT_TRUE(WasModal);
    EXPECT_FALSE(About->isVisible());
    ASSERT_EQ(Shell.Opened.size(), 3);
    EXPECT_EQ(Shell.Opened[0], *AddressForShell(Orvella::ContactPage));
    EXPECT_EQ(Shell.Opened[1], QByteArray("mailto:") + Orvella::ContactEmail);
    EXPECT_EQ(Shell.Opened[2], Shell.Opened[1]);

    QPoint Again;
    WhenModal<TAboutForm>(
        [&](TAboutForm *)
        {
            Again = About->pos();
            QTest::mouseClick(About->findChild<QToolButton *>("BClose"), Qt::LeftButton);
            EXPECT_FALSE(About->isVisible());
        });
    Click("ButtonAbout");
    EXPECT_EQ(Again, QPoint(500, 420));
    EXPECT_EQ(Form->About(), About);
}
} // namespace

namespace
{
// A stand-in xdg-open first on PATH: it writes down the address it is given
// and ends with the status it is told, opening nothing.
class TStandInOpener
{
public:
    TStandInOpener() : FOldPath(qgetenv("PATH"))
    {
        qputenv("PATH", FDir.path().toLocal8Bit() + ":" + FOldPath);
    }
    ~TStandInOpener() { qputenv("PATH", FOldPath); }
    void EndWith(int Status)
    {
        QFile Script(FDir.filePath("xdg-open"));
        ASSERT_TRUE(Script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Asked().toLocal8Bit() + "'\nexit " +
                     QByteArray::number(Status) + "\n");
        Script.close();
        Script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }
    QString Asked() const { return FDir.filePath("asked"); }
    QStringList AskedFor() const
    {
        QFile File(Asked());
        if (!File.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(File.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir FDir;
    QByteArray FOldPath;
};

// A process started and ended: seconds on a machine whose every core is busy.
constexpr int OpenerWaitMs = 30000;

TEST(RealShell, AnOpenerThatFailsIsToldAsWhenThereIsNone)
{
    TStandInOpener Opener;
    TFakeDialogs Dialogs;
    TQtShell Shell;
    TScriptedServer Server(RouteTable(
        {{"/d", HTTPReply(200, "x click;dnevnik_5\" y\r\n")},
         {"/playlist.php?journalid=5",
          HTTPReply(200, TrackLine("[a]", "https://music.host/1.mp3") + TrackLine("[b]", "x"))}}));
    TMainForm Form(Dialogs, Shell, Server.BaseURL());
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    ASSERT_TRUE(SearchByClick(Form, Server.BaseURL() + "/d"));

    // It took the address: nothing is said.
    ASSERT_NO_FATAL_FAILURE(Opener.EndWith(0));
    ClickButton(Form, "ButtonOpen");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Opener.AskedFor().size() == 1; }, OpenerWaitMs));
    // Nothing could open it (xdg-open's 3): told as "no program" is told.
    ASSERT_NO_FATAL_FAILURE(Opener.EndWith(3));
    ClickButton(Form, "ButtonOpen");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs.Errors.isEmpty(); }, OpenerWaitMs));
    QTest::qWait(50);
    EXPECT_EQ(Opener.AskedFor(),
              QStringList({"https://music.host/1.mp3", "https://music.host/1.mp3"}));
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_EQ(Dialogs.Errors[0],
              QString::fromUtf8("Orvella|Не удалось открыть ссылку: в системе не задана "
                                "программа для адресов https."));

    // The uploader's link the same way.
    QTest::mouseClick(Form.findChild<QLabel *>("LUserName"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() == 2; }, OpenerWaitMs));
    EXPECT_TRUE(Dialogs.Errors[1].endsWith(QString::fromUtf8("для адресов http.")));
    EXPECT_EQ(Opener.AskedFor().last().toStdString(), Server.BaseURL() + "/showjournal.php?nick=a");
}
} // namespace
