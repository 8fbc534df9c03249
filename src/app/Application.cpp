// The application object: what a handler lets out is reported, not fatal.

#include "app/Application.h"

#include "app/ErrorReport.h"
#include "messages/WindowText.h"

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
        ReportError(QString::fromUtf8(UnknownErrorText()));
    }
    return false;
}

void TApplication::ReportError(const QString &Text)
{
    // The box goes over whatever is active when it opens.
    QueueErrorReport(FDialogs, nullptr, Text);
}
