// Pictures and image lists from the resources, and glyphs on buttons.

#include "app/Icons.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QIcon>

QPixmap LoadPicture(const QString &Path)
{
    const qsizetype Dot = Path.lastIndexOf(QLatin1Char('.'));
    if (qApp && qApp->devicePixelRatio() > 1 && Dot > 0)
    {
        // Qt's image reader gives a NAME@2x picture the ratio 2 itself.
        QPixmap Sharp(Path.left(Dot) + QStringLiteral("@2x") + Path.mid(Dot));
        if (!Sharp.isNull())
            return Sharp;
    }
    return QPixmap(Path);
}

TImageList::TImageList(const QString &Folder, int Count)
{
    for (int Index = 0; Index < Count; ++Index)
        FImages.append(LoadPicture(QStringLiteral(":/%1/%2.png").arg(Folder).arg(Index)));
}

QPixmap TImageList::Image(int Index) const
{
    return Index >= 0 && Index < Count() ? FImages[Index] : QPixmap();
}

void LoadButtonGlyph(QAbstractButton &Button, const TImageList &ImageList, int Index)
{
    QPixmap Glyph = ImageList.Image(Index);
    Button.setIcon(Glyph.isNull() ? QIcon() : QIcon(Glyph));
}
