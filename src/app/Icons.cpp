// Pictures and image lists from the resources, and glyphs on buttons.

#include "app/Icons.h"

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>

namespace
{
QPixmap ReadPicture(const QString &Path)
{
    // The format named and nothing guessed: a guess first asks every image
    // plugin, loading each one, and start-up needs none (PNG and PPM are
    // Qt's own).
    QImageReader Reader(Path, Path.section(QLatin1Char('.'), -1).toLatin1());
    Reader.setAutoDetectImageFormat(false);
    QImage Image = Reader.read();
    if (Image.isNull() && QFile::exists(Path))
        Image = QImage(Path); // contents other than its name says
    return QPixmap::fromImage(std::move(Image));
}
} // namespace

QPixmap LoadPicture(const QString &Path)
{
    const qsizetype Dot = Path.lastIndexOf(QLatin1Char('.'));
    if (qApp && qApp->devicePixelRatio() > 1 && Dot > 0)
    {
        // Qt's image reader gives a NAME@2x picture the ratio 2 itself.
        QPixmap Sharp = ReadPicture(Path.left(Dot) + QStringLiteral("@2x") + Path.mid(Dot));
        if (!Sharp.isNull())
            return Sharp;
    }
    return ReadPicture(Path);
}

TImageList::TImageList(const QString &Folder, int Count) : FFolder(Folder), FCount(Count) {}

QPixmap TImageList::Image(int Index) const
{
    if (Index < 0 || Index >= FCount)
        return QPixmap();
    if (FImages.isEmpty())
    {
        for (int N = 0; N < FCount; ++N)
            FImages.append(LoadPicture(QStringLiteral(":/%1/%2.png").arg(FFolder).arg(N)));
    }
    return FImages[Index];
}

void LoadButtonGlyph(QAbstractButton &Button, const TImageList &ImageList, int Index)
{
    QPixmap Glyph = ImageList.Image(Index);
    Button.setIcon(Glyph.isNull() ? QIcon() : QIcon(Glyph));
}
