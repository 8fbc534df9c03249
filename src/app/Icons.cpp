// Image lists from the resources, and glyphs on buttons.

#include "app/Icons.h"

#include <QAbstractButton>
#include <QIcon>

TImageList::TImageList(const QString &Folder, int Count)
{
    for (int Index = 0; Index < Count; ++Index)
        FImages.append(QPixmap(QStringLiteral(":/%1/%2.png").arg(Folder).arg(Index)));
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
