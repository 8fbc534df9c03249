#pragma once

// ProposedFileName: the file name proposed for a track (and for a playlist).

#include <string>
#include <vector>

// The most bytes a name takes in a folder (NAME_MAX of Linux file systems).
constexpr int MaxFileNameBytes = 255;

// Names are UTF-8 on every system (the platform unit makes them UTF-16 on
// Windows); bytes of a title that are not UTF-8 become U+FFFD.

// The name proposed for track Number (from 1): its title with ".mp3",
// characters that cannot stand in a file name made "_", so a title can never
// point into another folder nor hide the file ("." first becomes "_"),
// characters nobody sees left out; an empty or blank title, or one of
// invisible characters only, gives «Композиция N.mp3». Long titles are shortened so the name
// fits the file system.
std::string ProposedFileName(const std::string &Title, int Number);

// The same name without ".mp3", not yet shortened.
std::string FileNameStem(const std::string &Title, int Number);

// The name proposed for the playlist file of the diary named DiaryName:
// cleaned as a title is, with ".m3u8", shortened to fit; Blank when nothing
// visible is left of it.
std::string ProposedPlaylistName(const std::string &DiaryName, const std::string &Blank);

// Stem followed by Tail, Stem shortened at a character boundary so that the
// whole takes at most MaxFileNameBytes, then made portable (PortableFileName)
// and unreserved (UnreservedFileName).
std::string FittedFileName(const std::string &Stem, const std::string &Tail);

// A whole name (one path component) that also stands on Windows, on a FAT or
// NTFS disk, so music saved here copies there unchanged: a last "." or " ",
// which Win32 would drop, becomes "_" ("trail. " -> "trail._"); a device's
// name before the first dot (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 and
// COM/LPT with a superscript 1-3, in any case, with trailing blanks) gets "_"
// after it ("con.mp3" -> "con_.mp3", "COM1 .mp3" -> "COM1_ .mp3"). Only the
// latter makes a name longer, by one byte.
std::string PortableFileName(std::string Name);

// A whole name that none of a download's own files beside its target can
// have, so no track's file is ever taken for another track's partial file:
// a name that ends ".part" (NAME.part, and .NAME.orvella-PID-TAG.part), in
// any letter case, gets "_" after it ("x.part" -> "x.part_"). The hidden
// ones (.NAME.part.validator, the temporary file) begin with ".", which
// FileNameStem never leaves first. Makes a name longer by one byte at most.
std::string UnreservedFileName(std::string Name);

// The one split of a template or a path: its components between "/", empty
// ones too unless SkipEmpty.
std::vector<std::string> PathComponents(const std::string &Path, bool SkipEmpty);
