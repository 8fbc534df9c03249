#pragma once

// AttributeValue: an attribute's value in a playlist line.

#include <string>
#include <string_view>

// The value of attribute Name in Line: Name standing as an attribute name (at
// the start of the line or after a blank, a tab or "<", directly followed by
// =") up to the next double quote. Empty when there is none or no closing quote.
std::string AttributeValue(std::string_view Line, std::string_view Name);
