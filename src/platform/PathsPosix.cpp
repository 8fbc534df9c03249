// Paths on POSIX systems.

#include "platform/Paths.h"

#include <string>

// Steps one past the last slash: "a/b" gives 2, "a/" too.
std::size_t NameStart(const std::string &Path)
{
    const auto Separator = Path.rfind('/');
    return Separator == std::string::npos ? 0 : Separator + 1;
}
