// The window's earlier codec, Qt's ICU one, as a second reference where Qt
// is there: the table must not change a byte of what the window showed.

#include "text/Win1251.h"

#include "Win1251Reference.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <ios>
#include <string>

TEST(Win1251IcuTest, SameAsTheIcuCodec)
{
    for (int Byte = 0; Byte < 256; ++Byte)
    {
        const std::string One(1, static_cast<char>(Byte));
        QStringDecoder Decoder("windows-1251");
        EXPECT_EQ(FromWin1251(One),
                  QString(Decoder.decode(QByteArray::fromStdString(One))).toStdString())
            << "byte " << Byte;
    }
    int Differ = 0;
    for (char32_t Code = 0; Code <= 0x10FFFF; ++Code)
    {
        if (Code >= 0xD800 && Code <= 0xDFFF)
            continue;
        QStringEncoder Encoder("windows-1251", QStringConverter::Flag::Default);
        const std::string Icu =
            QByteArray(Encoder.encode(QString::fromUcs4(&Code, 1))).toStdString();
        if (ToWin1251(Utf8Of(Code)) != Icu && ++Differ < 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(Code);
    }
    EXPECT_EQ(Differ, 0);
}
