// orvella-cli's list and get commands on the shared core.

#include "cli/Commands.h"

#include "cli/CancelSignals.h"
#include "cli/DownloadArchive.h"
#include "cli/JobPool.h"
#include "cli/ProgressBoard.h"
#include "cli/TrackFiles.h"
#include "cli/VerboseTrace.h"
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
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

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
    Settings.MaxReceiveRate = Arguments.LimitRate;
    if (Arguments.Verbose)
        Settings.OnTrace = TraceToStderr();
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

// Searches every diary in turn and hands each playlist found to Found as it
// comes; a failed search is reported and skipped. Gives how many failed.
int SearchDiaries(const TArguments &Arguments, const std::vector<TDiaryAddress> &Addresses,
                  const std::string &ServiceBase, const TTerminalText &Text,
                  const std::function<void(TDiary &&)> &Found)
{
    int FailedSearches = 0;
    for (const TDiaryAddress &Address : Addresses)
    {
        if (Cancelled())
            break;
        if (auto Diary = SearchDiary(Address, Addresses.size() > 1, Arguments, ServiceBase, Text))
            Found(std::move(*Diary));
        else if (!Cancelled())
            ++FailedSearches;
    }
    return FailedSearches;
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

// One track as list prints it: a JSON object, a tab-separated line or the
// aligned line for people; Digits is the width of the playlist's numbers.
std::string ListLine(const TTrack &Track, int Digits, const TArguments &Arguments,
                     const TTerminalText &Text)
{
    if (Arguments.JSON)
        return "{\"n\":" + std::to_string(Track.Number) +
               ",\"uploader\":" + JSONString(Track.Uploader) +
               ",\"title\":" + JSONString(Track.Title) +
               ",\"url\":" + JSONString(Track.FileAddress) +
               ",\"uploader_url\":" + JSONString(Track.UploaderAddress) + "}\n";
    if (Arguments.TSV)
        return Text.Encode(std::to_string(Track.Number) + "\t" + TSVField(Track.Uploader) + "\t" +
                           TSVField(Track.Title) + "\t" + TSVField(Track.FileAddress)) +
               "\n";
    char Number[32];
    std::snprintf(Number, sizeof Number, "%*d", Digits, Track.Number);
    return Text.Encode(VisibleText(std::string(Number) + "  " + Track.Uploader + " - " +
                                   Track.Title + "  " + Track.FileAddress)) +
           "\n";
}

// The whole playlist as list prints it, as far as a cancel lets it get.
std::string ListText(const TDiary &Diary, const TArguments &Arguments, const TTerminalText &Text)
{
    const int Digits = static_cast<int>(std::to_string(Diary.Tracks.size()).size());
    std::string Out;
    for (const TTrack &Track : Diary.Tracks)
    {
        if (Track.Number % 256 == 0 && Cancelled())
            break;
        Out += ListLine(Track, Digits, Arguments, Text);
    }
    return Out;
}

bool Exists(const std::string &Path)
{
    std::error_code Error;
    return std::filesystem::exists(std::filesystem::symlink_status(Path, Error));
}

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

// The job's file, downloaded again after a transient failure as often as
// --retries allows, with a growing pause between.
TDownloadResult DownloadTrackFile(const TJob &Job, const TArguments &Arguments,
                                  TProgressBoard &Board, int Slot)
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

// One job's life on a worker: its folders, its download, the archive's line
// and its line on the board.
void RunJob(TJob &Job, const TArguments &Arguments, TProgressBoard &Board,
            TDownloadArchive &Archive)
{
    Job.Started = true;
    const int Slot = Board.Start(Job.FileName);
    if (int Error = 0; !MakeFolders(Job.Path, Error))
    {
        Job.Result.Failure = TDownloadFailure::CannotWrite;
        Job.Result.ErrorNumber = Error;
    }
    else
    {
        Job.Result = DownloadTrackFile(Job, Arguments, Board, Slot);
    }
    if (Job.Result.Succeeded())
        Archive.Record(Job.FileAddress);
    Board.Finish(Slot, FinishedLine(Job),
                 !Job.Result.Succeeded() && !Job.Result.Cancelled() && !IsNameTaken(Job.Result));
}

// Runs the jobs, at most --jobs at a time; each gets its result. Jobs that a
// cancel keeps from starting end Cancelled without a transfer.
void RunJobs(std::vector<TJob> &Queue, const TArguments &Arguments, TProgressBoard &Board,
             TDownloadArchive &Archive)
{
    for (TJob &Job : Queue)
    {
        MarkCancelled(Job.Result);
        Job.Result.URL = Job.URL;
        Job.Result.TargetFile = Job.Path;
    }
    RunJobPool(
        Queue.size(), Arguments.Jobs,
        [&](std::size_t Index) { RunJob(Queue[Index], Arguments, Board, Archive); },
        [&Board] { Board.Redraw(); }, &CancelFlag());
}

std::string TrackRange(int Count)
{
    if (Count == 1)
        return "в дневнике одна композиция";
    return "в дневнике композиции 1–" + std::to_string(Count);
}

// Opens --download-archive when given; false once its failure is reported.
bool OpenArchive(const TArguments &Arguments, TDownloadArchive &Archive, const TTerminalText &Text)
{
    if (Arguments.Archive.empty())
        return true;
    std::string Problem;
    if (Archive.Open(Arguments.Archive, Problem))
        return true;
    PrintError(Text, "orvella-cli: --download-archive: не удаётся открыть файл " +
                         ValidUtf8(Arguments.Archive) + ": " + Problem);
    return false;
}

// The first number asked for that names no track of a playlist of Count.
int FirstWrongTrack(const std::vector<int> &Asked, int Count)
{
    for (int N : Asked)
    {
        if (N < 1 || N > Count)
            return N;
    }
    return 0;
}

// The tracks chosen in each diary, numbered from 1. Every number asked for
// must name a track before anything is fetched: nothing, once the first
// that does not is reported.
std::optional<std::vector<std::vector<int>>> ChooseTracks(const std::vector<TDiary> &Diaries,
                                                          const TArguments &Arguments, bool Several,
                                                          const TTerminalText &Text)
{
    std::vector<std::vector<int>> Chosen;
    for (const TDiary &Diary : Diaries)
    {
        const int Count = static_cast<int>(Diary.Tracks.size());
        auto Numbers = ChosenTracks(Arguments.Tracks, Arguments.All, Count);
        if (!Numbers)
        {
            std::string Range = TrackRange(Count);
            if (Several)
                Range.insert(std::string_view("в дневнике").size(), " " + Diary.Address->Shown);
            PrintError(Text, "orvella-cli: --track: нет композиции " +
                                 std::to_string(FirstWrongTrack(Arguments.Tracks, Count)) + ", " +
                                 Range);
            return std::nullopt;
        }
        Chosen.push_back(std::move(*Numbers));
    }
    return Chosen;
}

// What get is to do: the downloads, and the tracks it leaves.
struct TGetPlan
{
    std::vector<TJob> Queue;
    std::vector<std::pair<std::string, std::string>> Refused; // name, reason
    int Skipped = 0;
};

// The file names of a whole playlist, so a track keeps its name whichever
// tracks are chosen.
std::vector<std::optional<std::string>> DiaryFileNames(const TDiary &Diary,
                                                       const std::string &Template, TNameBook &Book)
{
    const int Count = static_cast<int>(Diary.Tracks.size());
    std::vector<TTrackFields> Fields;
    Fields.reserve(Diary.Tracks.size());
    for (const TTrack &Track : Diary.Tracks)
        Fields.push_back({Track.Number, Count, Track.Title, Track.Uploader, Diary.Journal});
    return TrackFileNames(Template, Fields, Book, &CancelFlag());
}

// Queues the chosen tracks of one diary; a track already in the archive, a
// name that leaves the folder or a file already there is told on the board.
void PlanDiary(const TDiary &Diary, const std::vector<int> &Chosen, const TArguments &Arguments,
               const TDownloadArchive &Archive, TProgressBoard &Board, TNameBook &Book,
               TGetPlan &Plan)
{
    const std::vector<std::optional<std::string>> Names =
        DiaryFileNames(Diary, Arguments.Template, Book);
    for (std::size_t I = 0; I < Chosen.size() && !Cancelled(); ++I)
    {
        const TTrack &Track = Diary.Tracks[Chosen[I] - 1];
        const std::optional<std::string> &Name = Names[Chosen[I] - 1];
        if (Archive.Active() && Archive.Contains(Track.FileAddress))
        {
            ++Plan.Skipped;
            Board.Print("Пропущен, уже в архиве: " + (Name ? *Name : Track.Title));
            continue;
        }
        if (!Name)
        {
            Plan.Refused.emplace_back(Track.Title, "имя файла по шаблону выводит за папку -P");
            Board.PrintError("Не загружен: " + Plan.Refused.back().first + ": " +
                             Plan.Refused.back().second);
            continue;
        }
        TJob Job;
        Job.FileName = *Name;
        Job.FileAddress = Track.FileAddress;
        Job.URL = Track.FileURL;
        Job.Path = TrackPath(Arguments.Folder, *Name);
        if (!Arguments.Overwrite && Exists(Job.Path))
        {
            ++Plan.Skipped;
            Board.Print("Пропущен, файл уже есть: " + Job.FileName);
            continue;
        }
        Plan.Queue.push_back(std::move(Job));
    }
}

// How get's downloads ended, for its summary.
struct TGetTally
{
    int Downloaded = 0;
    int Skipped = 0;
    int Interrupted = 0;
    int NotStarted = 0;
    std::vector<std::string> Failures; // one indented line each
};

TGetTally TallyJobs(const TGetPlan &Plan)
{
    TGetTally Tally;
    Tally.Skipped = Plan.Skipped;
    for (const auto &[Name, Reason] : Plan.Refused)
        Tally.Failures.push_back("  " + Name + ": " + Reason);
    for (const TJob &Job : Plan.Queue)
    {
        if (Job.Result.Succeeded())
            ++Tally.Downloaded;
        else if (Job.Result.Cancelled())
            ++(Job.Started ? Tally.Interrupted : Tally.NotStarted);
        else if (IsNameTaken(Job.Result))
            ++Tally.Skipped;
        else
            Tally.Failures.push_back("  " + Job.FileName + ": " + DownloadFailureText(Job.Result));
    }
    return Tally;
}

// The summary line, then each failure on a line of its own.
std::string SummaryText(const TGetTally &Tally, int FailedSearches)
{
    std::string Summary = "Загружено: " + std::to_string(Tally.Downloaded) +
                          ", пропущено: " + std::to_string(Tally.Skipped) +
                          ", с ошибкой: " + std::to_string(Tally.Failures.size());
    if (Cancelled())
        Summary += ", прервано: " + std::to_string(Tally.Interrupted);
    if (Tally.NotStarted > 0)
        Summary += ", не начато: " + std::to_string(Tally.NotStarted);
    if (FailedSearches > 0)
        Summary += ", дневников не найдено: " + std::to_string(FailedSearches);
    Summary += '.';
    for (const std::string &Failure : Tally.Failures)
        Summary += "\n" + Failure;
    return Summary;
}
} // namespace

int RunList(const TArguments &Arguments, const std::vector<TDiaryAddress> &Addresses,
            const std::string &ServiceBase, const TTerminalText &Text)
{
    const int FailedSearches = SearchDiaries(Arguments, Addresses, ServiceBase, Text,
                                             [&](TDiary &&Diary)
                                             {
                                                 PrintTo(stdout, ListText(Diary, Arguments, Text));
                                                 std::fflush(stdout);
                                             });
    if (Cancelled())
        return CancelExitStatus();
    return FailedSearches == 0 ? ExitSucceeded : ExitFailed;
}

int RunGet(const TArguments &Arguments, const std::vector<TDiaryAddress> &Addresses,
           const std::string &ServiceBase, const TTerminalText &Text)
{
    TDownloadArchive Archive;
    if (!OpenArchive(Arguments, Archive, Text))
        return ExitUsage;

    std::vector<TDiary> Diaries;
    const int FailedSearches =
        SearchDiaries(Arguments, Addresses, ServiceBase, Text,
                      [&Diaries](TDiary &&Diary) { Diaries.push_back(std::move(Diary)); });
    if (Cancelled())
    {
        PrintError(Text, "Поиск прерван.");
        return CancelExitStatus();
    }
    const auto Chosen = ChooseTracks(Diaries, Arguments, Addresses.size() > 1, Text);
    if (!Chosen)
        return ExitUsage;

    const bool Live = isatty(STDERR_FILENO) == 1;
    TProgressBoard Board(Text, Live, Arguments.Quiet, stderr);
    const TTraceRoute TraceRoute(Board);
    TGetPlan Plan;
    TNameBook Book;
    for (std::size_t D = 0; D < Diaries.size() && !Cancelled(); ++D)
        PlanDiary(Diaries[D], (*Chosen)[D], Arguments, Archive, Board, Book, Plan);
    if (!Plan.Queue.empty() && !Cancelled())
        RunJobs(Plan.Queue, Arguments, Board, Archive);
    Board.Redraw();

    const TGetTally Tally = TallyJobs(Plan);
    if (!Arguments.Quiet)
        PrintError(Text, SummaryText(Tally, FailedSearches));
    if (Cancelled())
    {
        PrintError(Text, "Загрузка прервана.");
        return CancelExitStatus();
    }
    return Tally.Failures.empty() && FailedSearches == 0 ? ExitSucceeded : ExitFailed;
}
