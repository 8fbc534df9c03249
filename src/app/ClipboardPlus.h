#pragma once

// CopyTextToClipboard: text onto the system clipboard.

#include <QString>

class QWidget;

// Puts Text on the system clipboard. False when the clipboard cannot take it.
bool CopyTextToClipboard(QWidget *Window, const QString &Text);
