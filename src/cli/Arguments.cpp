// The command line of orvella-cli: options, values and help texts.

#include "cli/Arguments.h"

#include "OrvellaConfig.h"
#include "cli/TrackFiles.h"
#include "messages/CommandLineText.h"
#include "net/TextPlus.h"
#include "platform/Endings.h"

#include <getopt.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

namespace
{
// getopt_long tells each option by this value; long-only ones start past
// the character range.
enum TOptionValue
{
    OptHelp = 'h',
    OptVersion = 'V',
    OptQuiet = 'q',
    OptBatch = 'a',
    OptDir = 'P',
    OptOutput = 'o',
    OptJobs = 'j',
    OptContinue = 'c',
    OptVerbose = 'v',
    OptService = 256,
    OptLimitRate,
    OptTSV,
    OptJSON,
    OptTrack,
    OptAll,
    OptOverwrite,
    OptTimeout,
    OptRetries,
    OptProxy,
    OptArchive,
    OptMaxFileSize,
    OptKeepPartial,
    OptM3U,
};

const option Options[] = {
    {"help", no_argument, nullptr, OptHelp},
    {"version", no_argument, nullptr, OptVersion},
    {"quiet", no_argument, nullptr, OptQuiet},
    {"service", required_argument, nullptr, OptService},
    {"batch-file", required_argument, nullptr, OptBatch},
    {"timeout", required_argument, nullptr, OptTimeout},
    {"proxy", required_argument, nullptr, OptProxy},
    {"limit-rate", required_argument, nullptr, OptLimitRate},
    {"verbose", no_argument, nullptr, OptVerbose},
    {"tsv", no_argument, nullptr, OptTSV},
    {"json", no_argument, nullptr, OptJSON},
    {"track", required_argument, nullptr, OptTrack},
    {"all", no_argument, nullptr, OptAll},
    {"dir", required_argument, nullptr, OptDir},
    {"output", required_argument, nullptr, OptOutput},
    {"jobs", required_argument, nullptr, OptJobs},
    {"overwrite", no_argument, nullptr, OptOverwrite},
    {"retries", required_argument, nullptr, OptRetries},
    {"continue", no_argument, nullptr, OptContinue},
    {"keep-partial", no_argument, nullptr, OptKeepPartial},
    {"download-archive", required_argument, nullptr, OptArchive},
    {"max-filesize", required_argument, nullptr, OptMaxFileSize},
    {"m3u", no_argument, nullptr, OptM3U},
    {nullptr, 0, nullptr, 0},
};
// "-" first: words that are not options come back in order as value 1,
// whatever POSIXLY_CORRECT says; ":" next: a missing value comes back as ':'.
constexpr const char *ShortOptions = "-:hVqa:P:o:j:cv";

const char *const Footer =
    "Коды выхода: 0 - всё удалось; 1 - иная ошибка; 2 - ошибка в аргументах;\n"
    "3 - не удалось записать файл или вывод; 4 - ошибка сети; 5 - не пройдена\n"
    "проверка TLS; 7 - ошибка протокола; 8 - сервер ответил кодом ошибки;\n";
// Each ending as 128 + the signal number WatchEndings gives for it. Windows
// has no signals for these: a console's events stand for them.
const char *const EndingsFooter =
    ConsoleEndings
        ? "130 - прервано (Ctrl+C); 131 - прервано (Ctrl+Break); 129 - консоль закрыта,\n"
          "сеанс завершён или Windows выключается.\n"
          "Если ошибок несколько - код первой из них.\n"
        : "130 - прервано (Ctrl-C); 143 - остановлено (SIGTERM); 129 - терминал закрыт\n"
          "(SIGHUP). Если ошибок несколько - код первой из них.\n";

const char *const MainHelp =
    "Использование: orvella-cli [ПАРАМЕТРЫ] КОМАНДА [ПАРАМЕТРЫ] АДРЕС...\n"
    "Плейлист дневника и загрузка его композиций в терминале.\n"
    "\n"
    "Команды:\n"
    "  list            показать композиции дневника: номер, автор, название, адрес\n"
    "  get             загрузить композиции дневника в файлы\n"
    "\n"
    "Общие параметры:\n"
    "  -a, --batch-file ФАЙЛ  адреса дневников из файла, по одному в строке\n"
    "                         (# - комментарий, \"-\" - стандартный ввод)\n"
    "      --timeout СЕК      ждать соединения и каждого ответа не дольше СЕК\n"
    "                         (по умолчанию 30)\n"
    "      --proxy URL        прокси-сервер HTTP; без него - переменные http_proxy,\n"
    "                         https_proxy и no_proxy, как у curl\n"
    "      --service URL      адрес сервиса вместо встроенного (для проверок)\n"
    "      --limit-rate СКОРОСТЬ\n"
    "                         принимать не быстрее СКОРОСТИ байт в секунду\n"
    "                         на каждую передачу (500K, 2M)\n"
    "  -v, --verbose          показывать каждый запрос, перенаправление и код\n"
    "                         ответа (в стандартный поток ошибок)\n"
    "  -q, --quiet            выводить только ошибки\n"
    "  -h, --help             показать эту справку и выйти\n"
    "  -V, --version          показать версию и выйти\n"
    "\n"
    "Подробнее о команде: orvella-cli КОМАНДА --help\n";

const char *const ListHelp =
    "Использование: orvella-cli list [ПАРАМЕТРЫ] АДРЕС...\n"
    "Показать композиции дневников: номер, автор, название и адрес файла.\n"
    "Данные идут в стандартный вывод, ошибки - в стандартный поток ошибок.\n"
    "У нескольких дневников над композициями каждого - строка с его адресом.\n"
    "\n"
    "Параметры:\n"
    "      --tsv              поля через табуляцию, для сценариев: номер, автор,\n"
    "                         название, адрес файла, адрес дневника\n"
    "      --json             по объекту JSON на строку (n, uploader, title, url,\n"
    "                         uploader_url, diary), всегда в UTF-8\n"
    "      --m3u              плейлист M3U8 для проигрывателя (mpv -, VLC),\n"
    "                         всегда в UTF-8\n"
    "  -a, --batch-file ФАЙЛ  адреса дневников из файла (\"-\" - стандартный ввод)\n"
    "      --timeout СЕК      ждать соединения и каждого ответа не дольше СЕК\n"
    "      --proxy URL        прокси-сервер HTTP\n"
    "      --limit-rate СКОРОСТЬ\n"
    "                         принимать не быстрее СКОРОСТИ в секунду (500K, 2M)\n"
    "  -v, --verbose          показывать запросы, перенаправления и коды ответов\n"
    "  -q, --quiet            выводить только ошибки\n"
    "  -h, --help             показать эту справку и выйти\n";

const char *const GetHelp =
    "Использование: orvella-cli get [ПАРАМЕТРЫ] АДРЕС...\n"
    "Загрузить композиции дневников в файлы. Ход загрузки, итог и ошибки идут\n"
    "в стандартный поток ошибок.\n"
    "\n"
    "Что загружать:\n"
    "      --track СПИСОК     только эти композиции (номера как в list): через\n"
    "                         запятую номера и диапазоны от меньшего номера\n"
    "                         к большему, 1-3,7,10- (до конца)\n"
    "      --all              все композиции (так и без --track)\n"
    "      --download-archive ФАЙЛ\n"
    "                         пропускать композиции, чьи адреса есть в ФАЙЛЕ,\n"
    "                         и дописывать туда адрес каждой загруженной\n"
    "      --max-filesize РАЗМЕР\n"
    "                         не загружать файлы больше РАЗМЕРА (500K, 20M, 1G)\n"
    "\n"
    "Куда:\n"
    "  -P, --dir ПАПКА        папка для файлов (по умолчанию текущая); недостающие\n"
    "                         папки создаются\n"
    "  -o, --output ШАБЛОН    имя файла внутри папки, по умолчанию {title}.mp3;\n"
    "                         поля {n} (номер), {title}, {uploader}, {journal}\n"
    "                         (номер дневника); \"/\" задаёт вложенные папки.\n"
    "                         Одинаковые имена получают \" (2)\", \" (3)\"...\n"
    "  -o -                   композицию - в стандартный вывод (в канал или файл,\n"
    "                         не на терминал), без файла; ход загрузки - в поток\n"
    "                         ошибок; только одну; -c с ним нельзя,\n"
    "                         --download-archive отмечает её как обычно\n"
    "      --overwrite        заменять существующие файлы (иначе - пропуск)\n"
    "\n"
    "Сеть:\n"
    "  -j, --jobs N           сколько файлов загружать сразу: 1-32, по умолчанию 4\n"
    "      --timeout СЕК      ждать соединения и каждого ответа не дольше СЕК\n"
    "                         (по умолчанию 30)\n"
    "      --retries N        повторов после сбоя сети или ответа 5xx: 0-100,\n"
    "                         по умолчанию 3; паузы 1, 2, 4... с\n"
    "  -c, --continue         докачивать прерванный файл из ИМЯ.part; без -c\n"
    "                         при прерывании .part удаляется. Если сервер\n"
    "                         не продолжает загрузку, файл загружается заново\n"
    "      --keep-partial     с -c хранить .part и тогда, когда на диске\n"
    "                         кончилось место (иначе он удаляется)\n"
    "      --proxy URL        прокси-сервер HTTP\n"
    "      --limit-rate СКОРОСТЬ\n"
    "                         принимать каждый файл не быстрее СКОРОСТИ в секунду\n"
    "                         (500K, 2M), как у curl и wget\n"
    "  -v, --verbose          показывать запросы, перенаправления и коды ответов\n"
    "\n"
    "  -a, --batch-file ФАЙЛ  адреса дневников из файла (\"-\" - стандартный ввод)\n"
    "  -q, --quiet            выводить только ошибки\n"
    "  -h, --help             показать эту справку и выйти\n";

// No number an option takes needs more than twelve digits.
std::optional<long long> WholeNumber(const std::string &Text)
{
    if (Text.size() > 12)
        return std::nullopt;
    return DigitsNumber(Text);
}

// "12", "1,5", "0.25": digits with a decimal point or comma, nothing else.
std::optional<double> DecimalNumber(std::string Text)
{
    for (char &Char : Text)
    {
        if (Char == ',')
            Char = '.';
    }
    if (Text.empty() || Text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char *End = nullptr;
    const double Value = std::strtod(Text.c_str(), &End);
    if (End == nullptr || *End != '\0' || !std::isfinite(Value))
        return std::nullopt;
    return Value;
}

struct TParser
{
    TParsedArguments Result;
    TArguments Arguments;

    void Fail(const std::string &Problem)
    {
        if (Result.Error.empty())
            Result.Error = "orvella-cli: " + Problem;
    }

    // A word getopt could not read: the help lists what can be written.
    void Misread(const std::string &Problem)
    {
        Misreading = Misreading || Result.Error.empty();
        Fail(Problem);
    }
    bool Misreading = false; // the first problem is a misread word

    void Count(int &Target, int Low, int High, const std::string &Name, const std::string &Text)
    {
        const auto Value = WholeNumber(Text);
        if (!Value || *Value < Low || *Value > High)
            Fail(Name + ": нужно число от " + std::to_string(Low) + " до " + std::to_string(High) +
                 ", а не «" + Text + "»");
        else
            Target = static_cast<int>(*Value);
    }

    void Timeout(const std::string &Name, const std::string &Text)
    {
        const auto Value = DecimalNumber(Text);
        if (!Value || *Value <= 0 || *Value > 86400)
            Fail(Name + ": нужно число секунд больше 0 (до 86400), а не «" + Text + "»");
        else
            Arguments.Timeout =
                std::chrono::milliseconds(std::max<long long>(1, std::llround(*Value * 1000.0)));
    }

    void MaxFileSize(const std::string &Name, const std::string &Text)
    {
        const auto Value = ParseSize(Text);
        if (!Value || *Value <= 0)
            Fail(Name + ": «" + Text + "» - не размер (например 500K, 20M, 1G)");
        else
            Arguments.MaxFileSize = *Value;
    }

    // "500K", "2M": bytes a second, as ParseSize reads a size.
    void LimitRate(const std::string &Name, const std::string &Text)
    {
        const auto Value = ParseSize(Text);
        if (!Value || *Value <= 0)
            Fail(Name + ": «" + Text + "» - не скорость (например 500K, 2M)");
        else
            Arguments.LimitRate = *Value;
    }

    // "1-3,7,10-": track numbers and ranges of them.
    void Tracks(const std::string &Name, const std::string &Text)
    {
        std::string BadItem;
        if (auto Ranges = ParseTrackRanges(Text, BadItem))
            Arguments.Tracks.insert(Arguments.Tracks.end(), Ranges->begin(), Ranges->end());
        else if (const auto Backwards = BackwardsRange(BadItem))
            Fail(Name + ": " + BackwardsRangeText(BadItem, Backwards->First, Backwards->Last));
        else
            Fail(Name + ": «" + BadItem + "» - не номер композиции");
    }

    // An option without a value; false for any other.
    bool Flag(int Option)
    {
        switch (Option)
        {
        case OptQuiet:
            Arguments.Quiet = true;
            return true;
        case OptTSV:
            Arguments.TSV = true;
            return true;
        case OptJSON:
            Arguments.JSON = true;
            return true;
        case OptM3U:
            Arguments.M3U = true;
            return true;
        case OptAll:
            Arguments.All = true;
            return true;
        case OptOverwrite:
            Arguments.Overwrite = true;
            return true;
        case OptContinue:
            Arguments.Continue = true;
            return true;
        case OptKeepPartial:
            Arguments.KeepPartial = true;
            return true;
        case OptVerbose:
            Arguments.Verbose = true;
            return true;
        default:
            return false;
        }
    }

    void Value(int Option, const std::string &Name, const std::string &Text)
    {
        if (Flag(Option))
            return;
        switch (Option)
        {
        case OptService:
            Arguments.Service = Text;
            return;
        case OptBatch:
            Arguments.BatchFile = Text;
            return;
        case OptProxy:
            Arguments.Proxy = Text;
            return;
        case OptArchive:
            if (Text.empty())
                Fail(Name + ": пустое имя файла");
            Arguments.Archive = Text;
            return;
        case OptDir:
            if (Text.empty())
                Fail(Name + ": пустое имя папки");
            Arguments.Folder = Text;
            return;
        case OptOutput:
            if (auto Problem = TemplateProblem(Text))
                Fail(Name + ": " + *Problem);
            Arguments.Template = Text;
            Arguments.ToStdout = Text == "-";
            return;
        case OptTimeout:
            Timeout(Name, Text);
            return;
        case OptJobs:
            Count(Arguments.Jobs, 1, 32, Name, Text);
            return;
        case OptRetries:
            Count(Arguments.Retries, 0, 100, Name, Text);
            return;
        case OptMaxFileSize:
            MaxFileSize(Name, Text);
            return;
        case OptLimitRate:
            LimitRate(Name, Text);
            return;
        case OptTrack:
            Tracks(Name, Text);
            return;
        default:
            return;
        }
    }
};

// Which command an option belongs to; nothing for both.
std::optional<TCommand> OnlyFor(int Option)
{
    switch (Option)
    {
    case OptTSV:
    case OptJSON:
    case OptM3U:
        return TCommand::List;
    case OptTrack:
    case OptAll:
    case OptDir:
    case OptOutput:
    case OptJobs:
    case OptOverwrite:
    case OptRetries:
    case OptContinue:
    case OptKeepPartial:
    case OptArchive:
    case OptMaxFileSize:
        return TCommand::Get;
    default:
        return std::nullopt;
    }
}

const char *CommandWord(TCommand Command)
{
    return Command == TCommand::List ? "list" : "get";
}

std::optional<TCommand> CommandNamed(const std::string &Word)
{
    for (TCommand Command : {TCommand::List, TCommand::Get})
    {
        if (Word == CommandWord(Command))
            return Command;
    }
    return std::nullopt;
}

// The option as the user wrote it, without a value given with "=".
std::string Spelled(const char *Word)
{
    std::string Text = Word != nullptr ? Word : "";
    if (Text.starts_with("--"))
        return Text.substr(0, Text.find('='));
    return Text;
}

std::string ShortName(int Option)
{
    return std::string("-") + static_cast<char>(Option);
}
} // namespace

std::optional<std::int64_t> ParseSize(const std::string &Text)
{
    if (Text.empty())
        return std::nullopt;
    std::string Number = Text;
    double Scale = 1;
    switch (Number.back())
    {
    case 'k':
    case 'K':
        Scale = 1024.0;
        break;
    case 'm':
    case 'M':
        Scale = 1024.0 * 1024.0;
        break;
    case 'g':
    case 'G':
        Scale = 1024.0 * 1024.0 * 1024.0;
        break;
    case 't':
    case 'T':
        Scale = 1024.0 * 1024.0 * 1024.0 * 1024.0;
        break;
    default:
        break;
    }
    if (Scale != 1)
        Number.pop_back();
    const auto Value = DecimalNumber(Number);
    if (!Value || *Value * Scale > 9.0e18)
        return std::nullopt;
    return static_cast<std::int64_t>(*Value * Scale);
}

namespace
{
// What getopt_long made of the command line: the words that are no options
// in order, and each option read, with the name it goes by in messages.
struct TCommandLine
{
    std::vector<std::string> Words;
    std::vector<std::pair<int, std::string>> Given;
    bool Help = false;
    bool Version = false;
};

// Whether Word, "--name=value", names a long option that takes no value.
bool TakesNoValue(const char *Word)
{
    const char *Equals = std::strchr(Word, '=');
    if (Equals == nullptr)
        return false;
    const std::string_view Name(Word + 2, static_cast<std::size_t>(Equals - Word - 2));
    for (const option *Each = Options; Each->name != nullptr; ++Each)
    {
        if (Name == Each->name)
            return Each->has_arg == no_argument;
    }
    return false;
}

// Reads every option into Parser, which keeps the first problem.
TCommandLine ReadCommandLine(int argc, char **argv, TParser &Parser)
{
    TCommandLine Line;
    opterr = 0;
    optind = 0; // 0 also resets getopt's state between calls
    for (;;)
    {
        int Index = -1;
        const int Option = getopt_long(argc, argv, ShortOptions, Options, &Index);
        if (Option == -1)
            break;
        if (Option == 1)
        {
            Line.Words.emplace_back(optarg);
            continue;
        }
        // A long option has been passed over whole; a short one may sit in a bundle.
        const bool Long = optind > 0 && std::strncmp(argv[optind - 1], "--", 2) == 0;
        // mingw's getopt_long answers ':' for a value given to a long option
        // that takes none (--flag=value), where glibc's answers '?'.
        if (Option == ':' && Long && TakesNoValue(argv[optind - 1]))
        {
            Parser.Fail(Spelled(argv[optind - 1]) + ": значение не нужно");
            continue;
        }
        if (Option == ':')
        {
            Parser.Misread((Long ? Spelled(argv[optind - 1]) : ShortName(optopt)) +
                           ": нужно значение");
            continue;
        }
        if (Option == '?')
        {
            if (!Long)
                Parser.Misread("неизвестный параметр " + ShortName(optopt));
            else if (optopt == 0)
                Parser.Misread("неизвестный параметр " + Spelled(argv[optind - 1]));
            else
                Parser.Fail(Spelled(argv[optind - 1]) + ": значение не нужно");
            continue;
        }
        const std::string Name =
            Index >= 0 ? std::string("--") + Options[Index].name : ShortName(Option);
        Line.Help = Line.Help || Option == OptHelp;
        Line.Version = Line.Version || Option == OptVersion;
        Line.Given.emplace_back(Option, Name);
        Parser.Value(Option, Name, optarg != nullptr ? optarg : "");
    }
    for (int I = optind; I < argc; ++I)
        Line.Words.emplace_back(argv[I]);
    return Line;
}

std::string HelpText(std::optional<TCommand> Command)
{
    const char *Help = !Command ? MainHelp : *Command == TCommand::List ? ListHelp : GetHelp;
    return std::string(Help) + "\n" + Footer + EndingsFooter;
}

// Options are checked against the command once it is known, wherever it stands.
void CheckCommand(const TCommandLine &Line, std::optional<TCommand> Command, TParser &Parser)
{
    if (Line.Words.empty())
        Parser.Fail("нужна команда: list или get (см. orvella-cli --help)");
    else if (!Command)
        Parser.Fail("неизвестная команда «" + Line.Words.front() + "»; есть list и get");
    for (const auto &[Option, Name] : Line.Given)
    {
        const std::optional<TCommand> Owner = OnlyFor(Option);
        if (Command && Owner && Owner != Command)
            Parser.Fail(Name + ": только для команды " + CommandWord(*Owner));
    }
    if (!Command)
        return;
    TArguments &Arguments = Parser.Arguments;
    Arguments.Command = *Command;
    Arguments.Addresses.assign(Line.Words.begin() + 1, Line.Words.end());
    if (Arguments.Addresses.empty() && Arguments.BatchFile.empty())
        Parser.Fail(Line.Words.front() + ": нужен адрес дневника или --batch-file");
    if (Arguments.TSV && Arguments.JSON)
        Parser.Fail("--tsv и --json вместе нельзя");
    if (Arguments.M3U && (Arguments.TSV || Arguments.JSON))
        Parser.Fail("--m3u вместе с --tsv или --json нельзя");
    if (Arguments.All && !Arguments.Tracks.empty())
        Parser.Fail("--track и --all вместе нельзя");
    if (Arguments.ToStdout && Arguments.Continue)
        Parser.Fail("-o - и -c вместе нельзя: в стандартный вывод нечего докачивать");
}
} // namespace

TParsedArguments ParseArguments(int argc, char **argv, const std::string &DefaultService)
{
    TParser Parser;
    Parser.Arguments.Service = DefaultService;
    const TCommandLine Line = ReadCommandLine(argc, argv, Parser);
    TParsedArguments &Result = Parser.Result;
    const std::optional<TCommand> Command =
        Line.Words.empty() ? std::nullopt : CommandNamed(Line.Words.front());
    if (Line.Help && (Command || Line.Words.empty()))
    {
        Result.Output = HelpText(Command);
        return Result;
    }
    if (Line.Version && Result.Error.empty())
    {
        Result.Output = std::string("orvella-cli ") + Orvella::Version + "\n";
        return Result;
    }
    if (Result.Error.empty())
        CheckCommand(Line, Command, Parser);
    if (!Result.Error.empty())
    {
        Result.Status = 2;
        if (Parser.Misreading)
            Result.Advice = HelpPointerText(Command ? CommandWord(*Command) : "");
        return Result;
    }
    Result.Arguments = std::move(Parser.Arguments);
    return Result;
}
