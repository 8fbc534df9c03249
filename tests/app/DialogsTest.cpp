// The real boxes the window asks the user through, answered from their own
// loops as a user would.
#include "app/Dialogs.h"
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
const QString Question = QString::fromUtf8(
    "Программа ещё загружает файлы в фоновом режиме. Вы уверены что хотите прервать операцию?");

QWidget *FocusOf(QWidget *Box)
{
    return Box->focusWidget() ? Box->focusWidget() : Box;
}

struct TConfirmCase
{
    const char *Way;
    std::function<void(QMessageBox *)> Answer;
    bool Closes;
};

TEST(QtDialogs, TheCloseQuestionIsAnsweredEachWay)
{
    const TConfirmCase Cases[] = {
        {"Yes",
         [](QMessageBox *Box) { QTest::mouseClick(Box->button(QMessageBox::Yes), Qt::LeftButton); },
         true},
        {"Enter", [](QMessageBox *Box) { QTest::keyClick(FocusOf(Box), Qt::Key_Return); }, true},
        // The window manager's close request, as the close box and Alt+F4 send it.
        {"close box", [](QMessageBox *Box) { Box->windowHandle()->close(); }, true},
        {"No",
         [](QMessageBox *Box) { QTest::mouseClick(Box->button(QMessageBox::No), Qt::LeftButton); },
         false},
        {"Escape", [](QMessageBox *Box) { QTest::keyClick(FocusOf(Box), Qt::Key_Escape); }, false},
    };
    TQtDialogs Dialogs;
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Way);
        bool Seen = false;
        WhenModal<QMessageBox>(
            [&](QMessageBox *Box)
            {
                Seen = true;
                EXPECT_EQ(Box->windowTitle(), "Confirm");
                EXPECT_EQ(Box->text(), Question);
                EXPECT_EQ(Box->icon(), QMessageBox::Question);
                EXPECT_EQ(Box->textFormat(), Qt::PlainText);
                ASSERT_EQ(Box->buttons().size(), 2);
                EXPECT_EQ(Box->button(QMessageBox::Yes)->text(), "&Yes");
                EXPECT_EQ(Box->button(QMessageBox::No)->text(), "&No");
                EXPECT_EQ(Box->defaultButton(), Box->button(QMessageBox::Yes));
                EXPECT_EQ(Box->escapeButton(), Box->button(QMessageBox::No));
                EXPECT_EQ(Box->focusWidget(), Box->button(QMessageBox::Yes));
                EXPECT_EQ(Box->parentWidget(), nullptr); // centred on the screen
                Case.Answer(Box);
            });
        EXPECT_EQ(Dialogs.ConfirmClose(nullptr, Question), Case.Closes);
        EXPECT_TRUE(Seen);
    }
}

TEST(QtDialogs, TheErrorReportIsPlainTextWithOneOK)
{
    TQtDialogs Dialogs;
    QWidget Owner;
    const QString Text = QStringLiteral("<a href='file:///etc/passwd'>click me</a>");
    bool Seen = false;
    WhenModal<QMessageBox>(
        [&](QMessageBox *Box)
        {
            Seen = true;
            EXPECT_EQ(Box->windowTitle(), "Orvella");
            EXPECT_EQ(Box->icon(), QMessageBox::Critical);
            EXPECT_EQ(Box->text(), Text);
            EXPECT_EQ(Box->textFormat(), Qt::PlainText);
            auto *Label = Box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(Label, nullptr);
            EXPECT_EQ(Label->textFormat(), Qt::PlainText);
            EXPECT_EQ(Label->text(), Text);
            ASSERT_EQ(Box->buttons().size(), 1);
            EXPECT_EQ(Box->standardButton(Box->buttons()[0]), QMessageBox::Ok);
            EXPECT_EQ(Box->parentWidget(), &Owner);
            QTest::mouseClick(Box->buttons()[0], Qt::LeftButton);
        });
    Dialogs.ShowError(&Owner, QStringLiteral("Orvella"), Text);
    EXPECT_TRUE(Seen);
}

} // namespace
