// The raw pictures the build makes of the window's photographs.

#include "app/Icons.h"
#include "support/QtPrinters.h"

#include <QImage>
#include <QResource>
#include <QtEndian>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{
QByteArray Raw(quint32 Width, quint32 Height, qsizetype Pixels, const char *Magic = "ORVELLA1")
{
    QByteArray Bytes(Magic, 8);
    for (quint32 Number : {Width, Height})
    {
        const quint32 Little = qToLittleEndian(Number);
        Bytes.append(reinterpret_cast<const char *>(&Little), 4);
    }
    for (qsizetype I = 0; I < Pixels; ++I)
    {
        const quint32 Pixel = qToLittleEndian(quint32(0xff000000u | (I * 0x010203u & 0xffffffu)));
        Bytes.append(reinterpret_cast<const char *>(&Pixel), 4);
    }
    return Bytes;
}
} // namespace

TEST(RawPictureTest, PixelsComeRowByRowAndAnythingElseIsRefused)
{
    const QImage Image = RawPicture(Raw(3, 2, 6));
    ASSERT_EQ(Image.size(), QSize(3, 2));
    EXPECT_EQ(Image.format(), QImage::Format_RGB32);
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(Image.pixel(I % 3, I / 3), 0xff000000u | (I * 0x010203u)) << I;

    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } Refused[] = {
        {"empty", QByteArray()},
        {"head only, cut", Raw(3, 2, 0).left(12)},
        {"one pixel short", Raw(3, 2, 5)},
        {"one pixel more", Raw(3, 2, 7)},
        {"no width", Raw(0, 2, 0)},
        {"too wide", Raw(100000, 1, 0)},
        {"another magic", Raw(3, 2, 6, "ORVELLA2")},
        {"a PNG", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\0')},
    };
    for (const auto &Case : Refused)
        EXPECT_TRUE(RawPicture(Case.Bytes).isNull()) << Case.Name;
}

TEST(RawPictureTest, ThePhotographsAreStoredUncompressedAndReadInPlace)
{
    for (const char *Name : {":/plast.rgb32", ":/face.rgb32", ":/logo.rgb32"})
    {
        const QResource Resource(QString::fromLatin1(Name));
        ASSERT_TRUE(Resource.isValid()) << Name;
        EXPECT_EQ(Resource.compressionAlgorithm(), QResource::NoCompression) << Name;
        EXPECT_FALSE(LoadPicture(QString::fromLatin1(Name)).isNull()) << Name;
    }
}
