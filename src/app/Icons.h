#pragma once

// LoadPicture, TImageList and LoadButtonGlyph: the window's pictures, image
// lists and button glyphs, at the screen's pixel ratio.

#include <QList>
#include <QPixmap>
#include <QString>

class QAbstractButton;

// The picture at Path; on a screen scaled by more than one, its NAME@2x
// variant (Qt looks for that variant by itself only for icons). A NAME.rgb32
// is a raw picture (RawPicture), anything else an image Qt reads by the
// format its name ends in.
QPixmap LoadPicture(const QString &Path);

// A raw picture: "ORVELLA1", its width and height as 32-bit little-endian
// numbers, then its pixels row by row as 32-bit little-endian 0xffRRGGBB
// (QImage::Format_RGB32 on this machine). The build writes the window's
// photographs so from their JPEGs; showing one costs a copy. A null image
// when Bytes is no such picture.
QImage RawPicture(const QByteArray &Bytes);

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
