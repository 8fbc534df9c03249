// Shortening UTF-8 at a character boundary (libunistring's grapheme breaks).

#include "text/Utf8Cut.h"

#include <unigbrk.h>

#include <cstdint>
#include <vector>

std::string_view CutAtCharacter(std::string_view Text, std::size_t Limit)
{
    if (Text.size() <= Limit)
        return Text;
    std::vector<char> Breaks(Text.size());
    u8_grapheme_breaks(reinterpret_cast<const std::uint8_t *>(Text.data()), Text.size(),
                       Breaks.data());
    std::size_t Kept = Limit;
    while (Kept > 0 && !Breaks[Kept])
        --Kept;
    return Text.substr(0, Kept);
}
