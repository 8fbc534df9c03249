#pragma once

// TArguments and ParseArguments: the terminal program's command line, read
// with getopt_long and told wrong in Russian.

#include "cli/TrackFiles.h"
#include "download/TrackNames.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TCommand
{
    List,
    Get,
};

// What the command line asks for. Text is as the terminal gave it.
struct TArguments
{
    TCommand Command = TCommand::List;
    std::string Service;
    std::vector<std::string> Addresses;
    std::string BatchFile; // "-" for standard input
    bool TSV = false;
    bool JSON = false;
    bool M3U = false;
    bool Quiet = false;
    std::vector<TTrackRange> Tracks; // as asked; checked against each diary later
    bool All = false;
    std::string Folder = ".";
    std::string Template = DefaultTrackTemplate;
    bool ToStdout = false; // -o -: the one track's body to standard output, no file
    int Jobs = 4;
    bool Overwrite = false;
    std::chrono::milliseconds Timeout = std::chrono::seconds(30);
    int Retries = 3;
    bool Continue = false;
    bool KeepPartial = false;         // with -c, keep the .part after a full disk too
    std::optional<std::string> Proxy; // "" connects directly, as curl's --proxy ""
    std::string Archive;
    std::optional<std::int64_t> MaxFileSize;
    bool Verbose = false;       // -v: each request, status and redirect on stderr
    std::int64_t LimitRate = 0; // bytes a second each transfer receives at most; 0: no bound
    bool EmbedMetadata = false; // the tags of each file repaired and filled before it has its name
};

// The result of reading the command line: the arguments, or the text to
// print and the status to exit with (help and version: stdout and 0; an
// error: one line for stderr and 2, and for an option misread a second,
// Advice, that points to the help). Texts are UTF-8.
struct TParsedArguments
{
    std::optional<TArguments> Arguments;
    int Status = 0;
    std::string Output;
    std::string Error;
    std::string Advice;
};

TParsedArguments ParseArguments(int argc, char **argv, const std::string &DefaultService);

// "10M", "1,5G", "500k", "1024": bytes, or nothing when it is not a size.
std::optional<std::int64_t> ParseSize(const std::string &Text);
