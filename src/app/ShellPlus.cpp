// The allow-list and encoding of addresses handed to the system.

#include "app/ShellPlus.h"

#include "messages/WindowText.h"
#include "net/Address.h"
#include "net/TextPlus.h"
#include "text/Win1251.h"

#include <QUrl>

namespace
{
std::string EncodeOutsidePrintable(const std::string &Text)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string Encoded;
    for (unsigned char Byte : Text)
    {
        if (Byte > 0x20 && Byte < 0x7F)
            Encoded += static_cast<char>(Byte);
        else
        {
            Encoded += '%';
            Encoded += Hex[Byte >> 4];
            Encoded += Hex[Byte & 15];
        }
    }
    return Encoded;
}

} // namespace

std::optional<QByteArray> AddressForShell(const std::string &Address, bool AllowMail)
{
    QByteArray Encoded;
    if (AllowMail && StartsWithNoCase(Address, "mailto:"))
    {
        std::string Mail = EncodeOutsidePrintable(Address.substr(7));
        if (Mail.empty())
            return std::nullopt;
        Encoded = QByteArray::fromStdString("mailto:" + Mail);
    }
    else
    {
        auto Parsed = ParseAddress(Address);
        if (!Parsed)
            return std::nullopt;
        Encoded = QByteArray::fromStdString(EncodeOutsidePrintable(Parsed->ToURL()));
    }
    // What the system is handed goes through Qt's strict parse (a stray "%zz"
    // fails it); an address that would fail there is refused here instead.
    if (!QUrl::fromEncoded(Encoded, QUrl::StrictMode).isValid())
        return std::nullopt;
    return Encoded;
}

QString RefusedAddressText(const std::string &Address)
{
    return QString::fromStdString(
        AddressRefusedText(FromWin1251(Address), ParseAddress(Address).has_value()));
}

QString NoProgramText(const QByteArray &Address)
{
    const QByteArray Scheme = Address.left(Address.indexOf(':')).toLower();
    return QString::fromStdString(NoProgramForText(Scheme.toStdString()));
}
