#pragma once

// The files the command line names (the batch file, the download archive):
// regular files only, opened without waiting.

#include "platform/Files.h"

#include <string>

// Opens Path to read, or with Append to read and add at its end (made when
// missing), so that no FIFO or device can make the open wait; anything but a
// regular file is refused. False with the reason in words in Problem.
bool OpenUserFile(const std::string &Path, bool Append, THandle &File, std::string &Problem);
