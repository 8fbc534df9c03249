#pragma once

// The diaries of one command line searched in turn, and what both commands
// take from a found one: its tracks, the network settings, the error lines.

#include "cli/Arguments.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalText.h"
#include "net/HTTPSettings.h"
#include "search/PlaylistStore.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// One diary to search: the address as the user gave it (for messages) and
// as the service gets it (Windows-1251, as the window sends it).
struct TDiaryAddress
{
    std::string Shown;
    std::string Sent;
};

// One diary found: its playlist as the search loaded it, a track made from
// its line only when asked for, so a diary costs little more than its page.
struct TDiary
{
    const TDiaryAddress *Address = nullptr;
    std::string Journal;
    TPlaylistStore Store;
    int Count = 0;
};

bool Cancelled();

// The terminal program goes through a proxy as curl would; the window never does.
THTTPSettings SettingsFor(const TArguments &Arguments);

void PrintTo(std::FILE *Out, const std::string &Bytes);
// Message on standard error, a line at a time, control characters made visible.
void PrintError(const TTerminalText &Text, const std::string &Message);

// Why the standard output took no more (errno Error): the terminal
// program's own line.
std::string StdoutFailureText(int Error);

// Searches every diary in turn and hands each playlist found to Found as it
// comes, letting it go before the next search; a failed search is reported
// (the search's own sentence, then why), its status noted in First, and
// skipped. Gives how many failed; Found returns false to stop.
int SearchDiaries(const TArguments &Arguments, const std::vector<TDiaryAddress> &Addresses,
                  const std::string &ServiceBase, const TTerminalText &Text, TFirstFailure &First,
                  const std::function<bool(const TDiary &)> &Found);
