// The program's window as a process of its own, wired to the desktop's
// endings as the program is, with dialogs that answer at once: it searches
// DIARY, saves its first COUNT tracks into FOLDER under the proposed names,
// then says "started". Each finished download prints "finished"; when none
// is left it quits. A line "quit" on standard input quits it as the session
// manager does.
//
//     orvella_ending_driver SERVICE DIARY FOLDER COUNT

#include "app/Dialogs.h"
#include "app/EndSignals.h"
#include "app/MainUnit.h"
#include "app/Shell.h"
#include "net/NetworkLayer.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace
{
class TAnsweringDialogs : public TDialogs
{
public:
    explicit TAnsweringDialogs(QString Folder) : FFolder(std::move(Folder)) {}

    QString GetSaveFileName(QWidget *, const QString &ProposedName, const QString &) override
    {
        return QDir(FFolder).filePath(ProposedName);
    }
    QString GetFolder(QWidget *) override { return FFolder; }
    bool ConfirmClose(QWidget *, const QString &) override
    {
        std::fputs("asked\n", stderr);
        return true;
    }
    void ShowError(QWidget *, const QString &, const QString &Text) override
    {
        std::fprintf(stderr, "error: %s\n", Text.toUtf8().constData());
    }

private:
    QString FFolder;
};

class TRefusingShell : public TShell
{
public:
    void Open(QWidget *, const QByteArray &, std::function<void()> Failed) override { Failed(); }
};

void Say(const char *Line)
{
    std::puts(Line);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5)
    {
        std::fputs("usage: orvella_ending_driver SERVICE DIARY FOLDER COUNT\n", stderr);
        return 2;
    }
    const TNetworkLayer NetworkLayer;
    QApplication Application(argc, argv);
    const int Count = std::atoi(argv[4]);

    TEndSignals EndSignals;
    TAnsweringDialogs Dialogs(QString::fromLocal8Bit(argv[3]));
    TRefusingShell Shell;
    int Result;
    {
        TMainForm Form(Dialogs, Shell, argv[1]);
        EndWithTheDesktop(Form, EndSignals);
        Form.show();

        QObject::connect(&Form, &TMainForm::SearchFinished, &Form,
                         [&Form, Count]
                         {
                             if (Form.TrackCount() < Count)
                             {
                                 std::fputs("the search found too few tracks\n", stderr);
                                 QCoreApplication::exit(3);
                                 return;
                             }
                             auto *Save = Form.findChild<QToolButton *>("ButtonSave");
                             auto *Next = Form.findChild<QToolButton *>("ButtonNext");
                             for (int N = 1; N <= Count; ++N)
                             {
                                 Save->click();
                                 Next->click();
                             }
                             Say("started");
                         });
        QObject::connect(&Form, &TMainForm::DownloadFinished, &Form,
                         [&Form]
                         {
                             Say("finished");
                             // The error reports come queued, the last one
                             // just before this: a quit queued behind them
                             // comes after every one is told, however slow
                             // the machine.
                             if (Form.DownloadCount() == 0)
                                 QMetaObject::invokeMethod(
                                     &Form, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
                         });
        QSocketNotifier Input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&Input, &QSocketNotifier::activated, &Form,
                         [&Input]
                         {
                             char Line[16] = {};
                             const ssize_t Got = ::read(STDIN_FILENO, Line, sizeof Line - 1);
                             if (Got <= 0)
                                 Input.setEnabled(false);
                             else if (QByteArray(Line).startsWith("quit"))
                                 QCoreApplication::quit();
                         });
        QTimer::singleShot(0, &Form,
                           [&Form, Diary = QString::fromLocal8Bit(argv[2])]
                           {
                               Form.findChild<QLineEdit *>("EditLink")->setText(Diary);
                               Form.findChild<QToolButton *>("ButtonSearch")->click();
                           });
        // Never outlives a test that has gone.
        QTimer::singleShot(60000, &Form, [] { QCoreApplication::exit(4); });
        Result = QApplication::exec();
    }
    return EndSignals.ExitStatus() != 0 ? EndSignals.ExitStatus() : Result;
}
