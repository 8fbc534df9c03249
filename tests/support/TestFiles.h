#pragma once

// Files and folders as tests read and write them.

#include <filesystem>
#include <string>
#include <vector>

// The names in Folder, sorted, hidden ones included.
std::vector<std::string> FolderEntries(const std::filesystem::path &Folder);
std::string ReadFile(const std::filesystem::path &Path);
// False when the file could not be written whole.
bool WriteFile(const std::filesystem::path &Path, const std::string &Bytes);

// A fresh folder under the temporary directory, its name Prefix and six
// random letters; throws when none can be made.
std::filesystem::path MakeTemporaryFolder(const std::string &Prefix);

// A fresh folder under the temporary directory, removed with what it holds
// when the object goes.
class TTemporaryFolder
{
public:
    TTemporaryFolder();
    ~TTemporaryFolder();
    TTemporaryFolder(const TTemporaryFolder &) = delete;
    TTemporaryFolder &operator=(const TTemporaryFolder &) = delete;

    const std::filesystem::path &Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};
