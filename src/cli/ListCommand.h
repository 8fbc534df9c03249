#pragma once

// The terminal program's list command: a diary's playlist as text, TSV, JSON
// or M3U8.

#include "cli/Arguments.h"
#include "cli/DiarySearch.h"
#include "cli/TerminalText.h"

#include <string>
#include <vector>

// The program's exit status; a cancel signal gives CancelExitStatus().
// ServiceBase has no trailing "/".
int RunList(const TArguments &Arguments, const std::vector<TDiaryAddress> &Diaries,
            const std::string &ServiceBase, const TTerminalText &Text);
