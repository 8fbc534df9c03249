// An error that an event handler lets out: reported, and the program goes on.
#include "app/Application.h"
#include "FakeDialogs.h"
#include "FakeShell.h"
#include "ModalDriver.h"
#include "app/MainUnit.h"

#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace
{
struct TThrowCase
{
    const char *Name;
    std::function<void()> Throw;
    const char *Shown;
};

TEST(StandardErrorReport, AnErrorLeavingAHandlerIsShownAndTheLoopGoesOn)
{
    ASSERT_NE(qobject_cast<TApplication *>(QCoreApplication::instance()), nullptr);
    // The application title is the main window's caption, a download count
    // here; the report names the program all the same.
    TFakeDialogs Dialogs;
    TFakeShell Shell;
    TMainForm MainForm(Dialogs, Shell, "http://127.0.0.1:1");
    MainForm.setWindowTitle(QString::fromUtf8("2 файла загружается - Orvella"));

    const TThrowCase Cases[] = {
        {"runtime error", [] { throw std::runtime_error("Не удалось выделить память"); },
         "Не удалось выделить память."},
        {"ends with a full stop", [] { throw std::runtime_error("Cannot open clipboard."); },
         "Cannot open clipboard."},
        {"ends with a bang", [] { throw std::logic_error("what!"); }, "what!"},
        {"markup", [] { throw std::runtime_error("<b>bold</b>"); }, "<b>bold</b>."},
        {"not an exception class", [] { throw 42; }, "Неизвестная ошибка."},
    };
    QWidget Window;
    QToolButton Failing(&Window), Working(&Window);
    Working.move(40, 0);
    std::function<void()> Throw;
    int Worked = 0;
    QObject::connect(&Failing, &QToolButton::clicked, [&] { Throw(); });
    QObject::connect(&Working, &QToolButton::clicked, [&] { ++Worked; });
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));

    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Throw = Case.Throw;
        bool Seen = false;
        WhenModal<QMessageBox>(
            [&](QMessageBox *Box)
            {
                Seen = true;
                EXPECT_EQ(Box->text(), QString::fromUtf8(Case.Shown));
                EXPECT_EQ(Box->windowTitle(), "Orvella");
                EXPECT_EQ(Box->icon(), QMessageBox::Critical);
                EXPECT_EQ(Box->textFormat(), Qt::PlainText);
                ASSERT_EQ(Box->buttons().size(), 1);
                EXPECT_EQ(Box->standardButton(Box->buttons()[0]), QMessageBox::Ok);
                QTest::mouseClick(Box->buttons()[0], Qt::LeftButton);
            });
        // Clicked from the event loop. (A throw out of Qt's own mouse delivery
        // works the same, but Qt's frames there, built without exceptions,
        // leave a few hundred bytes behind that LeakSanitizer reports.)
        QTimer::singleShot(0, &Failing, &QToolButton::click);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Seen; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }))
            << "the box stayed open";
        // The loop goes on: the window still answers.
        const int Before = Worked;
        QTest::mouseClick(&Working, Qt::LeftButton);
        EXPECT_EQ(Worked, Before + 1);
    }

    // A handler run by a timer is caught the same way.
    bool Seen = false;
    WhenModal<QMessageBox>(
        [&](QMessageBox *Box)
        {
            Seen = Box->text() == "late.";
            Box->buttons()[0]->click();
        });
    QTimer::singleShot(0, &Window, [] { throw std::runtime_error("late"); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Seen; }, 5000));
    EXPECT_TRUE(Dialogs.Errors.isEmpty()); // the report is the application's, not the window's
}
} // namespace
