// Run by the build: writes a JPEG picture again as its bare pixels (see
// Icons.h, RawPicture), so the program shows it without a JPEG reader and
// without decoding anything at start.
//   orvella_decodepicture FROM.jpg TO.rgb32

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QtEndian>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3)
    {
        std::fputs("usage: orvella_decodepicture FROM.jpg TO.rgb32\n", stderr);
        return 2;
    }
    QImageReader Reader(QString::fromLocal8Bit(argv[1]), "jpeg");
    const QImage Image = Reader.read().convertToFormat(QImage::Format_RGB32);
    if (Image.isNull())
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(Reader.errorString()));
        return 1;
    }
    QFile Out(QString::fromLocal8Bit(argv[2]));
    if (!Out.open(QIODevice::WriteOnly))
    {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(Out.errorString()));
        return 1;
    }
    QByteArray Head("ORVELLA1", 8);
    quint32 Size[2] = {qToLittleEndian(quint32(Image.width())),
                       qToLittleEndian(quint32(Image.height()))};
    Head.append(reinterpret_cast<const char *>(Size), sizeof Size);
    Out.write(Head);
    for (int Y = 0; Y < Image.height(); ++Y)
    {
        const auto *Row = reinterpret_cast<const quint32 *>(Image.constScanLine(Y));
        for (int X = 0; X < Image.width(); ++X)
        {
            const quint32 Pixel = qToLittleEndian(Row[X]);
            Out.write(reinterpret_cast<const char *>(&Pixel), sizeof Pixel);
        }
    }
    return Out.flush() ? 0 : 1;
}
