// Opening the files the command line names.

#include "cli/UserFiles.h"

#include "messages/FailureText.h"

#include <cerrno>
#include <cstddef>

bool OpenUserFile(const std::string &Path, bool Append, THandle &File, std::string &Problem)
{
    const TFileAction Action = Append ? TFileAction::Write : TFileAction::Read;
    const int Error = OpenUserPath(Path, Append, File);
    if (Error == 0)
        return true;
    Problem =
        Error == ENODEV ? "не обычный файл (канал или устройство)" : ErrorNumberText(Error, Action);
    return false;
}
