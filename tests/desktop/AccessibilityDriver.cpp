// Shows the main window in its track view and the About window, so that an
// assistive-technology client can read every control from the outside.
// Ends when its standard input closes, or after a minute in any case.

#include "app/AboutUnit.h"
#include "app/AppPlus.h"
#include "app/MainUnit.h"
#include "app/Seams.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace
{
// Nothing here may open a box or a browser: every request is refused at once.
class TSilentDialogs : public TDialogs
{
public:
    QString GetSaveFileName(QWidget *, const QString &, const QString &) override { return {}; }
    bool ConfirmClose(QWidget *, const QString &) override { return true; }
    void ShowError(QWidget *, const QString &, const QString &) override {}
};

class TSilentShell : public TShell
{
public:
    bool Open(QWidget *, const QByteArray &) override { return false; }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvella"));
    InstallFontSubstitutes();

    TSilentDialogs Dialogs;
    TSilentShell Shell;
    TMainForm MainForm(Dialogs, Shell, "http://127.0.0.1:9");
    MainForm.show();
    MainForm.SetInfoMode(false);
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
