// The standard error report: its text, and its one queue of boxes, which the
// application's reports and the window's share.
#include "app/ErrorReport.h"
#include "FakeDialogs.h"
#include "FakeShell.h"
#include "ModalDriver.h"
#include "app/Application.h"
#include "app/MainUnit.h"
#include "messages/FailureText.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
TEST(ErrorReportText, AddsAFullStopUnlessTheTextEndsLow)
{
    EXPECT_EQ(ErrorReportText(QString::fromUtf8("Ошибка")), QString::fromUtf8("Ошибка."));
    EXPECT_EQ(ErrorReportText("done."), "done.");
    EXPECT_EQ(ErrorReportText("what!"), "what!");
    EXPECT_EQ(ErrorReportText("code 404"), "code 404.");
    EXPECT_EQ(ErrorReportText(""), "");
}

// Before any window: the line alone is seen by nobody where the program has no
// console (Windows), so the box says it too.
TEST(StartFailureReport, TheReasonIsPrintedAndShownInAPlainTextBox)
{
    TQtDialogs Dialogs;
    bool Seen = false;
    WhenModal<QMessageBox>(
        [&](QMessageBox *Box)
        {
            Seen = true;
            EXPECT_EQ(Box->windowTitle(), "Orvella");
            EXPECT_EQ(Box->icon(), QMessageBox::Critical);
            EXPECT_EQ(Box->text(), QString::fromUtf8("Сетевая библиотека не запустилась."));
            EXPECT_EQ(Box->textFormat(), Qt::PlainText);
            EXPECT_EQ(Box->parentWidget(), nullptr);
            ASSERT_EQ(Box->buttons().size(), 1);
            QTest::mouseClick(Box->buttons()[0], Qt::LeftButton);
        });
    testing::internal::CaptureStderr();
    ReportStartFailure(Dialogs, NetworkStartText());
    const std::string Printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Seen);
    // Qt may add warnings of its own around it.
    EXPECT_NE(Printed.find("orvella: сетевая библиотека не запустилась\n"), std::string::npos)
        << Printed;
}

// An error that leaves a handler (the application's report, a real box) and
// one the window reports, raised in the same turn of the loop.
struct TTwoErrorsCase
{
    const char *Name;
    bool ApplicationFirst;
};

TEST(ErrorReportQueue, TwoErrorsRaisedAtOnceAreShownOneAfterTheOther)
{
    ASSERT_NE(qobject_cast<TApplication *>(QCoreApplication::instance()), nullptr);
    for (const TTwoErrorsCase Case :
         {TTwoErrorsCase{"the application's first", true}, {"the window's first", false}})
    {
        SCOPED_TRACE(Case.Name);
        TFakeDialogs Dialogs;
        TFakeShell Shell;
        TMainForm Form(Dialogs, Shell, "http://127.0.0.1:1");
        QStringList Seen;
        // Each box keeps its own loop running a while, as a user's reading does.
        Dialogs.DuringError = [&]
        {
            Seen << "window opens";
            QTest::qWait(100);
            Seen << "window closes";
        };
        WhenModal<QMessageBox>(
            [&](QMessageBox *Box)
            {
                Seen << "application opens";
                EXPECT_EQ(Box->text(), "raised.");
                QTest::qWait(100);
                Seen << "application closes";
                QTest::mouseClick(Box->buttons()[0], Qt::LeftButton);
            });

        auto Raise = [&Form]
        { QTimer::singleShot(0, &Form, [] { throw std::runtime_error("raised"); }); };
        auto Report = [&Form]
        { QTimer::singleShot(0, &Form, [&Form] { Form.ReportError("reported"); }); };
        if (Case.ApplicationFirst)
        {
            Raise();
            Report();
        }
        else
        {
            Report();
            Raise();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return Seen.size() == 4; }, 5000))
            << Seen.join(", ").toStdString();
        QTest::qWait(50);
        const char *Application = "application opens, application closes";
        const char *Window = "window opens, window closes";
        EXPECT_EQ(Seen.join(", ").toStdString(), Case.ApplicationFirst
                                                     ? std::string(Application) + ", " + Window
                                                     : std::string(Window) + ", " + Application);
        ASSERT_EQ(Dialogs.Errors.size(), 1);
        EXPECT_TRUE(Dialogs.Errors[0].endsWith("|reported.")) << Dialogs.Errors[0].toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(ErrorReportQueue, AReportOfAWindowThatHasGoneIsDropped)
{
    TFakeDialogs Dialogs;
    TFakeShell Shell;
    {
        TMainForm Form(Dialogs, Shell, "http://127.0.0.1:1");
        Form.ReportError("too late");
    }
    auto Later = std::make_unique<TMainForm>(Dialogs, Shell, "http://127.0.0.1:1");
    Later->ReportError("in time");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Dialogs.Errors.isEmpty(); }, 2000));
    QTest::qWait(20);
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_TRUE(Dialogs.Errors[0].endsWith("|in time."));
}
} // namespace
