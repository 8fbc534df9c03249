// orvella-cli's list and get commands on the shared core.

#include "cli/Commands.h"

#include "cli/CancelSignals.h"
#include "cli/ProgressBoard.h"
#include "cli/TrackFiles.h"
#include "download/SafeDownload.h"
#include "messages/FailureText.h"
#include "search/JournalSearch.h"
#include "search/TrackEntry.h"
#include "text/Win1251.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
struct TTrack
{
    int Number = 0;
    QString Uploader;
    QString Title;
    QString FileAddress;
    std::string FileURL; // service bytes, sent as they came
};

void PrintTo(std::FILE *Out, const std::string &Bytes)
{
    std::fwrite(Bytes.data(), 1, Bytes.size(), Out);
}

void PrintError(const TTerminalText &Text, const QString &Message)
{
    PrintTo(stderr, Text.Encode(Message) + "\n");
    std::fflush(stderr);
}

// The playlist's tracks, or nothing after the failure has been reported.
std::optional<std::vector<TTrack>> SearchTracks(const std::string &Address,
                                                const std::string &ServiceBase,
                                                const THTTPSettings &Settings,
                                                const TTerminalText &Text)
{
    TSearchOutcome Outcome = RunJournalSearch(Address, ServiceBase, Settings, &CancelFlag());
    if (CancelFlag().load())
        return std::nullopt;
    if (Outcome.Result != TSearchResult::Found || !Outcome.Store)
    {
        PrintError(Text, QString::fromUtf8(SearchResultText(Outcome.Result)));
        if (!Outcome.ErrorText.empty())
            PrintError(Text, QString::fromStdString(Outcome.ErrorText));
        return std::nullopt;
    }
    std::vector<TTrack> Tracks;
    const TPlaylistStore &Store = *Outcome.Store;
    for (int I = 0; I < Store.Count(); ++I)
    {
        TTrackEntry Entry = MakeTrackEntry(Store.Line(I), ServiceBase);
        Tracks.push_back({I + 1, FromWin1251(Entry.Uploader), FromWin1251(Entry.Title),
                          FromWin1251(Entry.FileAddress), Entry.FileAddress});
    }
    return Tracks;
}

int FailedSearchStatus()
{
    return CancelFlag().load() ? CancelExitStatus() : ExitFailed;
}

// A field of a tab-separated line cannot hold a tab or a line end.
QString TSVField(QString Field)
{
    for (QChar &Char : Field)
    {
        if (Char == u'\t' || Char == u'\r' || Char == u'\n')
            Char = u' ';
    }
    return Field;
}

bool Exists(const std::string &Path)
{
    std::error_code Error;
    return std::filesystem::exists(std::filesystem::symlink_status(Path, Error));
}

struct TJob
{
    QString FileName;
    std::string URL;
    std::string Path;
    TDownloadResult Result;
};

QString FinishedLine(const TJob &Job)
{
    if (Job.Result.Succeeded())
        return QStringLiteral("Загружен: %1 (%2)")
            .arg(Job.FileName, SizeText(Job.Result.BytesWritten));
    if (Job.Result.Cancelled())
        return QStringLiteral("Прерван: %1").arg(Job.FileName);
    if (Job.Result.Failure == TDownloadFailure::NameTaken)
        return QStringLiteral("Пропущен, имя занято: %1").arg(Job.FileName);
    return QStringLiteral("Не загружен: %1: %2")
        .arg(Job.FileName, QString::fromStdString(DownloadFailureText(Job.Result)));
}

// Runs the jobs, at most Jobs at a time; each gets its result. Jobs that a
// cancel keeps from starting end Cancelled without a transfer.
void RunJobs(std::vector<TJob> &Queue, int Jobs, const THTTPSettings &Settings, bool Overwrite,
             TProgressBoard &Board)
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
                if (Next >= Queue.size() || CancelFlag().load())
                    break;
                Job = &Queue[Next++];
            }
            const int Slot = Board.Start(Job->FileName);
            TDownloadOptions Options;
            Options.CancelFlag = &CancelFlag();
            Options.ReplaceExisting = Overwrite;
            Options.OnProgress = [&Board, Slot](std::int64_t Received, std::int64_t Total)
            { Board.Update(Slot, Received, Total); };
            Job->Result = DownloadToFile(Job->URL, Job->Path, Settings, Options);
            Board.Finish(Slot, FinishedLine(*Job));
        }
        std::lock_guard Guard(Lock);
        --Running;
        Changed.notify_all();
    };

    for (TJob &Job : Queue)
    {
        Job.Result.Failure = TDownloadFailure::Transfer;
        Job.Result.Outcome = THTTPOutcome::Cancelled;
        Job.Result.URL = Job.URL;
        Job.Result.TargetFile = Job.Path;
    }
    const int Workers = std::max(1, std::min<int>(Jobs, static_cast<int>(Queue.size())));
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
} // namespace

int RunList(const TListRequest &Request, const TTerminalText &Text)
{
    std::optional<std::vector<TTrack>> Tracks =
        SearchTracks(Request.Address, Request.ServiceBase, Request.Settings, Text);
    if (!Tracks)
        return FailedSearchStatus();
    const int Digits = static_cast<int>(QString::number(Tracks->size()).size());
    std::string Out;
    for (const TTrack &Track : *Tracks)
    {
        QString Line;
        if (Request.TSV)
        {
            Line = QStringLiteral("%1\t%2\t%3\t%4")
                       .arg(Track.Number)
                       .arg(TSVField(Track.Uploader), TSVField(Track.Title),
                            TSVField(Track.FileAddress));
        }
        else
        {
            Line = QStringLiteral("%1  %2 - %3  %4")
                       .arg(Track.Number, Digits)
                       .arg(Track.Uploader, Track.Title, Track.FileAddress);
        }
        Out += Text.Encode(Line) + "\n";
    }
    PrintTo(stdout, Out);
    std::fflush(stdout);
    return ExitSucceeded;
}

int RunGet(const TGetRequest &Request, const TTerminalText &Text)
{
    std::optional<std::vector<TTrack>> Tracks =
        SearchTracks(Request.Address, Request.ServiceBase, Request.Settings, Text);
    if (!Tracks)
        return FailedSearchStatus();
    const int Count = static_cast<int>(Tracks->size());
    std::optional<std::vector<int>> Chosen = ChosenTracks(Request.Tracks, Request.All, Count);
    if (!Chosen)
    {
        PrintError(Text,
                   QStringLiteral("orvella-cli: номера композиций идут от 1 до %1").arg(Count));
        return ExitUsage;
    }

    std::vector<QString> Titles;
    for (const TTrack &Track : *Tracks)
        Titles.push_back(Track.Title);
    const std::vector<QString> Names = TrackFileNames(Titles);

    TProgressBoard Board(Text, isatty(STDOUT_FILENO) == 1, stdout);
    std::vector<TJob> Queue;
    int Skipped = 0;
    for (int N : *Chosen)
    {
        TJob Job;
        Job.FileName = Names[N - 1];
        Job.URL = (*Tracks)[N - 1].FileURL;
        Job.Path = TrackPath(Request.Folder, Job.FileName);
        if (!Request.Overwrite && Exists(Job.Path))
        {
            ++Skipped;
            Board.Print(QStringLiteral("Пропущен, файл уже есть: %1").arg(Job.FileName));
            continue;
        }
        Queue.push_back(std::move(Job));
    }
    if (!Queue.empty())
        RunJobs(Queue, Request.Jobs, Request.Settings, Request.Overwrite, Board);
    Board.Redraw();

    int Downloaded = 0;
    std::vector<const TJob *> Failed;
    for (const TJob &Job : Queue)
    {
        if (Job.Result.Succeeded())
            ++Downloaded;
        else if (Job.Result.Failure == TDownloadFailure::NameTaken)
            ++Skipped;
        else if (!Job.Result.Cancelled())
            Failed.push_back(&Job);
    }
    QString Summary = QStringLiteral("Загружено: %1, пропущено: %2, с ошибкой: %3.")
                          .arg(Downloaded)
                          .arg(Skipped)
                          .arg(Failed.size());
    for (const TJob *Job : Failed)
    {
        Summary +=
            QStringLiteral("\n  %1: %2")
                .arg(Job->FileName, QString::fromStdString(DownloadFailureText(Job->Result)));
    }
    PrintTo(stdout, Text.Encode(Summary) + "\n");
    std::fflush(stdout);

    if (CancelFlag().load())
    {
        PrintError(Text, QStringLiteral("Загрузка прервана."));
        return CancelExitStatus();
    }
    return Failed.empty() ? ExitSucceeded : ExitFailed;
}
