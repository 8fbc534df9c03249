// A diary's address from outside the window: the command line's first
// argument and a link dropped on the window, each searched as «Поиск» does,
// never opened, bounded as a paste is.

#include "app/OutsideAddress.h"
#include "WindowDriver.h"
#include "app/MainUnit.h"
#include "support/ScriptedServer.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace
{
// These tests hand the main window an address as a command-line argument or as a synthetic drag,
// then check what a local scripted server, the address field and the recorded dialogs saw. SetUp
// opens the window against that server, and Address builds links that lead back to it. Drop and
// Centre play the mouse, and ExpectTrackView holds the state a successful search must leave.
// Connection counts show whether a search ran at all, so each test waits for the window to settle
// before reading them.
const std::string ThreeTracks =
    "<track artist=\"[a]\" title=\"One\" file=\"http://h/1.mp3\"/>\r\n"
    "<track artist=\"[a]\" title=\"Two\" file=\"http://h/2.mp3\"/>\r\n"
    "<track artist=\"[a]\" title=\"Three\" file=\"http://h/3.mp3\"/>\r\n";

// What a drag carries, in the formats browsers and file managers give.
std::unique_ptr<QMimeData> Mime(const QByteArray &UriList, const QString &Text)
{
    // A null argument leaves its format out altogether, while an empty one that is not null still
    // sets it; the table below needs both. The caller owns the data, and a temporary passed as
    // *Mime(...) lives until the full expression ends, which covers the whole drop.
    auto Data = std::make_unique<QMimeData>();
    if (!UriList.isNull())
        Data->setData(QStringLiteral("text/uri-list"), UriList);
    if (!Text.isNull())
        Data->setText(Text);
    return Data;
}

TEST(DroppedAddress, TheFirstListedAddressElseTheFirstLineOfText)
{
    struct TCase
    {
        const char *Why;
        QByteArray UriList;
        QString Text;
        QString Address;
    };
    const TCase Cases[] = {
        {"a browser's link", "http://h/diary/melody\r\n", "http://h/diary/melody",
         "http://h/diary/melody"},
        {"comments and the second address left", "# from a page\r\nhttp://h/a\r\nhttp://h/b\r\n",
         QString(), "http://h/a"},
        {"the list wins over the text", "http://h/list", "http://h/text", "http://h/list"},
        {"escapes kept as given", "http://h/~%D0%B0?nick=%20x", QString(),
         "http://h/~%D0%B0?nick=%20x"},
        {"a list of comments only: the text", "# nothing\r\n", "http://h/text", "http://h/text"},
        {"text: its first line that is not blank, trimmed", QByteArray(),
         "\n  \t\n  http://h/d \r\nsecond", "http://h/d"},
        {"any text is an address to the field", QByteArray(), "file:///bin/sh", "file:///bin/sh"},
        {"blank text", QByteArray(), " \n\t ", ""},
        {"an empty list", "", QString(), ""},
        {"neither", QByteArray(), QString(), ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(DroppedAddress(*Mime(Case.UriList, Case.Text)), Case.Address) << Case.Why;

    // A drag with image data alone has neither a list nor text, so it must give no address.
    QMimeData Picture;
    Picture.setImageData(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_EQ(DroppedAddress(Picture), QString());
}

class OutsideAddressTest : public TWindowTest
{
protected:
    // The server's handler keeps its own reference, so the counter lives as long as the handler
    // does. It is atomic, so it can be counted up on one thread while a test polls it on another.
    std::shared_ptr<std::atomic<int>> SilentClosed = std::make_shared<std::atomic<int>>(0);

    void SetUp() override
    {
        // "/silent" never answers; "/d" is a diary of three tracks.
        ASSERT_NO_FATAL_FAILURE(Open(
            [Closed = SilentClosed](TConnection &Connection)
            {
                Connection.ReadRequest();
                if (Connection.Target() == "/silent")
                {
                    // Counts only a close by the window's side. The 30 seconds outlast the 10 a
                    // test polls for, so a timeout here can't pass for a search given up.
                    if (Connection.WaitForClose(std::chrono::seconds(30)))
                        ++*Closed;
                    return;
                }
                // A prefix match, so "/d?from=EditLink" is the same diary. The number in
                // "dnevnik_5" is what leads to the playlist request with journalid=5, so one full
                // search makes two connections.
                if (Connection.Target().starts_with("/d"))
                    Connection.Send(HTTPReply(200, "x click;dnevnik_5\" y\r\n"));
                else if (Connection.Target() == "/playlist.php?journalid=5")
                    Connection.Send(HTTPReply(200, ThreeTracks));
                else
                    Connection.Send(HTTPReply(404, ""));
                Connection.Close();
            },
            std::chrono::seconds(60)));
    }

    QString Address(const char *Path) const
    {
        return QString::fromStdString(Server->BaseURL()) + QString::fromLatin1(Path);
    }

    // Dragged over the window at At and let go there, through the window as
    // the platform hands a drag on; whether the window took it.
    bool Drop(const QMimeData &Data, QPoint At)
    {
        // The events go to the native window, not to a widget, so Qt itself picks the child under
        // the point. A control that took drops for itself would show up here.
        QWindow *Window = Form->windowHandle();
        const Qt::DropActions Actions = Qt::CopyAction | Qt::LinkAction;
        QDragEnterEvent Enter(At, Actions, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window, &Enter);
        // The drop is sent even after a refused enter; the result is true only if both were
        // accepted.
        QDropEvent Dropped(QPointF(At), Actions, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window, &Dropped);
        return Enter.isAccepted() && Dropped.isAccepted();
    }
    QPoint Centre(const char *Name) const
    {
        // The window's events take positions in the form's coordinates, so the control's centre is
        // mapped up to the form.
        QWidget *Control = Get<QWidget>(Name);
        return Control->mapTo(Form.get(), Control->rect().center());
    }

    // Track positions count from 1 here: index 1 goes with the title "One", the first of the
    // three. The empty Shell.Opened shows that the address was searched and not handed on to be
    // opened.
    void ExpectTrackView(const QString &Field)
    {
        EXPECT_EQ(Get<QLineEdit>("EditLink")->text(), Field);
        EXPECT_EQ(Form->TrackCount(), 3);
        EXPECT_EQ(Form->TrackIndex(), 1);
        EXPECT_EQ(Get<QLabel>("LFileName")->text(), "One");
        EXPECT_TRUE(Shell.Opened.isEmpty());
        EXPECT_TRUE(Dialogs.Errors.isEmpty());
    }
};

TEST_F(OutsideAddressTest, TheFirstArgumentIsPutInTheFieldAndSearched)
{
    // The first element is the program's own name, so a list of one holds no address and must
    // leave the window as it was.
    Form->SearchFromArguments({QStringLiteral("orvella")});
    QTest::qWait(50);
    EXPECT_EQ(Server->ConnectionCount(), 0);
    EXPECT_TRUE(Get<QWidget>("InterLabelInfo")->isVisible());
    EXPECT_EQ(Get<QLineEdit>("EditLink")->text(), "");

    // The spy is made before the search starts. wait() sees only signals that come after it is
    // called, so the count is looked at first in case the search has already ended.
    QSignalSpy Finished(Form.get(), &TMainForm::SearchFinished);
    Form->SearchFromArguments({QStringLiteral("orvella"), Address("/d"), Address("/silent")});
    ASSERT_TRUE(Finished.count() > 0 || Finished.wait(10000));
    ExpectTrackView(Address("/d"));
    EXPECT_EQ(Server->ConnectionCount(), 2); // the diary and its playlist, nothing of the second
}

TEST_F(OutsideAddressTest, ALinkDroppedAnywhereOnTheWindowIsSearched)
{
    // Nothing to search: the drag is refused and nothing starts.
    EXPECT_FALSE(Drop(*Mime(QByteArray(), QStringLiteral("  ")), Centre("InterLabelInfo")));
    QTest::qWait(50);
    EXPECT_EQ(Server->ConnectionCount(), 0);

    int Searches = 0;
    // The targets include a line edit, which by default would insert dropped text at the cursor
    // instead of replacing what it holds.
    for (const char *Onto : {"InterLabelInfo", "EditLink", "LFileName", "ButtonSearch"})
    {
        QSignalSpy Finished(Form.get(), &TMainForm::SearchFinished);
        // The field held something else: the drop replaces it.
        Get<QLineEdit>("EditLink")->setText(QStringLiteral("typed"));
        // Each link names its target, so the field's text proves that this drop was searched and
        // not the one before it.
        const QString Link = Address("/d") + QStringLiteral("?from=") + QString::fromLatin1(Onto);
        ASSERT_TRUE(Drop(*Mime(Link.toUtf8() + "\r\n", Link), Centre(Onto))) << Onto;
        ASSERT_TRUE(Finished.count() > 0 || Finished.wait(10000)) << Onto;
        ++Searches;
        // Two connections a search, counted over the loop: 2, 4, 6, 8.
        EXPECT_EQ(Server->ConnectionCount(), 2 * Searches) << Onto;
        ExpectTrackView(Link);
    }
}

TEST_F(OutsideAddressTest, ASecondAddressGivesTheFirstSearchUp)
{
    QSignalSpy Finished(Form.get(), &TMainForm::SearchFinished);
    ASSERT_TRUE(Drop(*Mime(Address("/silent").toUtf8(), QString()), Centre("InterLabelInfo")));
    // The first search must have reached the server before the second drop, or there would be no
    // transfer to give up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Server->ConnectionCount() == 1; }, 5000));
    ASSERT_TRUE(Drop(*Mime(QByteArray(), Address("/d")), Centre("InterLabelInfo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished.count() == 1; }, 10000));
    ExpectTrackView(Address("/d"));
    // The one given up ends its transfer, and its end is not shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return *SilentClosed == 1; }, 10000));
    // Lets any signal still queued from the abandoned search arrive, so that the count below would
    // catch it.
    QApplication::processEvents();
    EXPECT_EQ(Finished.count(), 1);
    EXPECT_EQ(Get<QLabel>("LFileName")->text(), "One");
}

// Too long for the field: refused whole, as a paste is, told, and not searched.
TEST_F(OutsideAddressTest, AnAddressOverTheFieldsLimitIsRefusedAsAPasteIs)
{
    const QString TooLong = "http://h/" + QString(32767, 'x');
    const QString Told =
        QString::fromUtf8("Orvella|Адрес не вставлен: он длиннее 32\u00A0767 знаков");
    Get<QLineEdit>("EditLink")->setText(QStringLiteral("http://kept/"));

    Form->SearchFromArguments({QStringLiteral("orvella"), TooLong});
    // Waiting for each message before the next step ties the first to the argument and the second
    // to the drop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() == 1; }, 10000));
    EXPECT_TRUE(Dialogs.Errors[0].startsWith(Told)) << Dialogs.Errors[0].toStdString();

    // The drag itself is accepted, since it carries an address; the length is refused afterwards,
    // with a message.
    EXPECT_TRUE(Drop(*Mime(TooLong.toUtf8(), QString()), Centre("InterLabelInfo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() == 2; }, 10000));
    EXPECT_TRUE(Dialogs.Errors[1].startsWith(Told)) << Dialogs.Errors[1].toStdString();

    // Gives a search wrongly started time to connect before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(Get<QLineEdit>("EditLink")->text(), "http://kept/");
    EXPECT_EQ(Server->ConnectionCount(), 0);
    EXPECT_TRUE(Get<QWidget>("InterLabelInfo")->isVisible());
}
} // namespace
