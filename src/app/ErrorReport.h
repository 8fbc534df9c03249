#pragma once

// ErrorReportText and ApplicationTitle: the text and the title of the
// standard error report.

#include <QString>

// The text of the standard error report: a full stop is added unless the
// last character sorts at or below ".".
QString ErrorReportText(const QString &Text);

// The application title, which the taskbar and the error report use: the
// main window's caption, or the program's name while there is none.
QString ApplicationTitle();
