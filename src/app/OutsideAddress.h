#pragma once

// A diary's address handed to the window from outside it in a dropped link
// (the command line's is TMainForm::SearchFromArguments).

#include <QString>
#include <QStringList>

class QMimeData;

// The address a drop carries: the first address of its "text/uri-list", else
// the first line of its text that is not blank, trimmed; empty when it holds
// neither.
QString DroppedAddress(const QMimeData &Data);
