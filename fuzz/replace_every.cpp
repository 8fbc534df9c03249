#include "FuzzSupport.h"
#include "search/FunctionsPlus.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
// Replace the first occurrence, search again from the start, until none is
// left; gives up (nullopt) after Limit rounds.
std::optional<std::string> Plainly(std::string Text, const std::string &Pattern,
                                   const std::string &Replacement, int Limit)
{
    for (int Round = 0; Round < Limit; ++Round)
    {
        const auto Found = Text.find(Pattern);
        if (Found == std::string::npos)
            return Text;
        Text.replace(Found, Pattern.size(), Replacement);
        if (Text.size() > (1u << 14))
            return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

// Source, pattern and replacement, cut at NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    auto [Source, Rest] = TwoTexts(Bytes(Data, Size));
    auto [Pattern, Replacement] = TwoTexts(Rest);
    std::string Result;
    try
    {
        Result = ReplaceEvery(Source, Pattern, Replacement);
    }
    catch (const std::length_error &)
    {
        // Only where searching again really goes on and on.
        FUZZ_CHECK(Replacement.size() > Pattern.size());
        FUZZ_CHECK(!Plainly(Source, Pattern, Replacement, 2048));
        return 0;
    }

    if (Pattern.empty())
    {
        FUZZ_CHECK(Result == Source);
        return 0;
    }
    if (Replacement.find(Pattern) != std::string::npos)
        return 0; // replaced once over, by design: a search again would never end
    FUZZ_CHECK(Result.find(Pattern) == std::string::npos);
    if (auto Expected = Plainly(Source, Pattern, Replacement, 2048))
        FUZZ_CHECK(Result == *Expected);
    return 0;
}
