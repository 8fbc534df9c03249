// Pictures and image lists from the resources, and glyphs on buttons.

#include "app/Icons.h"

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QResource>
#include <QtEndian>

#include <cstring>
#include <utility>

QImage RawPicture(const QByteArray &Bytes)
{
    constexpr qsizetype HeadSize = 16;
    if (Bytes.size() < HeadSize || !Bytes.startsWith("ORVELLA1"))
        return QImage();
    const quint32 Width = qFromLittleEndian<quint32>(Bytes.constData() + 8);
    const quint32 Height = qFromLittleEndian<quint32>(Bytes.constData() + 12);
    if (Width == 0 || Height == 0 || Width > 16384 || Height > 16384 ||
        Bytes.size() - HeadSize != qsizetype(Width) * Height * 4)
        return QImage();
    QImage Image(int(Width), int(Height), QImage::Format_RGB32);
    const char *Pixel = Bytes.constData() + HeadSize;
    for (int Y = 0; Y < Image.height(); ++Y, Pixel += Width * 4)
    {
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            std::memcpy(Image.scanLine(Y), Pixel, Width * 4);
        else
            qFromLittleEndian<quint32>(Pixel, Width, Image.scanLine(Y));
    }
    return Image;
}

namespace
{
QPixmap ReadPicture(const QString &Path)
{
    if (Path.endsWith(QStringLiteral(".rgb32")))
    {
        // Kept uncompressed in the resources: the bytes are read in place.
        const QResource Resource(Path);
        const QByteArray Bytes =
            Resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(Resource.data()),
                                          Resource.size())
                : Resource.uncompressedData();
        QImage Image = RawPicture(Bytes);
        if (!Image.isNull())
        {
            if (Path.contains(QStringLiteral("@2x.")))
                Image.setDevicePixelRatio(2);
            return QPixmap::fromImage(std::move(Image));
        }
    }
    // The format named and nothing guessed: a guess first asks every image
    // plugin, loading each one, and start-up needs none (PNG is Qt's own).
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
