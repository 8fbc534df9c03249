// The peers' side of the program's promise: a file reaches its name only once
// its bytes are on disk. Runs a command that writes temporary files (curl
// -o NAME.part), then fsyncs each, renames it and fsyncs its folder.
//
//   bench_durable TEMP NAME [TEMP NAME...] -- PROGRAM ARGS...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace
{
bool Fsync(const std::string &Path, int Flags)
{
    const int File = open(Path.c_str(), Flags | O_CLOEXEC);
    if (File < 0)
        return false;
    const bool Done = fsync(File) == 0;
    return close(File) == 0 && Done;
}

std::string FolderOf(const std::string &Path)
{
    const auto Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string(".") : Path.substr(0, Slash + 1);
}
} // namespace

int main(int argc, char *argv[])
{
    std::vector<std::pair<std::string, std::string>> Files;
    int Index = 1;
    while (Index + 1 < argc && std::strcmp(argv[Index], "--") != 0)
    {
        Files.emplace_back(argv[Index], argv[Index + 1]);
        Index += 2;
    }
    if (Index >= argc - 1 || std::strcmp(argv[Index], "--") != 0)
    {
        std::fputs("usage: bench_durable TEMP NAME [TEMP NAME...] -- PROGRAM ARGS...\n", stderr);
        return 2;
    }
    pid_t Child = 0;
    if (posix_spawnp(&Child, argv[Index + 1], nullptr, nullptr, argv + Index + 1, environ) != 0)
    {
        std::perror(argv[Index + 1]);
        return 1;
    }
    int Status = 0;
    if (waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        return 1;
    std::set<std::string> Folders;
    for (const auto &[Temp, Name] : Files)
    {
        if (!Fsync(Temp, O_WRONLY) || std::rename(Temp.c_str(), Name.c_str()) != 0)
        {
            std::perror(Temp.c_str());
            return 1;
        }
        Folders.insert(FolderOf(Name));
    }
    for (const std::string &Folder : Folders)
    {
        if (!Fsync(Folder, O_RDONLY | O_DIRECTORY))
        {
            std::perror(Folder.c_str());
            return 1;
        }
    }
    return 0;
}
