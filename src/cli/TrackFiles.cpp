// Track choice and the template's checks for the terminal program.

#include "cli/TrackFiles.h"

#include <cstddef>
#include <set>
#include <string_view>

namespace
{
bool KnownField(const std::string &Name)
{
    return Name == "n" || Name == "title" || Name == "uploader" || Name == "journal";
}
} // namespace

std::optional<std::string> TemplateProblem(const std::string &Template)
{
    if (Template.empty())
        return "пустой шаблон имени";
    if (Template.front() == '/')
        return "шаблон должен задавать путь внутри папки -P, без «/» в начале";
    if (Template.back() == '/')
        return "шаблон не может кончаться на «/»";
    for (const std::string &Component : PathComponents(Template, false))
    {
        if (Component == "." || Component == "..")
            return "«" + Component + "» в шаблоне выводит за папку -P";
    }
    for (std::size_t I = 0; I < Template.size(); ++I)
    {
        if (Template[I] == '}')
            return "«}» без «{»";
        if (Template[I] != '{')
            continue;
        const std::size_t Close = Template.find('}', I);
        if (Close == std::string::npos)
            return "«{» без «}»";
        const std::string Name = Template.substr(I + 1, Close - I - 1);
        if (!KnownField(Name))
            return "неизвестное поле {" + Name + "}; есть {n}, {title}, {uploader}, {journal}";
        I = Close;
    }
    return std::nullopt;
}

namespace
{
// A track number of at most nine digits, so that no sum of them overflows.
std::optional<int> TrackNumber(std::string_view Text)
{
    if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != Text.npos)
        return std::nullopt;
    int Number = 0;
    for (const char Digit : Text)
        Number = Number * 10 + (Digit - '0');
    return Number;
}

// "A-B" as its two numbers in the order written, whichever is larger;
// nothing for any other item.
std::optional<TTrackRange> NumberPair(std::string_view Item)
{
    const std::size_t Dash = Item.find('-');
    if (Dash == std::string_view::npos)
        return std::nullopt;
    const auto First = TrackNumber(Item.substr(0, Dash));
    const auto Last = TrackNumber(Item.substr(Dash + 1));
    if (!First || !Last)
        return std::nullopt;
    return TTrackRange{*First, *Last};
}

std::optional<TTrackRange> TrackRangeItem(std::string_view Item)
{
    if (const auto Number = TrackNumber(Item))
        return TTrackRange{*Number, *Number};
    if (Item.ends_with('-'))
    {
        const auto First = TrackNumber(Item.substr(0, Item.size() - 1));
        if (!First)
            return std::nullopt;
        return TTrackRange{*First, 0};
    }
    const auto Range = NumberPair(Item);
    if (!Range || Range->Last < Range->First)
        return std::nullopt;
    return Range;
}
} // namespace

std::optional<std::vector<TTrackRange>> ParseTrackRanges(const std::string &Text,
                                                         std::string &BadItem)
{
    std::vector<TTrackRange> Ranges;
    for (std::size_t Start = 0; Start <= Text.size();)
    {
        std::size_t Comma = Text.find(',', Start);
        if (Comma == std::string::npos)
            Comma = Text.size();
        const std::string Item = Text.substr(Start, Comma - Start);
        const auto Range = TrackRangeItem(Item);
        if (!Range)
        {
            BadItem = Item;
            return std::nullopt;
        }
        Ranges.push_back(*Range);
        Start = Comma + 1;
    }
    return Ranges;
}

std::optional<TTrackRange> BackwardsRange(const std::string &Item)
{
    const auto Range = NumberPair(Item);
    if (!Range || Range->Last >= Range->First)
        return std::nullopt;
    return Range;
}

std::optional<int> FirstWrongTrack(const std::vector<TTrackRange> &Asked, int Count)
{
    for (const TTrackRange &Range : Asked)
    {
        if (Range.First < 1 || Range.First > Count)
            return Range.First;
        if (Range.Last > Count)
            return Range.Last;
    }
    return std::nullopt;
}

std::optional<std::vector<int>> ChosenTracks(const std::vector<TTrackRange> &Asked, bool All,
                                             int Count)
{
    std::vector<int> Chosen;
    if (All || Asked.empty())
    {
        Chosen.reserve(static_cast<std::size_t>(Count));
        for (int N = 1; N <= Count; ++N)
            Chosen.push_back(N);
        return Chosen;
    }
    if (FirstWrongTrack(Asked, Count))
        return std::nullopt;
    // One bit a track: "1-,1-,1-" costs no more than "1-".
    std::vector<bool> Seen(static_cast<std::size_t>(Count) + 1);
    for (const TTrackRange &Range : Asked)
    {
        const int Last = Range.Last == 0 ? Count : Range.Last;
        for (int N = Range.First; N <= Last; ++N)
        {
            if (!Seen[static_cast<std::size_t>(N)])
            {
                Seen[static_cast<std::size_t>(N)] = true;
                Chosen.push_back(N);
            }
        }
    }
    return Chosen;
}
