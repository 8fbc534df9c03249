#include "FuzzSupport.h"
#include "net/HTTPPlus.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    std::vector<std::string> Headers = HeaderLines(Bytes(Data, Size));
    if (Size == 0)
        Headers.clear();
    try
    {
        const int Code = HeaderResultCode(Headers);
        // Only three digits at characters 10 to 12 give a code.
        FUZZ_CHECK(Code >= 0 && Code <= 999);
        const std::string &First = Headers.front();
        FUZZ_CHECK(First.size() >= 10);
        for (std::size_t I = 9; I < First.size() && I < 12; ++I)
            FUZZ_CHECK(First[I] >= '0' && First[I] <= '9');
    }
    catch (const THeaderError &)
    {
    }
    return 0;
}
