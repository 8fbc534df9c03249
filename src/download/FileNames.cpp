// Cleaning a track title into a file name.

#include "download/FileNames.h"

namespace
{
bool CanStandInFileName(QChar Char)
{
    const char16_t Code = Char.unicode();
    if (Code < 0x20 || Code == 0x7F)
        return false;
    switch (Code)
    {
    case u'/':
    case u'\\':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return false;
    default:
        return true;
    }
}
} // namespace

QString ProposedFileName(const QString &Title)
{
    QString Name = Title;
    for (QChar &Char : Name)
    {
        if (!CanStandInFileName(Char))
            Char = u'_';
    }
    return Name + QStringLiteral(".mp3");
}
