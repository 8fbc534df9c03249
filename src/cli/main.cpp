// orvella-cli: its arguments, then the list or get command.

#include "OrvellaConfig.h"
#include "cli/Arguments.h"
#include "cli/CancelSignals.h"
#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "messages/FailureText.h"
#include "net/TextPlus.h"
#include "text/Win1251.h"

#include <curl/curl.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

namespace
{
void PrintLine(std::FILE *Out, const std::string &Bytes)
{
    std::fwrite(Bytes.data(), 1, Bytes.size(), Out);
    std::fflush(Out);
}

// The addresses of a batch file: one a line, "#" starts a comment line.
bool ReadBatch(const std::string &Path, std::vector<std::string> &Addresses, std::string &Problem)
{
    std::ifstream File;
    std::istream *In = &std::cin;
    if (Path != "-")
    {
        File.open(Path);
        if (!File)
        {
            Problem = ErrorNumberText(errno, TFileAction::Read);
            return false;
        }
        In = &File;
    }
    std::string Line;
    while (std::getline(*In, Line))
    {
        const std::string_view Address = Trimmed(Line, AddressBlanks);
        if (!Address.empty() && Address.front() != '#')
            Addresses.emplace_back(Address);
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "");
    const TTerminalText Text;

    TParsedArguments Parsed = ParseArguments(argc, argv, Orvella::ServiceURL);
    if (!Parsed.Arguments)
    {
        if (!Parsed.Output.empty())
            PrintLine(stdout, Text.Encode(Parsed.Output));
        if (!Parsed.Error.empty())
            PrintLine(stderr, Text.Encode(VisibleText(Parsed.Error)) + "\n");
        return Parsed.Status;
    }
    TArguments &Arguments = *Parsed.Arguments;

    if (!Arguments.BatchFile.empty())
    {
        std::string Problem;
        if (!ReadBatch(Arguments.BatchFile, Arguments.Addresses, Problem))
        {
            const std::string Message = "orvella-cli: --batch-file: не удаётся прочитать " +
                                        Text.Decode(Arguments.BatchFile) + ": " + Problem;
            PrintLine(stderr, Text.Encode(VisibleText(Message)) + "\n");
            return ExitUsage;
        }
    }
    std::vector<TDiaryAddress> Diaries;
    for (const std::string &Address : Arguments.Addresses)
    {
        std::string Shown = Text.Decode(Address);
        // The window sends what its edit holds as Windows-1251; so do we.
        std::string Sent = ToWin1251(Shown);
        Diaries.push_back({std::move(Shown), std::move(Sent)});
    }

    std::string Service = Arguments.Service;
    while (Service.size() > 1 && Service.back() == '/')
        Service.pop_back();

    // Before any thread exists: libcurl's global set-up is not thread-safe.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        PrintLine(stderr, Text.Encode("orvella-cli: сетевая библиотека не запустилась\n"));
        return ExitFailed;
    }
    InstallCancelHandlers();
    const int Status = Arguments.Command == TCommand::List
                           ? RunList(Arguments, Diaries, Service, Text)
                           : RunGet(Arguments, Diaries, Service, Text);
    curl_global_cleanup();
    return Status;
}
