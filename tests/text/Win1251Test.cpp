#include "text/Win1251.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// What a codec opened for this one text makes of it.
QString FreshDecode(const std::string &Bytes)
{
    QStringDecoder Decoder("windows-1251");
    return Decoder.decode(QByteArray::fromStdString(Bytes));
}

std::string AllBytes()
{
    std::string Bytes;
    for (int Byte = 1; Byte < 256; ++Byte)
        Bytes += static_cast<char>(Byte);
    return Bytes;
}
} // namespace

TEST(Win1251Test, ConvertsBothWays)
{
    const std::string Cyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2, \xb8\xeb\xea\xe0!"; // "Привет, ёлка!"
    EXPECT_EQ(FromWin1251(Cyrillic), QString::fromUtf8("Привет, ёлка!"));
    EXPECT_EQ(ToWin1251(QString::fromUtf8("Привет, ёлка!")), Cyrillic);
    EXPECT_EQ(FromWin1251(""), QString());
}

// One codec serves every call: a byte Windows-1251 leaves undefined, or a
// text cut anywhere, must not change what the next call makes of its bytes.
TEST(Win1251Test, EachCallStandsAlone)
{
    const std::string Bytes = AllBytes();
    const QString Whole = FreshDecode(Bytes);
    ASSERT_EQ(Whole.size(), 255);
    for (int Cut : {0, 1, 127, 151, 254})
    {
        EXPECT_EQ(FromWin1251(Bytes.substr(0, Cut)) + FromWin1251(Bytes.substr(Cut)), Whole)
            << "cut at " << Cut;
        EXPECT_EQ(FromWin1251(Bytes), Whole);
    }
    EXPECT_EQ(ToWin1251(FromWin1251("\xe0\xe1\xe2")), "\xe0\xe1\xe2");
}

TEST(Win1251Test, ThreadsGetTheSameText)
{
    const std::string Bytes = AllBytes();
    const QString Whole = FreshDecode(Bytes);
    std::vector<int> Wrong(4, 0);
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
    {
        Threads.emplace_back(
            [&, T]
            {
                for (int Round = 0; Round < 500; ++Round)
                {
                    if (FromWin1251(Bytes) != Whole || ToWin1251(Whole).size() != Bytes.size())
                        ++Wrong[T];
                }
            });
    }
    for (std::thread &Thread : Threads)
        Thread.join();
    EXPECT_EQ(Wrong, std::vector<int>(4, 0));
}
