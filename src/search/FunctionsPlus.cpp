// ReplaceEvery in one pass.

#include "search/FunctionsPlus.h"

#include <cstddef>
#include <stdexcept>

namespace
{
std::string ReplaceInOnePass(const std::string &Source, std::string_view Pattern,
                             std::string_view Replacement)
{
    std::string Result;
    Result.reserve(Source.size());
    std::size_t From = 0;
    for (auto Found = Source.find(Pattern); Found != std::string::npos;
         Found = Source.find(Pattern, From))
    {
        Result.append(Source, From, Found - From);
        Result.append(Replacement);
        From = Found + Pattern.size();
    }
    Result.append(Source, From);
    return Result;
}
} // namespace

std::string ReplaceEvery(std::string Source, std::string_view Pattern, std::string_view Replacement)
{
    if (Pattern.empty() || Source.find(Pattern) == std::string::npos)
        return Source;
    // Searching again from the start would never end here.
    if (Replacement.find(Pattern) != std::string_view::npos)
        return ReplaceInOnePass(Source, Pattern, Replacement);

    // The text is fed through Result one character at a time. Result never
    // holds the pattern, so the first occurrence in the whole text is the one
    // that Result ends with once its last character arrives. Its replacement
    // goes back in front of the unread text, to be read again with what
    // follows, exactly as a search from the first character would find it.
    std::string Result;
    Result.reserve(Source.size());
    std::string Pending; // replacement text still to read, last character first
    std::size_t Next = 0;
    // A longer replacement can meet its surroundings to make the pattern again
    // and again without end ("aab", "ab" -> "bbaa"): the text may grow this
    // far only.
    const std::size_t Limit = Source.size() * 256 + (1u << 20);
    while (!Pending.empty() || Next < Source.size())
    {
        if (!Pending.empty())
        {
            Result.push_back(Pending.back());
            Pending.pop_back();
        }
        else
            Result.push_back(Source[Next++]);
        if (Result.back() == Pattern.back() && std::string_view(Result).ends_with(Pattern))
        {
            Result.resize(Result.size() - Pattern.size());
            Pending.append(Replacement.rbegin(), Replacement.rend());
            if (Result.size() + Pending.size() + (Source.size() - Next) > Limit)
                throw std::length_error("ReplaceEvery: the text grows without end");
        }
    }
    return Result;
}
