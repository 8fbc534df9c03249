#pragma once

// The folder's rules: where a target's folder is opened from, the names of
// the temporary files a download writes beside its target, the removal of
// those that ended runs left behind, and the free space a file must fit.

#include "platform/Files.h"
#include "platform/Processes.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ".NAME.orvella-PID-TAG.part", the target's name shortened at a character
// boundary so the whole stays within a folder's name limit.
std::string TempFileName(std::string_view TargetName, TProcessId Process, std::string_view Tag);

// The process that made the file, when Name is one of TempFileName's.
std::optional<TProcessId> TempFileMaker(std::string_view Name);

// How old a temporary file of an ended run must be before it is removed.
constexpr std::chrono::hours StaleTempFileAge{24};

// Removes from Folder the temporary files that this user's ended runs left,
// untouched for StaleTempFileAge; nothing else. Gives how many went.
int RemoveStaleTempFiles(const THandle &Folder);

// RemoveStaleTempFiles, the first time this process writes into Folder; the
// listing of a large folder is paid once a run, not once a download.
void RemoveStaleTempFilesOnce(const THandle &Folder);

// The folder a target goes into, open, and the target's name in it.
struct TTargetPlace
{
    THandle Folder;
    std::string Name;
};

// Opens the folder of TargetPath. Within is a folder the user named, which
// TargetPath lies in or under: it is opened as named, and each folder below
// it is walked from the one above without following a link (ELOOP) and made
// when missing, so no name leaves it; Within "." takes a relative TargetPath
// as lying under the current folder. Within "" is the target's own folder,
// which must exist. Gives errno; ENAMETOOLONG for a name the folder cannot
// hold.
int OpenTargetPlace(const std::string &TargetPath, const std::string &Within, TTargetPlace &Place);

// Whether Length more bytes fit into the free space of the file system that
// holds File; true when that cannot be told.
bool FitsFreeSpace(const THandle &File, std::int64_t Length);
