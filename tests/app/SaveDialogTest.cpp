// The real save dialog: the folder it opens in, first and after a save.

#include "app/Seams.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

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

// Opens the dialog through the seam; Answer gets the open box and closes it.
QString Ask(TQtDialogs &Dialogs, TSeen &Seen, const std::function<void(QFileDialog &)> &Answer)
{
    bool Answered = false;
    std::function<void()> Look;
    Look = [&]
    {
        auto *Box = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (Box == nullptr)
        {
            QTimer::singleShot(20, Look);
            return;
        }
        Seen.Folder = Box->directory().absolutePath();
        Seen.Selected = Box->selectedFiles();
        Answered = true;
        Answer(*Box);
    };
    QTimer::singleShot(0, Look);
    const QString Path =
        Dialogs.GetSaveFileName(nullptr, QStringLiteral("Трек.mp3"), QStringLiteral("MP3 | *.mp3"));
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
                               {
                                   Box.selectFile(QDir(Elsewhere).filePath("Другое.mp3"));
                                   static_cast<QDialog &>(Box).accept();
                               });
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
