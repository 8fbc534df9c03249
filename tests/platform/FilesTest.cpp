// The platform unit's files and folders, as the download uses them.

#include "platform/Files.h"
#include "messages/FailureText.h"
#include "platform/Paths.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
class TPlatformTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(OpenFolder(Utf8Of(FTemp.Path()), FFolder), 0); }

    // A file made as the download makes one, kept under Name.
    void Place(const THandle &Folder, const std::string &Name, const std::string &Bytes)
    {
        THandle File;
        ASSERT_EQ(CreateNewFile(Folder, ".part-" + Name, File), 0);
        ASSERT_EQ(WriteAll(File, Bytes.data(), Bytes.size()), 0);
        ASSERT_EQ(SyncFile(File), 0);
        ASSERT_EQ(KeepFile(File), 0);
        ASSERT_EQ(File.Close(), 0);
        ASSERT_EQ(PlaceFile(Folder, ".part-" + Name, Name, false), 0);
    }

    std::vector<std::string> Listed(const THandle &Folder)
    {
        std::vector<std::string> Names;
        EXPECT_EQ(ListFolder(Folder, [&](const std::string &Name) { Names.push_back(Name); }), 0);
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    TTemporaryFolder FTemp;
    THandle FFolder;
};

// Narrow names on Windows are the ANSI code page: "Папка" would come out
// as "ÐŸÐ°Ð¿ÐºÐ°". Every name in and out is UTF-8.
TEST_F(TPlatformTest, CyrillicNamesGoInAndComeOutAsUtf8)
{
    const std::string Folder = "Папка «Эхо»", File = "Композиция №1 — ёж.mp3";
    THandle Inner;
    ASSERT_EQ(OpenSubfolder(FFolder, Folder, true, Inner), 0);
    Place(Inner, File, "bytes");

    EXPECT_EQ(Listed(FFolder), std::vector<std::string>{Folder});
    EXPECT_EQ(Listed(Inner), std::vector<std::string>{File});
    EXPECT_EQ(FolderEntries(FTemp.Path() / PathOf(Folder)), std::vector<std::string>{File});
    EXPECT_EQ(ReadFile(FTemp.Path() / PathOf(Folder) / PathOf(File)), "bytes");
    // The user's own path to it, as the command line gives it.
    THandle Again;
    EXPECT_EQ(OpenFolder(Utf8Of(FTemp.Path() / PathOf(Folder)), Again), 0);
    EXPECT_EQ(OpenUserPath(Utf8Of(FTemp.Path() / PathOf(Folder) / PathOf(File)), false, Again), 0);
    std::string Read;
    EXPECT_EQ(ReadRest(Again, Read), 0);
    EXPECT_EQ(Read, "bytes");
}

// A descriptor in text mode makes each "\n" "\r\n" on Windows.
TEST_F(TPlatformTest, BytesReachTheDiskAsWritten)
{
    const std::string Bytes = std::string("a\nb\r\n\x1a\n\0z", 9);
    Place(FFolder, "binary", Bytes);
    EXPECT_EQ(ReadFile(FTemp.Path() / "binary"), Bytes);

    THandle File;
    ASSERT_EQ(OpenOwnFile(FFolder, "binary", false, File), 0);
    std::int64_t Size = 0;
    ASSERT_EQ(FileSize(File, Size), 0);
    EXPECT_EQ(Size, 9);
    std::string Read;
    ASSERT_EQ(ReadStart(File, 100, Read), 0);
    EXPECT_EQ(Read, Bytes);
}

// off_t is 4 bytes on mingw without _FILE_OFFSET_BITS=64: a resumed
// download past 2 GiB would seek to the wrong place.
TEST_F(TPlatformTest, OffsetsPastFourGibibytes)
{
    static_assert(sizeof(off_t) == 8);
    constexpr std::int64_t Far = (std::int64_t{5} << 30) + 3;
    THandle File;
    ASSERT_EQ(OpenOwnFile(FFolder, "large", true, File), 0);
    ASSERT_EQ(Truncate(File, Far), 0);
    ASSERT_EQ(SeekTo(File, Far), 0);
    ASSERT_EQ(WriteAll(File, "end", 3), 0);
    std::int64_t Size = 0;
    ASSERT_EQ(FileSize(File, Size), 0);
    EXPECT_EQ(Size, Far + 3);
    std::string Read;
    ASSERT_EQ(ReadAt(File, Far, 10, Read), 0);
    EXPECT_EQ(Read, "end");
    ASSERT_EQ(Truncate(File, 0), 0);
}

// Windows limits a plain path to 260 characters; the unit's paths have none.
TEST_F(TPlatformTest, PathsLongerThanTwoHundredSixtyCharacters)
{
    const std::string Part(60, 'd');
    THandle Folder;
    ASSERT_EQ(OpenFolder(Utf8Of(FTemp.Path()), Folder), 0);
    std::string Path = Utf8Of(FTemp.Path());
    for (int Depth = 0; Depth < 6; ++Depth)
    {
        THandle Inner;
        ASSERT_EQ(OpenSubfolder(Folder, Part, true, Inner), 0) << Depth;
        Folder = std::move(Inner);
        Path += "/" + Part;
    }
    ASSERT_GT(Path.size(), 360u);
    const std::string Name = std::string(100, 'x') + ".mp3";
    Place(Folder, Name, "deep");
    EXPECT_EQ(Listed(Folder), std::vector<std::string>{Name});
    THandle Again;
    EXPECT_EQ(OpenFolder(Path, Again), 0);
    EXPECT_EQ(OpenUserPath(Path + "/" + Name, false, Again), 0);
    EXPECT_TRUE(FreeSpace(Again).has_value());
}

// Without Replace a taken name is kept (EEXIST); with it the file replaces it.
TEST_F(TPlatformTest, TheCommitReplacesOnlyWhenAsked)
{
    Place(FFolder, "song.mp3", "old");
    THandle File;
    ASSERT_EQ(CreateNewFile(FFolder, ".part", File), 0);
    ASSERT_EQ(WriteAll(File, "new", 3), 0);
    ASSERT_EQ(KeepFile(File), 0);
    ASSERT_EQ(File.Close(), 0);
    EXPECT_EQ(PlaceFile(FFolder, ".part", "song.mp3", false), EEXIST);
    EXPECT_EQ(ReadFile(FTemp.Path() / "song.mp3"), "old");
    EXPECT_EQ(PlaceFile(FFolder, ".part", "song.mp3", true), 0);
    EXPECT_EQ(ReadFile(FTemp.Path() / "song.mp3"), "new");
    EXPECT_EQ(Listed(FFolder), std::vector<std::string>{"song.mp3"});
}

// A file made and never kept leaves nothing once it is closed and removed,
// as a cancelled download does.
TEST_F(TPlatformTest, AFileNeverKeptLeavesNothing)
{
    THandle File;
    ASSERT_EQ(CreateNewFile(FFolder, ".temp", File), 0);
    ASSERT_EQ(WriteAll(File, "data", 4), 0);
    EXPECT_EQ(CreateNewFile(FFolder, ".temp", File), EEXIST);
    File.Close();
    RemoveFile(FFolder, ".temp");
    EXPECT_TRUE(Listed(FFolder).empty());
}

TEST_F(TPlatformTest, APartialFileIsLockedForOneHolder)
{
    THandle First, Second;
    ASSERT_EQ(OpenOwnFile(FFolder, "partial", true, First), 0);
    ASSERT_EQ(OpenOwnFile(FFolder, "partial", false, Second), 0);
    ASSERT_EQ(LockFile(First), 0);
    EXPECT_EQ(LockFile(Second), EWOULDBLOCK);
    // The lock covers no byte of the file: the holder reads and writes it.
    ASSERT_EQ(WriteAll(First, "abc", 3), 0);
    std::string Read;
    ASSERT_EQ(ReadStart(Second, 10, Read), 0);
    EXPECT_EQ(Read, "abc");
    First.Close();
    EXPECT_EQ(LockFile(Second), 0);
    EXPECT_TRUE(NamesFile(FFolder, "partial", Second));
}

TEST_F(TPlatformTest, RefusalsAreErrnoValues)
{
    Place(FFolder, "file", "x");
    THandle Handle;
    EXPECT_EQ(OpenSubfolder(FFolder, "file", false, Handle), ENOTDIR);
    EXPECT_EQ(OpenSubfolder(FFolder, "missing", false, Handle), ENOENT);
    ASSERT_EQ(OpenSubfolder(FFolder, "folder", true, Handle), 0);
    EXPECT_EQ(OpenOwnFile(FFolder, "folder", false, Handle), EISDIR);
    EXPECT_EQ(OpenOwnFile(FFolder, "missing", false, Handle), ENOENT);
    EXPECT_EQ(OpenUserPath(Utf8Of(FTemp.Path() / "folder"), false, Handle), EISDIR);
    EXPECT_EQ(OpenUserPath(Utf8Of(FTemp.Path() / "missing"), false, Handle), ENOENT);
    EXPECT_EQ(OpenFolder(Utf8Of(FTemp.Path() / "missing"), Handle), ENOENT);
}

// mingw's run time has no EDQUOT nor ESTALE; the unit names them, and they
// read as on Linux.
TEST(PlatformErrnoTest, NamesTheRunTimeLacksReadAsOnLinux)
{
    EXPECT_EQ(ErrorNumberText(EDQUOT, TFileAction::Write), "на диске нет места");
    EXPECT_EQ(ErrorNumberText(ESTALE, TFileAction::Write), "файл подменён во время загрузки");
    EXPECT_NE(EDQUOT, ENOSPC);
    EXPECT_NE(ESTALE, EIO);
}
} // namespace
