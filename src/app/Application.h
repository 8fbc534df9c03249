#pragma once

#include "app/Seams.h"

#include <QApplication>
#include <QStringList>

// The program's application object. An error that an event handler lets out
// ends that handler only: it is shown in the standard error report (its text,
// the application title, an error icon, one OK button) and the event loop
// goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &Argc, char **Argv);

    bool notify(QObject *Receiver, QEvent *Event) override;

    // The boxes the report is shown in (the real ones unless set); the
    // application does not own them.
    void SetDialogs(TDialogs &Dialogs) { FDialogs = &Dialogs; }
    // Queues Text for the report, from any thread; reports are shown one at
    // a time on the application's thread.
    void ReportError(const QString &Text);

private:
    void ShowNextReport();

    TQtDialogs FOwnDialogs;
    TDialogs *FDialogs = &FOwnDialogs;
    QStringList FPending;
    bool FShowing = false;
};
