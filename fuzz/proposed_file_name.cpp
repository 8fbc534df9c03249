#include "FuzzSupport.h"
#include "download/FileNames.h"
#include "text/Win1251.h"

#include <unistr.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
void Check(const std::string &Title)
{
    const std::string Name = ProposedFileName(Title, 1);
    const auto *Units = reinterpret_cast<const std::uint8_t *>(Name.data());
    FUZZ_CHECK(Name.size() >= 4 && Name.compare(Name.size() - 4, 4, ".mp3") == 0);
    FUZZ_CHECK(Name.size() <= static_cast<std::size_t>(MaxFileNameBytes));
    FUZZ_CHECK(Name.front() != '.');
    FUZZ_CHECK(u8_check(Units, Name.size()) == nullptr);
    for (std::size_t At = 0; At < Name.size();)
    {
        ucs4_t C = 0;
        At += static_cast<std::size_t>(u8_mbtouc(&C, Units + At, Name.size() - At));
        FUZZ_CHECK(C >= 0x20 && (C < 0x7F || C > 0x9F));
        FUZZ_CHECK(C > 0x7F || std::string_view("/\\:*?\"<>|").find(static_cast<char>(C)) ==
                                   std::string_view::npos);
    }
    // Never a folder of its own, nor one above.
    FUZZ_CHECK(Name != "." && Name != "..");
    // Nor a name Windows reads as a device or shortens.
    FUZZ_CHECK(PortableFileName(Name) == Name);
}
} // namespace

// A title as the playlist carries it (Windows-1251), and the same bytes as UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const std::string_view Input = Bytes(Data, Size);
    Check(FromWin1251(Input));
    Check(std::string(Input));
    return 0;
}
