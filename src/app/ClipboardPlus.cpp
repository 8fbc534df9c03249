// Copying text to the system clipboard and checking it arrived.

#include "app/ClipboardPlus.h"

#include <QClipboard>
#include <QGuiApplication>

bool CopyTextToClipboard(QWidget *, const QString &Text)
{
    QClipboard *Clipboard = QGuiApplication::clipboard();
    if (!Clipboard)
        return false;
    Clipboard->setText(Text, QClipboard::Clipboard);
    // Another program may hold the clipboard: read back what it took.
    return Clipboard->text(QClipboard::Clipboard) == Text;
}
