// The path questions that read the same on both systems: the standard
// library asks each system in its own terms (PathOf gives it UTF-8 as such).

#include "platform/Paths.h"

#include <cerrno>
#include <system_error>

namespace
{
// An errno for the platform's face: the standard library's Windows errors
// come in the system's own numbers.
int ErrnoOf(const std::error_code &Error)
{
    if (!Error)
        return 0;
    const std::error_condition Condition = Error.default_error_condition();
    return Condition.category() == std::generic_category() ? Condition.value() : EIO;
}
} // namespace

bool PathExists(const std::string &Path)
{
    std::error_code Error;
    return std::filesystem::exists(std::filesystem::symlink_status(PathOf(Path), Error));
}

int MakeFolderPath(const std::string &Path)
{
    if (Path.empty())
        return 0;
    std::error_code Error;
    std::filesystem::create_directories(PathOf(Path), Error);
    return ErrnoOf(Error);
}

TPathKind PathKind(const std::string &Path)
{
    std::error_code Error;
    const auto Status = std::filesystem::status(PathOf(Path), Error);
    if (!std::filesystem::exists(Status))
        return TPathKind::Nothing;
    return std::filesystem::is_directory(Status) ? TPathKind::Folder : TPathKind::Other;
}
