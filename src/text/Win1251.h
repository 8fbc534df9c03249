#pragma once

// The Windows-1251 codec between the service's bytes and display text.

#include <QString>

#include <string>
#include <string_view>

// The service speaks Windows-1251. These are the only places where its bytes
// become display text and back.
QString FromWin1251(std::string_view Bytes);
// Characters that Windows-1251 cannot hold become "?".
std::string ToWin1251(const QString &Text);
