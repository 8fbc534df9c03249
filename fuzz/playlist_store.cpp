#include "FuzzSupport.h"
#include "search/PlaylistStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const std::string_view Input = Bytes(Data, Size);
    TPlaylistStore Store;
    Store.Load(std::string(Input));

    // The same split, written the plain way: up to the first NUL, CR LF, CR
    // and LF end a line, and an empty last line is no line.
    const std::string_view Text = Input.substr(0, Input.find('\0'));
    std::vector<std::string_view> Lines;
    std::size_t Start = 0;
    for (std::size_t I = 0; I < Text.size(); ++I)
    {
        if (Text[I] != '\r' && Text[I] != '\n')
            continue;
        Lines.push_back(Text.substr(Start, I - Start));
        if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
            ++I;
        Start = I + 1;
    }
    if (Start < Text.size())
        Lines.push_back(Text.substr(Start));

    FUZZ_CHECK(Store.Count() == static_cast<int>(Lines.size()));
    for (int I = 0; I < Store.Count(); ++I)
    {
        const std::string_view Line = Store.Line(I);
        FUZZ_CHECK(Line == Lines[static_cast<std::size_t>(I)]);
        FUZZ_CHECK(Line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    }
    FUZZ_CHECK(Store.Line(-1).empty() && Store.Line(Store.Count()).empty());

    // A second load replaces everything of the first.
    Store.Load("x\r\n");
    FUZZ_CHECK(Store.Count() == 1 && Store.Line(0) == "x");
    return 0;
}
