#pragma once

// The terminal program's commands: list a diary's playlist, get its tracks.

#include "cli/Arguments.h"
#include "cli/ExitStatus.h"
#include "cli/TerminalText.h"

#include <string>
#include <vector>

// One diary to search: the address as the user gave it (for messages) and
// as the service gets it (Windows-1251, as the window sends it).
struct TDiaryAddress
{
    std::string Shown;
    std::string Sent;
};

// Each returns the program's exit status; a cancel signal gives
// CancelExitStatus(). ServiceBase has no trailing "/".
int RunList(const TArguments &Arguments, const std::vector<TDiaryAddress> &Diaries,
            const std::string &ServiceBase, const TTerminalText &Text);
int RunGet(const TArguments &Arguments, const std::vector<TDiaryAddress> &Diaries,
           const std::string &ServiceBase, const TTerminalText &Text);
