#include "support/TestFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>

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

TTemporaryFolder::TTemporaryFolder()
{
    std::string Template =
        (std::filesystem::temp_directory_path() / "orvella-test.XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr)
        throw std::runtime_error("cannot make a folder in " + Template);
    FPath = Template;
}

TTemporaryFolder::~TTemporaryFolder()
{
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
}
