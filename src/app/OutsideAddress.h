#pragma once

// A diary's address handed to the window from outside it: the command line's,
// or a link dropped on the window.

#include <QString>
#include <QStringList>

class QMimeData;
class TMainForm;

// Searches the first argument after the program's name (Qt has taken out its
// own options by then) as a click on «Поиск» would; nothing without one.
void SearchFromArguments(TMainForm &Form, const QStringList &Arguments);

// The address a drop carries: the first address of its "text/uri-list", else
// the first line of its text that is not blank, trimmed; empty when it holds
// neither.
QString DroppedAddress(const QMimeData &Data);
