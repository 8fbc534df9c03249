// The real save dialog: the folder it opens in, first and after a save.

#include "ModalDriver.h"
#include "app/Dialogs.h"
#include "app/Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// Sets a variable for one test and puts the old value back.
class TEnvironment
{
public:
    TEnvironment(const char *Name, const QString &Value)
        : FName(Name), FHad(qEnvironmentVariableIsSet(Name)), FOld(qgetenv(Name))
    {
        qputenv(Name, Value.toLocal8Bit());
    }
    ~TEnvironment()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

struct TSeen
{
    QString Folder;
    QStringList Selected;
};

// Goes to Folder and types Name, as a person does, then presses the accept
// button once the dialog shows both. The dialog changes its folder and its
// name field on its own time, and selectFile() leaves a name field that has
// the focus as it was: accepting at once could save under the old name.
void ChooseAndAccept(QFileDialog &Box, const QString &Folder, const QString &Name = QString())
{
    Box.setDirectory(Folder);
    auto *Look = Box.findChild<QComboBox *>(QStringLiteral("lookInCombo"));
    auto *Field = Box.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *Buttons = Box.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(Look && Field && Buttons);
    QPushButton *Accept =
        Buttons->button(Box.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                    : QDialogButtonBox::Open);
    ASSERT_NE(Accept, nullptr);
    const QString Shown = QDir::toNativeSeparators(QDir::cleanPath(Folder));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir::cleanPath(Look->currentText()) == Shown; }))
        << "the dialog shows " << Look->currentText().toStdString();
    if (!Name.isEmpty())
    {
        Field->setFocus();
        Field->setText(Name);
    }
    const QString Expected = Name.isEmpty() ? QDir::cleanPath(Folder) : QDir(Folder).filePath(Name);
    EXPECT_TRUE(QTest::qWaitFor(
        [&]
        {
            const QStringList Selected = Box.selectedFiles();
            return (Name.isEmpty() || Field->text() == Name) && Accept->isEnabled() &&
                   Selected.size() == 1 && QDir::cleanPath(Selected[0]) == Expected;
        }))
        << "the name field reads " << Field->text().toStdString();
    Accept->click();
}

// Opens the dialog through the seam; Answer gets the open box and closes it.
QString Ask(TQtDialogs &Dialogs, TSeen &Seen, const std::function<void(QFileDialog &)> &Answer)
{
    bool Answered = false;
    const QPointer<QTimer> Waiting = WhenModal<QFileDialog>(
        [&](QFileDialog *Box)
        {
            Seen.Folder = Box->directory().absolutePath();
            Seen.Selected = Box->selectedFiles();
            Answered = true;
            Answer(*Box);
        });
    const QString Path =
        Dialogs.GetSaveFileName(nullptr, QStringLiteral("Трек.mp3"), QStringLiteral("MP3 | *.mp3"));
    delete Waiting.data(); // what it would answer lives on this frame
    EXPECT_TRUE(Answered);
    return Path;
}
} // namespace

TEST(SaveDialog, OpensInTheMusicFolderThenWhereTheLastFileWent)
{
    QTemporaryDir Home;
    ASSERT_TRUE(Home.isValid());
    const QDir Root(Home.path());
    ASSERT_TRUE(Root.mkpath(QStringLiteral("config")) && Root.mkpath(QStringLiteral("Songs")) &&
                Root.mkpath(QStringLiteral("Elsewhere")));
    QFile Dirs(Root.filePath(QStringLiteral("config/user-dirs.dirs")));
    ASSERT_TRUE(Dirs.open(QIODevice::WriteOnly));
    Dirs.write("XDG_MUSIC_DIR=\"$HOME/Songs\"\n");
    Dirs.close();
    TEnvironment SetHome("HOME", Home.path());
    TEnvironment SetConfig("XDG_CONFIG_HOME", Root.filePath(QStringLiteral("config")));
    const QString Songs = Root.filePath(QStringLiteral("Songs"));
    const QString Elsewhere = Root.filePath(QStringLiteral("Elsewhere"));

    TQtDialogs Dialogs;
    TSeen Seen;
    const QString Chosen = Ask(Dialogs, Seen,
                               [&](QFileDialog &Box)
                               { ChooseAndAccept(Box, Elsewhere, QStringLiteral("Другое.mp3")); });
    EXPECT_EQ(Seen.Folder, Songs);
    EXPECT_EQ(Seen.Selected, QStringList{QDir(Songs).filePath(QStringLiteral("Трек.mp3"))});
    EXPECT_EQ(Chosen, QDir(Elsewhere).filePath(QStringLiteral("Другое.mp3")));

    // Where the last file went, even when the next question is cancelled...
    EXPECT_TRUE(Ask(Dialogs, Seen, [](QFileDialog &Box) { Box.reject(); }).isEmpty());
    EXPECT_EQ(Seen.Folder, Elsewhere);
    Ask(Dialogs, Seen, [](QFileDialog &Box) { Box.reject(); });
    EXPECT_EQ(Seen.Folder, Elsewhere);

    // ... and a new run without a music folder starts at home.
    ASSERT_TRUE(QDir(Songs).removeRecursively());
    TQtDialogs Fresh;
    Ask(Fresh, Seen, [](QFileDialog &Box) { Box.reject(); });
    EXPECT_EQ(Seen.Folder, Home.path());
}

TEST(SaveDialog, ProposesTheNameFiltersMP3AndReplacesWithoutAQuestion)
{
    QTemporaryDir Folder;
    const QString Existing = Folder.filePath(QString::fromUtf8("Песня.mp3"));
    QFile File(Existing);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.close();

    TQtDialogs Dialogs;
    bool Seen = false, Asked = false;
    QPointer<QTimer> Overwrite;
    WhenModal<QFileDialog>(
        [&](QFileDialog *Dialog)
        {
            Seen = true;
            EXPECT_EQ(Dialog->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(Dialog->nameFilters(), QStringList{QString::fromUtf8("MP3 файлы (*.mp3)")});
            EXPECT_TRUE(Dialog->testOption(QFileDialog::DontConfirmOverwrite));
            auto *Name = Dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(Name, nullptr);
            EXPECT_EQ(Name->text(), QString::fromUtf8("Песня.mp3"));
            // An existing file is taken as it is: no second box asks.
            Overwrite = WhenModal<QMessageBox>(
                [&](QMessageBox *Box)
                {
                    Asked = true;
                    Box->accept();
                },
                5000, false);
            ChooseAndAccept(*Dialog, Folder.path(), QString::fromUtf8("Песня.mp3"));
        });
    const QString Chosen = Dialogs.GetSaveFileName(nullptr, QString::fromUtf8("Песня.mp3"),
                                                   QString::fromUtf8("MP3 файлы | *.mp3"));
    delete Overwrite; // no longer waited for
    EXPECT_TRUE(Seen);
    EXPECT_FALSE(Asked);
    EXPECT_EQ(QDir::cleanPath(Chosen), QDir::cleanPath(Existing));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Cancelled, the dialog gives an empty path.
    WhenModal<QFileDialog>([](QFileDialog *Dialog) { Dialog->reject(); });
    EXPECT_TRUE(Dialogs.GetSaveFileName(nullptr, "a.mp3", "MP3 | *.mp3").isEmpty());
}

// Under a Russian locale Qt's own words are Russian (the program's own stay
// as they are), and another language loads nothing.
TEST(SaveDialog, SpeaksRussianUnderARussianLocale)
{
    EXPECT_EQ(InstallQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates)), nullptr);
    std::unique_ptr<QTranslator> Russian(
        InstallQtTranslations(QLocale(QLocale::Russian, QLocale::Russia)));
    ASSERT_NE(Russian, nullptr) << "qtbase_ru.qm is missing: tools/deps.sh installs it";

    TQtDialogs Dialogs;
    TSeen Seen;
    QStringList Buttons;
    Ask(Dialogs, Seen,
        [&](QFileDialog &Box)
        {
            for (auto *Button : Box.findChildren<QPushButton *>())
                if (Button->isVisible())
                    Buttons << Button->text();
            Box.reject();
        });
    EXPECT_TRUE(Buttons.contains(QString::fromUtf8("&Сохранить")))
        << Buttons.join(',').toStdString();
    EXPECT_TRUE(Buttons.contains(QString::fromUtf8("Отмена"))) << Buttons.join(',').toStdString();

    // The address field's menu.
    QLineEdit Field;
    std::unique_ptr<QMenu> Menu(Field.createStandardContextMenu());
    QStringList Actions;
    for (QAction *Action : Menu->actions())
        Actions << Action->text();
    EXPECT_TRUE(Actions.join('|').contains(QString::fromUtf8("В&ставить")))
        << Actions.join('|').toStdString();

    // The close question keeps its designed texts.
    QString Title;
    QStringList Answers;
    WhenModal<QMessageBox>(
        [&](QMessageBox *Box)
        {
            Title = Box->windowTitle();
            for (auto *Button : Box->buttons())
                Answers << Button->text();
            Box->button(QMessageBox::No)->click();
        });
    EXPECT_FALSE(Dialogs.ConfirmClose(nullptr, QStringLiteral("?")));
    EXPECT_EQ(Title, "Confirm");
    Answers.sort();
    EXPECT_EQ(Answers, QStringList({"&No", "&Yes"}));
}

TEST(FolderDialog, OpensWhereTheLastFileWentAndTheNextSaveOpensInTheFolderChosen)
{
    QTemporaryDir Root;
    const QString First = Root.filePath(QStringLiteral("Первая"));
    const QString Second = Root.filePath(QStringLiteral("Вторая"));
    ASSERT_TRUE(QDir().mkpath(First) && QDir().mkpath(Second));
    TQtDialogs Dialogs;
    TSeen Seen;
    Ask(Dialogs, Seen,
        [&](QFileDialog &Box) { ChooseAndAccept(Box, First, QStringLiteral("a.mp3")); });

    QString Opened;
    WhenModal<QFileDialog>(
        [&](QFileDialog *Box)
        {
            Opened = Box->directory().absolutePath();
            EXPECT_EQ(Box->fileMode(), QFileDialog::Directory);
            ChooseAndAccept(*Box, Second); // as a user goes into it and chooses
        });
    EXPECT_EQ(QDir::cleanPath(Dialogs.GetFolder(nullptr)), QDir::cleanPath(Second));
    EXPECT_EQ(Opened, First);

    Ask(Dialogs, Seen, [](QFileDialog &Box) { Box.reject(); });
    EXPECT_EQ(Seen.Folder, Second);
    WhenModal<QFileDialog>([](QFileDialog *Box) { Box->reject(); });
    EXPECT_TRUE(Dialogs.GetFolder(nullptr).isEmpty());
}
