#include "FuzzSupport.h"
#include "search/XMLPlus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The first byte tells how long the name is; the name and the line follow.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    if (Size == 0)
        return 0;
    const std::string_view Input = Bytes(Data + 1, Size - 1);
    const std::size_t NameSize = std::min<std::size_t>(Data[0] % 16, Input.size());
    const std::string_view Name = Input.substr(0, NameSize);
    const std::string_view Line = Input.substr(NameSize);
    const std::string Value = AttributeValue(Line, Name);

    FUZZ_CHECK(Value.find('"') == std::string::npos);
    if (!Value.empty())
    {
        // It stood in the line as name="value".
        const std::string Whole = std::string(Name) + "=\"" + Value + "\"";
        FUZZ_CHECK(Line.find(Whole) != std::string_view::npos);
    }
    return 0;
}
