#pragma once

// The terminal program's commands: list a diary's playlist, get its tracks.

#include "cli/TerminalText.h"
#include "net/HTTPSettings.h"

#include <string>
#include <vector>

enum TExitStatus
{
    ExitSucceeded = 0,
    ExitFailed = 1, // the search failed, or a download did
    ExitUsage = 2,  // the command line asks for something that cannot be done
};

struct TListRequest
{
    std::string Address; // service bytes, as the window would send them
    std::string ServiceBase;
    THTTPSettings Settings;
    bool TSV = false;
};

struct TGetRequest
{
    std::string Address;
    std::string ServiceBase;
    THTTPSettings Settings;
    std::vector<int> Tracks; // numbered from 1
    bool All = false;
    std::string Folder; // "" for the current folder
    int Jobs = 4;
    bool Overwrite = false;
};

// Each returns the program's exit status; a cancel signal gives
// CancelExitStatus().
int RunList(const TListRequest &Request, const TTerminalText &Text);
int RunGet(const TGetRequest &Request, const TTerminalText &Text);
