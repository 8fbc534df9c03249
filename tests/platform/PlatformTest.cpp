// The platform unit's files and folders, as the download uses them.

#include "messages/FailureText.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Sockets.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

TEST(PlatformProcessTest, ThisProcessLives)
{
    EXPECT_FALSE(ProcessEnded(ThisProcess()));
    EXPECT_FALSE(ProcessEnded(0));
}

TEST(PlatformAddressTest, NumericAddresses)
{
    unsigned char Bytes[16] = {};
    ASSERT_TRUE(ParseNumericAddress(4, "127.0.0.1", Bytes));
    EXPECT_EQ(Bytes[0], 127);
    EXPECT_EQ(Bytes[3], 1);
    EXPECT_TRUE(ParseNumericAddress(6, "::1", Bytes));
    EXPECT_FALSE(ParseNumericAddress(4, "127.1", Bytes));
    EXPECT_FALSE(ParseNumericAddress(6, "127.0.0.1", Bytes));
}

#ifdef _WIN32
// stderr on a console screen buffer of its own while it lives.
class TConsoleStderr
{
public:
    TConsoleStderr()
    {
        // Wine makes buffers only in a console of a terminal's (a test's
        // standard input, tools/windows/run-tests.sh).
        FBuffer = NewBuffer();
        if (FBuffer == INVALID_HANDLE_VALUE && ::AllocConsole())
            FBuffer = NewBuffer();
        if (FBuffer == INVALID_HANDLE_VALUE)
            return;
        std::fflush(stderr);
        FOldHandle = ::GetStdHandle(STD_ERROR_HANDLE);
        FOldDescriptor = ::_dup(::_fileno(stderr));
        HANDLE Copy = INVALID_HANDLE_VALUE;
        ::DuplicateHandle(::GetCurrentProcess(), FBuffer, ::GetCurrentProcess(), &Copy, 0, FALSE,
                          DUPLICATE_SAME_ACCESS);
        const int Descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(Copy), _O_BINARY);
        ::_dup2(Descriptor, ::_fileno(stderr));
        ::_close(Descriptor);
        ::SetStdHandle(STD_ERROR_HANDLE, FBuffer);
    }
    ~TConsoleStderr()
    {
        if (FBuffer == INVALID_HANDLE_VALUE)
            return;
        std::fflush(stderr);
        ::_dup2(FOldDescriptor, ::_fileno(stderr));
        ::_close(FOldDescriptor);
        ::SetStdHandle(STD_ERROR_HANDLE, FOldHandle);
        ::CloseHandle(FBuffer);
    }
    HANDLE Buffer() const { return FBuffer; }

private:
    static HANDLE NewBuffer()
    {
        return ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
    }

    HANDLE FBuffer = INVALID_HANDLE_VALUE;
    HANDLE FOldHandle = INVALID_HANDLE_VALUE;
    int FOldDescriptor = -1;
};

COORD CursorOf(HANDLE Console)
{
    CONSOLE_SCREEN_BUFFER_INFO Info = {};
    EXPECT_TRUE(::GetConsoleScreenBufferInfo(Console, &Info));
    return Info.dwCursorPosition;
}

// Wine's console takes the escape-sequence mode and prints the sequences; a
// Windows 10 one acts on them. Only one that acts on them is said to read
// cursor moves, and finding that out leaves the screen as it was.
TEST(PlatformConsoleTest, CursorMovesOnlyForAConsoleThatActsOnThem)
{
    const TConsoleStderr Console;
    if (Console.Buffer() == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no console buffer to be had (error " << ::GetLastError() << ")";
    PrepareStandardStreams();
    DWORD Count = 0;
    ASSERT_TRUE(::WriteConsoleW(Console.Buffer(), L"> ", 2, &Count, nullptr));
    const COORD Start = CursorOf(Console.Buffer());
    const bool Reads = ReadsCursorMoves(stderr);

    const COORD After = CursorOf(Console.Buffer());
    EXPECT_EQ(After.X, Start.X);
    EXPECT_EQ(After.Y, Start.Y);
    wchar_t Shown[16] = {};
    ASSERT_TRUE(
        ::ReadConsoleOutputCharacterW(Console.Buffer(), Shown, 16, COORD{0, Start.Y}, &Count));
    EXPECT_EQ(std::wstring(Shown, Count).find_last_not_of(L' '), 0u) << "the line kept a mark";

    // An attribute reset moves nothing where the console acts on it.
    ASSERT_TRUE(::WriteConsoleW(Console.Buffer(), L"\x1b[m", 3, &Count, nullptr));
    const COORD Moved = CursorOf(Console.Buffer());
    EXPECT_EQ(Reads, Moved.X == Start.X && Moved.Y == Start.Y);
}
#endif
} // namespace
