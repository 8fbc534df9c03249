// Bounded, shortened and wrapped service text.

#include "app/FitText.h"

#include "text/Win1251.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstddef>

namespace
{
const QChar Ellipsis(0x2026);

// The last place between two characters at or before Index code units.
qsizetype CharacterBoundaryBefore(const QString &Text, qsizetype Index)
{
    if (Index >= Text.size())
        return Text.size();
    QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Text);
    Finder.setPosition(Index);
    if (Finder.isAtBoundary())
        return Index;
    const qsizetype Before = Finder.toPreviousBoundary();
    return Before < 0 ? 0 : Before;
}
} // namespace

namespace
{
QString Cut(const QString &Text, int Limit, bool Always)
{
    if (!Always && Text.size() <= Limit)
        return Text;
    // A character as a reader sees it may take several code units; the cut
    // never splits one, so the result holds at most Limit code units.
    return Text.left(CharacterBoundaryBefore(Text, std::min<qsizetype>(Limit - 1, Text.size()))) +
           Ellipsis;
}

// Start is what was decoded of a field, More whether the field goes on past it.
QString CutStart(const QString &Start, bool More, int Limit, bool *Shortened)
{
    const bool Long = More || Start.size() > Limit;
    if (Shortened)
        *Shortened = Long;
    return Cut(Start, Limit, Long);
}
} // namespace

QString ShortText(const QString &Text, int Limit)
{
    return Cut(Text, Limit, false);
}

QString ShortServiceText(std::string_view Bytes, int Limit, bool *Shortened)
{
    // One byte a character: only a little more than the limit is decoded.
    const std::size_t Taken = std::min(Bytes.size(), static_cast<std::size_t>(Limit) + 8);
    return CutStart(QString::fromStdString(FromWin1251(Bytes.substr(0, Taken))),
                    Taken < Bytes.size(), Limit, Shortened);
}

QString ShortUtf8Text(std::string_view Utf8, int Limit, bool *Shortened)
{
    // At most four bytes a code point: a sequence split at the end of what
    // is taken lies beyond the cut.
    const std::size_t Taken = std::min(Utf8.size(), static_cast<std::size_t>(Limit) * 4 + 8);
    return CutStart(QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Taken)),
                    Taken < Utf8.size(), Limit, Shortened);
}

bool FitLabel(QLabel &Label, const QString &Text, int Room, bool Shortened)
{
    const QString Shown = Label.fontMetrics().elidedText(Text, Qt::ElideRight, std::max(Room, 0));
    Label.setText(Shown);
    Label.adjustSize();
    return Shortened || Shown != Text;
}

QString WrappedText(const QString &Text, int Width)
{
    QStringList Lines;
    for (const QString &Paragraph : Text.split(QLatin1Char('\n')))
    {
        QString Line;
        for (QString Word : Paragraph.split(QLatin1Char(' ')))
        {
            if (!Line.isEmpty() && Line.size() + 1 + Word.size() <= Width)
            {
                Line += QLatin1Char(' ') + Word;
                continue;
            }
            if (!Line.isEmpty())
                Lines << Line;
            // A word wider than a line is broken between characters.
            while (Word.size() > Width)
            {
                qsizetype Cut = CharacterBoundaryBefore(Word, Width);
                if (Cut == 0)
                    Cut = Width;
                Lines << Word.left(Cut);
                Word.remove(0, Cut);
            }
            Line = Word;
        }
        Lines << Line;
    }
    return Lines.join(QLatin1Char('\n'));
}
