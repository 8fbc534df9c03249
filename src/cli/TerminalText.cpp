// Text to and from the terminal's codeset through iconv.

#include "cli/TerminalText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace
{
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// iconv rather than Qt: with //TRANSLIT it writes a look-alike for a letter
// the locale's codeset lacks (a Cyrillic title in a Latin-1 terminal) where a
// codec gives only "?"; it also knows every name nl_langinfo can give.
std::optional<std::string> Convert(void *Handle, std::string_view Input)
{
    auto *Converter = static_cast<iconv_t>(Handle);
    iconv(Converter, nullptr, nullptr, nullptr, nullptr);
    std::string Output(Input.size() * 4 + 16, '\0');
    char *In = const_cast<char *>(Input.data());
    std::size_t InLeft = Input.size();
    char *Out = Output.data();
    std::size_t OutLeft = Output.size();
    while (InLeft > 0)
    {
        if (iconv(Converter, &In, &InLeft, &Out, &OutLeft) != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
        {
            const std::size_t Used = Output.size() - OutLeft;
            Output.resize(Output.size() * 2);
            Out = Output.data() + Used;
            OutLeft = Output.size() - Used;
            continue;
        }
        return std::nullopt;
    }
    if (iconv(Converter, nullptr, nullptr, &Out, &OutLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    Output.resize(Output.size() - OutLeft);
    return Output;
}
} // namespace

QString VisibleText(const QString &Text, bool KeepTabs)
{
    QString Shown = Text;
    for (QChar &Char : Shown)
    {
        const char16_t Code = Char.unicode();
        if (Code == u'\t' && KeepTabs)
            continue;
        if (Code < 0x20)
            Char = QChar(static_cast<char16_t>(0x2400 + Code)); // the control pictures
        else if (Code == 0x7F)
            Char = QChar(u'\u2421');
        else if (Code >= 0x80 && Code <= 0x9F)
            Char = QChar(u'\uFFFD');
    }
    return Shown;
}

std::string JSONString(const QString &Text)
{
    QString Out = QStringLiteral("\"");
    Out.reserve(Text.size() + 2);
    for (QChar Char : Text)
    {
        const char16_t Code = Char.unicode();
        if (Code == u'"' || Code == u'\\')
            Out += u'\\';
        else if (Code == u'\n')
            Char = u'n';
        else if (Code == u'\r')
            Char = u'r';
        else if (Code == u'\t')
            Char = u't';
        else if (Code < 0x20 || (Code >= 0x7F && Code <= 0x9F))
        {
            Out += QStringLiteral("\\u%1").arg(static_cast<int>(Code), 4, 16, QChar(u'0'));
            continue;
        }
        if (Code == u'\n' || Code == u'\r' || Code == u'\t')
            Out += u'\\';
        Out += Char;
    }
    Out += u'"';
    return Out.toStdString();
}

TTerminalText::TTerminalText()
{
    const char *Codeset = nl_langinfo(CODESET);
    if (Codeset == nullptr || *Codeset == '\0' || std::strcmp(Codeset, "UTF-8") == 0)
        return;
    const std::string Translit = std::string(Codeset) + "//TRANSLIT";
    iconv_t To = iconv_open(Translit.c_str(), "UTF-8");
    iconv_t From = iconv_open("UTF-8", Codeset);
    if (To == NoConverter || From == NoConverter)
    {
        if (To != NoConverter)
            iconv_close(To);
        if (From != NoConverter)
            iconv_close(From);
        return;
    }
    FUtf8 = false;
    FToLocal = To;
    FFromLocal = From;
}

TTerminalText::~TTerminalText()
{
    if (FToLocal != nullptr)
        iconv_close(static_cast<iconv_t>(FToLocal));
    if (FFromLocal != nullptr)
        iconv_close(static_cast<iconv_t>(FFromLocal));
}

std::string TTerminalText::Encode(const QString &Text) const
{
    return EncodeUtf8(Text.toStdString());
}

std::string TTerminalText::EncodeUtf8(std::string_view Utf8) const
{
    if (FUtf8)
        return std::string(Utf8);
    if (auto Local = Convert(FToLocal, Utf8))
        return *Local;
    // Transliteration gave up somewhere: keep what is plain ASCII.
    std::string Plain;
    for (unsigned char Char : Utf8)
    {
        if (Char < 0x80)
            Plain += static_cast<char>(Char);
        else if ((Char & 0xC0) != 0x80)
            Plain += '?';
    }
    return Plain;
}

QString TTerminalText::Decode(std::string_view Bytes) const
{
    if (!FUtf8)
    {
        if (auto Utf8 = Convert(FFromLocal, Bytes))
            return QString::fromStdString(*Utf8);
    }
    return QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}
