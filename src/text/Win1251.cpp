// Windows-1251 through Qt's ICU-backed codec.

#include "text/Win1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Opening a codec looks its name up in ICU's alias tables, which costs more
// than converting a track's fields; so each thread opens each codec once.
// The codec is single-byte: no state carries from one text to the next.

QString FromWin1251(std::string_view Bytes)
{
    thread_local QStringDecoder Decoder("windows-1251");
    Decoder.resetState();
    return Decoder.decode(QByteArrayView(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
}

std::string ToWin1251(const QString &Text)
{
    thread_local QStringEncoder Encoder("windows-1251", QStringConverter::Flag::Default);
    Encoder.resetState();
    QByteArray Bytes = Encoder.encode(Text);
    return std::string(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}
