// What a download may never do to the folder: replace a file that came
// meanwhile, keep a reply that is no file, leave temporary files of its own.

#include "DownloadTestSupport.h"
#include "FolderRunHelpers.h"

#include "download/FolderPlus.h"
#include "download/ResumeDownload.h"
#include "download/SafeDownload.h"
#include "messages/FailureText.h"
#include "support/ScriptedServer.h"
#include "support/TinyTmpfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
const std::string OldBytes = "the file that stood here before";

// Sends the head and half the body, then the rest once the test says so.
TScriptedServer::TScript HalfThenWait(const std::string &Body, std::atomic<bool> &Go,
                                      std::atomic<bool> &Halfway)
{
    return [&Body, &Go, &Halfway](TConnection &Connection)
    {
        Connection.ReadRequest();
        Connection.Send(ReplyHead(200, {"Content-Length: " + std::to_string(Body.size())}));
        Connection.Send(std::string_view(Body).substr(0, Body.size() / 2));
        Halfway = true;
        for (int I = 0; I < 1000 && !Go; ++I)
            std::this_thread::sleep_for(10ms);
        Connection.Send(std::string_view(Body).substr(Body.size() / 2));
        Connection.Close();
    };
}

void Age(const std::string &Path, std::chrono::seconds By)
{
    const timespec When{std::time(nullptr) - static_cast<std::time_t>(By.count()), 0};
    const timespec Times[2] = {When, When};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0) << Path;
}
} // namespace

class KeptFiles : public TDownloadFolderTest
{
};

// ---- A file that appears during the download.

// The partial file of a resumed download goes with the name taken: no later
// try could put it in place either.
TEST_F(KeptFiles, AFileThatAppearsMeanwhileIsKeptUnlessReplacingWasAsked)
{
    const std::string Body = BinaryBody(256 * 1024);
    const struct
    {
        const char *Name;
        bool Replace;
        bool Resume;
    } Cases[] = {
        {"kept.mp3", false, false},
        {"replaced.mp3", true, false},
        {"kept-resumed.mp3", false, true},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const bool Replace = Case.Replace;
        std::atomic<bool> Go{false};
        std::atomic<bool> Halfway{false};
        TScriptedServer Server(HalfThenWait(Body, Go, Halfway));
        const std::string Target = Path(Case.Name);
        THTTPSettings Settings = ShortWaits();
        Settings.ReceiveTimeout = 15s;
        TDownloadOptions Options;
        Options.ReplaceExisting = Replace;
        TDownloadResult Result;
        std::thread Download(
            [&]
            {
                const std::string URL = Server.BaseURL() + "/t";
                Result = Case.Resume ? ResumeToFile(URL, Target, Settings, Options)
                                     : DownloadToFile(URL, Target, Settings, Options);
            });
        ASSERT_TRUE(WaitUntil(Halfway));
        EXPECT_TRUE(WriteFile(Target, OldBytes));
        Go = true;
        Download.join();

        if (Replace)
        {
            EXPECT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
            EXPECT_TRUE(ReadFile(Target) == Body);
        }
        else
        {
            EXPECT_EQ(Result.Failure, TDownloadFailure::NameTaken);
            EXPECT_EQ(DownloadFailureText(Result), "имя уже занято другим файлом");
            EXPECT_EQ(ReadFile(Target), OldBytes);
        }
    }
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"kept-resumed.mp3", "kept.mp3", "replaced.mp3"}));
}

TEST_F(KeptFiles, WithoutReplacingANewNameIsStillWritten)
{
    TScriptedServer Server(AnswerEvery(HTTPReply(200, "body")));
    TDownloadOptions Options;
    Options.ReplaceExisting = false;

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/t", Path("t.mp3"), ShortWaits(), Options);

    EXPECT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
    EXPECT_EQ(ReadFile(Path("t.mp3")), "body");
    EXPECT_EQ(Entries(), std::vector<std::string>{"t.mp3"});
}

// ---- Only a whole file is a file.

TEST_F(KeptFiles, OnlyA200WithABodyReplacesTheFile)
{
    const struct
    {
        const char *Name;
        std::string Reply;
        bool Succeeds;
        const char *Reason;
    } Cases[] = {
        {"200 with a body", HTTPReply(200, "the track"), true, ""},
        {"200 empty", HTTPReply(200, ""), false, "сервер прислал пустой ответ"},
        {"200 empty until close", ReplyHead(200), false, "сервер прислал пустой ответ"},
        {"204", ReplyHead(204), false, "сервер не прислал файла (код 204)"},
        {"205", HTTPReply(205, ""), false, "сервер не прислал файла (код 205)"},
        {"206 without a Range asked",
         ReplyHead(206, {"Content-Range: bytes 0-3/100", "Content-Length: 4"}) + "half", false,
         "сервер прислал только часть файла (код 206)"},
        {"201 with a body", HTTPReply(201, "created"), false, "сервер не прислал файла (код 201)"},
        {"redirect to a 204", ReplyHead(302, {"Location: /none", "Content-Length: 5"}) + "moved",
         false, "сервер не прислал файла (код 204)"},
    };
    for (const auto &Case : Cases)
    {
        TScriptedServer Server(
            [&Case](TConnection &Connection)
            {
                Connection.ReadRequest();
                Connection.Send(Connection.Target() == "/none" ? ReplyHead(204) : Case.Reply);
                Connection.Close();
            });
        const std::string Target = Path("track.mp3");
        ASSERT_TRUE(WriteFile(Target, OldBytes));

        const TDownloadResult Result =
            DownloadToFile(Server.BaseURL() + "/t", Target, ShortWaits());

        EXPECT_EQ(Result.Succeeded(), Case.Succeeds) << Case.Name;
        EXPECT_EQ(ReadFile(Target), Case.Succeeds ? "the track" : OldBytes) << Case.Name;
        if (!Case.Succeeds)
        {
            EXPECT_EQ(Result.Failure, TDownloadFailure::NoFile) << Case.Name;
            EXPECT_EQ(DownloadFailureText(Result), Case.Reason) << Case.Name;
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"}) << Case.Name;
    }
}

// ---- Names the file system refuses, and lengths the disk cannot hold.

TEST_F(KeptFiles, ANameOverTheLimitIsRefusedBeforeTheTransfer)
{
    TScriptedServer Server(AnswerEvery(HTTPReply(200, "body")));

    const TDownloadResult Result =
        DownloadToFile(Server.BaseURL() + "/t", Path(std::string(252, 'n') + ".mp3"), ShortWaits());

    EXPECT_EQ(Result.Failure, TDownloadFailure::CannotWrite);
    EXPECT_EQ(Result.ErrorNumber, ENAMETOOLONG);
    EXPECT_EQ(DownloadFailureText(Result), "не удаётся записать файл: слишком длинное имя");
    EXPECT_EQ(Server.ConnectionCount(), 0);
    EXPECT_TRUE(Entries().empty());
}

// A private tiny tmpfs, as for the full disk; skipped where it cannot be had.
TEST_F(KeptFiles, ALengthAboveTheFreeSpaceFailsAtOnce)
{
    const TTinyTmpfs Tmpfs(Path("small"), "256k");
    if (!Tmpfs.Mounted())
        GTEST_SKIP() << Tmpfs.Why();
    const std::string &Small = Tmpfs.Folder();
    // Both loops refuse it: a resumed one keeps no empty partial file either.
    for (bool Resume : {false, true})
    {
        SCOPED_TRACE(Resume ? "resume" : "whole file");
        auto Fetch = [Resume](const std::string &URL, const std::string &Target)
        {
            return Resume ? ResumeToFile(URL, Target, ShortWaits())
                          : DownloadToFile(URL, Target, ShortWaits());
        };
        // A redirect's announced body is no file and counts for nothing.
        TScriptedServer Server(
            [](TConnection &Connection)
            {
                Connection.ReadRequest();
                if (Connection.Target() == "/t")
                {
                    Connection.Send(ReplyHead(302, {"Location: /big", "Content-Length: 300000"}));
                    Connection.Send(std::string(300000, 'r'));
                }
                else
                {
                    // Announced as 20 GB, sent slowly: the refusal must not wait for it.
                    Connection.Send(ReplyHead(200, {"Content-Length: 20000000000"}));
                    Connection.SendSlowly(std::string(64 * 1024, 'x'), 1024, 100ms);
                }
                Connection.Close();
            });
        const std::string Target = Small + "/track.mp3";
        ASSERT_TRUE(WriteFile(Target, OldBytes));

        const auto Start = std::chrono::steady_clock::now();
        const TDownloadResult Result = Fetch(Server.BaseURL() + "/t", Target);
        const auto Took = std::chrono::steady_clock::now() - Start;

        EXPECT_EQ(Result.Failure, TDownloadFailure::NoRoom);
        EXPECT_EQ(DownloadFailureText(Result), "на диске не хватит места для файла");
        EXPECT_LT(Took, 3s);
        EXPECT_EQ(ReadFile(Target), OldBytes);
        EXPECT_EQ(FolderEntries(Small), std::vector<std::string>{"track.mp3"});

        // What fits is fetched as before.
        TScriptedServer Fits(AnswerEvery(HTTPReply(200, BinaryBody(100 * 1024))));
        EXPECT_TRUE(Fetch(Fits.BaseURL() + "/t", Target).Succeeded());
    }
}

// ---- Temporary files.

TEST_F(KeptFiles, AFolderRenamedMeanwhileKeepsNoTemporaryFile)
{
    const std::string Body = BinaryBody(256 * 1024);
    std::atomic<bool> Go{false};
    std::atomic<bool> Halfway{false};
    TScriptedServer Server(
        [&](TConnection &Connection)
        {
            Connection.ReadRequest();
            Connection.Send(ReplyHead(200, {"Content-Length: 1000000"}));
            Connection.Send(Body);
            Halfway = true;
            WaitUntil(Go);
            Connection.Close(); // cut short
        });
    std::filesystem::create_directory(Path("before"));
    THTTPSettings Settings = ShortWaits();
    Settings.ReceiveTimeout = 15s;
    TDownloadResult Result;
    std::thread Download(
        [&] { Result = DownloadToFile(Server.BaseURL() + "/t", Path("before/t.mp3"), Settings); });
    ASSERT_TRUE(WaitUntil(Halfway));
    std::filesystem::rename(Path("before"), Path("after"));
    Go = true;
    Download.join();

    EXPECT_EQ(EndingOf(Result), Transferred(THTTPOutcome::BodyCutShort));
    EXPECT_TRUE(FolderEntries(Path("after")).empty());
}

TEST_F(KeptFiles, StaleTemporaryFilesOfEndedRunsAreRemovedAndNothingElse)
{
    const pid_t Ended = EndedProcess();
    const std::string Stale = TempFileName("old song.mp3", Ended, "AbC123");
    const std::string Fresh = TempFileName("new song.mp3", Ended, "XyZ789");
    const std::string Running = TempFileName("running.mp3", ::getppid(), "Run000");
    const std::vector<std::string> Foreign = {
        ".old song.mp3.part", ".x.orvella-" + std::to_string(Ended) + "-AbC123.txt",
        ".x.orvella--AbC123.part", ".x.orvella-" + std::to_string(Ended) + "-AbC12.part",
        "notes.txt"};
    for (const std::string &Name : Foreign)
        ASSERT_TRUE(WriteFile(Path(Name), OldBytes));
    for (const std::string &Name : {Stale, Fresh, Running})
        ASSERT_TRUE(WriteFile(Path(Name), "partial"));
    for (const std::string &Name : Foreign)
        Age(Path(Name), 48h);
    Age(Path(Stale), 25h);
    Age(Path(Running), 48h);
    Age(Path(Fresh), 23h);
    std::filesystem::create_directory(Path(TempFileName("a folder", Ended, "Dir000")));
    Age(Path(TempFileName("a folder", Ended, "Dir000")), 48h);

    TScriptedServer Server(AnswerEvery(HTTPReply(200, "body")));
    ASSERT_TRUE(DownloadToFile(Server.BaseURL() + "/t", Path("t.mp3"), ShortWaits()).Succeeded());

    std::vector<std::string> Expected = Foreign;
    Expected.insert(Expected.end(),
                    {Fresh, Running, TempFileName("a folder", Ended, "Dir000"), "t.mp3"});
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Entries(), Expected);
    for (const std::string &Name : Foreign)
        EXPECT_EQ(ReadFile(Path(Name)), OldBytes) << Name;
}

TEST(TempFileName, FitsTheNameLimitAndIsKnownAgain)
{
    const std::string Long(240, 'n');
    const std::string Letters = []
    {
        std::string Text;
        for (int I = 0; I < 130; ++I)
            Text += "ж";
        return Text;
    }();
    for (const std::string &Target : {std::string("song.mp3"), Long, Letters})
    {
        const std::string Name = TempFileName(Target, 4194304, "AbC123");
        EXPECT_LE(Name.size(), 255u);
        EXPECT_EQ(TempFileMaker(Name), 4194304) << Name;
        EXPECT_EQ(Name.front(), '.');
        // Cut between letters, never inside one.
        const std::size_t Stem = Name.find(".orvella-", 1);
        EXPECT_EQ(Name.substr(1, Stem - 1).size() % (Target == Letters ? 2 : 1), 0u);
    }
    EXPECT_EQ(TempFileMaker(".song.mp3.orvella-12-AbC123.part"), 12);
    EXPECT_EQ(TempFileMaker("song.mp3.orvella-12-AbC123.part"), std::nullopt);
    EXPECT_EQ(TempFileMaker(".song.mp3.orvella-1x-AbC123.part"), std::nullopt);
    EXPECT_EQ(TempFileMaker(".song.mp3.orvella-12-AbC_23.part"), std::nullopt);
    EXPECT_EQ(TempFileMaker(".orvella-12-AbC123.part"), std::nullopt);
}

// The tag moves the whole file past it; a disk that cannot hold the move
// leaves half-moved bytes, which no name and no later try may get.
TEST_F(KeptFiles, ATagTheDiskCannotHoldLeavesNoDamagedFile)
{
    const TTinyTmpfs Tmpfs(Path("small"), "256k");
    if (!Tmpfs.Mounted())
        GTEST_SKIP() << Tmpfs.Why();
    const std::string &Small = Tmpfs.Folder();
    // Within the last page of the space, so the body fits and its tag does not.
    const std::string Body = AudioFrames((256 * 1024 - 300) / AudioFrameBytes);
    TScriptedServer Server(AnswerEvery(HTTPReply(200, Body)));
    TDownloadOptions Options;
    Options.Tags = TTagRequest{"Песня"};
    Options.KeepPartialFiles = true;
    for (bool Resume : {false, true})
    {
        SCOPED_TRACE(Resume ? "resume" : "whole file");
        const std::string Target = Small + "/track.mp3";
        const TDownloadResult Result =
            Resume ? ResumeToFile(Server.BaseURL() + "/t", Target, ShortWaits(), Options)
                   : DownloadToFile(Server.BaseURL() + "/t", Target, ShortWaits(), Options);
        EXPECT_EQ(Result.Failure, TDownloadFailure::CannotWrite);
        EXPECT_EQ(Result.ErrorNumber, ENOSPC);
        EXPECT_EQ(FolderEntries(Small), std::vector<std::string>{});
    }
}
