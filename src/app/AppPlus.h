#pragma once

// Application-wide helpers of the window program: the title, the error
// report's text and the fonts.

#include <QString>

// The text of the standard error report: a full stop is added unless the
// last character sorts at or below ".".
QString ErrorReportText(const QString &Text);

// The application title, which the taskbar and the error report use: the
// main window's caption, or the program's name while there is none.
QString ApplicationTitle();

// The window's fonts are not on every desktop: name free look-alikes that
// carry Cyrillic, so the layout keeps its proportions.
void InstallFontSubstitutes();
