#pragma once

// Which tracks the terminal program fetches and under which file names.

#include <QString>

#include <optional>
#include <string>
#include <vector>

// The file name of every track of a playlist, in playlist order: the name
// proposed for it (see ProposedFileName); a name an earlier track already holds gets " (2)",
// " (3)" ... before ".mp3". Names depend on the whole playlist, never on the
// tracks chosen, so a track keeps its file name from one run to the next.
std::vector<QString> TrackFileNames(const std::vector<QString> &Titles);

// The tracks to fetch, numbered from 1: every one, or those asked for in the
// order asked, each once. Nothing when a number lies outside 1 .. Count.
std::optional<std::vector<int>> ChosenTracks(const std::vector<int> &Asked, bool All, int Count);

// Folder + "/" + the name in the file system's encoding; Folder "" is the
// current folder.
std::string TrackPath(const std::string &Folder, const QString &FileName);
