#pragma once

// Driving the main window in tests the way a user does: by its controls'
// names, with the fake dialogs and shell.

#include "FakeDialogs.h"
#include "FakeShell.h"
#include "app/MainUnit.h"
#include "support/QtPrinters.h"
#include "support/ScriptedServer.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

template <class T> T *Control(const QObject &Window, const char *Name)
{
    T *Found = Window.findChild<T *>(QString::fromLatin1(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
}

inline void ClickButton(TMainForm &Form, const char *Name)
{
    QTest::mouseClick(Control<QToolButton>(Form, Name), Qt::LeftButton);
}

// Types Address into EditLink, clicks ButtonSearch and waits for the outcome.
inline bool SearchByClick(TMainForm &Form, const std::string &Address, int TimeoutMs = 10000)
{
    Control<QLineEdit>(Form, "EditLink")->setText(QString::fromStdString(Address));
    QSignalSpy Finished(&Form, &TMainForm::SearchFinished);
    ClickButton(Form, "ButtonSearch");
    const bool Done = Finished.count() > 0 || Finished.wait(TimeoutMs);
    QApplication::processEvents();
    return Done;
}

// What the platform sends a widget for a right click (QTest's clicks do not).
inline void RightClick(QWidget *Control)
{
    QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(3, 3),
                            Control->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(Control, &Event);
}

// A right click on the control called Name, then the track menu's entry Text
// (UTF-8). Call under ASSERT_NO_FATAL_FAILURE.
inline void ChooseFromTrackMenu(TMainForm &Form, const char *Name, const char *Text)
{
    QWidget *Control = Form.findChild<QWidget *>(QString::fromLatin1(Name));
    ASSERT_NE(Control, nullptr) << Name;
    RightClick(Control);
    auto *Menu = Form.findChild<QMenu *>(QStringLiteral("TrackMenu"));
    ASSERT_NE(Menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Menu->isVisible(); }, 2000)) << Name;
    for (QAction *Action : Menu->actions())
    {
        if (Action->text() == QString::fromUtf8(Text))
        {
            Menu->hide();
            Action->trigger();
            return;
        }
    }
    FAIL() << "no entry " << Text;
}

// A window against a scripted service, shown and ready for clicks.
class TWindowTest : public testing::Test
{
protected:
    TFakeDialogs Dialogs;
    TFakeShell Shell;
    std::unique_ptr<TScriptedServer> Server;
    std::unique_ptr<TMainForm> Form;

    // Wait bounds the window's waits for the service: well past what a reply
    // takes on a machine whose every core is busy, so only a test that keeps
    // its service silent on purpose sees one run out.
    void Open(TScriptedServer::TScript Script,
              std::chrono::milliseconds Wait = std::chrono::seconds(30))
    {
        Server = std::make_unique<TScriptedServer>(std::move(Script));
        Form = std::make_unique<TMainForm>(Dialogs, Shell, Server->BaseURL(),
                                           THTTPSettings{Wait, Wait});
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    template <class T> T *Get(const char *Name) const { return Control<T>(*Form, Name); }
    void Click(const char *Name) { ClickButton(*Form, Name); }
    void Search(const std::string &Address) { ASSERT_TRUE(SearchByClick(*Form, Address)); }
};
