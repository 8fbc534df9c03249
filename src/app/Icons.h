#pragma once

// LoadPicture, TImageList and LoadButtonGlyph: the window's pictures, image
// lists and button glyphs, at the screen's pixel ratio.

#include <QList>
#include <QPixmap>
#include <QString>

class QAbstractButton;

// The picture at Path; on a screen scaled by more than one, its NAME@2x
// variant (Qt looks for that variant by itself only for icons).
QPixmap LoadPicture(const QString &Path);

// A fixed list of same-sized images from the resources, loaded when an
// image is first asked for (the tray's frames only once a download runs).
class TImageList
{
public:
    TImageList(const QString &Folder, int Count);
    int Count() const { return FCount; }
    QPixmap Image(int Index) const; // a null pixmap outside the list

private:
    QString FFolder;
    int FCount;
    mutable QList<QPixmap> FImages;
};

// Makes image Index of ImageList the glyph of Button; an index outside the
// list leaves the button without a glyph.
void LoadButtonGlyph(QAbstractButton &Button, const TImageList &ImageList, int Index);
