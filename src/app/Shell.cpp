// The real shell, on Qt.

#include "app/Shell.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <utility>

namespace
{
// xdg-open may wait for the browser it starts, for as long as the browser
// runs; an ending after this long is the browser's, not a failure to open.
constexpr qint64 OpenerAnswersWithinMs = 30000;

void RunOpener(const QString &Opener, QWidget *Owner, const QByteArray &Address,
               std::function<void()> Failed)
{
    // No parent: the process object outlives the window if it must, so a
    // browser started through it is never ended with the program.
    auto *Process = new QProcess;
    Process->setProgram(Opener);
    Process->setArguments({QString::fromLatin1(Address)});
    Process->setStandardInputFile(QProcess::nullDevice());
    Process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject *Context = Owner ? static_cast<QObject *>(Owner) : Process;
    auto Started = std::make_shared<QElapsedTimer>();
    Started->start();
    QObject::connect(Process, &QProcess::finished, Context,
                     [Failed, Started](int Code, QProcess::ExitStatus Status)
                     {
                         if ((Status != QProcess::NormalExit || Code != 0) &&
                             Started->elapsed() < OpenerAnswersWithinMs)
                             Failed();
                     });
    QObject::connect(Process, &QProcess::errorOccurred, Context,
                     [Failed](QProcess::ProcessError Error)
                     {
                         if (Error == QProcess::FailedToStart)
                             Failed();
                     });
    QObject::connect(Process, &QProcess::finished, Process, &QObject::deleteLater);
    QObject::connect(Process, &QProcess::errorOccurred, Process,
                     [Process](QProcess::ProcessError Error)
                     {
                         if (Error == QProcess::FailedToStart)
                             Process->deleteLater();
                     });
    Process->start();
}
} // namespace

void TQtShell::Open(QWidget *Owner, const QByteArray &Address, std::function<void()> Failed)
{
    // Qt starts xdg-open too, but never hears how it ended. Where there is
    // none (Windows), Qt's own opener.
    if (const QString Opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        !Opener.isEmpty())
    {
        RunOpener(Opener, Owner, Address, std::move(Failed));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromEncoded(Address, QUrl::StrictMode)))
        Failed();
}
