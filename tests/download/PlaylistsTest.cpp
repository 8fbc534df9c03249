#include "download/Playlists.h"

#include "text/Win1251.h"

#include <gtest/gtest.h>

#include <string>

TEST(M3U8PlaylistTest, ASmallCyrillicDiaryToTheByte)
{
    const std::string File = M3U8Playlist({
        {"Снегирь", "Утренний туман", "http://127.0.0.1:8751/music/01.mp3"},
        {"Маргарита", "Вальс \"Осенний сон\"", "http://h.example/music/Вальс 03.mp3"},
        {"", "Без автора", "h.example/04.mp3?a=1&b=2"},
    });
    EXPECT_EQ(File, "#EXTM3U\n"
                    "#EXTINF:-1,Снегирь - Утренний туман\n"
                    "http://127.0.0.1:8751/music/01.mp3\n"
                    "#EXTINF:-1,Маргарита - Вальс \"Осенний сон\"\n"
                    "http://h.example/music/%D0%92%D0%B0%D0%BB%D1%8C%D1%81%2003.mp3\n"
                    "#EXTINF:-1,Без автора\n"
                    "http://h.example/04.mp3?a=1&b=2\n");
}

TEST(M3U8PlaylistTest, AddressesKeepTheServiceBytesAPlayerMustSend)
{
    // The service's addresses are Windows-1251 bytes: a player must ask for
    // those, not for the UTF-8 of the title shown.
    const std::string File =
        M3U8Playlist({{"Кот", "Ёж", "http://h.example/" + ToWin1251("ёж") + ".mp3"}});
    EXPECT_EQ(File, "#EXTM3U\n#EXTINF:-1,Кот - Ёж\nhttp://h.example/%B8%E6.mp3\n");
}

TEST(M3U8PlaylistTest, NamesStayOnOneLineAndUnfetchableTracksAreLeftOut)
{
    const std::string File = M3U8Playlist({
        {"a\r\nb", "c\nhttp://evil.example/\x7f\xc2\x85x", "http://h.example/1.mp3"},
        {"x", "ftp", "ftp://h.example/2.mp3"},
        {"x", "empty", ""},
        {"x", "no host", "http:///3.mp3"},
    });
    EXPECT_EQ(File, "#EXTM3U\n#EXTINF:-1,a  b - c http://evil.example/  x\n"
                    "http://h.example/1.mp3\n");
    EXPECT_EQ(M3U8Playlist({}), "#EXTM3U\n");
}
