// Track choice and the template's checks for the terminal program.

#include "cli/TrackFiles.h"

#include <set>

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

std::optional<std::vector<int>> ChosenTracks(const std::vector<int> &Asked, bool All, int Count)
{
    std::vector<int> Chosen;
    if (All || Asked.empty())
    {
        for (int N = 1; N <= Count; ++N)
            Chosen.push_back(N);
        return Chosen;
    }
    std::set<int> Seen;
    for (int N : Asked)
    {
        if (N < 1 || N > Count)
            return std::nullopt;
        if (Seen.insert(N).second)
            Chosen.push_back(N);
    }
    return Chosen;
}
