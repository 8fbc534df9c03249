#pragma once

// A tmpfs of a few kibibytes mounted on a folder, to make a disk that fills
// up: mounted privately for the calling thread (a mount namespace of its
// own, so nothing else sees it) and unmounted whenever the object goes, the
// test's early returns and failed assertions included. Where the machine
// does not allow it (no CAP_SYS_ADMIN), Mounted() is false and Why() tells
// why; tests then skip:
//     TTinyTmpfs Small(Path("small"), "64k");
//     if (!Small.Mounted())
//         GTEST_SKIP() << Small.Why();

#include <string>

class TTinyTmpfs
{
public:
    // Makes Folder when it is missing; Size as tmpfs's size= takes it.
    TTinyTmpfs(std::string Folder, const std::string &Size);
    ~TTinyTmpfs();
    TTinyTmpfs(const TTinyTmpfs &) = delete;
    TTinyTmpfs &operator=(const TTinyTmpfs &) = delete;

    bool Mounted() const { return FMounted; }
    const std::string &Why() const { return FWhy; }
    const std::string &Folder() const { return FFolder; }

private:
    std::string FFolder;
    bool FMounted = false;
    std::string FWhy;
};
