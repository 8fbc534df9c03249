#pragma once

// The Windows-1251 codec between the service's bytes and display text.

#include <string>
#include <string_view>

// The service speaks Windows-1251. These are the only places where its bytes
// become display text (UTF-8) and back.
std::string FromWin1251(std::string_view Bytes);
// Characters that Windows-1251 cannot hold become the substitute byte 0x1A;
// invisible format characters (joiners, direction marks, variation
// selectors) are left out. Bytes that are not UTF-8 become 0x1A as well.
std::string ToWin1251(std::string_view Text);
