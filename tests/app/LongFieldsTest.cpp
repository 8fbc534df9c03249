// Whatever length a playlist's fields have, the window lays out a bounded
// start of them, shortened with "…", shows what it shortened whole as a
// tooltip, and keeps answering clicks.

#include "ModalDriver.h"
#include "WindowDriver.h"
#include "app/Dialogs.h"
#include "app/MainUnit.h"
#include "support/ScriptedServer.h"
#include "text/Win1251.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace
{
std::string Line(const std::string &Artist, const std::string &Title, const std::string &File)
{
    return "<track artist=\"[" + Artist + "]\" title=\"" + Title + "\" file=\"" + File + "\"/>\r\n";
}

// What a tooltip draws, as text.
QString Drawn(const QString &Tip)
{
    QTextDocument Document;
    Document.setHtml(Tip);
    return Document.toPlainText();
}

class LongFieldsTest : public TWindowTest
{
protected:
    void OpenWith(const std::string &Playlist)
    {
        ASSERT_NO_FATAL_FAILURE(
            Open(RouteTable({{"/d", HTTPReply(200, "x click;dnevnik_5\" y\r\n")},
                             {"/playlist.php?journalid=5", HTTPReply(200, Playlist)}}),
                 std::chrono::milliseconds(10000)));
        ASSERT_NO_FATAL_FAILURE(Search(Server->BaseURL() + "/d"));
    }
    QLabel *Label(const char *Name) const { return Get<QLabel>(Name); }
};

TEST_F(LongFieldsTest, AShortenedTitleAndUploaderShowThemselvesWholeAsTooltips)
{
    const std::string Title = ToWin1251("Очень длинное название композиции, которое никак не "
                                        "помещается в окне программы целиком, и это нормально");
    const std::string Uploader =
        ToWin1251("Пользователь с очень длинным именем, которое тоже не помещается в окне");
    OpenWith(Line(Uploader, Title, "http://h/1.mp3") + Line("bob", "Short", "http://h/2.mp3"));

    for (const char *Name : {"LFileName", "LUserName"})
    {
        SCOPED_TRACE(Name);
        QLabel *Shown = Label(Name);
        EXPECT_TRUE(Shown->text().endsWith(QChar(0x2026)));
        EXPECT_LE(Shown->geometry().right(), Form->width() - 1); // stays inside the window
    }
    // Broken into lines at spaces, so a long title stays narrow.
    const QString TitleTip = Drawn(Label("LFileName")->toolTip());
    EXPECT_GT(TitleTip.count('\n'), 1);
    EXPECT_EQ(QString(TitleTip).replace('\n', ' '),
              QString::fromStdString(FromWin1251(Title)) + " http://h/1.mp3");
    EXPECT_EQ(Drawn(Label("LUserName")->toolTip()), QString::fromStdString(FromWin1251(Uploader)));
    // The proposed file name is the whole title, not what the label shows.
    Dialogs.SavePath.clear();
    Click("ButtonSave");
    ASSERT_EQ(Dialogs.SaveProposals.size(), 1);
    EXPECT_TRUE(Dialogs.SaveProposals[0].startsWith(QString::fromUtf8("Очень длинное название")));
    EXPECT_TRUE(Dialogs.SaveProposals[0].endsWith(QString::fromUtf8("это нормально.mp3")));

    // What is not shortened has no tooltip of its own beyond the address.
    Click("ButtonNext");
    EXPECT_EQ(Label("LFileName")->text(), "Short");
    EXPECT_EQ(Drawn(Label("LFileName")->toolTip()), "http://h/2.mp3");
    EXPECT_EQ(Label("LUserName")->text(), "bob");
    EXPECT_TRUE(Label("LUserName")->toolTip().isEmpty());
}

TEST_F(LongFieldsTest, TheWindowAnswersOnATrackWithTwentyMegabyteFields)
{
    const std::string Huge(20 << 20, 'u');
    const std::string HugeAddress = "ftp://h/" + std::string(20 << 20, 'f');
    OpenWith(Line("first", "One", "http://h/1.mp3") + Line(Huge, Huge, HugeAddress));
    ASSERT_EQ(Form->TrackCount(), 2);

    Click("ButtonNext");
    ASSERT_EQ(Form->TrackIndex(), 2);
    for (const char *Name : {"LUserName", "LFileName"})
    {
        SCOPED_TRACE(Name);
        QLabel *Shown = Label(Name);
        EXPECT_LE(Shown->text().size(), 300);
        EXPECT_TRUE(Shown->text().endsWith(QChar(0x2026)));
        EXPECT_LE(Shown->toolTip().size(), 4000);
        EXPECT_LE(Shown->geometry().right(), Form->width() - 1);
    }
    // The actions still take the fields whole.
    Click("ButtonCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(),
              static_cast<qsizetype>(HugeAddress.size()));

    // The refusal quotes a shortened address.
    Click("ButtonOpen");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs.Errors.isEmpty(); }, 10000));
    EXPECT_LT(Dialogs.Errors[0].size(), 600);
    EXPECT_TRUE(Shell.Opened.isEmpty());
    // The real box with that text stays a box, not a screen-wide strip.
    QSize BoxSize;
    WhenModal<QMessageBox>(
        [&](QMessageBox *Box)
        {
            BoxSize = Box->size();
            Box->buttons()[0]->click();
        });
    TQtDialogs().ShowError(Form.get(), "Orvella", Dialogs.Errors[0].section('|', 1));
    EXPECT_LE(BoxSize.width(), 1000);
    EXPECT_LE(BoxSize.height(), 400);

    // The next click is handled, and the one after it shows the huge track again.
    Click("ButtonNext");
    EXPECT_EQ(Form->TrackIndex(), 1);
    EXPECT_EQ(Label("LUserName")->text(), "first");
    Click("ButtonPre");
    EXPECT_EQ(Form->TrackIndex(), 2);
    Click("ButtonPre");
    EXPECT_EQ(Form->TrackIndex(), 1);
}

TEST_F(LongFieldsTest, AnAddressOverTheFieldsLimitIsRefusedInWordsNotCut)
{
    OpenWith(Line("a", "One", "http://h/1.mp3"));
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    auto *Field = Get<QLineEdit>("EditLink");
    Field->setFocus();
    Field->setText("http://kept/");
    const int Limit = 32767;

    const QString TooLong = "http://h/" + QString(Limit, 'x');
    QGuiApplication::clipboard()->setText(TooLong);
    QTest::keyClick(Form->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs.Errors.isEmpty(); }, 10000))
        << "no report came";
    EXPECT_EQ(Field->text(), "http://kept/");
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_EQ(Dialogs.Errors[0],
              QString::fromUtf8("Orvella|Адрес не вставлен: он длиннее 32\u00A0767 знаков, а в "
                                "поле помещается не больше. Проверьте, что скопирован именно "
                                "адрес дневника."));

    // One that fits is taken whole.
    const QString Fits = "http://h/" + QString(Limit - 9, 'y');
    QGuiApplication::clipboard()->setText(Fits);
    Field->selectAll();
    QTest::keyClick(Form->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(20);
    EXPECT_EQ(Field->text(), Fits);
    EXPECT_EQ(Dialogs.Errors.size(), 1);
}
} // namespace
