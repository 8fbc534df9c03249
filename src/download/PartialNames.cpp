// The partial file's and its validator's names, cut to fit a folder.

#include "download/PartialNames.h"

#include "download/FileNames.h"
#include "platform/Paths.h"
#include "text/Utf8Cut.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace
{
constexpr std::string_view PartialSuffix = ".part";
constexpr std::string_view ValidatorSuffix = ".validator";
// The validator's name is the longest: a dot, the partial file's name and its suffix.
constexpr std::size_t MaxPartialName = MaxFileNameBytes - 1 - ValidatorSuffix.size();
constexpr std::size_t MaxWholeStem = MaxPartialName - PartialSuffix.size();
constexpr std::size_t HashSize = 16;

std::string NameHash(std::string_view Name)
{
    std::uint64_t Hash = 14695981039346656037ull; // FNV-1a
    for (const char Char : Name)
    {
        Hash ^= static_cast<unsigned char>(Char);
        Hash *= 1099511628211ull;
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string Text(HashSize, '0');
    for (std::size_t I = HashSize; I-- > 0; Hash >>= 4)
        Text[I] = Digits[Hash & 0xF];
    return Text;
}
} // namespace

std::string PartialFileName(const std::string &Name)
{
    if (Name.size() <= MaxWholeStem)
        return Name + std::string(PartialSuffix);
    // Cut the same way every time, so a later run finds the partial file again.
    return std::string(CutAtCharacter(Name, MaxWholeStem - 1 - HashSize)) + "~" + NameHash(Name) +
           std::string(PartialSuffix);
}

std::string ValidatorFileName(const std::string &PartialName)
{
    return "." + PartialName + std::string(ValidatorSuffix);
}

std::string ResumeFilePath(const std::string &TargetPath)
{
    const std::size_t Name = NameStart(TargetPath);
    return TargetPath.substr(0, Name) + PartialFileName(TargetPath.substr(Name));
}
