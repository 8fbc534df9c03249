#pragma once

// ProposedFileName: the file name proposed for a track.

#include <string>
#include <vector>

// The most bytes a name takes in a folder (NAME_MAX of Linux file systems).
constexpr int MaxFileNameBytes = 255;

// Names are UTF-8, the file system's encoding; bytes of a title that are not
// UTF-8 become U+FFFD.

// The name proposed for track Number (from 1): its title with ".mp3",
// characters that cannot stand in a file name made "_", so a title can never
// point into another folder nor hide the file ("." first becomes "_"),
// characters nobody sees left out; an empty or blank title, or one of
// invisible characters only, gives «Композиция N.mp3». Long titles are shortened so the name
// fits the file system.
std::string ProposedFileName(const std::string &Title, int Number);

// The same name without ".mp3", not yet shortened.
std::string FileNameStem(const std::string &Title, int Number);

// Stem followed by Tail, Stem shortened at a character boundary so that the
// whole takes at most MaxFileNameBytes.
std::string FittedFileName(const std::string &Stem, const std::string &Tail);

// The one split of a template or a path: its components between "/", empty
// ones too unless SkipEmpty.
std::vector<std::string> PathComponents(const std::string &Path, bool SkipEmpty);
