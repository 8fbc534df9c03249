// Turning a track title into a visible file name the file system takes.

#include "download/FileNames.h"

#include <QFile>
#include <QTextBoundaryFinder>

namespace
{
bool CanStandInFileName(QChar Char)
{
    const char16_t Code = Char.unicode();
    // C0, DEL and C1 controls: a name must be readable in a listing.
    if (Code < 0x20 || (Code >= 0x7F && Code <= 0x9F))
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

qsizetype EncodedSize(QStringView Text)
{
    return QFile::encodeName(Text.toString()).size();
}
} // namespace

QString FileNameStem(const QString &Title, int Number)
{
    if (Title.trimmed().isEmpty())
        return QStringLiteral("Композиция %1").arg(Number);
    QString Stem = Title;
    for (QChar &Char : Stem)
    {
        if (!CanStandInFileName(Char))
            Char = u'_';
    }
    if (Stem.startsWith(u'.'))
        Stem[0] = u'_';
    return Stem;
}

QString FittedFileName(const QString &Stem, const QString &Tail)
{
    const qsizetype Room = MaxFileNameBytes - EncodedSize(Tail);
    if (EncodedSize(Stem) <= Room)
        return Stem + Tail;
    // Whole characters as the reader sees them: a letter keeps its accents.
    QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Stem);
    qsizetype Kept = 0;
    qsizetype Used = 0;
    for (qsizetype At = Finder.toNextBoundary(); At > 0; At = Finder.toNextBoundary())
    {
        const qsizetype Size = EncodedSize(QStringView(Stem).mid(Kept, At - Kept));
        if (Used + Size > Room)
            break;
        Used += Size;
        Kept = At;
    }
    return Stem.left(Kept) + Tail;
}

QString ProposedFileName(const QString &Title, int Number)
{
    return FittedFileName(FileNameStem(Title, Number), QStringLiteral(".mp3"));
}
