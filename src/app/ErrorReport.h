#pragma once

// The standard error report: its text, its title, and the one queue in which
// its boxes wait.

#include <QString>

#include <string>

class QWidget;
class TDialogs;

// The text of the standard error report: a full stop is added unless the
// last character sorts at or below ".".
QString ErrorReportText(const QString &Text);

// The application title, which the taskbar uses: the main window's caption,
// or the program's name while there is none.
QString ApplicationTitle();

// Shows Text in the standard error report through Dialogs: one box at a time
// for the whole program, so a report that comes while any box of the report
// is open waits for it to close, and reports are shown in the order they
// came. From any thread; the box opens later, on the application's thread.
// The box is owned by Owner, and dropped when Owner has gone by then; without
// an Owner it goes over the modal box or window active when it opens, and
// Dialogs must last as long as the application. The box is titled with the
// application title unless Title is given.
void QueueErrorReport(TDialogs &Dialogs, QWidget *Owner, const QString &Text,
                      const QString &Title = QString());

// Why the program cannot start, before any window: Reason, the end of a
// sentence (UTF-8), goes to standard error after the program's name, and as
// a sentence of its own into the standard error report's box, which is shown
// at once and waits for its OK (on Windows the window program has no console,
// so the line alone is seen by nobody). Needs the application object.
void ReportStartFailure(TDialogs &Dialogs, const std::string &Reason);
