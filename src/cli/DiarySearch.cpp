// The diaries of one command line searched in turn, and the tracks of one.

#include "cli/DiarySearch.h"

#include "cli/CancelSignals.h"
#include "cli/VerboseTrace.h"
#include "messages/FailureText.h"
#include "messages/SearchText.h"
#include "search/JournalSearch.h"
#include "text/Win1251.h"

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

namespace
{
// The playlist of one diary, or nothing after the failure has been reported
// (the search's own sentence, then why) and its status noted.
std::optional<TDiary> SearchDiary(const TDiaryAddress &Address, bool Several,
                                  const TArguments &Arguments, const std::string &ServiceBase,
                                  const TTerminalText &Text, TFirstFailure &First)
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
        if (const std::string Reason = SearchReasonText(Outcome); !Reason.empty())
            PrintError(Text, Reason);
        First.Note(SearchExitStatus(Outcome));
        return std::nullopt;
    }
    TDiary Diary;
    Diary.Address = &Address;
    Diary.Journal = FromWin1251(Outcome.JournalNumber);
    Diary.Store = std::move(*Outcome.Store);
    Diary.Count = Diary.Store.Count();
    return Diary;
}
} // namespace

bool Cancelled()
{
    return CancelFlag().load();
}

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
    WriteText(Out, Bytes);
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

int SearchDiaries(const TArguments &Arguments, const std::vector<TDiaryAddress> &Addresses,
                  const std::string &ServiceBase, const TTerminalText &Text, TFirstFailure &First,
                  const std::function<bool(const TDiary &)> &Found)
{
    int FailedSearches = 0;
    for (const TDiaryAddress &Address : Addresses)
    {
        if (Cancelled())
            break;
        if (auto Diary =
                SearchDiary(Address, Addresses.size() > 1, Arguments, ServiceBase, Text, First))
        {
            if (!Found(*Diary))
                break;
        }
        else if (!Cancelled())
            ++FailedSearches;
    }
    return FailedSearches;
}

// Why the standard output took no more: the terminal program's own line.
std::string StdoutFailureText(int Error)
{
    return "не удаётся записать в стандартный вывод: " +
           ErrorNumberText(Error != 0 ? Error : EIO, TFileAction::Write);
}
