// File names of a playlist's tracks from a template.

#include "download/TrackNames.h"

#include "download/FileNames.h"

#include <unicase.h>
#include <unistr.h>

#include <algorithm>
#include <cstdint>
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
} // namespace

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
// One component as a file system that ignores case compares it: a character
// at a time by a one-to-one table, as Windows's upper-case table does ("ß" is
// no "ss" there, so "Straße" and "STRASSE" are two files). Each character
// goes by its upper case, then by that one's lower case, so what Windows's
// table or Unicode's simple folding takes as one ("ı" and "I", "ẞ" and "ß")
// is one here too; the same in every locale, no normalization (NTFS and FAT
// keep "é" and "e" with an accent apart).
void AppendFolded(std::string &Out, std::string_view Component)
{
    if (std::all_of(Component.begin(), Component.end(),
                    [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
    {
        for (const char C : Component)
            Out += C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
        return;
    }
    const auto *Units = reinterpret_cast<const std::uint8_t *>(Component.data());
    if (u8_check(Units, Component.size()) != nullptr)
    {
        Out += Component; // not UTF-8: compared as it stands
        return;
    }
    for (std::size_t At = 0; At < Component.size();)
    {
        ucs4_t Code = 0;
        At += static_cast<std::size_t>(u8_mbtouc_unsafe(&Code, Units + At, Component.size() - At));
        std::uint8_t Encoded[6];
        const int Length = u8_uctomb(Encoded, uc_tolower(uc_toupper(Code)), sizeof Encoded);
        Out.append(reinterpret_cast<const char *>(Encoded), static_cast<std::size_t>(Length));
    }
}

// "Эхо.mp3" and "ЭХО.mp3" are one file on Windows and on a FAT or NTFS disk
// anywhere, so they are one path here, and so are the folders on the way.
std::uint64_t PathKey(const std::string &Path)
{
    std::string Folded;
    Folded.reserve(Path.size());
    const std::string_view Text = Path;
    for (std::size_t From = 0;;)
    {
        const std::size_t At = Text.find('/', From);
        AppendFolded(Folded, Text.substr(From, At == std::string_view::npos ? At : At - From));
        if (At == std::string_view::npos)
            break;
        Folded += '/';
        From = At + 1;
    }
    const std::uint64_t Key = std::hash<std::string>{}(Folded);
    return Key == 0 ? 1 : Key;
}
} // namespace

bool TNameBook::Take(std::uint64_t Key)
{
    if ((FTakenCount + 1) * 10 > FTaken.size() * 7)
    {
        std::vector<std::uint64_t> Old(std::max<std::size_t>(1024, FTaken.size() * 2));
        Old.swap(FTaken);
        for (const std::uint64_t Kept : Old)
        {
            if (Kept == 0)
                continue;
            std::size_t Slot = Kept & (FTaken.size() - 1);
            while (FTaken[Slot] != 0)
                Slot = (Slot + 1) & (FTaken.size() - 1);
            FTaken[Slot] = Kept;
        }
    }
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
    const std::uint64_t Key = PathKey(Path);
    if (Take(Key))
        return Path;
    const std::string Name = PathComponents(Path, false).back();
    const std::string Folder = Path.substr(0, Path.size() - Name.size());
    const std::string Stem = Name.substr(0, StemEnd(Name));
    const std::string Tail = Name.substr(StemEnd(Name));
    int &Next = FNext[Key];
    if (Next < 2)
        Next = 2;
    for (;; ++Next)
    {
        // The number stays whole; the name gives way to it.
        const std::string Candidate =
            Folder + FittedFileName(Stem, " (" + std::to_string(Next) + ")" + Tail);
        if (Take(PathKey(Candidate)))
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

std::string TrackPath(const std::string &Folder, const std::string &RelativePath)
{
    const std::string &Name = RelativePath;
    if (Folder.empty())
        return Name;
    if (Folder.back() == '/')
        return Folder + Name;
    return Folder + "/" + Name;
}
