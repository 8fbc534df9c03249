#include "TinyTmpfs.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

TTinyTmpfs::TTinyTmpfs(std::string Folder, const std::string &Size) : FFolder(std::move(Folder))
{
    std::error_code Error;
    std::filesystem::create_directories(FFolder, Error);
    const char *Step = nullptr;
    if (Error)
    {
        FWhy = "cannot make " + FFolder + ": " + Error.message();
        return;
    }
    // The mounts made from here on stay in this thread's namespace.
    if (::unshare(CLONE_NEWNS) != 0)
        Step = "unshare";
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        Step = "a private /";
    else if (::mount("tmpfs", FFolder.c_str(), "tmpfs", 0, ("size=" + Size).c_str()) != 0)
        Step = "mount";
    if (Step != nullptr)
        FWhy =
            std::string("cannot mount a small tmpfs here (") + Step + "): " + std::strerror(errno);
    else
        FMounted = true;
}

TTinyTmpfs::~TTinyTmpfs()
{
    // Lazily, should a file there still be open.
    if (FMounted)
        ::umount2(FFolder.c_str(), MNT_DETACH);
}
