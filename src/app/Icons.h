#pragma once

// TImageList and LoadButtonGlyph: the window's image lists and button glyphs.

#include <QList>
#include <QPixmap>
#include <QString>

class QAbstractButton;

// A fixed list of same-sized images, loaded from the resources.
class TImageList
{
public:
    TImageList(const QString &Folder, int Count);
    int Count() const { return static_cast<int>(FImages.size()); }
    QPixmap Image(int Index) const; // a null pixmap outside the list

private:
    QList<QPixmap> FImages;
};

// Makes image Index of ImageList the glyph of Button; an index outside the
// list leaves the button without a glyph.
void LoadButtonGlyph(QAbstractButton &Button, const TImageList &ImageList, int Index);
