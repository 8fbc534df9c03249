// The allow-list and encoding of addresses handed to the system.

#include "app/ShellPlus.h"

#include "net/Address.h"
#include "net/TextPlus.h"
#include "text/Win1251.h"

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
    if (AllowMail && StartsWithNoCase(Address, "mailto:"))
    {
        std::string Mail = EncodeOutsidePrintable(Address.substr(7));
        if (Mail.empty())
            return std::nullopt;
        return QByteArray::fromStdString("mailto:" + Mail);
    }
    auto Parsed = ParseAddress(Address);
    if (!Parsed)
        return std::nullopt;
    return QByteArray::fromStdString(EncodeOutsidePrintable(Parsed->ToURL()));
}

QString RefusedAddressText(const std::string &Address)
{
    return QStringLiteral("Адрес «%1» не открыт: программа открывает только адреса "
                          "http:// и https://")
        .arg(QString::fromStdString(FromWin1251(Address)));
}
