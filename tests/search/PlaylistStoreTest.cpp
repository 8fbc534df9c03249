#include "search/PlaylistStore.h"

#include <gtest/gtest.h>

#include <optional>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
using namespace std::string_literals;

std::vector<std::string> LinesOf(const TPlaylistStore &Store)
{
    std::vector<std::string> Lines;
    for (int I = 0; I < Store.Count(); ++I)
        Lines.emplace_back(Store.Line(I));
    return Lines;
}

struct TStoreCase
{
    const char *What;
    std::string Body;
    std::vector<std::string> Lines;
};

TEST(PlaylistStore, SplitsLinesAtEachLineEnd)
{
    const TStoreCase Cases[] = {
        {"empty", "", {}},
        {"one line", "a", {"a"}},
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"lone CR", "a\rb", {"a", "b"}},
        {"lone LF", "a\nb", {"a", "b"}},
        {"LF CR makes an empty line between", "a\n\rb", {"a", "", "b"}},
        {"a last line end adds no line", "a\n", {"a"}},
        {"CR LF alone is one empty line", "\r\n", {""}},
        {"LF alone is one empty line", "\n", {""}},
        {"two line ends after a", "a\n\n", {"a", ""}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"line end at the start", "\na", {"", "a"}},
        {"NUL in the middle ends the content", "a\nb\0c\nd"s, {"a", "b"}},
        {"NUL at the start", "\0a\nb"s, {}},
        {"NUL right after a line end", "a\r\n\0b"s, {"a"}},
        {"bytes from 0x80 kept", "\xcf\xf0\xe8\r\n\xff", {"\xcf\xf0\xe8", "\xff"}},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        TPlaylistStore Store;
        Store.Load(Case.Body);
        EXPECT_EQ(Store.Count(), static_cast<int>(Case.Lines.size()));
        EXPECT_EQ(LinesOf(Store), Case.Lines);
        EXPECT_EQ(Store.Line(Store.Count()), "");
    }
}

TEST(PlaylistStore, KeepsLongLinesWhole)
{
    const std::string Long(5000, 'x');
    TPlaylistStore Store;
    Store.Load("first\r\n" + Long + "\r\nlast");
    ASSERT_EQ(Store.Count(), 3);
    EXPECT_EQ(Store.Line(1), Long);
    EXPECT_EQ(Store.Line(2), "last");
}

TEST(PlaylistStore, OutsideTheLinesReadsEmpty)
{
    TPlaylistStore Store;
    Store.Load("a\nb\n");
    for (int Index : {-1, 2, 3, 1 << 30})
        EXPECT_EQ(Store.Line(Index), "") << Index;
}

TEST(PlaylistStore, LoadReplacesWhatWasLoaded)
{
    TPlaylistStore Store;
    Store.Load("a\nb\nc");
    EXPECT_EQ(Store.Count(), 3);
    Store.Load("d");
    EXPECT_EQ(LinesOf(Store), std::vector<std::string>{"d"});
    Store.Load("");
    EXPECT_TRUE(Store.Empty());
    EXPECT_EQ(Store.Count(), 0);
    EXPECT_EQ(Store.Line(0), "");
}

TEST(PlaylistStore, LinesSurviveAMoveOfTheStore)
{
    TPlaylistStore Store;
    Store.Load("one\ntwo");
    TPlaylistStore Moved = std::move(Store);
    EXPECT_EQ(LinesOf(Moved), (std::vector<std::string>{"one", "two"}));
}

TEST(PlaylistStore, HoldsAManyLinePlaylist)
{
    std::string Body;
    for (int I = 0; I < 200000; ++I)
        Body += "<track n=\"" + std::to_string(I) + "\"/>\r\n";
    TPlaylistStore Store;
    Store.Load(std::move(Body));
    ASSERT_EQ(Store.Count(), 200000);
    EXPECT_EQ(Store.Line(0), "<track n=\"0\"/>");
    EXPECT_EQ(Store.Line(199999), "<track n=\"199999\"/>");
}

TEST(PlaylistStore, LineContainingFindsTheFirstLineThatHoldsTheText)
{
    struct TCase
    {
        std::string Body;
        std::optional<std::string> Line;
    };
    const TCase Cases[] = {
        {"mark here\r\nmark again", "mark here"},
        {"a\r\nb mark\r\nc mark", "b mark"},
        {"a\rb\nc mark d", "c mark d"},
        {"x\n\rmark", "mark"},
        {"no such\nthing", std::nullopt},
        {"", std::nullopt},
        {std::string("before\0mark", 11), std::nullopt}, // the content ends at the NUL
        {std::string(5000, 'y') + "mark\"" + "\nz", std::string(5000, 'y') + "mark\""},
    };
    for (const auto &Case : Cases)
    {
        TPlaylistStore Store;
        Store.Load(Case.Body);
        auto Found = Store.LineContaining("mark");
        ASSERT_EQ(Found.has_value(), Case.Line.has_value()) << Case.Body.substr(0, 40);
        if (Found)
        {
            EXPECT_EQ(*Found, *Case.Line);
        }
        // It agrees with reading the lines one by one.
        std::optional<std::string> ByLines;
        for (int I = 0; I < Store.Count() && !ByLines; ++I)
            if (Store.Line(I).find("mark") != std::string_view::npos)
                ByLines = std::string(Store.Line(I));
        EXPECT_EQ(ByLines, Case.Line);
    }
}
} // namespace
