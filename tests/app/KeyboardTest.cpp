// The keys that stand in for the buttons, pressed on the real window: each
// acts only while its button shows, Enter in the field still starts nothing,
// and no button takes the focus.

#include "ModalDriver.h"
#include "WindowDriver.h"
#include "app/AboutUnit.h"
#include "app/MainUnit.h"
#include "support/ScriptedServer.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace
{
std::string TrackLine(const std::string &Title, const std::string &File)
{
    return "<track artist=\"[up]\" title=\"" + Title + "\" file=\"" + File + "\"/>\r\n";
}

class KeyboardTest : public TWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            Open(RouteTable({{"/d", HTTPReply(200, "x click;dnevnik_5\" y\r\n")},
                             {"/playlist.php?journalid=5",
                              HTTPReply(200, TrackLine("One", "http://h/1.mp3") +
                                                 TrackLine("Two", "http://h/2.mp3") +
                                                 TrackLine("Three", "http://h/3.mp3"))}})));
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Get<QLineEdit>("EditLink")->setText(QString::fromStdString(Server->BaseURL() + "/d"));
    }

    // Through the window system, as a keyboard sends it.
    void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Form->windowHandle(), Key, Modifiers);
        QApplication::processEvents();
    }

    void SearchByKey()
    {
        QSignalSpy Finished(Form.get(), &TMainForm::SearchFinished);
        Press(Qt::Key_F5);
        ASSERT_TRUE(Finished.count() > 0 || Finished.wait(10000));
        QApplication::processEvents();
    }
};

TEST_F(KeyboardTest, TheKeysOfTheTrackButtonsDoNothingBeforeASearch)
{
    Press(Qt::Key_S, Qt::ControlModifier);
    Press(Qt::Key_O, Qt::ControlModifier);
    Press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    Press(Qt::Key_PageDown);
    Press(Qt::Key_Right, Qt::AltModifier);
    // Enter in the field starts nothing either.
    ASSERT_TRUE(Get<QLineEdit>("EditLink")->hasFocus());
    Press(Qt::Key_Return);
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    QTest::qWait(50);
    EXPECT_EQ(Server->ConnectionCount(), 0);
    EXPECT_TRUE(Dialogs.SaveProposals.isEmpty());
    EXPECT_TRUE(Shell.Opened.isEmpty());
    EXPECT_EQ(Form->TrackIndex(), 0);
    EXPECT_TRUE(Get<QWidget>("InterLabelInfo")->isVisible());
}

TEST_F(KeyboardTest, F5SearchesAndThePageKeysStepThroughTheTracks)
{
    SearchByKey();
    ASSERT_EQ(Form->TrackCount(), 3);
    EXPECT_EQ(Form->TrackIndex(), 1);

    struct TStep
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Then;
    };
    const TStep Steps[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 2}, {Qt::Key_Right, Qt::AltModifier, 3},
        {Qt::Key_PageDown, Qt::NoModifier, 1}, {Qt::Key_PageUp, Qt::NoModifier, 3},
        {Qt::Key_Left, Qt::AltModifier, 2},    {Qt::Key_Left, Qt::AltModifier, 1},
    };
    for (const auto &Step : Steps)
    {
        Press(Step.Key, Step.Modifiers);
        EXPECT_EQ(Form->TrackIndex(), Step.Then)
            << QKeySequence(Step.Key | Step.Modifiers).toString().toStdString();
    }
    EXPECT_EQ(Get<QLabel>("LFileName")->text(), "One");

    // F5 again: a new search, from the field, while the track view shows.
    SearchByKey();
    EXPECT_EQ(Server->ConnectionCount(), 4);
    EXPECT_EQ(Form->TrackIndex(), 1);
}

TEST_F(KeyboardTest, TheTrackShownIsSavedOpenedAndCopiedByKey)
{
    SearchByKey();
    Press(Qt::Key_PageDown);

    Press(Qt::Key_S, Qt::ControlModifier); // the save box answers "cancel"
    ASSERT_EQ(Dialogs.SaveProposals.size(), 1);
    EXPECT_EQ(Dialogs.SaveProposals[0], "Two.mp3");

    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Shell.Opened.size(), 1);
    EXPECT_EQ(Shell.Opened[0], "http://h/2.mp3");

    QGuiApplication::clipboard()->setText("before");
    Press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://h/2.mp3");
    EXPECT_TRUE(Dialogs.Errors.isEmpty());

    // No key moved the focus onto a button.
    for (auto *Button : Form->findChildren<QToolButton *>())
        EXPECT_EQ(Button->focusPolicy(), Qt::NoFocus) << Button->objectName().toStdString();
    EXPECT_TRUE(Get<QLineEdit>("EditLink")->hasFocus());
}

// F1 opens the About window; Enter and Escape do nothing there, its close
// button (or the close box, Alt+F4) closes it.
TEST_F(KeyboardTest, F1OpensAboutWhereEscapeAndEnterDoNothing)
{
    TAboutForm *About = Form->About();
    Form->activateWindow(); // offscreen, nothing gives it back after a modal window
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // The keys go to the window once it shows as the modal one, however long
    // the machine takes; one that nothing closed is closed and told.
    bool WasOpen = false;
    bool StayedOpen = false;
    const QPointer<QTimer> Waiting = WhenModal<TAboutForm>(
        [&](TAboutForm *Shown)
        {
            WasOpen = Shown == About && About->isVisible();
            for (Qt::Key Key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
            {
                QTest::keyClick(About->windowHandle(), Key);
                QApplication::processEvents();
            }
            StayedOpen = About->isVisible();
            QTest::mouseClick(About->findChild<QToolButton *>("BClose"), Qt::LeftButton);
        });
    Press(Qt::Key_F1);
    delete Waiting.data(); // still waiting: F1 opened nothing
    EXPECT_TRUE(WasOpen) << "F1 opened no About window";
    EXPECT_TRUE(StayedOpen) << "a key closed the About window";
    EXPECT_FALSE(About->isVisible()) << "its button did not close it";
}
} // namespace
