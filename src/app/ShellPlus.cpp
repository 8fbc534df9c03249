// The allow-list and encoding of addresses handed to the system.

#include "app/ShellPlus.h"

#include "app/FitText.h"
#include "messages/WindowText.h"
#include "net/Address.h"
#include "net/TextPlus.h"

#include <QUrl>

std::optional<QByteArray> AddressForShell(const std::string &Address, bool AllowMail)
{
    QByteArray Encoded;
    if (AllowMail && StartsWithNoCase(Address, "mailto:"))
    {
        std::string Mail = EncodeTarget(Address.substr(7));
        if (Mail.empty())
            return std::nullopt;
        Encoded = QByteArray::fromStdString("mailto:" + Mail);
    }
    else
    {
        auto Parsed = ParseAddress(Address);
        if (!Parsed)
            return std::nullopt;
        // The parse has encoded the target already, and the host is plain ASCII.
        Encoded = QByteArray::fromStdString(Parsed->ToURL());
    }
    // What the system is handed goes through Qt's strict parse (a stray "%zz"
    // fails it); an address that would fail there is refused here instead.
    if (!QUrl::fromEncoded(Encoded, QUrl::StrictMode).isValid())
        return std::nullopt;
    return Encoded;
}

QString RefusedAddressText(const std::string &Address)
{
    return QString::fromStdString(AddressRefusedText(
        ShortServiceText(Address, BoxTextLimit).toStdString(), ParseAddress(Address).has_value()));
}

QString NoProgramText(const QByteArray &Address)
{
    const QByteArray Scheme = Address.left(Address.indexOf(':')).toLower();
    return QString::fromStdString(NoProgramForText(Scheme.toStdString()));
}
