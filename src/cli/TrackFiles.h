#pragma once

// Which tracks the terminal program fetches, and whether its file-name
// template can be used; the names themselves are download/TrackNames.

#include "download/TrackNames.h"

#include <optional>
#include <string>
#include <vector>

// Why Template cannot be used (one short Russian line), or nothing.
std::optional<std::string> TemplateProblem(const std::string &Template);

// The tracks to fetch, numbered from 1: every one, or those asked for in the
// order asked, each once. Nothing when a number lies outside 1 .. Count.
std::optional<std::vector<int>> ChosenTracks(const std::vector<int> &Asked, bool All, int Count);
