// Playlist files of a diary's tracks.

#include "download/Playlists.h"

#include "net/Address.h"

#include <cstddef>
#include <optional>

namespace
{
// A name on one line (C0, DEL and C1 controls made spaces): a line end in a
// title would start a line of its own, which a player reads as an address.
std::string OneLine(const std::string &Text)
{
    std::string Line;
    Line.reserve(Text.size());
    for (std::size_t At = 0; At < Text.size(); ++At)
    {
        const auto Byte = static_cast<unsigned char>(Text[At]);
        const bool C1 = Byte == 0xC2 && At + 1 < Text.size() &&
                        static_cast<unsigned char>(Text[At + 1]) <= 0x9F &&
                        static_cast<unsigned char>(Text[At + 1]) >= 0x80;
        if (Byte < 0x20 || Byte == 0x7F || C1)
        {
            Line += ' ';
            At += C1 ? 1 : 0;
        }
        else
        {
            Line += Text[At];
        }
    }
    return Line;
}
} // namespace

const char *M3U8Head()
{
    return "#EXTM3U\n";
}

std::string M3U8Entry(const TPlaylistTrack &Track)
{
    const std::optional<TAddress> Address = ParseAddress(Track.FileAddress);
    if (!Address)
        return {};
    std::string Entry = "#EXTINF:-1,";
    if (!Track.Uploader.empty())
        Entry += OneLine(Track.Uploader) + " - ";
    return Entry + OneLine(Track.Title) + "\n" + Address->ToURL() + "\n";
}

std::string M3U8Playlist(const std::vector<TPlaylistTrack> &Tracks)
{
    std::string File = M3U8Head();
    for (const TPlaylistTrack &Track : Tracks)
        File += M3U8Entry(Track);
    return File;
}
