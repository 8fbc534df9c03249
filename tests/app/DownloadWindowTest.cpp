#include "WindowDriver.h"
#include "app/ErrorReport.h"
#include "app/MainUnit.h"
#include "support/ScriptedServer.h"
#include "text/Win1251.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace
{
const std::string Body(5000, 'm');

class DownloadWindowTest : public TWindowTest
{
protected:
    QTemporaryDir Folder;
    std::atomic<bool> Release{false};
    std::atomic<int> Held{0}; // requests of /slow/ that have reached the server

    // /slow/N.mp3 waits for Release; /ok.mp3 answers at once; /gone.mp3 is 404.
    // The waits for the service: longer than any test holds a slow track, on a
    // machine whose every core is busy.
    virtual std::chrono::milliseconds Waits() const { return std::chrono::seconds(30); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Open(
            [this](TConnection &Connection)
            {
                Connection.ReadRequest();
                const std::string Target = Connection.Target();
                if (Target == "/d")
                    Connection.Send(HTTPReply(200, "<img src=\"?click;dnevnik_9\">\r\n"));
                else if (Target == "/playlist.php?journalid=9")
                    Connection.Send(HTTPReply(200, Playlist()));
                else if (Target.rfind("/slow/", 0) == 0)
                {
                    ++Held;
                    while (!Release)
                        QThread::msleep(10);
                    Connection.Send(HTTPReply(200, Body));
                }
                else if (Target == "/ok.mp3")
                    Connection.Send(HTTPReply(200, Body));
                else
                    Connection.Send(HTTPReply(404, "<html>gone</html>"));
                Connection.Close();
            },
            Waits()));
        ASSERT_NO_FATAL_FAILURE(Search(Server->BaseURL() + "/d"));
        ASSERT_EQ(Form->TrackCount(), 3);
    }
    void TearDown() override
    {
        Release = true;
        Form.reset();
    }

    std::string Playlist() const
    {
        const std::string Base = Server->BaseURL();
        return "<t artist=\"[a]\" title=\"Slow: &quot;one&quot;\" file=\"" + Base +
               "/slow/1.mp3\"/>\r\n" + "<t artist=\"[b]\" title=\"" + ToWin1251("Быстрая") +
               "\" file=\"" + Base + "/ok.mp3\"/>\r\n" +
               "<t artist=\"[c]\" title=\"Gone\" file=\"" + Base + "/gone.mp3\"/>\r\n";
    }

    QString Path(const char *Name) const { return Folder.filePath(QString::fromUtf8(Name)); }
    void Save(const char *Name)
    {
        Dialogs.SavePath = Path(Name);
        Click("ButtonSave");
    }
    void WaitForCount(int Count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form->DownloadCount() == Count; }, 10000))
            << "count " << Form->DownloadCount();
        QApplication::processEvents();
    }
    QSystemTrayIcon *Tray() const { return Form->findChild<QSystemTrayIcon *>(); }
    QImage TrayImage() const { return Tray()->icon().pixmap(16).toImage(); }
    QStringList Leftovers() const
    {
        return QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(DownloadWindowTest, TheSaveBoxProposesTheCleanedTitle)
{
    Dialogs.SavePath.clear(); // cancelled
    Click("ButtonSave");
    ASSERT_EQ(Dialogs.SaveProposals.size(), 1);
    EXPECT_EQ(Dialogs.SaveProposals[0], "Slow_ _one_.mp3");
    EXPECT_EQ(Dialogs.SaveFilters[0], QString::fromUtf8("MP3 файлы | *.mp3"));
    EXPECT_EQ(Form->DownloadCount(), 0);
    EXPECT_EQ(Form->windowTitle(), "Orvella");
    EXPECT_FALSE(Tray()->isVisible());

    Click("ButtonNext");
    Click("ButtonSave");
    EXPECT_EQ(Dialogs.SaveProposals[1], QString::fromUtf8("Быстрая.mp3"));
}

TEST_F(DownloadWindowTest, CaptionAndTrayCountTheRunningDownloads)
{
    Save("a.mp3");
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("1 файл загружается - Orvella"));
    EXPECT_TRUE(Tray()->isVisible());
    // Until its first tick the tray shows the window's own icon.
    EXPECT_EQ(Tray()->icon().pixmap(16).toImage(), Form->windowIcon().pixmap(16).toImage());
    Save("b.mp3"); // the same track twice: two tasks
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("2 файла загружается - Orvella"));
    Click("ButtonNext"); // a running task keeps its address and path
    Save("c.mp3");
    EXPECT_EQ(Form->DownloadCount(), 3);
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("3 файла загружается - Orvella"));
    EXPECT_EQ(ApplicationTitle(), Form->windowTitle());
    WaitForCount(2); // the fast one
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("2 файла загружается - Orvella"));

    // The spinner turns while downloads run.
    const QImage Frame = TrayImage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return TrayImage() != Frame; })) << "the spinner stood still";

    Release = true;
    WaitForCount(0);
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Все файлы загружены - Orvella"));
    EXPECT_EQ(ApplicationTitle(), Form->windowTitle());
    EXPECT_FALSE(Tray()->isVisible());
    for (const char *Name : {"a.mp3", "b.mp3", "c.mp3"})
    {
        QFile File(Path(Name));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << Name;
        EXPECT_EQ(File.readAll().toStdString(), Body) << Name;
    }
    EXPECT_EQ(Leftovers().size(), 3);
    EXPECT_TRUE(Dialogs.Errors.isEmpty());

    // Shown again, the spinner goes on from the frame it stopped at.
    const QImage Stopped = TrayImage();
    QTest::qWait(300);
    EXPECT_EQ(TrayImage(), Stopped);
}

TEST(TrayFrames, EightDistinctFramesWithOneBitTransparency)
{
    QList<QImage> Frames;
    for (int Index = 0; Index < 8; ++Index)
    {
        QImage Frame = QImage(QStringLiteral(":/tray/%1.png").arg(Index))
                           .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(Frame.size(), QSize(16, 16)) << Index;
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 16; ++X)
            {
                const int Alpha = qAlpha(Frame.pixel(X, Y));
                ASSERT_TRUE(Alpha == 0 || Alpha == 255) << Index << " at " << X << "," << Y;
            }
        EXPECT_FALSE(Frames.contains(Frame)) << Index;
        Frames << Frame;
    }
}

TEST_F(DownloadWindowTest, AFailedDownloadIsToldAndLeavesNoFile)
{
    Click("ButtonNext");
    Click("ButtonNext");
    Save("gone.mp3");
    WaitForCount(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs.Errors.isEmpty(); }, 2000));
    // Titled with the product name, not the caption that just fell to "not all downloaded".
    EXPECT_TRUE(Dialogs.Errors[0].startsWith("Orvella|")) << Dialogs.Errors[0].toStdString();
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Не все файлы загружены - Orvella"));
    EXPECT_EQ(ApplicationTitle(), Form->windowTitle());
    EXPECT_TRUE(Dialogs.Errors[0].contains("gone.mp3"));
    EXPECT_TRUE(Dialogs.Errors[0].contains("404"));
    EXPECT_TRUE(Leftovers().isEmpty());
}

// Once none runs, the caption tells whether any download since none ran
// last failed; a failure while another still runs is not forgotten.
TEST_F(DownloadWindowTest, TheCaptionAtZeroTellsOfAFailureSinceTheLastZero)
{
    Save("slow.mp3");
    Click("ButtonNext");
    Click("ButtonNext");
    Save("gone.mp3");
    WaitForCount(1);
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("1 файл загружается - Orvella"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() == 1; }, 2000));
    Release = true;
    WaitForCount(0);
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Не все файлы загружены - Orvella"));
    EXPECT_EQ(ApplicationTitle(), Form->windowTitle());
    EXPECT_TRUE(QFile::exists(Path("slow.mp3")));

    // The next downloads start clean: all of them came.
    Click("ButtonNext"); // back to the slow one, released now
    Save("again.mp3");
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("1 файл загружается - Orvella"));
    WaitForCount(0);
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Все файлы загружены - Orvella"));
    EXPECT_EQ(ApplicationTitle(), Form->windowTitle());
    EXPECT_EQ(Dialogs.Errors.size(), 1);
}

TEST_F(DownloadWindowTest, SeveralFailuresAreToldOneAfterAnother)
{
    Click("ButtonNext");
    Click("ButtonNext");
    int Depth = 0, Deepest = 0;
    Dialogs.DuringError = [&]
    {
        Deepest = std::max(Deepest, ++Depth);
        QTest::qWait(100); // a box's own loop runs meanwhile
        --Depth;
    };
    Save("x.mp3");
    Save("y.mp3");
    Save("z.mp3");
    WaitForCount(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() == 3; }, 5000));
    EXPECT_EQ(Deepest, 1);
}

TEST_F(DownloadWindowTest, NoToTheCloseQuestionKeepsTheDownloads)
{
    Save("a.mp3");
    Dialogs.CloseAnswer = false;
    EXPECT_FALSE(Form->close());
    ASSERT_EQ(Dialogs.Questions.size(), 1);
    EXPECT_EQ(Dialogs.Questions[0],
              QString::fromUtf8("Программа ещё загружает файлы в фоновом режиме. Вы уверены что "
                                "хотите прервать операцию?"));
    EXPECT_TRUE(Form->isVisible());
    Release = true;
    WaitForCount(0);
    EXPECT_TRUE(QFile::exists(Path("a.mp3")));

    // With nothing running the window closes without a question.
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(Dialogs.Questions.size(), 1);
}

// The server stays silent and the waits are long: only the cancel can end them.
class SilentDownloadWindowTest : public DownloadWindowTest
{
protected:
    std::chrono::milliseconds Waits() const override { return std::chrono::seconds(90); }
};

TEST_F(SilentDownloadWindowTest, YesEndsTheDownloadsAndCleansUp)
{
    QFile Old(Path("a.mp3"));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("old bytes");
    Old.close();
    Save("a.mp3");
    Save("b.mp3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Held == 2; }, 20000))
        << "the transfers did not reach the server";
    Dialogs.CloseAnswer = true;
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_TRUE(Form->close());
    Form.reset(); // joins the tasks
    EXPECT_LT(Clock.elapsed(), 10000);
    EXPECT_EQ(Leftovers(), QStringList{"a.mp3"});
    QFile Kept(Path("a.mp3"));
    ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(Kept.readAll(), "old bytes");
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
}
} // namespace
