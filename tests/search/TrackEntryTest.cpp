#include "search/TrackEntry.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(MakeTrackEntry, UploaderGoesIntoTheAddressUnescaped)
{
    TTrackEntry Entry = MakeTrackEntry("<t artist=\"[\xc2\xe0\xf1\xff &amp; co]\">", Base);
    EXPECT_EQ(Entry.UploaderAddress, Base + "/showjournal.php?nick=\xc2\xe0\xf1\xff &amp; co");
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
