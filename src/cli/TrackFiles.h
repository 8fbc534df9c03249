#pragma once

// Which tracks the terminal program fetches and under which file names.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What a file-name template can name of a track.
struct TTrackFields
{
    int Number = 0; // from 1
    int Count = 0;  // tracks in its playlist, for the width of {n}
    std::string Title;
    std::string Uploader;
    std::string Journal;
};

// Why Template cannot be used (one short Russian line), or nothing.
std::optional<std::string> TemplateProblem(const std::string &Template);

// The path the template gives for a track, relative to the chosen folder:
// "/" separates folders, and each component is cleaned as the window cleans
// its proposed name (an empty {title} names the track by its number), so no
// field can add a folder or climb out of one. Nothing when a component would
// still come out "." or "..".
std::optional<std::string> ExpandTemplate(const std::string &Template, const TTrackFields &Fields);

// Hands out paths so that none is given twice: a repeat gets " (2)",
// " (3)" ... before the extension of its last component. Each claim costs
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
    // Takes Path; false when it was taken already.
    bool Take(const std::string &Path);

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

// One item of --track: the tracks First .. Last, numbered from 1; Last 0
// runs to the playlist's last track ("10-").
struct TTrackRange
{
    int First = 0;
    int Last = 0;
    bool operator==(const TTrackRange &) const = default;
};

// "1-3,7,10-": the items in order, or nothing with the first item that is
// neither a number nor a range of them in BadItem.
std::optional<std::vector<TTrackRange>> ParseTrackRanges(const std::string &Text,
                                                         std::string &BadItem);

// The first number asked for that names no track of a playlist of Count (as
// written: the end of a range that runs past it), or nothing.
std::optional<int> FirstWrongTrack(const std::vector<TTrackRange> &Asked, int Count);

// The tracks to fetch, numbered from 1: every one, or those asked for in the
// order asked, each once. Nothing when a number lies outside 1 .. Count.
std::optional<std::vector<int>> ChosenTracks(const std::vector<TTrackRange> &Asked, bool All,
                                             int Count);

// Folder + "/" + the relative path in the file system's encoding; Folder ""
// is the current folder.
std::string TrackPath(const std::string &Folder, const std::string &RelativePath);
