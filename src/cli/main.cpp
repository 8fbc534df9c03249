// orvella-cli: its arguments, then the list or get command.

#include "OrvellaConfig.h"
#include "cli/Arguments.h"
#include "cli/CancelSignals.h"
#include "cli/GetCommand.h"
#include "cli/ListCommand.h"
#include "cli/TerminalText.h"
#include "cli/UserFiles.h"
#include "messages/FailureText.h"
#include "net/NetworkLayer.h"
#include "net/TextPlus.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "search/ServiceAddress.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
void PrintLine(std::FILE *Out, const std::string &Bytes)
{
    WriteText(Out, Bytes);
    std::fflush(Out);
}

// The addresses of a batch file: one a line, "#" starts a comment line.
bool ReadBatch(const std::string &Path, std::vector<std::string> &Addresses, std::string &Problem)
{
    std::string Content;
    int Error = 0;
    if (Path == "-")
        Error = ReadStandardInput(Content);
    else
    {
        THandle File;
        if (!OpenUserFile(Path, false, File, Problem))
            return false;
        Error = ReadRest(File, Content);
    }
    if (Error != 0)
    {
        Problem = ErrorNumberText(Error, TFileAction::Read);
        return false;
    }
    for (std::size_t From = 0; From < Content.size();)
    {
        std::size_t End = Content.find('\n', From);
        if (End == std::string::npos)
            End = Content.size();
        const std::string_view Address =
            Trimmed(std::string_view(Content).substr(From, End - From), AddressBlanks);
        if (!Address.empty() && Address.front() != '#')
            Addresses.emplace_back(Address);
        From = End + 1;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    // Before anything opens a file, which would take a closed stream's number.
    const int Unguarded = GuardStandardStreams();
    std::setlocale(LC_ALL, "");
    PrepareStandardStreams();
    const TTerminalText Text;
    if (Unguarded != 0)
    {
        PrintLine(stderr, Text.Encode("orvella-cli: " + ClosedStreamText(Unguarded)) + "\n");
        return ExitFailed;
    }

    // getopt_long takes C strings; these are UTF-8 wherever the program runs.
    std::vector<std::string> Words = ProgramArguments(argc, argv);
    std::vector<char *> Pointers;
    for (std::string &Word : Words)
        Pointers.push_back(Word.data());
    Pointers.push_back(nullptr);
    TParsedArguments Parsed =
        ParseArguments(static_cast<int>(Words.size()), Pointers.data(), Orvella::ServiceURL);
    if (!Parsed.Arguments)
    {
        if (!Parsed.Output.empty())
            PrintLine(stdout, Text.Encode(Parsed.Output));
        if (!Parsed.Error.empty())
            PrintLine(stderr, Text.Encode(VisibleText(Parsed.Error)) + "\n");
        if (!Parsed.Advice.empty())
            PrintLine(stderr, Text.Encode(Parsed.Advice) + "\n");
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
        std::string Sent = DiaryAddressSent(Shown);
        Diaries.push_back({std::move(Shown), std::move(Sent)});
    }

    const std::string Service = ServiceBaseOf(Arguments.Service);

    // Before any thread exists: libcurl's set-up is not thread-safe.
    const TNetworkLayer NetworkLayer;
    if (!NetworkLayer.Started())
    {
        PrintLine(stderr, Text.Encode(std::string("orvella-cli: ") + NetworkStartText() + "\n"));
        return ExitFailed;
    }
    InstallCancelHandlers();
    return Arguments.Command == TCommand::List ? RunList(Arguments, Diaries, Service, Text)
                                               : RunGet(Arguments, Diaries, Service, Text);
}
