/*
 * Loads short playlists into a TPlaylistStore and reads single entries back with TrackAt. The
 * playlist text holds Windows-1251 bytes, while the fields meant for display are expected in
 * UTF-8.
 */
#include "search/Track.h"

#include "text/Win1251.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const std::string Base = "http://diary.example.org";

TPlaylistStore Playlist(const std::string &Body)
{
    TPlaylistStore Store;
    Store.Load(Body);
    return Store;
}

TEST(TrackAt, ShowsUtf8AndKeepsTheFileAddressAsTheServiceWroteIt)
{
    // Kept as raw bytes, since FileURL must match them exactly while FileAddress shows the same
    // address in UTF-8.
    const std::string File = "http://files.example.org/" + ToWin1251("ёж") + ".mp3";
    const TPlaylistStore Store =
        Playlist("<t artist=\"[a]\" title=\"one\" file=\"http://h/1.mp3\"/>\r\n<t artist=\"[" +
                 ToWin1251("Лена") + "]\" title=\"" + ToWin1251("Ёлка &quot;2&quot;") +
                 "\" file=\"" + File + "\"/>\r\n");
    // Entries count from 1, so 2 is the second line of the playlist.
    const TTrack Track = TrackAt(Store, 2, Base);
    EXPECT_EQ(Track.Number, 2);
    EXPECT_EQ(Track.Uploader, "Лена");
    EXPECT_EQ(Track.Title, "Ёлка \"2\"");
    EXPECT_EQ(Track.FileAddress, "http://files.example.org/ёж.mp3");
    EXPECT_EQ(Track.FileURL, File);
    // The escapes are of the Windows-1251 bytes, one for each of the four letters; UTF-8 would
    // give eight.
    EXPECT_EQ(Track.UploaderAddress, Base + "/showjournal.php?nick=%CB%E5%ED%E0");
    EXPECT_EQ(TrackAt(Store, 1, Base).FileURL, "http://h/1.mp3");
}

TEST(TrackAt, OutsideThePlaylistIsEmpty)
{
    const TPlaylistStore Store = Playlist("<t artist=\"[a]\" title=\"one\" file=\"f\"/>\r\n");
    // With one entry only 1 is valid, so 0 and 2 are the nearest numbers outside.
    for (const int Number : {0, 2, -1})
    {
        SCOPED_TRACE(Number);
        const TTrack Track = TrackAt(Store, Number, Base);
        EXPECT_EQ(Track.Title, "");
        EXPECT_EQ(Track.FileURL, "");
        EXPECT_EQ(Track.Uploader, "");
    }
}
} // namespace
