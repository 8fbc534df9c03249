// The standard error report: its text, its title and its one queue of boxes.

#include "app/ErrorReport.h"

#include "app/Dialogs.h"
#include "messages/WindowText.h"
#include "platform/Console.h"

#include <QApplication>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace
{
struct TPendingReport
{
    TDialogs *Dialogs = nullptr;
    bool Owned = false;
    QPointer<QWidget> Owner;
    QString Title; // empty: the program's name
    QString Text;
};

// Touched on the application's thread only.
QList<TPendingReport> Pending;
bool Showing = false;

void ShowNextReport()
{
    // One at a time, so reports never nest modal loops.
    if (Showing)
        return;
    while (!Pending.isEmpty() && Pending.front().Owned && !Pending.front().Owner)
        Pending.removeFirst(); // its window has gone
    if (Pending.isEmpty())
        return;
    const TPendingReport Report = Pending.takeFirst();
    QWidget *Owner = Report.Owner;
    if (!Report.Owned)
        Owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                  : QApplication::activeWindow();
    Showing = true;
    // Also when the box lets an error out: the reports after it still come.
    const auto Next = qScopeGuard(
        []
        {
            Showing = false;
            if (!Pending.isEmpty())
                QTimer::singleShot(0, QCoreApplication::instance(), &ShowNextReport);
        });
    // Never the download caption that the application title carries while
    // files download: the box names the program.
    Report.Dialogs->ShowError(
        Owner, Report.Title.isEmpty() ? QString::fromUtf8(ProgramName()) : Report.Title,
        Report.Text);
}
} // namespace

QString ErrorReportText(const QString &Text)
{
    if (!Text.isEmpty() && Text.back() > QLatin1Char('.'))
        return Text + QLatin1Char('.');
    return Text;
}

QString ApplicationTitle()
{
    for (const QWidget *Window : QApplication::topLevelWidgets())
        if (Window->inherits("TMainForm"))
            return Window->windowTitle();
    return QCoreApplication::applicationName();
}

void QueueErrorReport(TDialogs &Dialogs, QWidget *Owner, const QString &Text, const QString &Title)
{
    // Queued: the box never opens inside the handler that failed, nor on a
    // worker thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [Report = TPendingReport{&Dialogs, Owner != nullptr, Owner, Title, ErrorReportText(Text)}]
        {
            Pending.append(Report);
            ShowNextReport();
        },
        Qt::QueuedConnection);
}

void ReportStartFailure(TDialogs &Dialogs, const std::string &Reason)
{
    WriteText(stderr, "orvella: " + Reason + "\n");
    std::fflush(stderr);
    QString Sentence = QString::fromUtf8(Reason);
    if (!Sentence.isEmpty())
        Sentence[0] = Sentence[0].toUpper();
    Dialogs.ShowError(nullptr, QString::fromUtf8(ProgramName()), ErrorReportText(Sentence));
}
