// orvella-cli get: the chosen tracks of each diary downloaded, a few at a
// time, named by the template, told on a board and summed up at the end.

#include "cli/GetCommand.h"

#include "cli/CancelSignals.h"
#include "cli/DiarySearch.h"
#include "cli/DownloadArchive.h"
#include "cli/ExitStatus.h"
#include "cli/FailureList.h"
#include "cli/JobPool.h"
#include "cli/ProgressBoard.h"
#include "cli/TrackFiles.h"
#include "cli/VerboseTrace.h"
#include "download/OutputDownload.h"
#include "download/ResumeDownload.h"
#include "download/SafeDownload.h"
#include "messages/CommandLineText.h"
#include "messages/FailureText.h"
#include "messages/ProgressText.h"
#include "messages/ReportText.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "search/Track.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace
{
// One download, made from its track when a worker takes it.
struct TJob
{
    std::string FileName; // relative to the folder, as shown
    std::string FileAddress;
    std::string Title; // the playlist's, for the file's tag
    std::string URL;
    std::string Path;
    TDownloadResult Result;
};

// A file came under the name while it downloaded, and is kept; or another
// run downloads the same partial file.
bool IsNameTaken(const TDownloadResult &Result)
{
    return Result.Failure == TDownloadFailure::NameTaken ||
           Result.Failure == TDownloadFailure::PartialFileBusy;
}

// -o -: a reader that went away ends the body quietly, as it ends list's printing.
bool IsOutputClosed(const TDownloadResult &Result, const TArguments &Arguments)
{
    return Arguments.ToStdout && Result.Failure == TDownloadFailure::CannotWrite &&
           Result.ErrorNumber == EPIPE;
}

// Stopped before its end, by a cancel or a reader of the output that left.
bool IsInterrupted(const TDownloadResult &Result, const TArguments &Arguments)
{
    return Result.Cancelled() || IsOutputClosed(Result, Arguments);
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

// What a refusal by --max-filesize adds to its reason: both sizes.
std::string SizesOfRefusal(const TDownloadResult &Result, const TArguments &Arguments)
{
    if (Result.Failure != TDownloadFailure::TooLarge || Result.RefusedSize < 0 ||
        !Arguments.MaxFileSize)
        return "";
    return " (не меньше " + SizeText(Result.RefusedSize) + " при пределе " +
           SizeText(*Arguments.MaxFileSize) + ")";
}

std::string TrackFailureText(const TDownloadResult &Result, const TArguments &Arguments)
{
    // The one write of -o - is the standard output's.
    if (Arguments.ToStdout && Result.Failure == TDownloadFailure::CannotWrite)
        return StdoutFailureText(Result.ErrorNumber);
    return DownloadFailureText(Result) + SizesOfRefusal(Result, Arguments);
}

std::string FinishedLine(const TJob &Job, const TArguments &Arguments)
{
    if (Job.Result.Succeeded())
        return "Загружен: " + Job.FileName + " (" + SizeText(Job.Result.BytesWritten) + ")";
    if (IsInterrupted(Job.Result, Arguments))
        return "Прерван: " + Job.FileName;
    if (Job.Result.Failure == TDownloadFailure::PartialFileBusy)
        return "Пропущен: " + Job.FileName + ": " + DownloadFailureText(Job.Result);
    if (IsNameTaken(Job.Result))
        return "Пропущен, имя занято: " + Job.FileName;
    if (Arguments.ToStdout && Job.Result.Failure == TDownloadFailure::CannotWrite)
        return "Не загружен: " + Job.FileName + ": " + TrackFailureText(Job.Result, Arguments);
    return NotDownloadedLine(Job.FileName, Job.Result) + SizesOfRefusal(Job.Result, Arguments);
}

// Waits Seconds unless the cancel flag rises first.
void Pause(int Seconds)
{
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (!Cancelled() && std::chrono::steady_clock::now() < Until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The job's file, downloaded again after a transient failure as often as
// --retries allows, with a growing pause between; onto Output with -o -,
// where a body that began to go out is never sent again.
TDownloadResult DownloadTrackFile(const TJob &Job, const TArguments &Arguments,
                                  const THandle &Output, TProgressBoard &Board, int Slot)
{
    const THTTPSettings Settings = SettingsFor(Arguments);
    TDownloadOptions Options;
    Options.CancelFlag = &CancelFlag();
    Options.MaxFileSize = Arguments.MaxFileSize;
    Options.ReplaceExisting = Arguments.Overwrite;
    Options.Within = Arguments.Folder.empty() ? "." : Arguments.Folder;
    Options.KeepPartialFiles = Arguments.KeepPartial;
    if (Arguments.EmbedMetadata)
        Options.Tags = TTagRequest{Job.Title};
    Options.OnResume = [&Board, &Job](std::int64_t Offset, bool Checked)
    { Board.Print(ResumeLine(Job.FileName, SizeText(Offset), Checked)); };
    Options.OnStartOver = [&Board, &Job] { Board.Print(StartOverLine(Job.FileName)); };
    Options.OnUnchecked = [&Board, &Job] { Board.Print(UncheckedRestLine(Job.FileName)); };
    Options.OnProgress = [&Board, Slot](std::int64_t Received, std::int64_t Total)
    { Board.Update(Slot, Received, Total); };
    TDownloadResult Result;
    for (int Attempt = 0;; ++Attempt)
    {
        if (Arguments.ToStdout)
            Result = DownloadToOutput(Job.URL, Output, Settings, Options);
        else if (Arguments.Continue)
            Result = ResumeToFile(Job.URL, Job.Path, Settings, Options);
        else
            Result = DownloadToFile(Job.URL, Job.Path, Settings, Options);
        if (Result.Succeeded() || !IsTransient(Result) || Result.BytesSent > 0 ||
            Attempt >= Arguments.Retries || Cancelled())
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

// How get's downloads ended, for its summary, over the whole run.
struct TGetTally
{
    std::atomic<int> Downloaded = 0;
    std::atomic<int> Skipped = 0;
    std::atomic<int> Interrupted = 0;
    int NotStarted = 0;
    int FailedSearches = 0;
    TFailureList Failures; // "  name: reason" each
};

// What lasts the whole of get: one diary after another passes through it.
struct TGetRun
{
    const TArguments &Arguments;
    const std::string &ServiceBase;
    const TTerminalText &Text;
    TDownloadArchive Archive;
    TNameBook Book;
    TFirstFailure First;
    TGetTally Tally;
    bool Planned = false; // a diary got past its search and its choice of tracks
    THandle Output;       // -o -: the standard output's own handle
};

// A failure of a track, on the board now and in the summary later.
void NoteFailure(TGetRun &Run, const std::string &Name, const std::string &Reason,
                 TExitStatus Status)
{
    Run.Tally.Failures.Add("  " + Name + ": " + Reason);
    Run.First.Note(Status);
}

// One job's life on a worker: its folders, its download, the archive's line,
// its line on the board and its place in the tally.
void RunJob(TJob &Job, TGetRun &Run, TProgressBoard &Board)
{
    const int Slot = Board.Start(Job.FileName);
    // The -P folder is the user's and made as named; the download itself
    // walks and makes the template's folders below it, following no link.
    if (const int Error = Run.Arguments.ToStdout ? 0 : MakeFolderPath(Run.Arguments.Folder))
    {
        Job.Result.Failure = TDownloadFailure::CannotWrite;
        Job.Result.ErrorNumber = Error;
    }
    else
    {
        Job.Result = DownloadTrackFile(Job, Run.Arguments, Run.Output, Board, Slot);
    }
    if (Job.Result.Succeeded())
        Run.Archive.Record(Job.FileAddress);
    if (Job.Result.Tagging == TTagOutcome::NotMP3)
        Board.Print(NotTaggedLine(Job.FileName));
    Board.Finish(Slot, FinishedLine(Job, Run.Arguments),
                 !Job.Result.Succeeded() && !IsInterrupted(Job.Result, Run.Arguments) &&
                     !IsNameTaken(Job.Result));
    if (Job.Result.Succeeded())
        ++Run.Tally.Downloaded;
    else if (IsInterrupted(Job.Result, Run.Arguments))
        ++Run.Tally.Interrupted;
    else if (IsNameTaken(Job.Result))
        ++Run.Tally.Skipped;
    else
        NoteFailure(Run, Job.FileName, TrackFailureText(Job.Result, Run.Arguments),
                    DownloadExitStatus(Job.Result));
}

std::string TrackRange(int Count)
{
    if (Count == 1)
        return "в дневнике одна композиция";
    return "в дневнике композиции 1–" + std::to_string(Count);
}

// A -P that names something other than a folder is refused before anything
// starts; a missing one is made with the first file.
bool CheckFolder(const TArguments &Arguments, const TTerminalText &Text)
{
    if (PathKind(Arguments.Folder) != TPathKind::Other)
        return true;
    PrintError(Text, "orvella-cli: -P: " + ValidUtf8(Arguments.Folder) + " - не папка");
    return false;
}

// -o -: the standard output binary, held by a handle of its own; false once
// why not is reported.
bool OpenStandardOutput(THandle &Output, const TTerminalText &Text)
{
    MakeStandardOutputBinary();
    if (const int Error = DuplicateStandardOutput(Output); Error != 0)
    {
        PrintError(Text, "orvella-cli: " + StdoutFailureText(Error));
        return false;
    }
    return true;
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

// The tracks chosen in the diary, numbered from 1; nothing, once a number
// asked for that names no track is reported.
std::optional<std::vector<int>> ChooseTracks(const TDiary &Diary, const TArguments &Arguments,
                                             bool Several, const TTerminalText &Text)
{
    auto Numbers = ChosenTracks(Arguments.Tracks, Arguments.All, Diary.Count);
    if (Numbers)
        return Numbers;
    std::string Range = TrackRange(Diary.Count);
    if (Several)
        Range.insert(std::string_view("в дневнике").size(), " " + Diary.Address->Shown);
    PrintError(Text,
               "orvella-cli: --track: нет композиции " +
                   std::to_string(FirstWrongTrack(Arguments.Tracks, Diary.Count).value_or(0)) +
                   ", " + Range);
    return std::nullopt;
}

// The file names of one diary's chosen tracks, end to end in one text: a
// few bytes a track rather than a string each.
class TDiaryNames
{
public:
    static constexpr std::size_t None = std::size_t(-1);

    explicit TDiaryNames(int Count) : FStart(static_cast<std::size_t>(Count) + 1, None) {}
    void Set(int Number, const std::string &Name)
    {
        FStart[static_cast<std::size_t>(Number)] = FNames.size();
        FNames += Name;
        FNames += '\0';
    }
    // Nothing for a track whose name would leave the folder.
    std::optional<std::string> Name(int Number) const
    {
        const std::size_t Start = FStart[static_cast<std::size_t>(Number)];
        if (Start == None)
            return std::nullopt;
        return std::string(FNames.c_str() + Start);
    }

private:
    std::string FNames;
    std::vector<std::size_t> FStart; // by track number
};

// The names of the chosen tracks, from the names of the whole playlist
// claimed in order, so a track keeps its name whichever tracks are chosen.
TDiaryNames NameTracks(const TDiary &Diary, const std::vector<int> &Chosen, TGetRun &Run)
{
    std::vector<bool> IsChosen(static_cast<std::size_t>(Diary.Count) + 1);
    for (const int N : Chosen)
        IsChosen[static_cast<std::size_t>(N)] = true;
    TDiaryNames Names(Diary.Count);
    for (int N = 1; N <= Diary.Count; ++N)
    {
        if (N % 256 == 0 && Cancelled())
            break;
        const TTrack Track = TrackAt(Diary.Store, N, Run.ServiceBase);
        // A body on the standard output has no file name: it goes by its title.
        const std::optional<std::string> Name =
            ExpandTemplate(Run.Arguments.ToStdout ? "{title}" : Run.Arguments.Template,
                           {Track.Number, Diary.Count, Track.Title, Track.Uploader, Diary.Journal});
        if (!Name)
            continue;
        const std::string Claimed = Run.Book.Claim(*Name);
        if (IsChosen[static_cast<std::size_t>(N)])
            Names.Set(N, Claimed);
    }
    Run.Book.ForgetRepeats();
    return Names;
}

// The chosen tracks of one diary to download, in the order chosen; a track
// already in the archive, a name that leaves the folder or a file already
// there is told on the board instead.
std::vector<int> PlanDiary(const TDiary &Diary, const std::vector<int> &Chosen,
                           const TDiaryNames &Names, TGetRun &Run, TProgressBoard &Board)
{
    std::vector<int> Queue;
    for (std::size_t I = 0; I < Chosen.size() && !Cancelled(); ++I)
    {
        const int N = Chosen[I];
        const TTrack Track = TrackAt(Diary.Store, N, Run.ServiceBase);
        const std::optional<std::string> Name = Names.Name(N);
        if (Run.Archive.Active() && Run.Archive.Contains(Track.FileAddress))
        {
            ++Run.Tally.Skipped;
            Board.Print("Пропущен, уже в архиве: " + (Name ? *Name : Track.Title));
            continue;
        }
        if (!Name)
        {
            const std::string Reason = "имя файла по шаблону выводит за папку -P";
            Board.PrintError("Не загружен: " + Track.Title + ": " + Reason);
            NoteFailure(Run, Track.Title, Reason, ExitFileIO);
            continue;
        }
        if (!Run.Arguments.Overwrite && !Run.Arguments.ToStdout &&
            PathExists(TrackPath(Run.Arguments.Folder, *Name)))
        {
            ++Run.Tally.Skipped;
            Board.Print("Пропущен, файл уже есть: " + *Name);
            continue;
        }
        Queue.push_back(N);
    }
    return Queue;
}

// Downloads the queue, at most --jobs at a time; a job is made from its
// track when a worker takes it. Jobs that a cancel keeps from starting are
// counted as not started.
void RunDiaryJobs(const TDiary &Diary, const std::vector<int> &Queue, const TDiaryNames &Names,
                  TGetRun &Run, TProgressBoard &Board)
{
    std::atomic<std::size_t> Started = 0;
    RunJobPool(
        Queue.size(), Run.Arguments.Jobs,
        [&](std::size_t Index)
        {
            ++Started;
            const TTrack Track = TrackAt(Diary.Store, Queue[Index], Run.ServiceBase);
            TJob Job;
            Job.FileName = *Names.Name(Queue[Index]);
            Job.FileAddress = Track.FileAddress;
            Job.Title = Track.Title;
            Job.URL = Track.FileURL;
            Job.Path = TrackPath(Run.Arguments.Folder, Job.FileName);
            RunJob(Job, Run, Board);
        },
        [&Board] { Board.Redraw(); }, &CancelFlag());
    Run.Tally.NotStarted += static_cast<int>(Queue.size() - Started.load());
}

// One diary's whole turn: its tracks chosen, named, planned and downloaded;
// the diary is let go when it returns. False when a --track number names no
// track of it, which ends the run.
bool GetDiary(const TDiary &Diary, bool Several, TGetRun &Run, TProgressBoard &Board)
{
    const auto Chosen = ChooseTracks(Diary, Run.Arguments, Several, Run.Text);
    if (!Chosen)
        return false;
    if (Run.Arguments.ToStdout && Chosen->size() > 1)
    {
        PrintError(Run.Text, "orvella-cli: -o -: в стандартный вывод - только одна композиция, "
                             "а выбрано " +
                                 std::to_string(Chosen->size()) + " (выберите одну: --track N)");
        return false;
    }
    Run.Planned = true;
    const TDiaryNames Names = NameTracks(Diary, *Chosen, Run);
    const std::vector<int> Queue = PlanDiary(Diary, *Chosen, Names, Run, Board);
    if (!Queue.empty() && !Cancelled())
        RunDiaryJobs(Diary, Queue, Names, Run, Board);
    Board.Redraw();
    return true;
}

// The summary line, then each failure on a line of its own.
void PrintSummary(TGetRun &Run)
{
    TGetTally &Tally = Run.Tally;
    std::string Summary = DownloadTallyText(Tally.Downloaded, Tally.Skipped,
                                            static_cast<int>(Tally.Failures.Count()));
    if (Cancelled() || Tally.Interrupted > 0)
        Summary += ", прервано: " + std::to_string(Tally.Interrupted);
    if (Tally.NotStarted > 0)
        Summary += ", не начато: " + std::to_string(Tally.NotStarted);
    if (Tally.FailedSearches > 0)
        Summary += ", дневников не найдено: " + std::to_string(Tally.FailedSearches);
    PrintError(Run.Text, Summary + '.');
    Tally.Failures.ForEach([&Run](const std::string &Line) { PrintError(Run.Text, Line); });
}
} // namespace

int RunGet(const TArguments &Arguments, const std::vector<TDiaryAddress> &Addresses,
           const std::string &ServiceBase, const TTerminalText &Text)
{
    // An MP3's bytes would scramble the terminal; nothing is asked of the network first.
    if (Arguments.ToStdout && IsTerminal(stdout))
    {
        PrintError(Text, std::string("orvella-cli: ") + TerminalOutputText());
        return ExitUsage;
    }
    if (Arguments.ToStdout && Addresses.size() > 1)
    {
        PrintError(Text, "orvella-cli: -o -: в стандартный вывод - только одна композиция, "
                         "а дневников " +
                             std::to_string(Addresses.size()));
        return ExitUsage;
    }
    TGetRun Run{Arguments, ServiceBase, Text};
    if (!CheckFolder(Arguments, Text) || !OpenArchive(Arguments, Run.Archive, Text))
        return ExitUsage;
    if (Arguments.ToStdout && !OpenStandardOutput(Run.Output, Text))
        return ExitFileIO;

    const bool Live = ReadsCursorMoves(stderr);
    TProgressBoard Board(Text, Live, Arguments.Quiet, stderr);
    const TTraceRoute TraceRoute(Board);
    bool TrackRefused = false;
    Run.Tally.FailedSearches =
        SearchDiaries(Arguments, Addresses, ServiceBase, Text, Run.First,
                      [&](const TDiary &Diary)
                      {
                          TrackRefused = !GetDiary(Diary, Addresses.size() > 1, Run, Board);
                          if (TrackRefused)
                              Run.First.Note(ExitUsage);
                          return !TrackRefused;
                      });
    if (Cancelled() && !Run.Planned)
    {
        PrintError(Text, "Поиск прерван.");
        return CancelExitStatus();
    }
    if (TrackRefused && !Run.Planned)
        return Run.First.Status();

    if (!Arguments.Quiet)
        PrintSummary(Run);
    if (Cancelled())
    {
        PrintError(Text, "Загрузка прервана.");
        return CancelExitStatus();
    }
    return Run.First.Status();
}
