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
