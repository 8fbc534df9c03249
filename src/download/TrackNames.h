#pragma once

// The file names a playlist's tracks get: a template filled from each track,
// repeats numbered. The terminal program and the window name files alike.

#include "download/FileNames.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The template both programs name tracks by unless told otherwise.
inline constexpr const char *DefaultTrackTemplate = "{title}.mp3";

// What a file-name template can name of a track.
struct TTrackFields
{
    int Number = 0; // from 1
    int Count = 0;  // tracks in its playlist, for the width of {n}
    std::string Title;
    std::string Uploader;
    std::string Journal;
};

// The path the template gives for a track, relative to the chosen folder:
// "/" separates folders, and each component is cleaned as the window cleans
// its proposed name (an empty {title} names the track by its number), so no
// field can add a folder or climb out of one. Nothing when a component would
// still come out "." or "..".
std::optional<std::string> ExpandTemplate(const std::string &Template, const TTrackFields &Fields);

// Hands out paths so that none is given twice: a repeat gets " (2)",
// " (3)" ... before the extension of its last component. Paths that differ
// only in letter case, in any component, are repeats, as on a disk that
// folds case: a character at a time, one to one ("ЭХО" repeats "Эхо",
// "STRASSE" and "Straße" are two); the path handed out keeps the letters it
// came with. Each claim costs
// the same however many came before. A path is kept as a 64-bit hash, eight
// bytes in an open table, so a run of millions of tracks stays small; two
// paths of one hash (about one run in 10^7 at a million paths) give the
// second a number it did not need.
class TNameBook
{
public:
    std::string Claim(const std::string &Path);
    // Forgets where the numbering of each repeated path stood (not the paths
    // handed out), between playlists; a later repeat only looks a little longer.
    void ForgetRepeats() { FNext.clear(); }

private:
    // Takes the path of Key; false when it was taken already.
    bool Take(std::uint64_t Key);

    std::vector<std::uint64_t> FTaken; // 0 is a free slot
    std::size_t FTakenCount = 0;
    std::unordered_map<std::uint64_t, int> FNext; // the next number to try for a repeated path
};

// The path of every track of a playlist, in playlist order, from Template
// (see ExpandTemplate), claimed in Book so that a repeat gets " (2)", " (3)"
// ... Paths depend on the whole playlist, never on the tracks chosen, so a
// track keeps its file name from one run to the next. Nothing for a track
// whose path would leave the folder. A raised cancel flag ends it early with
// fewer paths.
std::vector<std::optional<std::string>>
TrackFileNames(const std::string &Template, const std::vector<TTrackFields> &Tracks,
               TNameBook &Book, const std::atomic<bool> *CancelFlag = nullptr);

// Folder + "/" + the relative path, UTF-8 as both are; Folder ""
// is the current folder.
std::string TrackPath(const std::string &Folder, const std::string &RelativePath);
