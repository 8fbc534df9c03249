// The window program: the network layer and Qt set up, the main window shown.

#include "OrvellaConfig.h"
#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/EndSignals.h"
#include "app/ErrorReport.h"
#include "app/FontsPlus.h"
#include "app/MainUnit.h"
#include "app/Shell.h"
#include "app/Translations.h"
#include "messages/FailureText.h"
#include "messages/WindowText.h"
#include "net/NetworkLayer.h"
#include "platform/Console.h"
#include "platform/Processes.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    // Before anything opens a file: a closed output's number taken by a file
    // the program writes (a download) would receive Qt's warnings. A stand-in
    // that cannot be made leaves nothing worse than before.
    GuardStandardStreams();
    // Before Qt or any thread starts: libcurl's set-up is not thread-safe.
    const TNetworkLayer NetworkLayer;
    if (!NetworkLayer.Started())
    {
        // On Windows the window program has no console: only a box is seen.
        TApplication Application(argc, argv);
        InstallQtTranslations();
        TQtDialogs Dialogs;
        ReportStartFailure(Dialogs, NetworkStartText());
        return 1;
    }
    // The installer and the uninstaller look for it before they touch a file.
    MarkRunning("Orvella.Window");
    TApplication Application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ProgramName()));
    QApplication::setApplicationVersion(QString::fromLatin1(Orvella::Version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Orvella::AppId));
    InstallFontSubstitutes();
    InstallQtTranslations();

    TEndSignals EndSignals;
    TQtDialogs Dialogs;
    TQtShell Shell;
    int Result;
    {
        TMainForm MainForm(Dialogs, Shell, Orvella::ServiceURL);
        EndWithTheDesktop(MainForm, EndSignals);
        MainForm.show();
        MainForm.SearchFromArguments(QApplication::arguments());
        Result = QApplication::exec();
    }
    // Ended by a signal, the exit status tells which, as a shell expects.
    return EndSignals.ExitStatus() != 0 ? EndSignals.ExitStatus() : Result;
}
