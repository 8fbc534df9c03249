// The window program: libcurl and Qt set up, the main window shown.

#include "OrvellaConfig.h"
#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/EndSignals.h"
#include "app/FontsPlus.h"
#include "app/MainUnit.h"
#include "app/Shell.h"
#include "app/Translations.h"
#include "messages/WindowText.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QFont>

#include <curl/curl.h>

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    // Before any thread exists: libcurl's global set-up is not thread-safe.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        std::fputs("orvella: the network layer cannot start\n", stderr);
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
        Result = QApplication::exec();
    }
    curl_global_cleanup();
    // Ended by a signal, the exit status tells which, as a shell expects.
    return EndSignals.ExitStatus() != 0 ? EndSignals.ExitStatus() : Result;
}
