// Shows the main window with a track found on a scripted service, its list
// of downloads with one saved and one failed, and the About window over
// them, so that an assistive-technology client can read and press every
// control from the outside. Each address handed to the shell is
// printed as "open ADDRESS", each error report as "error TEXT". Ends when its
// standard input closes, or after a minute in any case.

#include "app/AboutUnit.h"
#include "app/Dialogs.h"
#include "app/FontsPlus.h"
#include "app/MainUnit.h"
#include "app/Shell.h"
#include "support/ScriptedServer.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace
{
void Say(const char *What, const QByteArray &Text)
{
    std::printf("%s %s\n", What, Text.constData());
    std::fflush(stdout);
}

// Nothing here may open a box or a browser.
class TSilentDialogs : public TDialogs
{
public:
    QString GetSaveFileName(QWidget *, const QString &, const QString &) override { return {}; }
    QString Folder;
    QString GetFolder(QWidget *) override { return Folder; }
    bool ConfirmClose(QWidget *, const QString &) override { return true; }
    int Reports = 0;
    void ShowError(QWidget *, const QString &, const QString &Text) override
    {
        ++Reports;
        Say("error", Text.toUtf8());
    }
};

class TTellingShell : public TShell
{
public:
    void Open(QWidget *, const QByteArray &Address, std::function<void()>) override
    {
        Say("open", Address);
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvella"));
    InstallFontSubstitutes();

    TScriptedServer Music(RouteTable(
        {{"/1.mp3", HTTPReply(200, std::string(3000, 'm'))}, {"/2.mp3", HTTPReply(404, "no")}}));
    const std::string Track = "<track artist=\"[Skripach]\" title=\"";
    TScriptedServer Service(RouteTable(
        {{"/diary", HTTPReply(200, "<a onclick=\"click;dnevnik_7\">")},
         {"/playlist.php?journalid=7",
          HTTPReply(200, Track + "Solo\" file=\"" + Music.BaseURL() + "/1.mp3\"/>\r\n" + Track +
                             "Gone\" file=\"" + Music.BaseURL() + "/2.mp3\"/>\r\n")}}));
    TSilentDialogs Dialogs;
    TTellingShell Shell;
    TMainForm MainForm(Dialogs, Shell, Service.BaseURL());
    MainForm.show();

    QEventLoop Wait;
    QObject::connect(&MainForm, &TMainForm::SearchFinished, &Wait, &QEventLoop::quit);
    QTimer::singleShot(10000, &Wait, &QEventLoop::quit);
    MainForm.findChild<QLineEdit *>(QStringLiteral("EditLink"))
        ->setText(QString::fromStdString(Service.BaseURL() + "/diary"));
    MainForm.findChild<QToolButton *>(QStringLiteral("ButtonSearch"))->click();
    Wait.exec();
    if (MainForm.TrackCount() != 2)
    {
        std::puts("no track found");
        return 1;
    }
    // The whole diary into a folder of its own, the list of it open.
    QTemporaryDir Folder;
    Dialogs.Folder = Folder.path();
    MainForm.ShowDownloads();
    QObject::connect(&MainForm, &TMainForm::BatchEnded, &Wait, &QEventLoop::quit);
    QTimer::singleShot(10000, &Wait, &QEventLoop::quit);
    for (QAction *Action : MainForm.findChild<QMenu *>(QStringLiteral("TrackMenu"))->actions())
        if (Action->text() == QString::fromUtf8("Скачать все композиции…"))
            Action->trigger();
    Wait.exec();
    // The batch's report of its 404 comes queued after its end: before "ready".
    QTimer::singleShot(10000, &Wait, &QEventLoop::quit);
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Wait,
                     [&]
                     {
                         if (Dialogs.Reports > 0)
                             Wait.quit();
                     });
    Poll.start(10);
    Wait.exec();
    // Shown as the About button shows it: modal, over the main window.
    MainForm.About()->show();

    QSocketNotifier Input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&Input, &QSocketNotifier::activated, &Application,
                     [&Input]
                     {
                         char Byte;
                         if (read(STDIN_FILENO, &Byte, 1) <= 0)
                         {
                             Input.setEnabled(false);
                             QApplication::quit();
                         }
                     });
    QTimer::singleShot(60000, &Application, &QApplication::quit);

    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}
