#pragma once

// TrackAt: one track of a playlist as both programs show it and send for it.

#include "search/PlaylistStore.h"

#include <string>

// One track as the user reads it, in UTF-8, beside the one field a download
// needs as the service wrote it.
struct TTrack
{
    int Number = 0; // from 1
    std::string Uploader;
    std::string Title;
    std::string FileAddress; // shown, copied, and the key of the terminal's archive
    std::string UploaderAddress;
    // The file's address as the service's bytes: what a download sends, what
    // a playlist file lists and what the shell is handed.
    std::string FileURL;
};

// Track Number (from 1) of the playlist in Store, its addresses built on
// ServiceBase; outside 1 .. Store.Count(), a track of empty fields.
TTrack TrackAt(const TPlaylistStore &Store, int Number, const std::string &ServiceBase);
