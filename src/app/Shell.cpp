// The real shell, on Qt.

#include "app/Shell.h"

#include <QDesktopServices>
#include <QUrl>

bool TQtShell::Open(QWidget *, const QByteArray &Address)
{
    return QDesktopServices::openUrl(QUrl::fromEncoded(Address, QUrl::StrictMode));
}
