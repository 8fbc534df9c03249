// Turning a track title into a visible file name the file system takes.

#include "download/FileNames.h"

#include "net/TextPlus.h"
#include "text/Utf8Cut.h"

#include <unictype.h>
#include <unistr.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace
{
bool CanStandInFileName(ucs4_t Code)
{
    // C0, DEL and C1 controls: a name must be readable in a listing.
    if (Code < 0x20 || (Code >= 0x7F && Code <= 0x9F))
        return false;
    switch (Code)
    {
    case U'/':
    case U'\\':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
        return false;
    default:
        return true;
    }
}

const std::uint8_t *Units(const std::string &Text)
{
    return reinterpret_cast<const std::uint8_t *>(Text.data());
}

ucs4_t CodeAt(const std::string &Text, std::size_t At)
{
    ucs4_t Code = 0;
    if (At < Text.size())
        u8_mbtouc(&Code, Units(Text) + At, Text.size() - At);
    return Code;
}

// Characters nobody sees (a soft hyphen, joiners, variation selectors) are
// left out, so that no name lists as ".mp3" and "song" and "song" with a soft
// hyphen are one name. A joiner between two pictographs stays: it draws them
// as one (a family of three).
bool IsInvisible(ucs4_t Code, ucs4_t Before, ucs4_t After)
{
    if (!uc_is_property_default_ignorable_code_point(Code))
        return false;
    return !(Code == 0x200D && uc_is_property_extended_pictographic(Before) &&
             uc_is_property_extended_pictographic(After));
}

// The length of the device name Name begins with, or 0. Windows opens the
// device for any name whose part before the first dot, less trailing blanks,
// is one of them: "nul.txt.mp3" is NUL.
std::size_t DeviceNameSize(std::string_view Name)
{
    std::string_view Base = Name.substr(0, Name.find('.'));
    while (Base.ends_with(' '))
        Base.remove_suffix(1);
    if (Base.size() < 3 || Base.size() > 5)
        return 0;
    std::string Upper(Base.substr(0, 3));
    for (char &C : Upper)
        C = C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
    const std::string_view Number = Base.substr(3);
    if (Number.empty())
        return Upper == "CON" || Upper == "PRN" || Upper == "AUX" || Upper == "NUL" ? 3 : 0;
    if (Upper != "COM" && Upper != "LPT")
        return 0;
    const bool Digit = Number.size() == 1 && Number[0] >= '1' && Number[0] <= '9';
    const bool Superscript = Number == "\u00b9" || Number == "\u00b2" || Number == "\u00b3";
    return Digit || Superscript ? Base.size() : 0;
}
// Text made a name: characters that cannot stand in one made "_", those
// nobody sees left out, a first "." made "_"; empty when nothing visible is
// left.
std::string VisibleStem(const std::string &Title)
{
    std::string Stem;
    Stem.reserve(Title.size());
    bool Blank = true;
    ucs4_t Before = 0;
    for (std::size_t At = 0; At < Title.size();)
    {
        ucs4_t Code = 0;
        At += static_cast<std::size_t>(u8_mbtouc(&Code, Units(Title) + At, Title.size() - At));
        if (IsInvisible(Code, Before, CodeAt(Title, At)))
            continue;
        Before = Code;
        Blank = Blank && uc_is_property_white_space(Code);
        if (!CanStandInFileName(Code))
            Code = U'_';
        std::uint8_t Encoded[6];
        const int Length = u8_uctomb(Encoded, Code, sizeof Encoded);
        Stem.append(reinterpret_cast<const char *>(Encoded), static_cast<std::size_t>(Length));
    }
    if (Blank)
        return {};
    if (Stem.front() == '.')
        Stem.front() = '_';
    return Stem;
}
} // namespace

std::string FileNameStem(const std::string &Title, int Number)
{
    std::string Stem = VisibleStem(Title);
    return Stem.empty() ? "Композиция " + std::to_string(Number) : Stem;
}

std::string ProposedPlaylistName(const std::string &DiaryName, const std::string &Blank)
{
    const std::string Stem = VisibleStem(DiaryName);
    return Stem.empty() ? Blank : FittedFileName(Stem, ".m3u8");
}

std::string PortableFileName(std::string Name)
{
    if (Name.ends_with('.') || Name.ends_with(' '))
        Name.back() = '_';
    if (const std::size_t Device = DeviceNameSize(Name); Device > 0)
        return Name.substr(0, Device) + '_' + Name.substr(Device);
    return Name;
}

std::string UnreservedFileName(std::string Name)
{
    constexpr std::string_view Partial = ".part";
    if (Name.size() < Partial.size())
        return Name;
    const std::string_view End = std::string_view(Name).substr(Name.size() - Partial.size());
    return EqualsNoCase(End, Partial) ? Name + '_' : Name;
}

std::string FittedFileName(const std::string &Stem, const std::string &Tail)
{
    // Cut first, then made portable and unreserved, so the cut cannot leave a
    // dot or a blank at the end; each "_" they add takes a byte of the stem.
    const std::size_t Room =
        Tail.size() < MaxFileNameBytes ? MaxFileNameBytes - Tail.size() : std::size_t{0};
    for (std::size_t Cut = Room;; --Cut)
    {
        std::string Name =
            UnreservedFileName(PortableFileName(std::string(CutAtCharacter(Stem, Cut)) + Tail));
        if (Name.size() <= MaxFileNameBytes || Cut == 0)
            return Name;
    }
}

std::string ProposedFileName(const std::string &Title, int Number)
{
    return FittedFileName(FileNameStem(Title, Number), ".mp3");
}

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
