#include "search/TrackEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
const std::string Base = "http://diary.example.org";

TEST(MakeTrackEntry, ReadsTheThreeAttributes)
{
    TTrackEntry Entry = MakeTrackEntry(
        R"(<track file="http://files.example.org/a.mp3" artist="[bob]" title="&quot;Hey&quot; &amp; you &quot;"/>)",
        Base);
    EXPECT_EQ(Entry.Uploader, "bob");
    EXPECT_EQ(Entry.UploaderAddress, Base + "/showjournal.php?nick=bob");
    EXPECT_EQ(Entry.Title, "\"Hey\" &amp; you \"");
    EXPECT_EQ(Entry.FileAddress, "http://files.example.org/a.mp3");
}

TEST(MakeTrackEntry, UploaderLosesItsFramingCharacters)
{
    const std::pair<std::string, std::string> Cases[] = {
        {R"(<t artist="[ab]">)", "ab"}, {R"(<t artist="[a]">)", "a"}, {R"(<t artist="[]">)", ""},
        {R"(<t artist="x">)", ""},      {R"(<t artist="">)", ""},     {R"(<t title="t">)", ""},
    };
    for (const auto &[Line, Uploader] : Cases)
    {
        SCOPED_TRACE(Line);
        TTrackEntry Entry = MakeTrackEntry(Line, Base);
        EXPECT_EQ(Entry.Uploader, Uploader);
        EXPECT_EQ(Entry.UploaderAddress, Base + "/showjournal.php?nick=" + Uploader);
    }
}

TEST(MakeTrackEntry, UploaderIsOneQueryValueOfTheAddress)
{
    // The uploader stays as the service wrote it; in the address every byte
    // but A-Z a-z 0-9 - . _ ~ is percent-encoded (Windows-1251 bytes as they are).
    const std::pair<std::string, std::string> Cases[] = {
        {"a&b#c+d%41", "a%26b%23c%2Bd%2541"},
        {"bob", "bob"},
        {"Mr. A-Z_0~9", "Mr.%20A-Z_0~9"},
        {"\xc2\xe0\xf1\xff &amp; co", "%C2%E0%F1%FF%20%26amp%3B%20co"},
        {"x?y=z/w", "x%3Fy%3Dz%2Fw"},
        {"[in]", "%5Bin%5D"},
        {"tab\there", "tab%09here"},
    };
    for (const auto &[Uploader, Encoded] : Cases)
    {
        SCOPED_TRACE(Uploader);
        TTrackEntry Entry = MakeTrackEntry("<t artist=\"[" + Uploader + "]\">", Base);
        EXPECT_EQ(Entry.Uploader, Uploader);
        EXPECT_EQ(Entry.UploaderAddress, Base + "/showjournal.php?nick=" + Encoded);
    }
}

TEST(MakeTrackEntry, EmptyLineGivesEmptyEntry)
{
    TTrackEntry Entry = MakeTrackEntry("", Base);
    EXPECT_EQ(Entry.Uploader, "");
    EXPECT_EQ(Entry.UploaderAddress, Base + "/showjournal.php?nick=");
    EXPECT_EQ(Entry.Title, "");
    EXPECT_EQ(Entry.FileAddress, "");
}
} // namespace
