#pragma once

// M3U8Playlist: a playlist file that a player can stream the tracks from.

#include <string>
#include <vector>

// One track as a playlist file names it.
struct TPlaylistTrack
{
    std::string Uploader;    // UTF-8
    std::string Title;       // UTF-8
    std::string FileAddress; // the service's bytes, as the client sends them
};

// The M3U8 file (UTF-8, LF line ends): "#EXTM3U", then for each track
// "#EXTINF:-1," with the uploader, " - " and the title, and on the next line
// the address encoded as the client sends it, so a player asks the server
// for the very bytes the download asks for. Line ends and other control
// characters of a name become spaces. A track whose address the client
// would not fetch (no host, a scheme other than http and https) is left out.
std::string M3U8Playlist(const std::vector<TPlaylistTrack> &Tracks);

// The file's first line, and one track's two lines (nothing for a track left
// out), for a playlist written a track at a time.
const char *M3U8Head();
std::string M3U8Entry(const TPlaylistTrack &Track);
