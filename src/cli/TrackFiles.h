#pragma once

// Which tracks the terminal program fetches, and whether its file-name
// template can be used; the names themselves are download/TrackNames.

#include "download/TrackNames.h"

#include <optional>
#include <string>
#include <vector>

// Why Template cannot be used (one short Russian line), or nothing.
std::optional<std::string> TemplateProblem(const std::string &Template);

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

// Item as the range it names when it runs backwards ("3-1": First 3, Last
// 1), which ParseTrackRanges refuses; else nothing.
std::optional<TTrackRange> BackwardsRange(const std::string &Item);

// The first number asked for that names no track of a playlist of Count (as
// written: the end of a range that runs past it), or nothing.
std::optional<int> FirstWrongTrack(const std::vector<TTrackRange> &Asked, int Count);

// The tracks to fetch, numbered from 1: every one, or those asked for in the
// order asked, each once. Nothing when a number lies outside 1 .. Count.
std::optional<std::vector<int>> ChosenTracks(const std::vector<TTrackRange> &Asked, bool All,
                                             int Count);
