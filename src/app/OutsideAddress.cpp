// A diary's address from the command line or from a drop, for the field.

#include "app/OutsideAddress.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>

QString DroppedAddress(const QMimeData &Data)
{
    // Read as listed, not through QUrl: the field gets the address the
    // browser gave, not one QUrl has normalised. Lines end with CR LF, and
    // "#" starts a comment.
    const QString UriList = QStringLiteral("text/uri-list");
    if (Data.hasFormat(UriList))
    {
        for (const QByteArray &Line : Data.data(UriList).split('\n'))
        {
            const QByteArray Address = Line.trimmed();
            if (!Address.isEmpty() && !Address.startsWith('#'))
                return QString::fromUtf8(Address);
        }
    }
    if (Data.hasText())
    {
        for (const QString &Line : Data.text().split(QLatin1Char('\n')))
        {
            if (const QString Address = Line.trimmed(); !Address.isEmpty())
                return Address;
        }
    }
    return {};
}
