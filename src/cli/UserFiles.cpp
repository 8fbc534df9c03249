// Opening the files the command line names.

#include "cli/UserFiles.h"

#include "messages/FailureText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

int OpenUserFile(const std::string &Path, int Flags, std::string &Problem)
{
    const TFileAction Action = (Flags & O_CREAT) != 0 ? TFileAction::Write : TFileAction::Read;
    // O_NONBLOCK: opening a FIFO nobody writes to would wait for good.
    const int Fd = ::open(Path.c_str(), Flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (Fd < 0)
    {
        Problem = ErrorNumberText(errno, Action);
        return -1;
    }
    struct stat Info = {};
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode))
    {
        Problem = S_ISDIR(Info.st_mode) ? ErrorNumberText(EISDIR, Action)
                                        : "не обычный файл (канал или устройство)";
        ::close(Fd);
        return -1;
    }
    ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    return Fd;
}

bool ReadAllFrom(int Fd, std::string &Bytes, int &ErrorNumber)
{
    char Block[65536];
    for (;;)
    {
        const ssize_t Got = ::read(Fd, Block, sizeof Block);
        if (Got == 0)
            return true;
        if (Got < 0)
        {
            if (errno == EINTR)
                continue;
            ErrorNumber = errno;
            return false;
        }
        Bytes.append(Block, static_cast<std::size_t>(Got));
    }
}
