#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A broken promise is a crash, so libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(Condition)                                                                      \
    do                                                                                             \
    {                                                                                              \
        if (!(Condition))                                                                          \
        {                                                                                          \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #Condition, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

inline std::string_view Bytes(const std::uint8_t *Data, std::size_t Size)
{
    return {reinterpret_cast<const char *>(Data), Size};
}

// The input cut at its first NUL into two texts (the second empty without one).
inline std::pair<std::string, std::string> TwoTexts(std::string_view Input)
{
    const auto Nul = Input.find('\0');
    if (Nul == std::string_view::npos)
        return {std::string(Input), {}};
    return {std::string(Input.substr(0, Nul)), std::string(Input.substr(Nul + 1))};
}

// Lines as the client leaves them in Headers: no line ends.
inline std::vector<std::string> HeaderLines(std::string_view Input)
{
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    for (std::size_t I = 0; I <= Input.size(); ++I)
        if (I == Input.size() || Input[I] == '\n')
        {
            Lines.emplace_back(Input.substr(Start, I - Start));
            Start = I + 1;
        }
    return Lines;
}
