#pragma once

// The temporary files a download writes beside its target: their names, the
// removal of those that ended runs left behind, and the last step that puts
// one under the target's name.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ".NAME.orvella-PID-TAG.part", the target's name shortened at a character
// boundary so the whole stays within a folder's name limit.
std::string TempFileName(std::string_view TargetName, pid_t Pid, std::string_view Tag);

// The process that made the file, when Name is one of TempFileName's.
std::optional<pid_t> TempFileMaker(std::string_view Name);

// How old a temporary file of an ended run must be before it is removed.
constexpr std::chrono::hours StaleTempFileAge{24};

// Removes from the folder open as FolderFd the temporary files that this
// user's ended runs left, untouched for StaleTempFileAge; nothing else. Gives how
// many went.
int RemoveStaleTempFiles(int FolderFd);

// Puts From under To, both in the folder open as FolderFd. Without Replace a
// file that stands under To is kept, and EEXIST given. Gives errno or 0.
int PlaceFile(int FolderFd, const std::string &From, const std::string &To, bool Replace);

// Whether Length more bytes fit into the free space of the file system that
// holds the file open as Fd; true when that cannot be told.
bool FitsFreeSpace(int Fd, std::int64_t Length);
