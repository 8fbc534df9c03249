// Run by the build: writes a JPEG picture again as a plain PPM, pixel for
// pixel, so the program shows it without a JPEG reader or any decoding at
// start.
//   orvella_decodepicture FROM.jpg TO.ppm

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3)
    {
        std::fputs("usage: orvella_decodepicture FROM.jpg TO.ppm\n", stderr);
        return 2;
    }
    QImageReader Reader(QString::fromLocal8Bit(argv[1]), "jpeg");
    const QImage Image = Reader.read();
    if (Image.isNull())
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(Reader.errorString()));
        return 1;
    }
    // The reader gives RGB32; as 8-bit RGB the PPM reads back the same pixels.
    QImageWriter Writer(QString::fromLocal8Bit(argv[2]), "ppm");
    if (!Writer.write(Image.convertToFormat(QImage::Format_RGB888)))
    {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(Writer.errorString()));
        return 1;
    }
    return 0;
}
