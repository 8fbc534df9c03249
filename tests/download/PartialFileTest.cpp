// The folder is the user's, but others may make entries in it: what they
// plant where a partial file or a template's folder goes is refused and left
// alone; two runs never share a partial file; a resumed request lets the
// server refuse a file that changed.

#include "DownloadTestSupport.h"
#include "FolderRunHelpers.h"

#include "download/FolderPlus.h"
#include "download/ResumeDownload.h"
#include "download/SafeDownload.h"
#include "messages/FailureText.h"
#include "messages/ReportText.h"
#include "support/ScriptedServer.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace
{
const std::string Precious = "the user's own file";
const std::string Whole = BinaryBody(100000);
const std::string Half = Whole.substr(0, Whole.size() / 2);

// Honours a Range of Body (206 from where it asks), else sends it whole.
std::string RangeReply(const std::string &Request, const std::string &Body,
                       const std::vector<std::string> &Headers = {})
{
    std::smatch Match;
    static const std::regex Range("\r\nRange: bytes=([0-9]+)-\r\n");
    if (!std::regex_search(Request, Match, Range))
        return HTTPReply(200, Body, Headers);
    const std::size_t Start = std::stoul(Match[1]);
    std::vector<std::string> Fields = Headers;
    Fields.push_back("Content-Range: bytes " + std::to_string(Start) + "-" +
                     std::to_string(Body.size() - 1) + "/" + std::to_string(Body.size()));
    return HTTPReply(206, Body.substr(Start), Fields);
}

std::filesystem::file_type TypeOf(const std::string &Path)
{
    std::error_code Error;
    return std::filesystem::symlink_status(Path, Error).type();
}

class PartialFile : public TDownloadFolderTest
{
};
} // namespace

// What is planted where the partial file or a template's folder goes, and
// what the run must say and leave: no request, the planted thing and what it
// points to as they were, no target.
TEST_F(PartialFile, WhatOthersPlantInTheFolderIsRefusedAndLeftAlone)
{
    const struct
    {
        const char *Name;
        std::function<void(const std::string &Folder)> Plant;
        std::string Target; // relative to the folder
        bool Resume;
        TDownloadFailure Failure;
        int ErrorNumber;
        std::string Reason;
        std::filesystem::file_type Left; // what stands where it was planted afterwards
    } Cases[] = {
        {"a link to the user's file",
         [](const std::string &F)
         { ::symlink((F + "/victim").c_str(), (F + "/t.mp3.part").c_str()); },
         "t.mp3", true, TDownloadFailure::NotOwnFile, ELOOP,
         "на месте файла .part - символическая ссылка, он оставлен как есть",
         std::filesystem::file_type::symlink},
        {"a link to nowhere",
         [](const std::string &F)
         { ::symlink((F + "/elsewhere/new").c_str(), (F + "/t.mp3.part").c_str()); },
         "t.mp3", true, TDownloadFailure::NotOwnFile, ELOOP,
         "на месте файла .part - символическая ссылка, он оставлен как есть",
         std::filesystem::file_type::symlink},
        {"a FIFO", [](const std::string &F) { ::mkfifo((F + "/t.mp3.part").c_str(), 0600); },
         "t.mp3", true, TDownloadFailure::NotOwnFile, ENODEV,
         "на месте файла .part - не обычный файл, он оставлен как есть",
         std::filesystem::file_type::fifo},
        {"a second name of the user's file",
         [](const std::string &F) { ::link((F + "/victim").c_str(), (F + "/t.mp3.part").c_str()); },
         "t.mp3", true, TDownloadFailure::NotOwnFile, EMLINK,
         "на месте файла .part - файл с другими жёсткими ссылками, он оставлен как есть",
         std::filesystem::file_type::regular},
        {"a folder",
         [](const std::string &F) { std::filesystem::create_directory(F + "/t.mp3.part"); },
         "t.mp3", true, TDownloadFailure::NotOwnFile, EISDIR,
         "на месте файла .part - папка, он оставлен как есть",
         std::filesystem::file_type::directory},
        {"another user's file",
         [](const std::string &F)
         {
             WriteFile(F + "/t.mp3.part", Half);
             ::chown((F + "/t.mp3.part").c_str(), 65534, 65534);
         },
         "t.mp3", true, TDownloadFailure::NotOwnFile, EPERM,
         "на месте файла .part - файл другого пользователя, он оставлен как есть",
         std::filesystem::file_type::regular},
        {"a link as the template's folder (whole file)",
         [](const std::string &F) { ::symlink((F + "/elsewhere").c_str(), (F + "/sub").c_str()); },
         "sub/t.mp3", false, TDownloadFailure::LinkedFolder, ELOOP,
         "папка на пути к файлу - символическая ссылка, в неё ничего не записано",
         std::filesystem::file_type::symlink},
        {"a link as the template's folder (partial file)",
         [](const std::string &F)
         { ::symlink((F + "/elsewhere").c_str(), (F + "/a/sub").c_str()); },
         "a/sub/t.mp3", true, TDownloadFailure::LinkedFolder, ELOOP,
         "папка на пути к файлу - символическая ссылка, в неё ничего не записано",
         std::filesystem::file_type::symlink},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::string Work = Path(std::to_string(&Case - Cases));
        std::filesystem::create_directories(Work + "/elsewhere");
        std::filesystem::create_directories(Work + "/a");
        ASSERT_TRUE(WriteFile(Work + "/victim", Precious));
        Case.Plant(Work);
        const std::string Planted = Work + "/" +
                                    (Case.Failure == TDownloadFailure::LinkedFolder
                                         ? Case.Target.substr(0, Case.Target.rfind('/'))
                                         : Case.Target + ".part");
        if (Case.ErrorNumber == EPERM && ::geteuid() != 0)
            continue; // only root can plant another user's file here
        ASSERT_EQ(TypeOf(Planted), Case.Left);
        TScriptedServer Server(AnswerEvery(HTTPReply(200, Whole)));
        TDownloadOptions Options;
        Options.Within = Work;
        const std::string Target = Work + "/" + Case.Target;

        const TDownloadResult Result =
            Case.Resume ? ResumeToFile(Server.BaseURL() + "/t", Target, ShortWaits(), Options)
                        : DownloadToFile(Server.BaseURL() + "/t", Target, ShortWaits(), Options);

        EXPECT_EQ(Result.Failure, Case.Failure);
        EXPECT_EQ(Result.ErrorNumber, Case.ErrorNumber);
        EXPECT_EQ(DownloadFailureText(Result), Case.Reason);
        EXPECT_EQ(Server.ConnectionCount(), 0);
        EXPECT_EQ(TypeOf(Planted), Case.Left);
        EXPECT_EQ(ReadFile(Work + "/victim"), Precious);
        EXPECT_TRUE(FolderEntries(Work + "/elsewhere").empty());
        EXPECT_EQ(TypeOf(Target), std::filesystem::file_type::not_found);
    }
}

// Two runs with -c on one folder, the server ignoring Range: the second finds
// the partial file held, says so and leaves it; the first ends with the file.
TEST_F(PartialFile, ASecondRunLeavesAPartialFileInUseAlone)
{
    std::atomic<bool> Go{false}, Halfway{false};
    TScriptedServer Server(
        [&](TConnection &Connection)
        {
            Connection.ReadRequest();
            Connection.Send(ReplyHead(200, {"Content-Length: " + std::to_string(Whole.size())}));
            Connection.Send(Half);
            Halfway = true;
            WaitUntil(Go);
            Connection.Send(std::string_view(Whole).substr(Half.size()));
            Connection.Close();
        });
    const std::string Target = Path("song.mp3");
    THTTPSettings Settings = ShortWaits();
    Settings.ReceiveTimeout = 15s;
    TDownloadResult First;
    std::thread Running([&] { First = ResumeToFile(Server.BaseURL() + "/t", Target, Settings); });
    ASSERT_TRUE(WaitUntil(Halfway));

    const TDownloadResult Second = ResumeToFile(Server.BaseURL() + "/t", Target, Settings);
    EXPECT_EQ(Second.Failure, TDownloadFailure::PartialFileBusy);
    EXPECT_EQ(DownloadFailureText(Second), "файл .part занят другой загрузкой");
    EXPECT_EQ(Server.ConnectionCount(), 1);
    Go = true;
    Running.join();

    EXPECT_TRUE(First.Succeeded()) << DownloadFailureText(First);
    EXPECT_TRUE(ReadFile(Target) == Whole);
    EXPECT_EQ(Entries(), std::vector<std::string>{"song.mp3"});
}

// A lock another program holds counts the same.
TEST_F(PartialFile, APartialFileLockedElsewhereIsLeftAlone)
{
    const std::string Target = Path("t.mp3");
    ASSERT_TRUE(WriteFile(ResumeFilePath(Target), Half));
    const int Held = ::open(ResumeFilePath(Target).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(Held, LOCK_EX), 0);
    TScriptedServer Server(AnswerEvery(HTTPReply(200, Whole)));

    const TDownloadResult Result = ResumeToFile(Server.BaseURL() + "/t", Target, ShortWaits());
    ::close(Held);

    EXPECT_EQ(Result.Failure, TDownloadFailure::PartialFileBusy);
    EXPECT_EQ(Server.ConnectionCount(), 0);
    EXPECT_EQ(ReadFile(ResumeFilePath(Target)), Half);
    EXPECT_EQ(Entries(), std::vector<std::string>{"t.mp3.part"});
}

// Titles that agree on their first 250 bytes (125 Cyrillic letters) each
// continue their own partial file into their own file.
TEST_F(PartialFile, TwoLongNamesSharing250BytesKeepTheirOwnBytes)
{
    std::string Common;
    for (int I = 0; I < 125; ++I)
        Common += "ж";
    const std::string BodyOne = BinaryBody(60000), BodyTwo = Whole;
    TScriptedServer Server(
        [&](TConnection &Connection)
        {
            const std::string Request = Connection.ReadRequest();
            Connection.Send(RangeReply(Request, Connection.Target() == "/1" ? BodyOne : BodyTwo));
        });
    const std::string One = Path(Common + "1.mp3"), Two = Path(Common + "2.mp3");
    ASSERT_TRUE(WriteFile(ResumeFilePath(One), BodyOne.substr(0, 1000)));
    ASSERT_TRUE(WriteFile(ResumeFilePath(Two), BodyTwo.substr(0, 7000)));

    const TDownloadResult ResultOne = ResumeToFile(Server.BaseURL() + "/1", One, ShortWaits());
    const TDownloadResult ResultTwo = ResumeToFile(Server.BaseURL() + "/2", Two, ShortWaits());

    EXPECT_TRUE(ResultOne.Succeeded()) << DownloadFailureText(ResultOne);
    EXPECT_TRUE(ResultTwo.Succeeded()) << DownloadFailureText(ResultTwo);
    EXPECT_TRUE(ReadFile(One) == BodyOne);
    EXPECT_TRUE(ReadFile(Two) == BodyTwo);
    EXPECT_EQ(Entries(), (std::vector<std::string>{Common + "1.mp3", Common + "2.mp3"}));
}

// The first reply's validator is kept beside the partial file; the resumed
// request carries it in If-Range, so a file that changed comes whole instead
// of being stitched from old and new bytes. A 206 is appended only when it
// names the same validator (ETag, else Last-Modified): a server that ignores
// If-Range and sends the rest of a changed file starts the partial file
// over; a 206 that names none is appended, told as a resume that cannot be
// checked. Without a validator the run is told at the start.
TEST_F(PartialFile, AResumedRequestLetsTheServerRefuseAChangedFile)
{
    const std::string Changed = "new" + BinaryBody(80000);
    const std::string Date = "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT";
    const std::string Later = "Last-Modified: Mon, 07 Nov 1994 08:49:37 GMT";
    enum TEnd
    {
        Continued, // the old bytes and the rest
        Unchecked, // the same, told that no one can say whether the file changed
        Replaced,  // the new file, the old bytes dropped and told so
        Refetched, // the same, after the 206 of it was dropped and the file asked for again
    };
    using TAnswer = std::function<std::string(const std::string &Request)>;
    // A server that keeps If-Range.
    const auto Rest = [&](std::vector<std::string> Fields) -> TAnswer {
        return [&, Fields](const std::string &Request)
        { return RangeReply(Request, Whole, Fields); };
    };
    const TAnswer New = [&](const std::string &)
    { return HTTPReply(200, Changed, {"ETag: \"v2\""}); };
    // One that ignores it: the rest of the file it has now.
    const auto RestOfNew = [&](std::vector<std::string> Fields) -> TAnswer
    {
        return [&, Fields](const std::string &Request)
        { return RangeReply(Request, Changed, Fields); };
    };
    const struct
    {
        const char *Name;
        std::vector<std::string> FirstFields; // of the first, broken reply
        std::string IfRange;                  // the line the resumed request carries, "" none
        TAnswer Answer;
        TEnd End;
    } Cases[] = {
        {"ETag, unchanged",
         {"ETag: \"v1\""},
         "If-Range: \"v1\"",
         Rest({"ETag: \"v1\""}),
         Continued},
        {"ETag, changed", {"ETag: \"v1\""}, "If-Range: \"v1\"", New, Replaced},
        {"ETag, the rest of another file",
         {"ETag: \"v1\""},
         "If-Range: \"v1\"",
         RestOfNew({"ETag: \"v2\""}),
         Refetched},
        {"ETag, the rest under a weak one",
         {"ETag: \"v1\""},
         "If-Range: \"v1\"",
         Rest({"ETag: W/\"v1\""}),
         Unchecked},
        {"ETag, the rest under none", {"ETag: \"v1\""}, "If-Range: \"v1\"", Rest({}), Unchecked},
        {"ETag, the rest under the date alone",
         {"ETag: \"v1\"", Date},
         "If-Range: \"v1\"",
         RestOfNew({Date}),
         Refetched},
        {"Last-Modified, unchanged",
         {Date},
         "If-Range: " + Date.substr(15),
         Rest({Date}),
         Continued},
        {"Last-Modified, the rest of another file",
         {Date},
         "If-Range: " + Date.substr(15),
         RestOfNew({Later}),
         Refetched},
        {"a weak ETag gives way to Last-Modified",
         {"ETag: W/\"v1\"", Date},
         "If-Range: " + Date.substr(15),
         Rest({"ETag: W/\"v1\"", Date}),
         Continued},
        {"a validator with a DEL is not sent back",
         {"ETag: \"v\x7f\""},
         "",
         Rest({"ETag: \"v\x7f\""}),
         Continued},
        {"no validator", {}, "", Rest({"ETag: \"v1\""}), Continued},
        {"no validator, none in the rest either", {}, "", Rest({}), Continued},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::string Target = Path("track.mp3");
        TScriptedServer Broken(
            [&](TConnection &Connection)
            {
                Connection.ReadRequest();
                std::vector<std::string> Fields = Case.FirstFields;
                Fields.push_back("Content-Length: " + std::to_string(Whole.size()));
                Connection.Send(ReplyHead(200, Fields) + Half);
            });
        ASSERT_EQ(EndingOf(ResumeToFile(Broken.BaseURL() + "/t", Target, ShortWaits())),
                  Transferred(THTTPOutcome::BodyCutShort));
        ASSERT_EQ(ReadFile(ResumeFilePath(Target)), Half);

        TScriptedServer Again([&](TConnection &Connection)
                              { Connection.Send(Case.Answer(Connection.ReadRequest())); });
        std::vector<std::pair<std::int64_t, bool>> Told;
        int StartedOver = 0, Unverified = 0;
        TDownloadOptions Options;
        Options.OnResume = [&Told](std::int64_t Offset, bool Checked)
        { Told.emplace_back(Offset, Checked); };
        Options.OnStartOver = [&StartedOver] { ++StartedOver; };
        Options.OnUnchecked = [&Unverified] { ++Unverified; };

        const TDownloadResult Result =
            ResumeToFile(Again.BaseURL() + "/t", Target, ShortWaits(), Options);

        const bool AskedTwice = Case.End == Refetched;
        const bool New = Case.End == Replaced || AskedTwice;
        ASSERT_EQ(Again.Requests().size(), AskedTwice ? 2u : 1u);
        const std::string Request = Again.Requests().front();
        EXPECT_NE(Request.find("\r\nRange: bytes=50000-\r\n"), std::string::npos);
        if (Case.IfRange.empty())
        {
            EXPECT_EQ(Request.find("If-Range"), std::string::npos);
        }
        else
        {
            EXPECT_NE(Request.find("\r\n" + Case.IfRange + "\r\n"), std::string::npos) << Request;
        }
        if (AskedTwice)
        {
            EXPECT_EQ(Again.Requests().back().find("Range"), std::string::npos);
        }
        EXPECT_EQ(Told, (std::vector<std::pair<std::int64_t, bool>>{
                            {static_cast<std::int64_t>(Half.size()), !Case.IfRange.empty()}}));
        EXPECT_EQ(StartedOver, New ? 1 : 0);
        EXPECT_EQ(Unverified, Case.End == Unchecked ? 1 : 0);
        EXPECT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
        EXPECT_TRUE(ReadFile(Target) == (New ? Changed : Whole));
        EXPECT_EQ(Entries(), std::vector<std::string>{"track.mp3"});
        std::filesystem::remove(Target);
    }
    EXPECT_EQ(ResumeLine("a.mp3", "48,8 КБ", false),
              "Докачивается: a.mp3 с 48,8 КБ (нельзя проверить, не изменился ли файл на сервере)");
    EXPECT_EQ(ResumeLine("a.mp3", "48,8 КБ", true), "Докачивается: a.mp3 с 48,8 КБ");
    EXPECT_EQ(UncheckedRestLine("a.mp3"),
              "a.mp3: нельзя проверить, не изменился ли файл на сервере");
}

// A validator that is not a file of ours is not read: the request goes
// without If-Range, and the planted thing stays.
TEST_F(PartialFile, AValidatorThatIsNotOursIsNotRead)
{
    const std::string Target = Path("track.mp3");
    ASSERT_TRUE(WriteFile(ResumeFilePath(Target), Half));
    ASSERT_TRUE(WriteFile(Path("secret"), "\"v1\"\n"));
    const std::string Validator = Path(ValidatorFileName("track.mp3.part"));
    ASSERT_EQ(::symlink(Path("secret").c_str(), Validator.c_str()), 0);
    TScriptedServer Server(
        [](TConnection &Connection)
        { Connection.Send(RangeReply(Connection.ReadRequest(), Whole, {"ETag: \"v2\""})); });

    const TDownloadResult Result = ResumeToFile(Server.BaseURL() + "/t", Target, ShortWaits());

    EXPECT_TRUE(Result.Succeeded()) << DownloadFailureText(Result);
    EXPECT_EQ(Server.Requests().front().find("If-Range"), std::string::npos);
    EXPECT_EQ(TypeOf(Validator), std::filesystem::file_type::symlink);
    EXPECT_EQ(ReadFile(Path("secret")), "\"v1\"\n");
}

// Runs Work on a thread of its own on which every write(2) fails with
// Error, as on a disk whose quota is spent; false, with Work not run, where
// the system cannot filter calls.
bool RunWithWritesFailing(int Error, const std::function<void()> &Work)
{
    bool Filtered = false;
    std::thread Thread(
        [&]
        {
            sock_filter Program[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 1),
                BPF_STMT(BPF_RET | BPF_K,
                         SECCOMP_RET_ERRNO | (static_cast<unsigned>(Error) & SECCOMP_RET_DATA)),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            sock_fprog Filter{static_cast<unsigned short>(std::size(Program)), Program};
            if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Filter) != 0)
                return;
            Filtered = true;
            Work();
        });
    Thread.join();
    return Filtered;
}

// After a full disk the partial file goes, even with -c, so it does not keep
// the next tracks from the space; unless the user asked to keep it.
TEST_F(PartialFile, AFullDiskTakesThePartialFileUnlessItIsToBeKept)
{
    const std::string Small = Path("small");
    std::filesystem::create_directory(Small);
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", Small.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    const struct
    {
        const char *Name;
        std::string Reply; // to a request for the rest of 100 KiB held
        TDownloadFailure Failure;
        int ErrorNumber = 0;
        bool QuotaSpent = false; // every write of the download fails EDQUOT
    } Cases[] = {
        {"the disk fills", ReplyHead(200) + std::string(400 * 1024, 'x'),
         TDownloadFailure::CannotWrite, ENOSPC},
        {"announced beyond the space",
         ReplyHead(206, {"Content-Range: bytes 102400-20000000000/20000000001"}) + "abc",
         TDownloadFailure::NoRoom},
        {"the quota is spent",
         ReplyHead(206, {"Content-Range: bytes 102400-103399/103400"}) + std::string(1000, 'x'),
         TDownloadFailure::CannotWrite, EDQUOT, true},
    };
    for (const auto &Case : Cases)
    {
        for (const bool Keep : {false, true})
        {
            SCOPED_TRACE(std::string(Case.Name) + (Keep ? ", kept" : ""));
            const std::string Target = Small + "/track.mp3";
            ASSERT_TRUE(WriteFile(ResumeFilePath(Target), std::string(100 * 1024, 'p')));
            TScriptedServer Server(AnswerEvery(Case.Reply));
            TDownloadOptions Options;
            Options.KeepPartialFiles = Keep;

            TDownloadResult Result;
            const auto Download = [&]
            { Result = ResumeToFile(Server.BaseURL() + "/t", Target, ShortWaits(), Options); };
            if (!Case.QuotaSpent)
                Download();
            else if (!RunWithWritesFailing(EDQUOT, Download))
                GTEST_SKIP() << "cannot filter system calls here";

            EXPECT_EQ(Result.Failure, Case.Failure);
            if (Case.Failure == TDownloadFailure::CannotWrite)
            {
                EXPECT_EQ(Result.ErrorNumber, Case.ErrorNumber);
            }
            EXPECT_EQ(FolderEntries(Small), Keep ? std::vector<std::string>{"track.mp3.part"}
                                                 : std::vector<std::string>{});
            std::filesystem::remove(ResumeFilePath(Target));
        }
    }
    ::umount(Small.c_str());
}

// The folder is swept for stale temporary files once a run, not once a
// download: counted by the stale files each sweep would remove.
TEST_F(PartialFile, AFolderIsSweptOnceARun)
{
    const pid_t Ended = EndedProcess();
    auto PlantStale = [&](const std::string &Folder, const std::string &Tag)
    {
        const std::string Name = Folder + "/" + TempFileName("old.mp3", Ended, Tag);
        WriteFile(Name, "partial");
        const timespec When{std::time(nullptr) - 48 * 3600, 0};
        const timespec Times[2] = {When, When};
        ::utimensat(AT_FDCWD, Name.c_str(), Times, 0);
        return Name;
    };
    std::filesystem::create_directory(Path("one"));
    std::filesystem::create_directory(Path("two"));
    TScriptedServer Server(AnswerEvery(HTTPReply(200, "body")));
    const std::string Before = PlantStale(Path("one"), "Before");

    ASSERT_TRUE(
        DownloadToFile(Server.BaseURL() + "/t", Path("one/0.mp3"), ShortWaits()).Succeeded());
    EXPECT_EQ(TypeOf(Before), std::filesystem::file_type::not_found);

    const std::string After = PlantStale(Path("one"), "AfterA");
    const std::string Other = PlantStale(Path("two"), "OtherA");
    for (int I = 1; I <= 50; ++I)
    {
        const std::string Name = Path("one/" + std::to_string(I) + ".mp3");
        ASSERT_TRUE((I % 2 == 0 ? DownloadToFile(Server.BaseURL() + "/t", Name, ShortWaits())
                                : ResumeToFile(Server.BaseURL() + "/t", Name, ShortWaits()))
                        .Succeeded());
    }
    EXPECT_EQ(TypeOf(After), std::filesystem::file_type::regular); // no second sweep
    ASSERT_TRUE(
        DownloadToFile(Server.BaseURL() + "/t", Path("two/t.mp3"), ShortWaits()).Succeeded());
    EXPECT_EQ(TypeOf(Other), std::filesystem::file_type::not_found); // its own first sweep
}
