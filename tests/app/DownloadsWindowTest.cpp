// The «Загрузки» window against the stand-in service and a scripted server:
// a row per download with its figures and state, cancel, retry, the folder
// shown, and every transfer cancelled without closing.

#include "FakeDialogs.h"
#include "FakeShell.h"
#include "StandInProcess.h"
#include "WindowDriver.h"
#include "app/DownloadsUnit.h"
#include "app/MainUnit.h"
#include "messages/DownloadsText.h"
#include "support/Id3v23Reader.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace
{
// The stand-in's /diary/melody: track 5 trickles out over about five
// seconds, track 12 answers 404.
constexpr int SlowRow = 4;
// Rows count from zero and tracks from one, so track 12 is row 11, as track 5 is row 4.
constexpr int MissingRow = 11;
const char *SlowName = "Долгая дорога.mp3";

// A file that cannot be opened reads as the text "(missing)", which keeps it apart from an empty
// file and shows plainly in the output of a failed comparison.
QByteArray ReadAll(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

QString Utf8(const char *Text)
{
    return QString::fromUtf8(Text);
}

// Number is the two-digit text used in the file name: "01" gives 01.mp3. The folder is joined to
// the rest as adjacent string literals, so the macro has to expand to a literal.
QByteArray Served(const char *Number)
{
    return ReadAll(QStringLiteral(ORVELLA_STANDIN_TRACKS "/%1.mp3").arg(Utf8(Number)));
}

// A saved file's ID3v2.3 frames as the test's reader reads them, and that its
// bytes after its tag are the served file's after the served one's.
struct TSavedTag
{
    TReadTag Tag;
    bool SameAudio = false;
};

// Each side is cut at its own tag's size, so the two tags may differ in length. With a saved tag
// of 300 bytes over a served one of 128, byte 300 of the first is matched with byte 128 of the
// second, and so on to the end.
TSavedTag SavedTag(const QString &Path, const char *Number)
{
    const QByteArray Saved = ReadAll(Path);
    const QByteArray Sent = Served(Number);
    TSavedTag Result;
    Result.Tag = ReadId3v23(Saved.toStdString());
    const TReadTag SentTag = ReadId3v23(Sent.toStdString());
    Result.SameAudio = Saved.mid(static_cast<qsizetype>(Result.Tag.Size)) ==
                       Sent.mid(static_cast<qsizetype>(SentTag.Size));
    return Result;
}

// The one checkable entry of the track menu, found by what it says.
QAction *FixTagsItem(TMainForm &Form)
{
    // The menu is found by its object name and the entry by its exact text. Null means that either
    // is absent, so a test asserts on the result before using it.
    auto *Menu = Form.findChild<QMenu *>(QStringLiteral("TrackMenu"));
    if (Menu == nullptr)
        return nullptr;
    for (QAction *Action : Menu->actions())
        if (Action->text() == Utf8("Исправлять теги"))
            return Action;
    return nullptr;
}

// What the list's window shows, read as a person reads it.
class TDownloadsView
{
public:
    // The form is held by reference and has to outlive the view.
    explicit TDownloadsView(TMainForm &Form) : FForm(Form) {}

    // Looked up afresh at each call and null while the form has no such window, which lets a test
    // poll for it after asking for it to open.
    TDownloadsForm *Window() const { return FForm.findChild<TDownloadsForm *>(); }
    QTableView *Table() const
    {
        return Window() ? Window()->findChild<QTableView *>(QStringLiteral("TableDownloads"))
                        : nullptr;
    }
    // Unlike Table and Rows, this and Cell need the window to exist already.
    QPushButton *Button(const char *Name) const
    {
        return Window()->findChild<QPushButton *>(QString::fromLatin1(Name));
    }
    int Rows() const { return Table() ? Table()->model()->rowCount() : 0; }
    // Reads the default display role, that is the text the table paints, so formatting such as
    // "100%" is checked along with the value.
    QString Cell(int Row, TDownloadColumn Column) const
    {
        return Table()->model()->index(Row, static_cast<int>(Column)).data().toString();
    }
    QString State(int Row) const { return Cell(Row, TDownloadColumn::State); }
    // A real click in the first column, so the selection and the buttons that depend on it change
    // as they do for a user. Scrolling comes first because the rectangle of a row out of sight
    // lies outside the viewport, and a click there would miss it.
    void Choose(int Row) const
    {
        const QModelIndex Index = Table()->model()->index(Row, 0);
        Table()->scrollTo(Index);
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {},
                          Table()->visualRect(Index).center());
    }
    void Press(const char *Name) const { QTest::mouseClick(Button(Name), Qt::LeftButton); }
    // The row count is checked first, so this can be polled before the row exists. The text must
    // match whole: "загружен" is satisfied neither by "загружается" nor by "загружен: " with a
    // reason after it. The parameter hides the method of the same name, hence this->.
    bool Shows(int Row, const char *State) const
    {
        return Rows() > Row && this->State(Row) == Utf8(State);
    }

private:
    TMainForm &FForm;
};

class DownloadsWindowTest : public testing::Test
{
protected:
    // The fakes stand before Form, so they are destroyed after the form that was given them.
    TFakeDialogs Dialogs;
    TFakeShell Shell;
    QProcess StandIn;
    QString Base;
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<TDownloadsView> View;
    QTemporaryDir Folder;

    void SetUp() override
    {
        // A failed ASSERT inside a helper returns from that helper alone. The wrapper here, and
        // around the other helpers, makes the caller stop as well.
        ASSERT_NO_FATAL_FAILURE(StartStandIn(StandIn, Base));

        Form = std::make_unique<TMainForm>(
            Dialogs, Shell, Base.toStdString(),
            THTTPSettings{std::chrono::seconds(20), std::chrono::seconds(20)});
        View = std::make_unique<TDownloadsView>(*Form);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_TRUE(SearchByClick(*Form, (Base + QStringLiteral("/diary/melody")).toStdString()));
        ASSERT_EQ(Form->TrackCount(), 12);
        // The fake's answer when a folder is asked for, so a whole diary is saved into the
        // temporary folder.
        Dialogs.FolderPath = Folder.path();
    }
    void TearDown() override
    {
        // The view goes before the form it refers to, and the form before the server, so no
        // transfer is left talking to a server that is being stopped. The temporary folder is
        // removed later still, with the fixture's members.
        View.reset();
        Form.reset();
        StandIn.terminate();
        StandIn.waitForFinished(5000);
    }

    QString Path(const char *Name) const { return Folder.filePath(Utf8(Name)); }
    // Names beginning with a dot, which the tests take as the sign of downloads still being
    // written: some must be there during a transfer and none after it. Without the Hidden flag a
    // Unix listing would leave them out.
    QStringList Hidden() const
    {
        return QDir(Folder.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    }
    void Menu(const char *Text) { ChooseFromTrackMenu(*Form, "LFileName", Text); }
    // The key goes to the main form, and the window gets up to five seconds to exist and be
    // visible.
    void OpenList()
    {
        QTest::keyClick(Form.get(), Qt::Key_J, Qt::ControlModifier);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return View->Window() && View->Window()->isVisible(); }, 5000));
    }
    // The whole diary saved into the folder, with the list open.
    void SaveAll()
    {
        // The list is opened first because Rows gives 0 without a window. The twelve rows are then
        // expected at once, with no wait: they must be there when the menu call returns. A test
        // that needs BatchEnded makes its spy before calling this.
        ASSERT_NO_FATAL_FAILURE(OpenList());
        ASSERT_NO_FATAL_FAILURE(Menu("Скачать все композиции…"));
        ASSERT_EQ(View->Rows(), 12);
    }
};

TEST_F(DownloadsWindowTest, AWholeDiaryShowsARowATrackAndEachEndsAsItWent)
{
    // Opened by its key and by the menu, it is one window.
    ASSERT_NO_FATAL_FAILURE(OpenList());
    // Closing must hide the window and not destroy it, since it is used again just below. The
    // count of one then shows that the menu brought back the same window and did not add a second.
    View->Window()->close();
    ASSERT_NO_FATAL_FAILURE(Menu("Загрузки…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->Window()->isVisible(); }, 5000));
    EXPECT_EQ(Form->findChildren<TDownloadsForm *>().size(), 1);
    EXPECT_FALSE(View->Window()->isModal());
    EXPECT_EQ(View->Window()->windowTitle(), Utf8("Загрузки"));
    EXPECT_EQ(View->Rows(), 0);

    // Made before the batch starts, as a spy records only what is emitted after its construction.
    QSignalSpy Ended(Form.get(), &TMainForm::BatchEnded);
    ASSERT_NO_FATAL_FAILURE(Menu("Скачать все композиции…"));
    ASSERT_EQ(View->Rows(), 12);
    // Four at a time: the rest wait, in the playlist's order.
    EXPECT_EQ(View->State(11), Utf8("ждёт"));
    EXPECT_EQ(View->Cell(0, TDownloadColumn::FileName), Utf8("Утренний туман.mp3"));
    // The cell shows the separators of the system, so the expected path is converted too.
    EXPECT_EQ(View->Cell(0, TDownloadColumn::Folder), QDir::toNativeSeparators(Folder.path()));
    ASSERT_TRUE(Ended.wait(60000));

    for (int Row = 0; Row < 12; ++Row)
    {
        if (Row == MissingRow)
            continue;
        const QString Name = View->Cell(Row, TDownloadColumn::FileName);
        const qint64 Size = QFileInfo(Folder.filePath(Name)).size();
        // The file is looked up right after the batch has ended, while the row's text gets up to
        // five seconds more to follow.
        ASSERT_TRUE(QTest::qWaitFor([&] { return View->Shows(Row, "загружен"); }, 5000))
            << Row << " " << View->State(Row).toStdString();
        EXPECT_GT(Size, 0) << Name.toStdString();
        EXPECT_EQ(View->Cell(Row, TDownloadColumn::Percent), QStringLiteral("100%"));
        const QString Whole = View->Cell(Row, TDownloadColumn::Size);
        EXPECT_TRUE(Whole.contains(Utf8(" из "))) << Whole.toStdString();
        // A finished row keeps its size and percentage but drops the speed.
        EXPECT_TRUE(View->Cell(Row, TDownloadColumn::Speed).isEmpty());
    }
    // The reason the failure's box gives.
    EXPECT_EQ(View->State(MissingRow).toStdString(), "не загружен: сервер ответил кодом 404");
    EXPECT_EQ(View->Cell(MissingRow, TDownloadColumn::FileName), Utf8("Последний аккорд.mp3"));

    // A saved row offers its folder, through the shell as «Открыть» does;
    // a failed one a retry.
    View->Choose(0);
    // With every transfer over there is nothing to cancel, so both cancel buttons are off whatever
    // row is chosen.
    EXPECT_TRUE(View->Button("ButtonShowFolder")->isEnabled());
    EXPECT_FALSE(View->Button("ButtonRetry")->isEnabled());
    EXPECT_FALSE(View->Button("ButtonCancel")->isEnabled());
    EXPECT_FALSE(View->Button("ButtonCancelAll")->isEnabled());
    View->Press("ButtonShowFolder");
    // Fatal on purpose: the next line reads the first element.
    ASSERT_EQ(Shell.Opened.size(), 1);
    // The shell gets an encoded URL. It is turned back into a local path here, which must be that
    // of the folder and not of the file.
    EXPECT_EQ(QUrl::fromEncoded(Shell.Opened[0]).toLocalFile(), Folder.path());
    View->Choose(MissingRow);
    EXPECT_FALSE(View->Button("ButtonShowFolder")->isEnabled());
    EXPECT_TRUE(View->Button("ButtonRetry")->isEnabled());

    // No program for folders is told.
    Shell.Takes = false;
    View->Choose(0);
    View->Press("ButtonShowFolder");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Filtered by its text because the batch's own message about the 404 may be in the
            // same list.
            return Dialogs.Errors.filter(Utf8("в системе не задана программа для папок")).size() ==
                   1;
        },
        10000));
}

TEST_F(DownloadsWindowTest, CancelStopsTheSlowTrackAndRetrySavesItWhole)
{
    QSignalSpy Ended(Form.get(), &TMainForm::BatchEnded);
    ASSERT_NO_FATAL_FAILURE(SaveAll());
    // Waiting for a hidden file as well as the state means the cancel comes when something has
    // already been written to the folder.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return View->Shows(SlowRow, "загружается") && !Hidden().isEmpty(); }, 20000));
    ASSERT_EQ(View->Cell(SlowRow, TDownloadColumn::FileName), Utf8(SlowName));
    View->Choose(SlowRow);
    ASSERT_TRUE(View->Button("ButtonCancel")->isEnabled());
    // Other tracks may end while the cancel is awaited, so the count is later compared as less
    // than this and not as exactly one less.
    const int Before = Form->DownloadCount();
    View->Press("ButtonCancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->Shows(SlowRow, "отменён"); }, 5000));
    // The count fell with it, as when a download ends.
    EXPECT_LT(Form->DownloadCount(), Before);
    EXPECT_FALSE(QFile::exists(Path(SlowName)));
    EXPECT_TRUE(View->Button("ButtonRetry")->isEnabled());
    EXPECT_FALSE(View->Button("ButtonCancel")->isEnabled());

    // The batch may have ended during the earlier waits. wait() takes notice only of a new
    // emission, so the count is looked at first; otherwise this could stand for a minute and fail.
    ASSERT_TRUE(Ended.count() == 1 || Ended.wait(60000));
    EXPECT_TRUE(Hidden().isEmpty()) << Hidden().join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(Path(SlowName)));
    // The batch tells its 404 once, and nothing of the cancelled track.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() == 1; }, 10000));
    // One failure, the 404: a cancelled track is not counted as one.
    EXPECT_TRUE(Dialogs.Errors[0].contains(Utf8("с ошибкой: 1")))
        << Dialogs.Errors[0].toStdString();
    EXPECT_FALSE(Dialogs.Errors[0].contains(Utf8(SlowName)));

    // The same address to the same path, counted in the caption meanwhile.
    View->Choose(SlowRow);
    View->Press("ButtonRetry");
    // No wait here: the retry must have started by the time the click returns. The batch is over,
    // so this is the one download counted.
    EXPECT_EQ(View->State(SlowRow), Utf8("загружается"));
    EXPECT_EQ(Form->DownloadCount(), 1);
    EXPECT_EQ(Form->windowTitle(), Utf8("1 файл загружается - Orvella"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->Shows(SlowRow, "загружен"); }, 30000));
    EXPECT_EQ(ReadAll(Path(SlowName)), ReadAll(QStringLiteral(ORVELLA_STANDIN_TRACKS "/05.mp3")));
    EXPECT_EQ(View->Cell(SlowRow, TDownloadColumn::Percent), QStringLiteral("100%"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->DownloadCount() == 0; }, 5000));
    // Still the batch's single message, so the retry added none. The row count below shows that it
    // reused its row and did not append a thirteenth.
    EXPECT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_EQ(View->Rows(), 12);
}

TEST_F(DownloadsWindowTest, CancelAllEndsEveryTransferAndTheWindowStays)
{
    QSignalSpy Ended(Form.get(), &TMainForm::BatchEnded);
    ASSERT_NO_FATAL_FAILURE(SaveAll());
    // At once: four run, the rest wait.
    ASSERT_TRUE(View->Button("ButtonCancelAll")->isEnabled());
    // The states are noted before the press, because afterwards nothing tells a row that waited
    // from one that ran. Twelve tracks less four running leave eight waiting.
    QStringList Before;
    for (int Row = 0; Row < 12; ++Row)
        Before << View->State(Row);
    ASSERT_EQ(Before.count(Utf8("ждёт")), 8);
    View->Press("ButtonCancelAll");
    ASSERT_TRUE(Ended.count() == 1 || Ended.wait(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->DownloadCount() == 0; }, 5000));

    // What had come is kept; nothing that waited started.
    for (int Row = 0; Row < 12; ++Row)
    {
        const QString State = View->State(Row);
        const QString File = Folder.filePath(View->Cell(Row, TDownloadColumn::FileName));
        // A row that waited has to end cancelled. One that was running may have finished before
        // the cancel reached it, so either end is accepted, as long as the file's presence agrees
        // with a cancelled state.
        if (Before[Row] == Utf8("ждёт"))
        {
            EXPECT_EQ(State, Utf8("отменён")) << Row;
        }
        if (State == Utf8("отменён"))
            EXPECT_FALSE(QFile::exists(File)) << Row;
        else
            EXPECT_EQ(State, Utf8("загружен")) << Row << " " << State.toStdString();
    }
    EXPECT_TRUE(Hidden().isEmpty()) << Hidden().join(' ').toStdString();
    EXPECT_FALSE(View->Button("ButtonCancelAll")->isEnabled());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(View->Window()->isVisible());
    EXPECT_TRUE(Dialogs.Questions.isEmpty());
    // The caption is the same once nothing is left to load, whether the tracks were saved or
    // cancelled.
    EXPECT_EQ(Form->windowTitle(), Utf8("Все файлы загружены - Orvella"));
    // There is nothing to poll for when a message must not come, so a late one gets a moment to
    // appear. The missing track is among the eight that waited, so its 404 is not met here.
    QTest::qWait(100);
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join('\n').toStdString();

    // The window closes with the program, so it keeps none running.
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(View->Window()->isVisible());
}

TEST_F(DownloadsWindowTest, TheTagItemIsOffUntilCheckedAndTheTrackShownIsTaggedOnlyThen)
{
    QAction *Item = FixTagsItem(*Form);
    ASSERT_NE(Item, nullptr);
    EXPECT_TRUE(Item->isCheckable());
    EXPECT_FALSE(Item->isChecked());
    ASSERT_NO_FATAL_FAILURE(OpenList());

    // Off: the server's bytes, its Windows-1251 tag marked Latin-1 and all.
    Dialogs.SavePath = Path("off.mp3");
    ASSERT_NO_FATAL_FAILURE(Menu("Скачать композицию…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->Shows(0, "загружен"); }, 20000))
        << View->State(0).toStdString();
    EXPECT_EQ(ReadAll(Path("off.mp3")), Served("01"));
    // Confirms that the served tag really needs repair. Without that, the second half of the test
    // would prove nothing.
    EXPECT_TRUE(ReadId3v23(Served("01").toStdString()).Text["TIT2"].starts_with("L:"));

    ASSERT_NO_FATAL_FAILURE(Menu("Исправлять теги"));
    EXPECT_TRUE(Item->isChecked());
    Dialogs.SavePath = Path("on.mp3");
    ASSERT_NO_FATAL_FAILURE(Menu("Скачать композицию…"));
    // Each download adds its row at the end, so the second of the same track is row 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->Shows(1, "загружен"); }, 20000))
        << View->State(1).toStdString();
    const TSavedTag Saved = SavedTag(Path("on.mp3"), "01");
    EXPECT_EQ(Saved.Tag.Version, 3);
    // ID3v2.3 has no UTF-8 text encoding; that came with 2.4. A tag marked as 2.3 must therefore
    // not use it.
    EXPECT_FALSE(Saved.Tag.Utf8Text);
    // The whole map is compared, so a text frame too many fails as surely as one missing or wrong.
    EXPECT_EQ(Saved.Tag.Text, (std::map<std::string, std::string>{
                                  {"TIT2", "Утренний туман"},
                                  {"TPE1", "Снегирь"},
                                  {"TALB", "Демо Orvella"},
                              }));
    EXPECT_TRUE(Saved.SameAudio);
    // The first file is as it was.
    EXPECT_EQ(ReadAll(Path("off.mp3")), Served("01"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->DownloadCount() == 0; }, 5000));
    EXPECT_EQ(Form->windowTitle(), Utf8("Все файлы загружены - Orvella"));
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join('\n').toStdString();
}

TEST_F(DownloadsWindowTest, TheWholeDiaryIsTaggedAndARetryKeepsTheFirstTrysChoice)
{
    // Title and artist each file says after: 01-06 their own tags repaired,
    // the others the playlist's title (no " - " in it, so no artist).
    struct TExpected
    {
        const char *Number;
        const char *Title;
        const char *Artist;
    };
    // Indexed by row: "01" is row 0 and "11" is row 10. The twelfth track has no entry as it is
    // not saved. A null artist means that the file must have no TPE1 frame at all.
    const TExpected Tracks[] = {
        {"01", "Утренний туман", "Снегирь"},
        {"02", "Песня о ветре", "Лиса Алиса"},
        {"03", "Вальс «Осенний сон»", "Маргарита"},
        {"04", "Rock & Roll на крыше", "Кот Баюн"},
        {"05", "Долгая дорога", "Снегирь"},
        {"06", "Колыбельная", "Ёжик в тумане"},
        {"07", "Звёзды над Невой", nullptr},
        {"08", "Старый трамвай", nullptr},
        {"09", "Ноктюрн №3", nullptr},
        {"10", "Летний дождь", nullptr},
        {"11", "Тишина перед грозой", nullptr},
    };

    // Checked before the batch starts, since the choice is taken from then on.
    ASSERT_NO_FATAL_FAILURE(Menu("Исправлять теги"));
    QSignalSpy Ended(Form.get(), &TMainForm::BatchEnded);
    ASSERT_NO_FATAL_FAILURE(SaveAll());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return View->Shows(SlowRow, "загружается") && !Hidden().isEmpty(); }, 20000));
    View->Choose(SlowRow);
    View->Press("ButtonCancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->Shows(SlowRow, "отменён"); }, 5000));
    // Unchecked before the retry: the retry keeps what its first try had.
    ASSERT_NO_FATAL_FAILURE(Menu("Исправлять теги"));
    // What is left of the batch may still be running at this point. Those tracks must be tagged
    // all the same, as the loop below expects of every saved row.
    ASSERT_FALSE(FixTagsItem(*Form)->isChecked());
    ASSERT_TRUE(Ended.count() == 1 || Ended.wait(60000));
    View->Choose(SlowRow);
    View->Press("ButtonRetry");
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->Shows(SlowRow, "загружен"); }, 30000))
        << View->State(SlowRow).toStdString();

    for (int Row = 0; Row < 11; ++Row)
    {
        const TExpected &Track = Tracks[Row];
        ASSERT_TRUE(QTest::qWaitFor([&] { return View->Shows(Row, "загружен"); }, 5000))
            << Row << " " << View->State(Row).toStdString();
        // Not const, because operator[] on the map may insert. A missing title thus reads as an
        // empty string and fails the comparison.
        TSavedTag Saved =
            SavedTag(Folder.filePath(View->Cell(Row, TDownloadColumn::FileName)), Track.Number);
        EXPECT_EQ(Saved.Tag.Version, 3) << Track.Number;
        EXPECT_EQ(Saved.Tag.Text["TIT2"], Track.Title) << Track.Number;
        // Presence is asked first, as operator[] would turn a missing frame into an empty one.
        // Both sides name absence "(none)", so an empty artist frame does not pass for none.
        EXPECT_EQ(Saved.Tag.Text.contains("TPE1") ? Saved.Tag.Text["TPE1"] : "(none)",
                  Track.Artist ? Track.Artist : "(none)")
            << Track.Number;
        EXPECT_FALSE(Saved.Tag.Utf8Text) << Track.Number;
        EXPECT_TRUE(Saved.SameAudio) << Track.Number;
    }
    // The 404 told once, as ever, and nothing of the tags.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() == 1; }, 10000));
    EXPECT_TRUE(Dialogs.Errors[0].contains(Utf8("с ошибкой: 1")))
        << Dialogs.Errors[0].toStdString();

    // Unchecked, the next download is the server's bytes again.
    Dialogs.SavePath = Path("again.mp3");
    ASSERT_NO_FATAL_FAILURE(Menu("Скачать композицию…"));
    // Row 12 is the thirteenth: twelve from the batch, none from the retry, then this one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->Shows(12, "загружен"); }, 20000));
    EXPECT_EQ(ReadAll(Path("again.mp3")), Served("01"));
}

// A single download over a scripted server that sends half its body and
// waits: the row shows what the core reports, then its cancel keeps the old
// file.
class DownloadRowTest : public TWindowTest
{
protected:
    // Keeps the scripted server's answer waiting until the test is over. It is atomic because the
    // handler waits on it while the test goes on in its own thread.
    std::atomic<bool> Release{false};
    QTemporaryDir Folder;

    // "/d" is a diary whose one track «T» is "/t.mp3"; false for any other
    // request, which the test answers.
    bool AnswerDiaryOfOneTrack(TConnection &Connection)
    {
        // The request must have been read by the caller. The page's dnevnik_9 gives the number
        // asked for in journalid=9, and the playlist names the track by a full address on this
        // same server. With the title T, the file is saved as T.mp3.
        const std::string Target = Connection.Target();
        if (Target == "/d")
            Connection.Send(HTTPReply(200, "<img src=\"?click;dnevnik_9\">\r\n"));
        else if (Target == "/playlist.php?journalid=9")
            Connection.Send(HTTPReply(200, "<t artist=\"[a]\" title=\"T\" file=\"" +
                                               Server->BaseURL() + "/t.mp3\"/>\r\n"));
        else
            return false;
        return true;
    }
    void TearDown() override
    {
        // Set first, so a handler still waiting can finish and close its connection while the form
        // is taken down.
        Release = true;
        Form.reset();
    }
};

TEST_F(DownloadRowTest, TheRowShowsTheCoresFiguresAndACancelKeepsTheOlderFile)
{
    // 1024 bytes of the 4096 promised in the header: 1024 / 4096 is the 25% awaited below, and the
    // size cell reads 1,0 КБ из 4,0 КБ.
    const std::string Half(1024, 'a');
    ASSERT_NO_FATAL_FAILURE(Open(
        [this, &Half](TConnection &Connection)
        {
            Connection.ReadRequest();
            if (!AnswerDiaryOfOneTrack(Connection))
            {
                Connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + Half);
                // While the connection is held open the transfer neither completes nor breaks off,
                // so the row's figures stay put for the checks.
                while (!Release)
                    QThread::msleep(5);
            }
            Connection.Close();
        }));
    ASSERT_NO_FATAL_FAILURE(Search(Server->BaseURL() + "/d"));
    const QString Target = Folder.filePath(QStringLiteral("T.mp3"));
    {
        // The inner block closes the file, so "older" is on disk before the download to the same
        // path begins.
        QFile Old(Target);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write("older");
    }
    Dialogs.SavePath = Target;
    Click("ButtonSave");
    TDownloadsView View(*Form);
    // The list is opened after the download has started, and its row must be there nonetheless.
    QTest::keyClick(Form.get(), Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return View.Window() && View.Window()->isVisible(); }, 5000));
    ASSERT_EQ(View.Rows(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return View.Cell(0, TDownloadColumn::Percent) == QStringLiteral("25%"); }, 10000))
        << View.Cell(0, TDownloadColumn::Percent).toStdString();
    EXPECT_EQ(View.State(0), Utf8("загружается"));
    EXPECT_EQ(View.Cell(0, TDownloadColumn::Size), Utf8("1,0 КБ из 4,0 КБ"));
    // The speed once the download has run a moment.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return View.Cell(0, TDownloadColumn::Speed).endsWith(Utf8("/с")); }, 10000));
    EXPECT_EQ(Form->windowTitle(), Utf8("1 файл загружается - Orvella"));

    View.Choose(0);
    // The server is still holding back the rest, so the cancel has to take effect without any more
    // data arriving.
    View.Press("ButtonCancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return View.Shows(0, "отменён"); }, 5000));
    // Not polled: the count and the caption must already be right when the row says it is
    // cancelled.
    EXPECT_EQ(Form->DownloadCount(), 0);
    EXPECT_EQ(Form->windowTitle(), Utf8("Все файлы загружены - Orvella"));
    EXPECT_EQ(ReadAll(Target), QByteArray("older"));
    // The older file is the sole entry, hidden ones included, so nothing partly written is left
    // beside it.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("T.mp3")});
    QTest::qWait(100);
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join('\n').toStdString();
}

// Tags asked for of a file that is no MP3: saved as it came, and its row says
// so instead of a box.
TEST_F(DownloadRowTest, AFileThatIsNoMP3IsSavedAsItCameAndItsRowSaysWhy)
{
    // Sent with status 200, so the transfer itself succeeds and the content alone stands in the
    // way of tagging.
    const std::string Page = "<html>no sound here</html>";
    ASSERT_NO_FATAL_FAILURE(Open(
        [&Page, this](TConnection &Connection)
        {
            Connection.ReadRequest();
            if (!AnswerDiaryOfOneTrack(Connection))
                Connection.Send(HTTPReply(200, Page));
            Connection.Close();
        }));
    ASSERT_NO_FATAL_FAILURE(Search(Server->BaseURL() + "/d"));
    QAction *Item = FixTagsItem(*Form);
    ASSERT_NE(Item, nullptr);
    // Triggering a checkable action toggles it, the same as choosing it from the menu. It must
    // precede the save, which takes the choice along.
    Item->trigger();
    ASSERT_TRUE(Item->isChecked());
    const QString Target = Folder.filePath(QStringLiteral("T.mp3"));
    Dialogs.SavePath = Target;
    Click("ButtonSave");
    TDownloadsView View(*Form);
    QTest::keyClick(Form.get(), Qt::Key_J, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return View.Window() && View.Window()->isVisible(); }, 5000));
    // The state still begins with "загружен": the file counts as saved, and the reason follows
    // after the colon.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return View.Shows(0, "загружен: не читается как MP3, теги не тронуты"); }, 10000))
        << View.State(0).toStdString();
    EXPECT_EQ(ReadAll(Target), QByteArray::fromStdString(Page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->DownloadCount() == 0; }, 5000));
    EXPECT_EQ(Form->windowTitle(), Utf8("Все файлы загружены - Orvella"));
    // Time for an unwanted box to show up before its absence is checked.
    QTest::qWait(100);
    EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join('\n').toStdString();
}
} // namespace
