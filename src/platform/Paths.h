#pragma once

// Paths as UTF-8 text.

#include <cstddef>
#include <filesystem>
#include <string>

// A path of UTF-8 text as the standard library takes it (a narrow string
// would be read in the ANSI code page on Windows), and back.
inline std::filesystem::path PathOf(const std::string &Utf8)
{
    return std::filesystem::path(std::u8string(Utf8.begin(), Utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path &Path)
{
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

// Whether anything stands under Path, a link itself (not followed) included.
bool PathExists(const std::string &Path);
// Makes the folder Path and each missing folder on its way (links followed:
// the path is the user's); "" is the current folder. 0, or an errno.
int MakeFolderPath(const std::string &Path);
// What Path names, a link followed.
enum class TPathKind
{
    Nothing,
    Folder,
    Other, // a file, a device, or what cannot be told
};
TPathKind PathKind(const std::string &Path);

// Where the last name of Path starts: just after its last separator ("/",
// and on Windows "\\" too), or 0 when it has none.
std::size_t NameStart(const std::string &Path);
