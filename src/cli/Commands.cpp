// orvella-cli's list and get commands on the shared core.

#include "cli/Commands.h"

#include "cli/CancelSignals.h"
#include "cli/ProgressBoard.h"
#include "cli/TrackFiles.h"
#include "download/ResumeDownload.h"
#include "download/SafeDownload.h"
#include "messages/FailureText.h"
#include "messages/ReportText.h"
#include "messages/SearchText.h"
#include "net/HTTPSettings.h"
#include "search/JournalSearch.h"
#include "search/TrackEntry.h"
#include "text/Win1251.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>

namespace
{
struct TTrack
{
    int Number = 0;
    std::string Uploader;
    std::string Title;
    std::string FileAddress;
    std::string UploaderAddress;
    std::string FileURL; // service bytes, sent as they came
};

struct TDiary
{
    const TDiaryAddress *Address = nullptr;
    std::string Journal;
    std::vector<TTrack> Tracks;
};

bool Cancelled()
{
    return CancelFlag().load();
}

// The terminal program goes through a proxy as curl would; the window never does.
THTTPSettings SettingsFor(const TArguments &Arguments)
{
    THTTPSettings Settings;
    Settings.ConnectTimeout = Arguments.Timeout;
    Settings.ReceiveTimeout = Arguments.Timeout;
    Settings.Proxy = Arguments.Proxy.value_or("");
    Settings.ProxyFromEnvironment = !Arguments.Proxy;
    return Settings;
}

void PrintTo(std::FILE *Out, const std::string &Bytes)
{
    std::fwrite(Bytes.data(), 1, Bytes.size(), Out);
}

void PrintError(const TTerminalText &Text, const std::string &Message)
{
    for (std::size_t From = 0;;)
    {
        const std::size_t End = Message.find('\n', From);
        PrintTo(stderr, Text.Encode(VisibleText(Message.substr(From, End - From))) + "\n");
        if (End == std::string::npos)
            break;
        From = End + 1;
    }
    std::fflush(stderr);
}

// The playlist of one diary, or nothing after the failure has been reported.
std::optional<TDiary> SearchDiary(const TDiaryAddress &Address, bool Several,
                                  const TArguments &Arguments, const std::string &ServiceBase,
                                  const TTerminalText &Text)
{
    TSearchOutcome Outcome =
        RunJournalSearch(Address.Sent, ServiceBase, SettingsFor(Arguments), &CancelFlag());
    if (Cancelled())
        return std::nullopt;
    if (Outcome.Result != TSearchResult::Found || !Outcome.Store)
    {
        std::string Message = SearchResultText(Outcome.Result);
        if (Several)
            Message = Address.Shown + ": " + Message;
        PrintError(Text, Message);
        if (const std::string Error = SearchErrorText(Outcome.Error); !Error.empty())
            PrintError(Text, Error);
        return std::nullopt;
    }
    TDiary Diary;
    Diary.Address = &Address;
    Diary.Journal = FromWin1251(Outcome.JournalNumber);
    const TPlaylistStore &Store = *Outcome.Store;
    Diary.Tracks.reserve(static_cast<std::size_t>(Store.Count()));
    for (int I = 0; I < Store.Count(); ++I)
    {
        if (I % 256 == 0 && Cancelled())
            return std::nullopt;
        TTrackEntry Entry = MakeTrackEntry(Store.Line(I), ServiceBase);
        Diary.Tracks.push_back({I + 1, FromWin1251(Entry.Uploader), FromWin1251(Entry.Title),
                                FromWin1251(Entry.FileAddress), FromWin1251(Entry.UploaderAddress),
                                Entry.FileAddress});
    }
    return Diary;
}

// Searches every diary in turn; a failed one is reported and skipped.
std::vector<TDiary> SearchDiaries(const TArguments &Arguments,
                                  const std::vector<TDiaryAddress> &Addresses,
                                  const std::string &ServiceBase, const TTerminalText &Text,
                                  int &FailedSearches)
{
    std::vector<TDiary> Diaries;
    for (const TDiaryAddress &Address : Addresses)
    {
        if (Cancelled())
            break;
        if (auto Diary = SearchDiary(Address, Addresses.size() > 1, Arguments, ServiceBase, Text))
            Diaries.push_back(std::move(*Diary));
        else if (!Cancelled())
            ++FailedSearches;
    }
    return Diaries;
}

// A field of a tab-separated line cannot hold a tab or a line end.
std::string TSVField(std::string Field)
{
    for (char &Char : Field)
    {
        if (Char == '\t' || Char == '\r' || Char == '\n')
            Char = ' ';
    }
    return VisibleText(Field);
}

bool Exists(const std::string &Path)
{
    std::error_code Error;
    return std::filesystem::exists(std::filesystem::symlink_status(Path, Error));
}

// The file addresses already downloaded, one a line; each new download is
// added as it completes, so an interrupted run keeps what it fetched.
class TArchive
{
public:
    bool Open(const std::string &Path, std::string &Problem)
    {
        {
            std::ifstream In(Path);
            std::string Line;
            while (std::getline(In, Line))
            {
                if (!Line.empty() && Line.back() == '\r')
                    Line.pop_back();
                if (!Line.empty())
                    FSeen.insert(Line);
            }
        }
        FFile = std::fopen(Path.c_str(), "a");
        if (FFile == nullptr)
        {
            Problem = ErrorNumberText(errno, TFileAction::Write);
            return false;
        }
        return true;
    }

    ~TArchive()
    {
        if (FFile != nullptr)
            std::fclose(FFile);
    }

    bool Active() const { return FFile != nullptr; }

    bool Contains(const std::string &Address) const { return FSeen.count(Address) != 0; }

    void Record(const std::string &Address)
    {
        std::string Line = Address;
        // A line end would split the record and could forge another.
        if (FFile == nullptr || Line.find_first_of("\r\n") != std::string::npos)
            return;
        std::lock_guard Guard(FLock);
        if (!FSeen.insert(Line).second)
            return;
        Line += '\n';
        std::fwrite(Line.data(), 1, Line.size(), FFile);
        std::fflush(FFile);
    }

private:
    std::unordered_set<std::string> FSeen;
    std::FILE *FFile = nullptr;
    std::mutex FLock;
};

struct TJob
{
    std::string FileName; // relative to the folder, as shown
    std::string FileAddress;
    std::string URL;
    std::string Path;
    bool Started = false;
    TDownloadResult Result;
};

// A file came under the name while it downloaded, and is kept.
bool IsNameTaken(const TDownloadResult &Result)
{
    return Result.Failure == TDownloadFailure::NameTaken;
}

void MarkCancelled(TDownloadResult &Result)
{
    Result.Failure = TDownloadFailure::Transfer;
    Result.Outcome = THTTPOutcome::Cancelled;
}

// Failures that may pass by themselves: the network's, and the server's 5xx.
bool IsTransient(const TDownloadResult &Result)
{
    if (Result.Failure == TDownloadFailure::BadStatus)
        return Result.Status >= 500 && Result.Status <= 599;
    if (Result.Failure != TDownloadFailure::Transfer)
        return false;
    switch (Result.Outcome)
    {
    case THTTPOutcome::NoConnection:
    case THTTPOutcome::TimedOut:
    case THTTPOutcome::NoStatusLine:
    case THTTPOutcome::BodyCutShort:
        return true;
    default:
        return false;
    }
}

std::string FinishedLine(const TJob &Job)
{
    if (Job.Result.Succeeded())
        return "Загружен: " + Job.FileName + " (" + SizeText(Job.Result.BytesWritten) + ")";
    if (Job.Result.Cancelled())
        return "Прерван: " + Job.FileName;
    if (IsNameTaken(Job.Result))
        return "Пропущен, имя занято: " + Job.FileName;
    return NotDownloadedLine(Job.FileName, Job.Result);
}

// Waits Seconds unless the cancel flag rises first.
void Pause(int Seconds)
{
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (!Cancelled() && std::chrono::steady_clock::now() < Until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

bool MakeFolders(const std::string &Path, int &ErrorNumber)
{
    const std::filesystem::path Folder = std::filesystem::path(Path).parent_path();
    if (Folder.empty())
        return true;
    std::error_code Error;
    std::filesystem::create_directories(Folder, Error);
    ErrorNumber = Error.value();
    return !Error;
}

TDownloadResult Fetch(const TJob &Job, const TArguments &Arguments, TProgressBoard &Board, int Slot)
{
    const THTTPSettings Settings = SettingsFor(Arguments);
    TDownloadOptions Options;
    Options.CancelFlag = &CancelFlag();
    Options.MaxFileSize = Arguments.MaxFileSize;
    Options.ReplaceExisting = Arguments.Overwrite;
    Options.OnProgress = [&Board, Slot](std::int64_t Received, std::int64_t Total)
    { Board.Update(Slot, Received, Total); };
    TDownloadResult Result;
    for (int Attempt = 0;; ++Attempt)
    {
        Result = Arguments.Continue ? ResumeToFile(Job.URL, Job.Path, Settings, Options)
                                    : DownloadToFile(Job.URL, Job.Path, Settings, Options);
        if (Result.Succeeded() || !IsTransient(Result) || Attempt >= Arguments.Retries ||
            Cancelled())
            return Result;
        const int Wait = 1 << std::min(Attempt, 6);
        Board.Print("Повтор через " + std::to_string(Wait) + " с (" + std::to_string(Attempt + 1) +
                    " из " + std::to_string(Arguments.Retries) + "): " + Job.FileName + ": " +
                    DownloadFailureText(Result));
        Pause(Wait);
        if (Cancelled())
        {
            MarkCancelled(Result);
            return Result;
        }
        Board.Update(Slot, 0, -1);
    }
}

// Runs the jobs, at most Jobs at a time; each gets its result. Jobs that a
// cancel keeps from starting end Cancelled without a transfer.
void RunJobs(std::vector<TJob> &Queue, const TArguments &Arguments, TProgressBoard &Board,
             TArchive &Archive)
{
    std::mutex Lock;
    std::condition_variable Changed;
    std::size_t Next = 0;
    int Running = 0;

    auto Work = [&]
    {
        for (;;)
        {
            TJob *Job;
            {
                std::lock_guard Guard(Lock);
                if (Next >= Queue.size() || Cancelled())
                    break;
                Job = &Queue[Next++];
            }
            Job->Started = true;
            const int Slot = Board.Start(Job->FileName);
            if (int Error = 0; !MakeFolders(Job->Path, Error))
            {
                Job->Result.Failure = TDownloadFailure::CannotWrite;
                Job->Result.ErrorNumber = Error;
            }
            else
            {
                Job->Result = Fetch(*Job, Arguments, Board, Slot);
            }
            if (Job->Result.Succeeded())
                Archive.Record(Job->FileAddress);
            Board.Finish(Slot, FinishedLine(*Job),
                         !Job->Result.Succeeded() && !Job->Result.Cancelled() &&
                             !IsNameTaken(Job->Result));
        }
        std::lock_guard Guard(Lock);
        --Running;
        Changed.notify_all();
    };

    for (TJob &Job : Queue)
    {
        MarkCancelled(Job.Result);
        Job.Result.URL = Job.URL;
        Job.Result.TargetFile = Job.Path;
    }
    const int Workers = std::max(1, std::min<int>(Arguments.Jobs, static_cast<int>(Queue.size())));
    Running = Workers;
    std::vector<std::thread> Threads;
    for (int I = 0; I < Workers; ++I)
        Threads.emplace_back(Work);
    {
        std::unique_lock Guard(Lock);
        while (Running > 0)
        {
            Changed.wait_for(Guard, std::chrono::milliseconds(100));
            Guard.unlock();
            Board.Redraw();
            Guard.lock();
        }
    }
    for (std::thread &Thread : Threads)
        Thread.join();
}

std::string TrackRange(int Count)
{
    if (Count == 1)
        return "в дневнике одна композиция";
    return "в дневнике композиции 1–" + std::to_string(Count);
}
} // namespace

int RunList(const TArguments &Arguments, const std::vector<TDiaryAddress> &Addresses,
            const std::string &ServiceBase, const TTerminalText &Text)
{
    int FailedSearches = 0;
    for (const TDiaryAddress &Address : Addresses)
    {
        if (Cancelled())
            break;
        std::optional<TDiary> Diary =
            SearchDiary(Address, Addresses.size() > 1, Arguments, ServiceBase, Text);
        if (!Diary)
        {
            if (!Cancelled())
                ++FailedSearches;
            continue;
        }
        const int Digits = static_cast<int>(std::to_string(Diary->Tracks.size()).size());
        std::string Out;
        for (const TTrack &Track : Diary->Tracks)
        {
            if (Track.Number % 256 == 0 && Cancelled())
                break;
            if (Arguments.JSON)
            {
                Out += "{\"n\":" + std::to_string(Track.Number) +
                       ",\"uploader\":" + JSONString(Track.Uploader) +
                       ",\"title\":" + JSONString(Track.Title) +
                       ",\"url\":" + JSONString(Track.FileAddress) +
                       ",\"uploader_url\":" + JSONString(Track.UploaderAddress) + "}\n";
                continue;
            }
            if (Arguments.TSV)
            {
                Out +=
                    Text.Encode(std::to_string(Track.Number) + "\t" + TSVField(Track.Uploader) +
                                "\t" + TSVField(Track.Title) + "\t" + TSVField(Track.FileAddress)) +
                    "\n";
                continue;
            }
            char Number[32];
            std::snprintf(Number, sizeof Number, "%*d", Digits, Track.Number);
            Out += Text.Encode(VisibleText(std::string(Number) + "  " + Track.Uploader + " - " +
                                           Track.Title + "  " + Track.FileAddress)) +
                   "\n";
        }
        PrintTo(stdout, Out);
        std::fflush(stdout);
    }
    if (Cancelled())
        return CancelExitStatus();
    return FailedSearches == 0 ? ExitSucceeded : ExitFailed;
}

int RunGet(const TArguments &Arguments, const std::vector<TDiaryAddress> &Addresses,
           const std::string &ServiceBase, const TTerminalText &Text)
{
    const std::string &Template = Arguments.Template;
    TArchive Archive;
    if (!Arguments.Archive.empty())
    {
        std::string Problem;
        if (!Archive.Open(Arguments.Archive, Problem))
        {
            PrintError(Text, "orvella-cli: --download-archive: не удаётся открыть файл " +
                                 ValidUtf8(Arguments.Archive) + ": " + Problem);
            return ExitUsage;
        }
    }

    int FailedSearches = 0;
    std::vector<TDiary> Diaries =
        SearchDiaries(Arguments, Addresses, ServiceBase, Text, FailedSearches);
    if (Cancelled())
    {
        PrintError(Text, "Поиск прерван.");
        return CancelExitStatus();
    }

    // Every number asked for must name a track before anything is fetched.
    std::vector<std::vector<int>> Chosen;
    for (const TDiary &Diary : Diaries)
    {
        const int Count = static_cast<int>(Diary.Tracks.size());
        auto Numbers = ChosenTracks(Arguments.Tracks, Arguments.All, Count);
        if (!Numbers)
        {
            int Wrong = 0;
            for (int N : Arguments.Tracks)
            {
                if (N < 1 || N > Count)
                {
                    Wrong = N;
                    break;
                }
            }
            std::string Range = TrackRange(Count);
            if (Addresses.size() > 1)
                Range.insert(std::string_view("в дневнике").size(), " " + Diary.Address->Shown);
            PrintError(Text, "orvella-cli: --track: нет композиции " + std::to_string(Wrong) +
                                 ", " + Range);
            return ExitUsage;
        }
        Chosen.push_back(std::move(*Numbers));
    }

    const bool Live = isatty(STDERR_FILENO) == 1;
    TProgressBoard Board(Text, Live, Arguments.Quiet, stderr);
    std::vector<TJob> Queue;
    std::vector<std::pair<std::string, std::string>> Refused; // name, reason
    int Skipped = 0;
    TNameBook Book;
    for (std::size_t D = 0; D < Diaries.size() && !Cancelled(); ++D)
    {
        const TDiary &Diary = Diaries[D];
        const int Count = static_cast<int>(Diary.Tracks.size());
        // Names come from the whole playlist, so a track keeps its name
        // whichever tracks are chosen.
        std::vector<TTrackFields> Fields;
        Fields.reserve(Diary.Tracks.size());
        for (const TTrack &Track : Diary.Tracks)
            Fields.push_back({Track.Number, Count, Track.Title, Track.Uploader, Diary.Journal});
        const std::vector<std::optional<std::string>> Names =
            TrackFileNames(Template, Fields, Book, &CancelFlag());
        for (std::size_t I = 0; I < Chosen[D].size() && !Cancelled(); ++I)
        {
            const TTrack &Track = Diary.Tracks[Chosen[D][I] - 1];
            const std::optional<std::string> &Name = Names[Chosen[D][I] - 1];
            if (Archive.Active() && Archive.Contains(Track.FileAddress))
            {
                ++Skipped;
                Board.Print("Пропущен, уже в архиве: " + (Name ? *Name : Track.Title));
                continue;
            }
            if (!Name)
            {
                Refused.emplace_back(Track.Title, "имя файла по шаблону выводит за папку -P");
                Board.PrintError("Не загружен: " + Refused.back().first + ": " +
                                 Refused.back().second);
                continue;
            }
            TJob Job;
            Job.FileName = *Name;
            Job.FileAddress = Track.FileAddress;
            Job.URL = Track.FileURL;
            Job.Path = TrackPath(Arguments.Folder, *Name);
            if (!Arguments.Overwrite && Exists(Job.Path))
            {
                ++Skipped;
                Board.Print("Пропущен, файл уже есть: " + Job.FileName);
                continue;
            }
            Queue.push_back(std::move(Job));
        }
    }
    if (!Queue.empty() && !Cancelled())
        RunJobs(Queue, Arguments, Board, Archive);
    Board.Redraw();

    int Downloaded = 0;
    int Interrupted = 0;
    int NotStarted = 0;
    std::vector<std::string> Failures;
    for (const auto &[Name, Reason] : Refused)
        Failures.push_back("  " + Name + ": " + Reason);
    for (const TJob &Job : Queue)
    {
        if (Job.Result.Succeeded())
            ++Downloaded;
        else if (Job.Result.Cancelled())
            ++(Job.Started ? Interrupted : NotStarted);
        else if (IsNameTaken(Job.Result))
            ++Skipped;
        else
            Failures.push_back("  " + Job.FileName + ": " + DownloadFailureText(Job.Result));
    }
    std::string Summary = "Загружено: " + std::to_string(Downloaded) +
                          ", пропущено: " + std::to_string(Skipped) +
                          ", с ошибкой: " + std::to_string(Failures.size());
    if (Cancelled())
        Summary += ", прервано: " + std::to_string(Interrupted);
    if (NotStarted > 0)
        Summary += ", не начато: " + std::to_string(NotStarted);
    if (FailedSearches > 0)
        Summary += ", дневников не найдено: " + std::to_string(FailedSearches);
    Summary += '.';
    const bool AnyFailed = !Failures.empty() || FailedSearches > 0;
    if (!Arguments.Quiet)
    {
        for (const std::string &Failure : Failures)
            Summary += "\n" + Failure;
        PrintError(Text, Summary);
    }

    if (Cancelled())
    {
        PrintError(Text, "Загрузка прервана.");
        return CancelExitStatus();
    }
    return AnyFailed ? ExitFailed : ExitSucceeded;
}
