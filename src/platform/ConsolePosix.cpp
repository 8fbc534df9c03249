// The terminal on POSIX systems.

#include "platform/Console.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

// Hands arguments and text through as the bytes they are, and puts questions about the terminal to
// its descriptor and to the C library's locale. Only the codeset class changes text: its
// constructor opens a pair of iconv converters when the locale is not UTF-8, and both of its
// conversions run through one shared helper that grows its output as needed. The stream guard
// relies on running before anything else opens a descriptor.
std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

int GuardStandardStreams()
{
    for (const int Stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    {
        if (::fcntl(Stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The way opposite to the stream's, so that using it fails as a
        // closed stream does rather than reading nothing or writing nowhere.
        const int Way = Stream == STDIN_FILENO ? O_WRONLY : O_RDONLY;
        const int StandIn = ::open("/dev/null", Way | O_NOCTTY);
        if (StandIn == -1)
            return errno;
        // The lowest free number: the stream's own, as those below it are open.
        if (StandIn != Stream)
        {
            const int Placed = ::dup2(StandIn, Stream);
            // Kept before close, which may overwrite the errno of dup2.
            const int Error = errno;
            ::close(StandIn);
            if (Placed == -1)
                return Error;
        }
    }
    return 0;
}

void PrepareStandardStreams() {}

std::size_t WriteText(std::FILE *Stream, std::string_view Text)
{
    return std::fwrite(Text.data(), 1, Text.size(), Stream);
}

int FlushText(std::FILE *Stream)
{
    return std::fflush(Stream);
}

bool IsTerminal(std::FILE *Stream)
{
    return ::isatty(::fileno(Stream)) == 1;
}

bool ReadsCursorMoves(std::FILE *Stream)
{
    return IsTerminal(Stream);
}

std::optional<int> TerminalWidth(std::FILE *Stream)
{
    winsize Size = {};
    // A pipe or a file fails the ioctl; a terminal that reports 0 columns counts as having no
    // known width.
    if (::ioctl(::fileno(Stream), TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0)
        return Size.ws_col;
    return std::nullopt;
}

int CharacterColumns(char32_t Code)
{
    // wcwidth answers by the current locale, so setlocale must have run for characters beyond
    // ASCII.
    return ::wcwidth(static_cast<wchar_t>(Code));
}

namespace
{
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

// iconv: with //TRANSLIT it writes a look-alike for a letter the locale's
// codeset lacks (a Cyrillic title in a Latin-1 terminal) where a codec gives
// only "?"; it also knows every name nl_langinfo can give.
std::optional<std::string> Convert(void *Handle, std::string_view Input)
{
    auto *Converter = static_cast<iconv_t>(Handle);
    // The handle serves many calls: this puts it back in its initial shift state, whatever an
    // earlier, perhaps failed, conversion left.
    iconv(Converter, nullptr, nullptr, nullptr, nullptr);
    std::string Output(Input.size() * 4 + 16, '\0');
    char *In = const_cast<char *>(Input.data());
    std::size_t InLeft = Input.size();
    char *Out = Output.data();
    std::size_t OutLeft = Output.size();
    while (InLeft > 0)
    {
        if (iconv(Converter, &In, &InLeft, &Out, &OutLeft) != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
        {
            // The resize may move the buffer, so the count used is taken first and Out is set
            // anew: 3 input bytes start with 28 of room, then 56.
            const std::size_t Used = Output.size() - OutLeft;
            Output.resize(Output.size() * 2);
            Out = Output.data() + Used;
            OutLeft = Output.size() - Used;
            continue;
        }
        return std::nullopt;
    }
    // A codeset with shift states may need closing bytes to return to its initial one.
    if (iconv(Converter, nullptr, nullptr, &Out, &OutLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    Output.resize(Output.size() - OutLeft);
    return Output;
}
} // namespace

TLocalCodeset::TLocalCodeset()
{
    const char *Codeset = nl_langinfo(CODESET);
    if (Codeset == nullptr || *Codeset == '\0' || std::strcmp(Codeset, "UTF-8") == 0)
        return;
    const std::string Translit = std::string(Codeset) + "//TRANSLIT";
    iconv_t To = iconv_open(Translit.c_str(), "UTF-8");
    iconv_t From = iconv_open("UTF-8", Codeset);
    // Both converters or neither: with only one, Utf8() would not speak for both directions.
    if (To == NoConverter || From == NoConverter)
    {
        if (To != NoConverter)
            iconv_close(To);
        if (From != NoConverter)
            iconv_close(From);
        return;
    }
    FTo = To;
    FFrom = From;
}

TLocalCodeset::~TLocalCodeset()
{
    if (FTo != nullptr)
        iconv_close(static_cast<iconv_t>(FTo));
    if (FFrom != nullptr)
        iconv_close(static_cast<iconv_t>(FFrom));
}

std::optional<std::string> TLocalCodeset::FromUtf8(std::string_view Text) const
{
    return FTo == nullptr ? std::string(Text) : Convert(FTo, Text);
}

std::optional<std::string> TLocalCodeset::ToUtf8(std::string_view Bytes) const
{
    return FFrom == nullptr ? std::string(Bytes) : Convert(FFrom, Bytes);
}
