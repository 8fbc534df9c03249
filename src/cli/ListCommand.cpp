// orvella-cli list: each diary's playlist on standard output, as the
// aligned lines, tab-separated fields, JSON or an M3U8 playlist.

#include "cli/ListCommand.h"

#include "cli/CancelSignals.h"
#include "cli/DiarySearch.h"
#include "download/Playlists.h"
#include "messages/CommandLineText.h"
#include "messages/FailureText.h"
#include "search/Track.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
// The standard output of list. A write that fails (a full disk, an I/O
// error) is reported once and fails the command; a reader that went away
// (a closed pipe) only ends the printing.
class TOutput
{
public:
    explicit TOutput(const TTerminalText &Text) : FText(Text) {}

    // False once the output failed.
    bool Write(const std::string &Bytes)
    {
        if (!FClosed && WriteText(stdout, Bytes) != Bytes.size())
            Check();
        return !FFailed;
    }
    bool Flush()
    {
        if (!FClosed && FlushText(stdout) != 0)
            Check();
        return !FFailed;
    }
    bool Failed() const { return FFailed; }

private:
    void Check()
    {
        const int Error = errno;
        std::clearerr(stdout);
        FClosed = true;
        if (Error == EPIPE)
            return;
        FFailed = true;
        PrintError(FText, "orvella-cli: " + StdoutFailureText(Error));
    }

    const TTerminalText &FText;
    bool FClosed = false;
    bool FFailed = false;
};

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

// One track as list prints it: a JSON object, a tab-separated line, an
// extended M3U entry or the aligned line for people; Digits is the width of
// the playlist's numbers. The diary's address comes last in the fields for
// scripts, so that those written for the fields before it read them still.
std::string ListLine(const TTrack &Track, const TDiary &Diary, int Digits,
                     const TArguments &Arguments, const TTerminalText &Text)
{
    if (Arguments.JSON)
        return "{\"n\":" + std::to_string(Track.Number) +
               ",\"uploader\":" + JSONString(Track.Uploader) +
               ",\"title\":" + JSONString(Track.Title) +
               ",\"url\":" + JSONString(Track.FileAddress) +
               ",\"uploader_url\":" + JSONString(Track.UploaderAddress) +
               ",\"diary\":" + JSONString(Diary.Address->Shown) + "}\n";
    // M3U8 is UTF-8 whatever the locale, as players read it, and the window
    // writes the same entries.
    if (Arguments.M3U)
        return M3U8Entry({Track.Uploader, Track.Title, Track.FileURL});
    if (Arguments.TSV)
        return Text.Encode(std::to_string(Track.Number) + "\t" + TSVField(Track.Uploader) + "\t" +
                           TSVField(Track.Title) + "\t" + TSVField(Track.FileAddress) + "\t" +
                           TSVField(Diary.Address->Shown)) +
               "\n";
    char Number[32];
    std::snprintf(Number, sizeof Number, "%*d", Digits, Track.Number);
    return Text.Encode(VisibleText(std::string(Number) + "  " + Track.Uploader + " - " +
                                   Track.Title + "  " + Track.FileAddress)) +
           "\n";
}

// The line over a diary's tracks in the aligned form for people, after a
// blank line when a diary came before it.
std::string HeadingLines(const TDiary &Diary, bool AfterAnother, const TTerminalText &Text)
{
    return std::string(AfterAnother ? "\n" : "") +
           Text.Encode(VisibleText(DiaryHeadingText(Diary.Address->Shown, Diary.Count))) + "\n";
}

// The whole playlist as list prints it, a line at a time, as far as a cancel
// or a failed output lets it get.
bool ListDiary(const TDiary &Diary, const TArguments &Arguments, const std::string &ServiceBase,
               const TTerminalText &Text, TOutput &Output)
{
    const int Digits = static_cast<int>(std::to_string(Diary.Count).size());
    for (int N = 1; N <= Diary.Count; ++N)
    {
        if (N % 256 == 0 && Cancelled())
            break;
        if (!Output.Write(
                ListLine(TrackAt(Diary.Store, N, ServiceBase), Diary, Digits, Arguments, Text)))
            return false;
    }
    return Output.Flush();
}
} // namespace

int RunList(const TArguments &Arguments, const std::vector<TDiaryAddress> &Addresses,
            const std::string &ServiceBase, const TTerminalText &Text)
{
    TOutput Output(Text);
    TFirstFailure First;
    // The fields for scripts name each track's diary themselves.
    const bool Headings =
        Addresses.size() > 1 && !Arguments.TSV && !Arguments.JSON && !Arguments.M3U;
    bool NoneListed = true;
    SearchDiaries(Arguments, Addresses, ServiceBase, Text, First,
                  [&](const TDiary &Diary)
                  {
                      const bool FirstListed = std::exchange(NoneListed, false);
                      if (Arguments.M3U && FirstListed && !Output.Write(M3U8Head()))
                          return false;
                      if (Headings && !Output.Write(HeadingLines(Diary, !FirstListed, Text)))
                          return false;
                      return ListDiary(Diary, Arguments, ServiceBase, Text, Output);
                  });
    if (Cancelled())
        return CancelExitStatus();
    if (Output.Failed())
        return ExitFileIO;
    return First.Status();
}

// get's steps: the folder and the archive checked, then each diary in turn
// searched, downloaded and let go, then the summary.
