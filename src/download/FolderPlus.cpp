// The folder's rules: the walk to a target's folder, temporary files' names
// and their clean-up, the free space.

#include "download/FolderPlus.h"

#include "download/FileNames.h"
#include "net/TextPlus.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "text/Utf8Cut.h"

#include <cerrno>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace
{
constexpr std::string_view Marker = ".orvella-";
constexpr std::string_view Extension = ".part";
constexpr std::size_t TagSize = 6;
// Room for the dot, the marker, a pid, the tag and the extension.
constexpr std::size_t MaxStem =
    MaxFileNameBytes - 1 - Marker.size() - 10 - 1 - TagSize - Extension.size();

bool IsTagChar(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9');
}

} // namespace

std::string TempFileName(std::string_view TargetName, TProcessId Process, std::string_view Tag)
{
    std::string Name = ".";
    Name += CutAtCharacter(TargetName, MaxStem);
    Name += Marker;
    Name += std::to_string(Process);
    Name += '-';
    Name += Tag;
    Name += Extension;
    return Name;
}

std::optional<TProcessId> TempFileMaker(std::string_view Name)
{
    if (Name.size() < 1 + Marker.size() + 1 + 1 + TagSize + Extension.size() ||
        Name.front() != '.' || !Name.ends_with(Extension))
        return std::nullopt;
    Name.remove_suffix(Extension.size());
    const std::string_view Tag = Name.substr(Name.size() - TagSize);
    for (char C : Tag)
    {
        if (!IsTagChar(C))
            return std::nullopt;
    }
    Name.remove_suffix(TagSize);
    if (!Name.ends_with('-'))
        return std::nullopt;
    Name.remove_suffix(1);
    const std::size_t Start = Name.rfind(Marker);
    if (Start == std::string_view::npos || Start == 0)
        return std::nullopt;
    const std::string_view Digits = Name.substr(Start + Marker.size());
    const std::optional<std::int64_t> Process = DigitsNumber(Digits);
    if (!Process || *Process <= 0 || *Process > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<TProcessId>(*Process);
}

int RemoveStaleTempFiles(const THandle &Folder)
{
    const std::time_t Before =
        std::time(nullptr) -
        std::chrono::duration_cast<std::chrono::seconds>(StaleTempFileAge).count();
    const TProcessId Self = ThisProcess();
    // Listed first and removed after, so the listing never sees its own removals.
    std::vector<std::string> Stale;
    ListFolder(Folder,
               [&](const std::string &Name)
               {
                   const std::optional<TProcessId> Maker = TempFileMaker(Name);
                   if (!Maker || *Maker == Self)
                       return;
                   const std::optional<TEntryFacts> Facts = EntryFacts(Folder, Name);
                   if (Facts && Facts->OwnRegularFile && Facts->ModifiedTime <= Before &&
                       ProcessEnded(*Maker))
                       Stale.push_back(Name);
               });
    int Removed = 0;
    for (const std::string &Name : Stale)
    {
        if (RemoveFile(Folder, Name) == 0)
            ++Removed;
    }
    return Removed;
}

void RemoveStaleTempFilesOnce(const THandle &Folder)
{
    static std::mutex Lock;
    static std::set<TFileIdentity> Swept;
    TFileIdentity Identity;
    if (FileIdentityOf(Folder, Identity) != 0)
        return;
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        if (!Swept.insert(Identity).second)
            return;
    }
    RemoveStaleTempFiles(Folder);
}

int OpenTargetPlace(const std::string &TargetPath, const std::string &Within, TTargetPlace &Place)
{
    std::size_t TopSize = Within.size();
    if (Within.empty())
    {
        TopSize = NameStart(TargetPath);
    }
    else if (Within == "." && !TargetPath.starts_with("./") && !TargetPath.starts_with("/"))
    {
        TopSize = 0;
    }
    else if (!TargetPath.starts_with(Within) ||
             (TargetPath.size() > Within.size() && Within.back() != '/' &&
              TargetPath[Within.size()] != '/'))
    {
        return EINVAL;
    }
    const std::string Top = Within.empty() ? TargetPath.substr(0, TopSize) : Within;
    const std::vector<std::string> Names = PathComponents(TargetPath.substr(TopSize), true);
    if (Names.empty() || TargetPath.back() == '/')
        return TargetPath.empty() ? ENOENT : EISDIR;
    for (const std::string &Name : Names)
    {
        if (Name == "." || Name == "..")
            return EINVAL;
    }
    THandle Folder;
    if (const int Error = OpenFolder(Top, Folder); Error != 0)
        return Error;
    for (std::size_t I = 0; I + 1 < Names.size(); ++I)
    {
        THandle Inner;
        if (const int Error = OpenSubfolder(Folder, Names[I], true, Inner); Error != 0)
            return Error;
        Folder = std::move(Inner);
    }
    // Told before the transfer, not after it at the rename.
    if (Names.back().size() > NameLimit(Folder))
        return ENAMETOOLONG;
    Place.Folder = std::move(Folder);
    Place.Name = Names.back();
    return 0;
}

bool FitsFreeSpace(const THandle &File, std::int64_t Length)
{
    if (Length <= 0)
        return true;
    const std::optional<std::int64_t> Free = FreeSpace(File);
    return !Free || Length <= *Free;
}
