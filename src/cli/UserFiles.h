#pragma once

// The files the command line names (the batch file, the download archive):
// regular files only, opened without waiting.

#include <string>

// Opens Path with Flags (O_RDONLY, or O_RDWR | O_CREAT | O_APPEND) so that no
// FIFO or device can make the open wait; anything but a regular file is
// closed again. The descriptor, or -1 with the reason in words in Problem.
int OpenUserFile(const std::string &Path, int Flags, std::string &Problem);

// Everything left to read from Fd; false, with errno in ErrorNumber, on a
// read error.
bool ReadAllFrom(int Fd, std::string &Bytes, int &ErrorNumber);
