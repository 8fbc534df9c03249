#pragma once

// Driving the main window in tests the way a user does: by its controls'
// names, with the fake dialogs and shell.

#include "FakeDialogs.h"
#include "FakeShell.h"
#include "app/MainUnit.h"
#include "support/QtPrinters.h"
#include "support/ScriptedServer.h"

#include <QApplication>
#include <QLineEdit>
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
