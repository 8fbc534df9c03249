// Windows-1251 through Qt's ICU-backed codec.

#include "text/Win1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString FromWin1251(std::string_view Bytes)
{
    QStringDecoder Decoder("windows-1251");
    return Decoder.decode(QByteArrayView(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
}

std::string ToWin1251(const QString &Text)
{
    QStringEncoder Encoder("windows-1251", QStringConverter::Flag::Default);
    QByteArray Bytes = Encoder.encode(Text);
    return std::string(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}
