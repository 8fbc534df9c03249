#pragma once

// Which addresses may be handed to the system's default program, and the text when one may not.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

// The form in which an address may be handed to the system's default
// program: an http or https address (one without a scheme is taken as http,
// as the client takes it), or with AllowMail a "mailto:" address; what may
// not stand in an address percent-encoded as the client encodes a request
// target (EncodeTarget). Nothing for anything else (file:,
// a bare path, javascript:, any other scheme, an empty address, an address
// with a broken percent escape).
std::optional<QByteArray> AddressForShell(const std::string &Address, bool AllowMail = false);

// Why an address was not opened, for the user.
QString RefusedAddressText(const std::string &Address);

// What the user is told when no program on the system takes Address (an
// address as AddressForShell gives it).
QString NoProgramText(const QByteArray &Address);
