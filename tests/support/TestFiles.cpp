#include "support/TestFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>

std::vector<std::string> FolderEntries(const std::filesystem::path &Folder)
{
    std::vector<std::string> Names;
    for (const auto &Entry : std::filesystem::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::string ReadFile(const std::filesystem::path &Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(Stream)), {});
}

bool WriteFile(const std::filesystem::path &Path, const std::string &Bytes)
{
    std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
    Stream << Bytes;
    Stream.close();
    return Stream.good();
}
