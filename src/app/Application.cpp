// The application object: what a handler lets out is reported, not fatal.

#include "app/Application.h"

#include "app/ErrorReport.h"

#include <QMetaObject>
#include <QTimer>

#include <exception>

TApplication::TApplication(int &Argc, char **Argv) : QApplication(Argc, Argv) {}

bool TApplication::notify(QObject *Receiver, QEvent *Event)
{
    try
    {
        return QApplication::notify(Receiver, Event);
    }
    catch (const std::exception &Error)
    {
        ReportError(QString::fromUtf8(Error.what()));
    }
    catch (...)
    {
        ReportError(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

void TApplication::ReportError(const QString &Text)
{
    // Queued: the box never opens inside the handler that failed, nor on a
    // worker thread.
    QMetaObject::invokeMethod(
        this,
        [this, Text = ErrorReportText(Text)]
        {
            FPending.append(Text);
            ShowNextReport();
        },
        Qt::QueuedConnection);
}

void TApplication::ShowNextReport()
{
    if (FShowing || FPending.isEmpty())
        return;
    FShowing = true;
    const QString Text = FPending.takeFirst();
    QWidget *Owner = activeModalWidget() ? activeModalWidget() : activeWindow();
    FDialogs.ShowError(Owner, ApplicationTitle(), Text);
    FShowing = false;
    if (!FPending.isEmpty())
        QTimer::singleShot(0, this, &TApplication::ShowNextReport);
}
