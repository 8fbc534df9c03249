// Finding an attribute's value in a playlist line.

#include "search/XMLPlus.h"

#include <cstddef>

namespace
{
bool StandsAsName(std::string_view Line, std::size_t Pos, std::string_view Name)
{
    if (Line.compare(Pos, Name.size(), Name) != 0)
        return false;
    if (Pos > 0 && Line[Pos - 1] != ' ' && Line[Pos - 1] != '\t' && Line[Pos - 1] != '<')
        return false;
    return Line.compare(Pos + Name.size(), 2, "=\"") == 0;
}
} // namespace

// The line is read left to right; every =" opens a value that runs to the next
// double quote, and a name inside a value is text, not a name. So in
// title="a file="x" b" file="y" the file asked for is y: the inner file= lies
// inside the title's value, which that line closes right after it.
std::string AttributeValue(std::string_view Line, std::string_view Name)
{
    if (Name.empty())
        return {};
    std::size_t Pos = 0;
    while (Pos < Line.size())
    {
        if (StandsAsName(Line, Pos, Name))
        {
            std::size_t Start = Pos + Name.size() + 2;
            auto Close = Line.find('"', Start);
            if (Close == std::string_view::npos)
                return {};
            return std::string(Line.substr(Start, Close - Start));
        }
        if (Line.compare(Pos, 2, "=\"") == 0)
        {
            auto Close = Line.find('"', Pos + 2);
            if (Close == std::string_view::npos)
                return {};
            Pos = Close + 1;
            continue;
        }
        ++Pos;
    }
    return {};
}
