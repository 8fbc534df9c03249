// The track view's menu against the stand-in service: the whole diary saved
// into a folder, the playlist written, the close question while a batch runs.

#include "FakeDialogs.h"
#include "FakeShell.h"
#include "StandInProcess.h"
#include "WindowDriver.h"
#include "app/DownloadFileTHead.h"
#include "app/MainUnit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Title and file of each track of /diary/melody, as the terminal program
// names them; track 12 answers 404.
const std::vector<std::pair<const char *, const char *>> MelodyFiles = {
    {"Утренний туман.mp3", "01"},      {"Песня о ветре.mp3", "02"},
    {"Вальс _Осенний сон_.mp3", "03"}, {"Rock & Roll на крыше.mp3", "04"},
    {"Долгая дорога.mp3", "05"},       {"Колыбельная.mp3", "06"},
    {"Звёзды над Невой.mp3", "07"},    {"Старый трамвай.mp3", "08"},
    {"Ноктюрн №3.mp3", "09"},          {"Летний дождь.mp3", "10"},
    {"Тишина перед грозой.mp3", "11"}, {"Последний аккорд.mp3", "12"},
};

QByteArray ReadAll(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

class BatchWindowTest : public testing::Test
{
protected:
    TFakeDialogs Dialogs;
    TFakeShell Shell;
    QProcess StandIn;
    QString Base;
    std::unique_ptr<TMainForm> Form;
    QTemporaryDir Folder;
    QStringList Captions;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStandIn(StandIn, Base));

        Form = std::make_unique<TMainForm>(
            Dialogs, Shell, Base.toStdString(),
            THTTPSettings{std::chrono::seconds(5), std::chrono::seconds(5)});
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_TRUE(SearchByClick(*Form, (Base + QStringLiteral("/diary/melody")).toStdString()));
        ASSERT_EQ(Form->TrackCount(), 12);
        QObject::connect(Form.get(), &QWidget::windowTitleChanged,
                         [this](const QString &Title) { Captions << Title; });
        Dialogs.FolderPath = Folder.path();
    }
    void TearDown() override
    {
        Form.reset();
        StandIn.terminate();
        StandIn.waitForFinished(5000);
    }

    QString Path(const char *Name) const { return Folder.filePath(QString::fromUtf8(Name)); }
    QStringList Listing() const
    {
        QStringList Names =
            QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        Names.sort();
        return Names;
    }

    // A right click on Name, then the menu's entry Text.
    void Choose(const char *Name, const char *Text) { ChooseFromTrackMenu(*Form, Name, Text); }
};

TEST_F(BatchWindowTest, TheMenuOffersTheFourActionsOnTheLabelsAndOnSave)
{
    for (const char *Name : {"LFileName", "LUserName", "LTrack", "ButtonSave"})
    {
        QWidget *Control = Form->findChild<QWidget *>(QString::fromLatin1(Name));
        RightClick(Control);
        auto *Menu = Form->findChild<QMenu *>(QStringLiteral("TrackMenu"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Menu->isVisible(); }, 2000)) << Name;
        QStringList Texts;
        for (QAction *Action : Menu->actions())
            if (!Action->isSeparator())
                Texts << Action->text();
        EXPECT_EQ(Texts, (QStringList{QString::fromUtf8("Скачать композицию…"),
                                      QString::fromUtf8("Скачать все композиции…"),
                                      QString::fromUtf8("Сохранить плейлист…"),
                                      QString::fromUtf8("Копировать адрес композиции"),
                                      QString::fromUtf8("Исправлять теги"),
                                      QString::fromUtf8("Загрузки…")}))
            << Name;
        Menu->hide();
    }

    // The one-track entries do what the buttons do.
    Dialogs.SavePath.clear();
    ASSERT_NO_FATAL_FAILURE(Choose("LFileName", "Скачать композицию…"));
    EXPECT_EQ(Dialogs.SaveProposals, QStringList{QString::fromUtf8("Утренний туман.mp3")});
    ASSERT_NO_FATAL_FAILURE(Choose("LFileName", "Копировать адрес композиции"));
    EXPECT_EQ(QApplication::clipboard()->text(), Base + QStringLiteral("/music/01.mp3"));

    // A folder question cancelled starts nothing.
    Dialogs.FolderPath.clear();
    ASSERT_NO_FATAL_FAILURE(Choose("ButtonSave", "Скачать все композиции…"));
    EXPECT_EQ(Dialogs.FolderQuestions, 1);
    EXPECT_EQ(Form->DownloadCount(), 0);
    EXPECT_TRUE(Listing().isEmpty());
}

TEST_F(BatchWindowTest, SaveAllFetchesTheDiaryKeepsAFileAndTellsTheFailureOnce)
{
    {
        QFile Mine(Path("Песня о ветре.mp3"));
        ASSERT_TRUE(Mine.open(QIODevice::WriteOnly));
        Mine.write("mine");
    }
    QSignalSpy Ended(Form.get(), &TMainForm::BatchEnded);

    ASSERT_NO_FATAL_FAILURE(Choose("LFileName", "Скачать все композиции…"));
    EXPECT_EQ(Dialogs.FolderQuestions, 1);
    ASSERT_TRUE(Ended.wait(60000));
    QApplication::processEvents();

    // Every track but the kept one and the 404, byte for byte, and nothing else.
    QStringList Expected;
    for (const auto &[Name, Number] : MelodyFiles)
    {
        if (QString::fromUtf8(Number) == "12")
            continue;
        Expected << QString::fromUtf8(Name);
        if (QString::fromUtf8(Number) == "02")
            continue;
        EXPECT_EQ(
            ReadAll(Path(Name)),
            ReadAll(
                QStringLiteral(ORVELLA_STANDIN_TRACKS "/%1.mp3").arg(QString::fromUtf8(Number))))
            << Name;
    }
    Expected.sort();
    EXPECT_EQ(Listing(), Expected);
    EXPECT_EQ(ReadAll(Path("Песня о ветре.mp3")), "mine");

    // The caption counts the eleven down, one by one, to «Не все файлы
    // загружены»: the 404 failed.
    QStringList Counted;
    for (int N = 11; N >= 1; --N)
        Counted << QStringLiteral("%1%2").arg(N).arg(
            QString::fromUtf8(N == 1   ? " файл загружается - Orvella"
                              : N <= 4 ? " файла загружается - Orvella"
                                       : " файлов загружается - Orvella"));
    Counted << QString::fromUtf8("Не все файлы загружены - Orvella");
    EXPECT_EQ(Captions, Counted);
    EXPECT_EQ(Form->DownloadCount(), 0);

    // One box for the batch, titled with the product name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs.Errors.isEmpty(); }, 10000));
    QTest::qWait(50);
    ASSERT_EQ(Dialogs.Errors.size(), 1);
    EXPECT_EQ(Dialogs.Errors[0].toStdString(),
              "Orvella|Загружено: 10, пропущено: 1, с ошибкой: 1.\n"
              "Последний аккорд.mp3: сервер ответил кодом 404.");

    // Again: every file is there now, so all are kept and nothing is told.
    Captions.clear();
    ASSERT_NO_FATAL_FAILURE(Choose("LTrack", "Скачать все композиции…"));
    ASSERT_TRUE(Ended.count() == 2 || Ended.wait(60000));
    // The batch's report comes queued behind its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() >= 2; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(Dialogs.Errors.size(), 2); // only the 404 again
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Не все файлы загружены - Orvella"));
    EXPECT_EQ(Listing(), Expected);
    EXPECT_EQ(ReadAll(Path("Песня о ветре.mp3")), "mine");
}

TEST_F(BatchWindowTest, YesToTheCloseQuestionEndsTheBatchAndLeavesNoTemporaryFile)
{
    ASSERT_NO_FATAL_FAILURE(Choose("IUser", "Скачать все композиции…"));
    // Track 5 takes about five seconds: close while its partial file is there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&]
        {
            const QStringList Names = Listing();
            return std::any_of(Names.begin(), Names.end(),
                               [](const QString &Name) { return Name.startsWith('.'); });
        },
        10000));
    ASSERT_GT(Form->DownloadCount(), 0);
    // One batch at a time: a second would count its tracks twice.
    RightClick(Form->findChild<QWidget *>(QStringLiteral("LFileName")));
    auto *Menu = Form->findChild<QMenu *>(QStringLiteral("TrackMenu"));
    EXPECT_FALSE(Menu->actions()[1]->isEnabled());
    EXPECT_TRUE(Menu->actions()[0]->isEnabled());
    Menu->hide();

    Dialogs.CloseAnswer = false;
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Dialogs.Questions.size(), 1);
    EXPECT_GT(Form->DownloadCount(), 0);

    Dialogs.CloseAnswer = true;
    EXPECT_TRUE(Form->close());
    Form.reset(); // joins the tasks
    for (const QString &Name : Listing())
    {
        EXPECT_FALSE(Name.startsWith('.')) << Name.toStdString();
        const auto Track =
            std::find_if(MelodyFiles.begin(), MelodyFiles.end(),
                         [&](const auto &File) { return QString::fromUtf8(File.first) == Name; });
        ASSERT_NE(Track, MelodyFiles.end()) << Name.toStdString();
        EXPECT_EQ(ReadAll(Folder.filePath(Name)),
                  ReadAll(QStringLiteral(ORVELLA_STANDIN_TRACKS "/%1.mp3")
                              .arg(QString::fromUtf8(Track->second))))
            << Name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path("Долгая дорога.mp3")));
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
}

TEST_F(BatchWindowTest, ThePlaylistIsWrittenToTheByte)
{
    Dialogs.SavePath = Path("melody.m3u8");
    ASSERT_NO_FATAL_FAILURE(Choose("LUserName", "Сохранить плейлист…"));
    // Named after the diary searched.
    EXPECT_EQ(Dialogs.SaveProposals, QStringList{QString::fromUtf8("melody.m3u8")});
    EXPECT_EQ(Dialogs.SaveFilters, QStringList{QString::fromUtf8("Плейлист M3U8 | *.m3u8")});
    const char *Names[] = {"Снегирь - Утренний туман",          "Лиса Алиса - Песня о ветре",
                           "Маргарита - Вальс \"Осенний сон\"", "Кот_Баюн - Rock & Roll на крыше",
                           "Снегирь - Долгая дорога",           "Ёжик в тумане - Колыбельная",
                           "Маргарита - Звёзды над Невой",      "Дядя Фёдор - Старый трамвай",
                           "Лиса Алиса - Ноктюрн №3",           "Кот_Баюн - Летний дождь",
                           "Снегирь - Тишина перед грозой",     "Маргарита - Последний аккорд"};
    QByteArray Expected = "#EXTM3U\n";
    for (int N = 1; N <= 12; ++N)
        Expected += QByteArray("#EXTINF:-1,") + Names[N - 1] + "\n" + Base.toUtf8() +
                    QStringLiteral("/music/%1.mp3\n").arg(N, 2, 10, QLatin1Char('0')).toUtf8();
    EXPECT_EQ(ReadAll(Path("melody.m3u8")), Expected);
    EXPECT_EQ(Listing(), QStringList{"melody.m3u8"});
    EXPECT_TRUE(Dialogs.Errors.isEmpty());

    // A folder that is not there is told, titled with the product name.
    Dialogs.SavePath = Path("missing/melody.m3u8");
    ASSERT_NO_FATAL_FAILURE(Choose("LUserName", "Сохранить плейлист…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs.Errors.isEmpty(); }, 10000));
    EXPECT_TRUE(
        Dialogs.Errors[0].startsWith(QString::fromUtf8("Orvella|Не удалось сохранить плейлист")))
        << Dialogs.Errors[0].toStdString();
}

// Six tracks the server holds until told: four transfers, two waiting.
class BatchLimitTest : public TWindowTest
{
protected:
    std::atomic<bool> Release{false};
    std::atomic<int> Waiting{0};
    // Requests read and not yet answered: the transfers at once, whatever
    // threads are still winding down after handing over their end.
    std::atomic<int> InFlight{0};
    std::atomic<int> MostInFlight{0};
    QTemporaryDir Folder;

    void TearDown() override
    {
        Release = true;
        Form.reset();
    }
};

TEST_F(BatchLimitTest, FourRunAtOnceAndTheRestWaitTheirTurn)
{
    ASSERT_NO_FATAL_FAILURE(Open(
        [this](TConnection &Connection)
        {
            Connection.ReadRequest();
            const std::string Target = Connection.Target();
            if (Target == "/d")
                Connection.Send(HTTPReply(200, "<img src=\"?click;dnevnik_9\">\r\n"));
            else if (Target == "/playlist.php?journalid=9")
            {
                std::string Playlist;
                for (int N = 1; N <= 6; ++N)
                    Playlist += "<t artist=\"[a]\" title=\"T" + std::to_string(N) + "\" file=\"" +
                                Server->BaseURL() + "/held/" + std::to_string(N) + ".mp3\"/>\r\n";
                Connection.Send(HTTPReply(200, Playlist));
            }
            else
            {
                ++Waiting;
                const int Now = ++InFlight;
                for (int Most = MostInFlight;
                     Now > Most && !MostInFlight.compare_exchange_weak(Most, Now);)
                    ;
                while (!Release)
                    QThread::msleep(5);
                --InFlight;
                Connection.Send(HTTPReply(200, "bytes of " + Target));
            }
            Connection.Close();
        },
        std::chrono::seconds(20)));
    ASSERT_NO_FATAL_FAILURE(Search(Server->BaseURL() + "/d"));
    Dialogs.FolderPath = Folder.path();
    RightClick(Get<QWidget>("LFileName"));
    auto *Menu = Form->findChild<QMenu *>(QStringLiteral("TrackMenu"));
    Menu->hide();
    Menu->actions()[1]->trigger();

    EXPECT_EQ(Form->DownloadCount(), 6);
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("6 файлов загружается - Orvella"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Waiting == 4; }, 20000));
    QTest::qWait(300);
    EXPECT_EQ(Waiting, 4);
    QSignalSpy Ended(Form.get(), &TMainForm::BatchEnded);
    Release = true;
    ASSERT_TRUE(Ended.wait(10000));
    EXPECT_EQ(Waiting, 6);
    EXPECT_EQ(MostInFlight, 4);
    for (int N = 1; N <= 6; ++N)
        EXPECT_EQ(ReadAll(Folder.filePath(QStringLiteral("T%1.mp3").arg(N))),
                  QByteArray("bytes of /held/") + QByteArray::number(N) + ".mp3");
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Все файлы загружены - Orvella"));
    EXPECT_TRUE(Dialogs.Errors.isEmpty());
}
} // namespace
