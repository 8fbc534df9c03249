// The keys that stand in for the buttons, pressed on the real window: each
// acts only while its button shows, Enter in the field still starts nothing,
// and no button takes the focus.

#include "ModalDriver.h"
#include "WindowDriver.h"
#include "app/AboutUnit.h"
#include "app/MainUnit.h"
#include "support/ScriptedServer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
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

QMenu *TrackMenu(const TMainForm &Form)
{
    return Form.findChild<QMenu *>(QStringLiteral("TrackMenu"));
}

// The Menu key and Shift+F10 open the track view's menu under the title,
// and only there: before a search they open nothing.
TEST_F(KeyboardTest, TheMenuKeysOpenTheTrackMenuUnderTheTitle)
{
    const QKeyCombination MenuKeys[] = {Qt::Key_Menu, Qt::SHIFT | Qt::Key_F10};
    for (const QKeyCombination Key : MenuKeys)
    {
        Press(Key.key(), Key.keyboardModifiers());
        EXPECT_FALSE(TrackMenu(*Form)->isVisible()) << QKeySequence(Key).toString().toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    SearchByKey();
    QLabel *Title = Get<QLabel>("LFileName");
    for (const QKeyCombination Key : MenuKeys)
    {
        const std::string Name = QKeySequence(Key).toString().toStdString();
        Press(Key.key(), Key.keyboardModifiers());
        QMenu *Menu = TrackMenu(*Form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Menu->isVisible(); }, 2000)) << Name;
        EXPECT_EQ(QApplication::activePopupWidget(), Menu) << Name;
        // Moved left only as far as the screen asks.
        const QPoint Under = Title->mapToGlobal(QPoint(0, Title->height()));
        EXPECT_EQ(Menu->y(), Under.y()) << Name;
        EXPECT_TRUE(Menu->x() == Under.x() ||
                    (Menu->x() < Under.x() &&
                     Menu->geometry().right() == Menu->screen()->availableGeometry().right()))
            << Name << ": " << Menu->x() << " for " << Under.x();
        // The keyboard goes on in the menu: Escape closes it, and the field
        // has the focus again.
        QTest::keyClick(Menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Menu->isVisible(); }, 2000)) << Name;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Get<QLineEdit>("EditLink")->hasFocus(); }, 2000));
}

// X11 and Windows send the Menu key as a context menu event from the
// keyboard, to the window for its focus widget (the field), then as the key.
TEST_F(KeyboardTest, TheMenuKeyAsTheDesktopSendsItOpensTheTrackMenuNotTheFields)
{
    const auto MenuKey = [this]
    {
        QContextMenuEvent Event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                Form->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Form->windowHandle(), &Event);
        Press(Qt::Key_Menu);
    };
    const auto OpenMenus = []
    {
        int Open = 0;
        for (QWidget *Window : QApplication::topLevelWidgets())
            Open += qobject_cast<QMenu *>(Window) != nullptr && Window->isVisible() ? 1 : 0;
        return Open;
    };

    // Before a search the field keeps its own menu.
    MenuKey();
    QWidget *Popup = QApplication::activePopupWidget();
    ASSERT_NE(Popup, nullptr);
    EXPECT_NE(Popup, TrackMenu(*Form));
    Popup->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenMenus() == 0; }, 2000));

    SearchByKey();
    MenuKey();
    QMenu *Menu = TrackMenu(*Form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Menu->isVisible(); }, 2000));
    EXPECT_EQ(QApplication::activePopupWidget(), Menu);
    EXPECT_EQ(OpenMenus(), 1);
    QLabel *Title = Get<QLabel>("LFileName");
    EXPECT_EQ(Menu->y(), Title->mapToGlobal(QPoint(0, Title->height())).y());
    Menu->close();
}

// Each entry shows the key that does what it does, pressed with the menu
// closed or open; the whole-diary save's key acts in the track view only.
TEST_F(KeyboardTest, EveryMenuEntryShowsItsKeyAndTheKeyDoesWhatItDoes)
{
    Dialogs.FolderPath.clear(); // the folder question answers "cancel"
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Dialogs.FolderQuestions, 0);

    SearchByKey();
    QMenu *Menu = TrackMenu(*Form);
    struct TEntry
    {
        const char *Text;
        QKeySequence Key;
    };
    const TEntry Entries[] = {
        {"Скачать композицию…", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Скачать все композиции…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"Сохранить плейлист…", QKeySequence()},
        {"Копировать адрес композиции", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        {"Исправлять теги", QKeySequence()},
        {"Загрузки…", QKeySequence(Qt::CTRL | Qt::Key_J)},
    };
    QList<QAction *> Actions;
    for (QAction *Action : Menu->actions())
    {
        if (!Action->isSeparator())
            Actions << Action;
    }
    ASSERT_EQ(Actions.size(), static_cast<qsizetype>(std::size(Entries)));
    for (std::size_t I = 0; I < std::size(Entries); ++I)
    {
        EXPECT_EQ(Actions[I]->text(), QString::fromUtf8(Entries[I].Text));
        EXPECT_EQ(Actions[I]->shortcut(), Entries[I].Key) << Entries[I].Text;
        EXPECT_TRUE(Actions[I]->isShortcutVisibleInContextMenu()) << Entries[I].Text;
    }

    // What each key does, told by what the fakes saw.
    const auto Seen = [this]
    {
        return std::to_string(Dialogs.SaveProposals.size()) + " saves, " +
               std::to_string(Dialogs.FolderQuestions) + " folders, clipboard " +
               QGuiApplication::clipboard()->text().toStdString();
    };
    struct TPress
    {
        QKeyCombination Key;
        bool MenuOpen;
        std::string Then;
    };
    const TPress Presses[] = {
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, false, "0 saves, 1 folders, clipboard -"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, true, "0 saves, 2 folders, clipboard -"},
        {Qt::CTRL | Qt::Key_S, true, "1 saves, 2 folders, clipboard -"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_C, true, "1 saves, 2 folders, clipboard http://h/1.mp3"},
    };
    QGuiApplication::clipboard()->setText("-");
    for (const auto &Step : Presses)
    {
        const std::string Name = QKeySequence(Step.Key).toString().toStdString();
        if (Step.MenuOpen)
        {
            Press(Qt::Key_F10, Qt::ShiftModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return Menu->isVisible(); }, 2000)) << Name;
        }
        Press(Step.Key.key(), Step.Key.keyboardModifiers());
        EXPECT_TRUE(QTest::qWaitFor([&] { return Seen() == Step.Then; }, 2000))
            << Name << (Step.MenuOpen ? " in the menu: " : ": ") << Seen();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Menu->isVisible(); }, 2000)) << Name;
    }
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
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
