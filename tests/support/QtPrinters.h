#pragma once

// How GoogleTest shows Qt's strings in a failure: as quoted text, not as a
// list of 2-byte objects. Include it in every test that compares Qt values.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <ostream>
#include <string>

namespace OrvellaTestPrint
{
// UTF-8 in quotes; control characters, quotes and backslashes escaped, so
// what a failure prints can be read and copied back into a test.
inline void QuotedUtf8(const QString &Text, std::ostream &Stream)
{
    std::string Out = "\"";
    for (const char32_t Code : Text.toUcs4())
    {
        if (Code == U'"' || Code == U'\\')
            Out += '\\', Out += static_cast<char>(Code);
        else if (Code == U'\n')
            Out += "\\n";
        else if (Code == U'\t')
            Out += "\\t";
        else if (Code < 0x20 || Code == 0x7F || (Code >= 0x80 && Code < 0xA0))
        {
            char Escape[12];
            std::snprintf(Escape, sizeof Escape, "\\u%04X", static_cast<unsigned>(Code));
            Out += Escape;
        }
        else
            Out += QString::fromUcs4(&Code, 1).toStdString();
    }
    Stream << Out << '"';
}
} // namespace OrvellaTestPrint

inline void PrintTo(const QString &Text, std::ostream *Stream)
{
    OrvellaTestPrint::QuotedUtf8(Text, *Stream);
}

inline void PrintTo(const QStringList &List, std::ostream *Stream)
{
    *Stream << '{';
    for (qsizetype Index = 0; Index < List.size(); ++Index)
    {
        *Stream << (Index ? ", " : " ");
        OrvellaTestPrint::QuotedUtf8(List[Index], *Stream);
    }
    *Stream << (List.isEmpty() ? "}" : " }");
}

// Bytes as text where they are UTF-8, each other byte as \xNN; the size
// first, since two long replies often differ only there, and no more than
// the first few kilobytes of a long one.
inline void PrintTo(const QByteArray &Whole, std::ostream *Stream)
{
    constexpr qsizetype Shown = 4096;
    *Stream << Whole.size() << " bytes ";
    const QByteArray Bytes = Whole.left(Shown);
    struct TEllipsis
    {
        std::ostream &Stream;
        bool Cut;
        ~TEllipsis()
        {
            if (Cut)
                Stream << "...";
        }
    } Ellipsis{*Stream, Whole.size() > Shown};
    const QString Decoded = QString::fromUtf8(Bytes);
    if (Decoded.toUtf8() == Bytes)
    {
        OrvellaTestPrint::QuotedUtf8(Decoded, *Stream);
        return;
    }
    std::string Out = "\"";
    for (const char Byte : Bytes)
    {
        const auto Unsigned = static_cast<unsigned char>(Byte);
        if (Unsigned >= 0x20 && Unsigned < 0x7F && Byte != '"' && Byte != '\\')
            Out += Byte;
        else
        {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\x%02X", Unsigned);
            Out += Escape;
        }
    }
    *Stream << Out << '"';
}
