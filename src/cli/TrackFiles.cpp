// Track choice and file names for the terminal program.

#include "cli/TrackFiles.h"

#include "download/FileNames.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

namespace
{
// A field's text or a template's component as a piece of a name: the window's
// cleaning, so no field can add a folder or hide the file.
std::string CleanComponent(const std::string &Text, int Number)
{
    return Text.empty() ? std::string() : FileNameStem(Text, Number);
}

// Where " (2)" goes: before the last dot, unless the name starts with it.
std::size_t StemEnd(const std::string &Name)
{
    const std::size_t Dot = Name.rfind('.');
    return Dot != std::string::npos && Dot > 0 ? Dot : Name.size();
}

// A component longer than the file system takes loses the end of its stem.
std::string FitComponent(const std::string &Name)
{
    return FittedFileName(Name.substr(0, StemEnd(Name)), Name.substr(StemEnd(Name)));
}

std::string Field(const std::string &Name, const TTrackFields &Fields)
{
    if (Name == "n")
    {
        const int Width = static_cast<int>(std::to_string(Fields.Count).size());
        char Number[32];
        std::snprintf(Number, sizeof Number, "%0*d", Width, Fields.Number);
        return Number;
    }
    if (Name == "title")
        return FileNameStem(Fields.Title, Fields.Number);
    if (Name == "uploader")
        return Fields.Uploader;
    if (Name == "journal")
        return Fields.Journal;
    return {};
}

bool KnownField(const std::string &Name)
{
    return Name == "n" || Name == "title" || Name == "uploader" || Name == "journal";
}

// The one split of a template or a path: its components between "/", empty
// ones too unless SkipEmpty.
std::vector<std::string> PathComponents(const std::string &Path, bool SkipEmpty)
{
    std::vector<std::string> Components;
    std::size_t From = 0;
    for (;;)
    {
        const std::size_t At = Path.find('/', From);
        std::string Component = Path.substr(From, At == std::string::npos ? At : At - From);
        if (!(SkipEmpty && Component.empty()))
            Components.push_back(std::move(Component));
        if (At == std::string::npos)
            return Components;
        From = At + 1;
    }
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

std::optional<std::string> ExpandTemplate(const std::string &Template, const TTrackFields &Fields)
{
    std::string Path;
    for (const std::string &Component : PathComponents(Template, true))
    {
        std::string Expanded;
        for (std::size_t I = 0; I < Component.size(); ++I)
        {
            const std::size_t Close =
                Component[I] == '{' ? Component.find('}', I) : std::string::npos;
            if (Close == std::string::npos)
            {
                Expanded += Component[I];
                continue;
            }
            Expanded += CleanComponent(Field(Component.substr(I + 1, Close - I - 1), Fields),
                                       Fields.Number);
            I = Close;
        }
        // A field that is empty leaves no empty folder name behind.
        Expanded = Expanded.empty() ? std::string("_")
                                    : FitComponent(CleanComponent(Expanded, Fields.Number));
        if (Expanded == "." || Expanded == "..")
            return std::nullopt;
        Path += (Path.empty() ? "" : "/") + Expanded;
    }
    if (Path.empty())
        return std::nullopt;
    return Path;
}

namespace
{
std::uint64_t PathKey(const std::string &Path)
{
    const std::uint64_t Key = std::hash<std::string>{}(Path);
    return Key == 0 ? 1 : Key;
}
} // namespace

bool TNameBook::Take(const std::string &Path)
{
    if ((FTakenCount + 1) * 10 > FTaken.size() * 7)
    {
        std::vector<std::uint64_t> Old(std::max<std::size_t>(1024, FTaken.size() * 2));
        Old.swap(FTaken);
        for (const std::uint64_t Key : Old)
        {
            if (Key == 0)
                continue;
            std::size_t Slot = Key & (FTaken.size() - 1);
            while (FTaken[Slot] != 0)
                Slot = (Slot + 1) & (FTaken.size() - 1);
            FTaken[Slot] = Key;
        }
    }
    const std::uint64_t Key = PathKey(Path);
    for (std::size_t Slot = Key & (FTaken.size() - 1);; Slot = (Slot + 1) & (FTaken.size() - 1))
    {
        if (FTaken[Slot] == Key)
            return false;
        if (FTaken[Slot] == 0)
        {
            FTaken[Slot] = Key;
            ++FTakenCount;
            return true;
        }
    }
}

std::string TNameBook::Claim(const std::string &Path)
{
    if (Take(Path))
        return Path;
    const std::string Name = PathComponents(Path, false).back();
    const std::string Folder = Path.substr(0, Path.size() - Name.size());
    const std::string Stem = Name.substr(0, StemEnd(Name));
    const std::string Tail = Name.substr(StemEnd(Name));
    int &Next = FNext[PathKey(Path)];
    if (Next < 2)
        Next = 2;
    for (;; ++Next)
    {
        // The number stays whole; the name gives way to it.
        const std::string Candidate =
            Folder + FittedFileName(Stem, " (" + std::to_string(Next) + ")" + Tail);
        if (Take(Candidate))
        {
            ++Next;
            return Candidate;
        }
    }
}

std::vector<std::optional<std::string>> TrackFileNames(const std::string &Template,
                                                       const std::vector<TTrackFields> &Tracks,
                                                       TNameBook &Book,
                                                       const std::atomic<bool> *CancelFlag)
{
    std::vector<std::optional<std::string>> Names;
    Names.reserve(Tracks.size());
    for (const TTrackFields &Track : Tracks)
    {
        if (CancelFlag != nullptr && Names.size() % 256 == 0 && CancelFlag->load())
            break;
        const std::optional<std::string> Name = ExpandTemplate(Template, Track);
        Names.push_back(Name ? std::optional(Book.Claim(*Name)) : std::nullopt);
    }
    return Names;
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

std::optional<TTrackRange> TrackRangeItem(std::string_view Item)
{
    const std::size_t Dash = Item.find('-');
    const auto First = TrackNumber(Item.substr(0, Dash));
    if (!First)
        return std::nullopt;
    if (Dash == std::string_view::npos)
        return TTrackRange{*First, *First};
    if (Dash + 1 == Item.size())
        return TTrackRange{*First, 0};
    const auto Last = TrackNumber(Item.substr(Dash + 1));
    if (!Last || *Last < *First)
        return std::nullopt;
    return TTrackRange{*First, *Last};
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

std::string TrackPath(const std::string &Folder, const std::string &RelativePath)
{
    const std::string &Name = RelativePath;
    if (Folder.empty())
        return Name;
    if (Folder.back() == '/')
        return Folder + Name;
    return Folder + "/" + Name;
}
