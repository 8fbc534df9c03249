// Paths on Windows, where "\\" separates names as "/" does.

#include "platform/Paths.h"

#include <string>

std::size_t NameStart(const std::string &Path)
{
    const auto Separator = Path.find_last_of("/\\");
    return Separator == std::string::npos ? 0 : Separator + 1;
}
