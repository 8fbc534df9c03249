// The platform unit's paths: what stands under a path, and the folders the
// terminal program makes for -P.

#include "platform/Paths.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace
{
TEST(PlatformPathsTest, WhatStandsUnderAPath)
{
    const TTemporaryFolder Temp;
    // The Cyrillic names make each call below take its path as UTF-8: a conversion through a
    // narrower code page would miss both the folder and the file.
    const std::string Folder = Utf8Of(Temp.Path() / PathOf("Папка"));
    const std::string File = Utf8Of(Temp.Path() / PathOf("ёж.mp3"));
    const std::string Missing = Utf8Of(Temp.Path() / "missing");
    std::filesystem::create_directory(PathOf(Folder));
    ASSERT_TRUE(WriteFile(PathOf(File), "bytes"));

    EXPECT_TRUE(PathExists(Folder));
    EXPECT_TRUE(PathExists(File));
    EXPECT_FALSE(PathExists(Missing));
    EXPECT_EQ(PathKind(Folder), TPathKind::Folder);
    // A regular file has no kind of its own.
    EXPECT_EQ(PathKind(File), TPathKind::Other);
    EXPECT_EQ(PathKind(Missing), TPathKind::Nothing);
}

#ifndef _WIN32
// A link that leads nowhere still stands under its name: a file kept there
// would be written through it.
TEST(PlatformPathsTest, ALinkStandsThereWhereverItLeads)
{
    const TTemporaryFolder Temp;
    const std::filesystem::path Dangling = Temp.Path() / "dangling";
    const std::filesystem::path ToFolder = Temp.Path() / "to-folder";
    std::filesystem::create_symlink(Temp.Path() / "nowhere", Dangling);
    std::filesystem::create_directory_symlink(Temp.Path(), ToFolder);

    EXPECT_TRUE(PathExists(Utf8Of(Dangling)));
    // PathExists looks at the link itself while PathKind follows it, so the two disagree on a
    // dangling link: a kind of Nothing does not mean that the name is free.
    EXPECT_EQ(PathKind(Utf8Of(Dangling)), TPathKind::Nothing);
    EXPECT_EQ(PathKind(Utf8Of(ToFolder)), TPathKind::Folder);
}
#endif

TEST(PlatformPathsTest, MakesEachMissingFolderOnTheWay)
{
    const TTemporaryFolder Temp;
    const std::filesystem::path Deep = Temp.Path() / PathOf("Музыка") / PathOf("Лиса Алиса");
    EXPECT_EQ(MakeFolderPath(Utf8Of(Deep)), 0);
    EXPECT_TRUE(std::filesystem::is_directory(Deep));
    EXPECT_EQ(MakeFolderPath(Utf8Of(Deep)), 0) << "a folder already there";
    // An empty path has no folder to make and counts as success.
    EXPECT_EQ(MakeFolderPath(""), 0);

    ASSERT_TRUE(WriteFile(Temp.Path() / "file", "bytes"));
    // A regular file stands where a parent folder is needed. The test asks for some error, not for
    // a certain number.
    EXPECT_NE(MakeFolderPath(Utf8Of(Temp.Path() / "file" / "inner")), 0);
    EXPECT_FALSE(PathExists(Utf8Of(Temp.Path() / "file" / "inner")));
}

TEST(PlatformPathsTest, ANameStartsAfterTheLastSeparator)
{
    // Start is the offset just past the last separator: in "a/name.mp3" the slash is at 1, so 2.
    // "/a/b/" ends in one, so its name is empty and starts at the length, 5.
    const std::pair<std::string, std::size_t> Cases[] = {
        {"name.mp3", 0}, {"a/name.mp3", 2}, {"/a/b/", 5}, {"/", 1}, {"", 0},
    };
    for (const auto &[Path, Start] : Cases)
        EXPECT_EQ(NameStart(Path), Start) << Path;
#ifdef _WIN32
    // The offset counts bytes, not letters.
    EXPECT_EQ(NameStart("C:\\Музыка\\ёж.mp3"), std::string("C:\\Музыка\\").size());
    EXPECT_EQ(NameStart("a\\b/c"), 4u);
#else
    // Here a backslash is an ordinary character of a name.
    EXPECT_EQ(NameStart("a\\b"), 0u);
#endif
}
} // namespace
