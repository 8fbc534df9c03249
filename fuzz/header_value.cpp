#include "FuzzSupport.h"
#include "net/HTTPPlus.h"
#include "net/TextPlus.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The first line names the header; the rest are the response's lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    std::vector<std::string> Lines = HeaderLines(Bytes(Data, Size));
    const std::string Name = Lines.front();
    Lines.erase(Lines.begin());
    const std::string Value = HeaderValue(Lines, Name);

    // The same rule, written the plain way.
    std::string Expected;
    for (std::size_t I = 1; I < Lines.size(); ++I)
    {
        const auto Colon = Lines[I].find(':');
        if (Colon == std::string::npos || Colon != Name.size())
            continue;
        bool Same = true;
        for (std::size_t C = 0; C < Colon; ++C)
            Same = Same && LowerASCII(Lines[I][C]) == LowerASCII(Name[C]);
        if (Same)
            Expected = std::string(Trimmed(std::string_view(Lines[I]).substr(Colon + 1)));
    }
    FUZZ_CHECK(Value == Expected);
    FUZZ_CHECK(Value.empty() || (Value.front() != ' ' && Value.front() != '\t' &&
                                 Value.back() != ' ' && Value.back() != '\t'));
    return 0;
}
