#include "support/TestFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

std::vector<std::string> FolderEntries(const std::filesystem::path &Folder)
{
    std::vector<std::string> Names;
    for (const auto &Entry : std::filesystem::directory_iterator(Folder))
    {
        // UTF-8 on every system (string() is the ANSI code page on Windows).
        const std::u8string Name = Entry.path().filename().u8string();
        Names.emplace_back(Name.begin(), Name.end());
    }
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

std::filesystem::path MakeTemporaryFolder(const std::string &Prefix)
{
    // As mkdtemp does, which not every system has: a random name, made only when new.
    static constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device Random;
    const std::filesystem::path Base = std::filesystem::temp_directory_path();
    for (int Attempt = 0; Attempt < 100; ++Attempt)
    {
        std::string Name = Prefix;
        for (int I = 0; I < 6; ++I)
            Name += Alphabet[Random() % (sizeof Alphabet - 1)];
        std::error_code Error;
        if (std::filesystem::create_directory(Base / Name, Error))
            return Base / Name;
        if (Error)
            break;
    }
    throw std::runtime_error("cannot make a folder in " + Base.string());
}

TTemporaryFolder::TTemporaryFolder() : FPath(MakeTemporaryFolder("orvella-test.")) {}

TTemporaryFolder::~TTemporaryFolder()
{
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
}
