#pragma once

// TApplication: the window program's application object and its standard
// error report.

#include "app/Dialogs.h"

#include <QApplication>

// An error that an event handler lets out ends that handler only: it is
// shown in the standard error report (its text, the application title, an
// error icon, one OK button) and the event loop goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &Argc, char **Argv);

    bool notify(QObject *Receiver, QEvent *Event) override;

    // Queues Text for the report, from any thread (see QueueErrorReport).
    void ReportError(const QString &Text);

private:
    TQtDialogs FDialogs;
};
