#pragma once

// The terminal program's get command: a diary's tracks into files.

#include "cli/Arguments.h"
#include "cli/DiarySearch.h"
#include "cli/TerminalText.h"

#include <string>
#include <vector>

// The program's exit status; a cancel signal gives CancelExitStatus().
// ServiceBase has no trailing "/".
int RunGet(const TArguments &Arguments, const std::vector<TDiaryAddress> &Diaries,
           const std::string &ServiceBase, const TTerminalText &Text);
