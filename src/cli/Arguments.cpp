// The command line of orvella-cli: options, values and help texts.

#include "cli/Arguments.h"

#include "OrvellaConfig.h"
#include "cli/ExitStatus.h"
#include "cli/ProgressBoard.h"
#include "cli/TrackFiles.h"
#include "messages/CommandLineText.h"
#include "net/TextPlus.h"

#include <getopt.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace
{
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

// What a number option takes, both ends included.
struct TRange
{
    int Low;
    int High;
};

constexpr TRange JobsRange{1, 32};
constexpr TRange RetriesRange{0, 100};
constexpr int LongestTimeout = 86400; // seconds

std::string RangeText(TRange Range)
{
    return std::to_string(Range.Low) + "-" + std::to_string(Range.High);
}

struct TParser
{
    TParsedArguments Result;
    TArguments Arguments;
    bool Help = false;
    bool Version = false;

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

    void Count(int &Target, TRange Range, const std::string &Name, const std::string &Text)
    {
        const auto Value = WholeNumber(Text);
        if (!Value || *Value < Range.Low || *Value > Range.High)
            Fail(Name + ": нужно число от " + std::to_string(Range.Low) + " до " +
                 std::to_string(Range.High) + ", а не «" + Text + "»");
        else
            Target = static_cast<int>(*Value);
    }

    // Each option's own reading of its value (Name as the user wrote the option).
    void ShowHelp(const std::string &, const std::string &) { Help = true; }
    void ShowVersion(const std::string &, const std::string &) { Version = true; }
    void Service(const std::string &, const std::string &Text) { Arguments.Service = Text; }
    void BatchFile(const std::string &, const std::string &Text) { Arguments.BatchFile = Text; }
    void Proxy(const std::string &, const std::string &Text) { Arguments.Proxy = Text; }
    void Jobs(const std::string &Name, const std::string &Text)
    {
        Count(Arguments.Jobs, JobsRange, Name, Text);
    }
    void Retries(const std::string &Name, const std::string &Text)
    {
        Count(Arguments.Retries, RetriesRange, Name, Text);
    }

    void Archive(const std::string &Name, const std::string &Text)
    {
        if (Text.empty())
            Fail(Name + ": пустое имя файла");
        Arguments.Archive = Text;
    }

    void Folder(const std::string &Name, const std::string &Text)
    {
        if (Text.empty())
            Fail(Name + ": пустое имя папки");
        Arguments.Folder = Text;
    }

    void Output(const std::string &Name, const std::string &Text)
    {
        if (auto Problem = TemplateProblem(Text))
            Fail(Name + ": " + *Problem);
        Arguments.Template = Text;
        Arguments.ToStdout = Text == "-";
    }

    void Timeout(const std::string &Name, const std::string &Text)
    {
        const auto Value = DecimalNumber(Text);
        if (!Value || *Value <= 0 || *Value > LongestTimeout)
            Fail(Name + ": нужно число секунд больше 0 (до " + std::to_string(LongestTimeout) +
                 "), а не «" + Text + "»");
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
};

// What the helps say of an option. The main help tells the options of both
// commands, a command's help its own and those of both; an empty text is the
// one before it.
struct THelpText
{
    std::string Main;
    std::string List;
    std::string Get;
};

// The get help's groups, in the order it tells them.
enum class TGetGroup
{
    What,
    Where,
    Network,
    Other,
};

// One option. getopt_long's table, the short options, the command each
// belongs to and the helps' lines are all made from these rows; the helps
// tell the options in this order.
struct TOptionRow
{
    const char *Long;
    char Short = 0;              // 0: the long name only
    const char *Value = nullptr; // as the help names the value; none: a flag
    std::optional<TCommand> For; // the one command it belongs to; none: both
    THelpText Help;
    bool OnlyInMainHelp = false;
    TGetGroup Group = TGetGroup::Other;
    bool TArguments::*Flag = nullptr; // what a flag sets, or else:
    void (TParser::*Read)(const std::string &Name, const std::string &Text) = nullptr;
    // A value with a meaning of its own, told on a line of its own after the option.
    const char *Special = nullptr;
    std::string SpecialHelp;
};

const std::vector<TOptionRow> &OptionRows()
{
    static const std::vector<TOptionRow> Rows = []
    {
        const TArguments Defaults;
        const std::string DefaultTimeout = std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(Defaults.Timeout).count());
        return std::vector<TOptionRow>{
            {.Long = "tsv",
             .For = TCommand::List,
             .Help = {.List = "поля через табуляцию, для сценариев: номер, автор,\n"
                              "название, адрес файла, адрес дневника"},
             .Flag = &TArguments::TSV},
            {.Long = "json",
             .For = TCommand::List,
             .Help = {.List = "по объекту JSON на строку (n, uploader, title, url,\n"
                              "uploader_url, diary), всегда в UTF-8"},
             .Flag = &TArguments::JSON},
            {.Long = "m3u",
             .For = TCommand::List,
             .Help = {.List = "плейлист M3U8 для проигрывателя (mpv -, VLC),\n"
                              "всегда в UTF-8"},
             .Flag = &TArguments::M3U},
            {.Long = "track",
             .Value = "СПИСОК",
             .For = TCommand::Get,
             .Help = {.Get = "только эти композиции (номера как в list): через\n"
                             "запятую номера и диапазоны от меньшего номера\n"
                             "к большему, 1-3,7,10- (до конца)"},
             .Group = TGetGroup::What,
             .Read = &TParser::Tracks},
            {.Long = "all",
             .For = TCommand::Get,
             .Help = {.Get = "все композиции (так и без --track)"},
             .Group = TGetGroup::What,
             .Flag = &TArguments::All},
            {.Long = "download-archive",
             .Value = "ФАЙЛ",
             .For = TCommand::Get,
             .Help = {.Get = "пропускать композиции, чьи адреса есть в ФАЙЛЕ,\n"
                             "и дописывать туда адрес каждой загруженной"},
             .Group = TGetGroup::What,
             .Read = &TParser::Archive},
            {.Long = "max-filesize",
             .Value = "РАЗМЕР",
             .For = TCommand::Get,
             .Help = {.Get = "не загружать файлы больше РАЗМЕРА (500K, 20M, 1G)"},
             .Group = TGetGroup::What,
             .Read = &TParser::MaxFileSize},
            {.Long = "dir",
             .Short = 'P',
             .Value = "ПАПКА",
             .For = TCommand::Get,
             .Help = {.Get = "папка для файлов (по умолчанию текущая); недостающие\n"
                             "папки создаются"},
             .Group = TGetGroup::Where,
             .Read = &TParser::Folder},
            {.Long = "output",
             .Short = 'o',
             .Value = "ШАБЛОН",
             .For = TCommand::Get,
             .Help = {.Get = "имя файла внутри папки, по умолчанию " + Defaults.Template +
                             ";\n"
                             "поля {n} (номер), {title}, {uploader}, {journal}\n"
                             "(номер дневника); \"/\" задаёт вложенные папки.\n"
                             "Одинаковые имена получают \" (2)\", \" (3)\"..."},
             .Group = TGetGroup::Where,
             .Read = &TParser::Output,
             .Special = "-",
             .SpecialHelp = "композицию - в стандартный вывод (в канал или файл,\n"
                            "не на терминал), без файла; ход загрузки - в поток\n"
                            "ошибок; только одну; -c с ним нельзя,\n"
                            "--download-archive отмечает её как обычно"},
            {.Long = "overwrite",
             .For = TCommand::Get,
             .Help = {.Get = "заменять существующие файлы (иначе - пропуск)"},
             .Group = TGetGroup::Where,
             .Flag = &TArguments::Overwrite},
            {.Long = "embed-metadata",
             .For = TCommand::Get,
             .Help = {.Get = "исправлять теги MP3 до того, как файл получит имя:\n"
                             "тексты в Windows-1251 - в UTF-16 (ID3v2.3), а без\n"
                             "названия - название из плейлиста («Автор - Название»\n"
                             "даёт и автора); без параметра файл - как на сервере"},
             .Group = TGetGroup::Where,
             .Flag = &TArguments::EmbedMetadata},
            {.Long = "batch-file",
             .Short = 'a',
             .Value = "ФАЙЛ",
             .Help = {.Main = "адреса дневников из файла, по одному в строке\n"
                              "(# - комментарий, \"-\" - стандартный ввод)",
                      .List = "адреса дневников из файла (\"-\" - стандартный ввод)"},
             .Read = &TParser::BatchFile},
            {.Long = "jobs",
             .Short = 'j',
             .Value = "N",
             .For = TCommand::Get,
             .Help = {.Get = "сколько файлов загружать сразу: " + RangeText(JobsRange) +
                             ", по умолчанию " + std::to_string(Defaults.Jobs)},
             .Group = TGetGroup::Network,
             .Read = &TParser::Jobs},
            {.Long = "timeout",
             .Value = "СЕК",
             .Help = {.Main = "ждать соединения и каждого ответа не дольше СЕК\n"
                              "(по умолчанию " +
                              DefaultTimeout + ")"},
             .Group = TGetGroup::Network,
             .Read = &TParser::Timeout},
            {.Long = "retries",
             .Value = "N",
             .For = TCommand::Get,
             .Help = {.Get = "повторов после сбоя сети или ответа 5xx: " + RangeText(RetriesRange) +
                             ",\nпо умолчанию " + std::to_string(Defaults.Retries) +
                             "; паузы 1, 2, 4... с"},
             .Group = TGetGroup::Network,
             .Read = &TParser::Retries},
            {.Long = "continue",
             .Short = 'c',
             .For = TCommand::Get,
             .Help = {.Get = "докачивать прерванный файл из ИМЯ.part; без -c\n"
                             "при прерывании .part удаляется. Если сервер\n"
                             "не продолжает загрузку, файл загружается заново"},
             .Group = TGetGroup::Network,
             .Flag = &TArguments::Continue},
            {.Long = "keep-partial",
             .For = TCommand::Get,
             .Help = {.Get = "с -c хранить .part и тогда, когда на диске\n"
                             "кончилось место (иначе он удаляется)"},
             .Group = TGetGroup::Network,
             .Flag = &TArguments::KeepPartial},
            {.Long = "proxy",
             .Value = "URL",
             .Help = {.Main = "прокси-сервер HTTP; без него - переменные http_proxy,\n"
                              "https_proxy и no_proxy, как у curl",
                      .List = "прокси-сервер HTTP"},
             .Group = TGetGroup::Network,
             .Read = &TParser::Proxy},
            {.Long = "service",
             .Value = "URL",
             .Help = {.Main = "адрес сервиса вместо встроенного (для проверок)"},
             .OnlyInMainHelp = true,
             .Read = &TParser::Service},
            {.Long = "limit-rate",
             .Value = "СКОРОСТЬ",
             .Help = {.Main = "принимать не быстрее СКОРОСТИ байт в секунду\n"
                              "на каждую передачу (500K, 2M)",
                      .List = "принимать не быстрее СКОРОСТИ в секунду (500K, 2M)",
                      .Get = "принимать каждый файл не быстрее СКОРОСТИ в секунду\n"
                             "(500K, 2M), как у curl и wget"},
             .Group = TGetGroup::Network,
             .Read = &TParser::LimitRate},
            {.Long = "verbose",
             .Short = 'v',
             .Help = {.Main = "показывать каждый запрос, перенаправление и код\n"
                              "ответа (в стандартный поток ошибок)",
                      .List = "показывать запросы, перенаправления и коды ответов"},
             .Group = TGetGroup::Network,
             .Flag = &TArguments::Verbose},
            {.Long = "quiet",
             .Short = 'q',
             .Help = {.Main = "выводить только ошибки"},
             .Flag = &TArguments::Quiet},
            {.Long = "help",
             .Short = 'h',
             .Help = {.Main = "показать эту справку и выйти"},
             .Read = &TParser::ShowHelp},
            {.Long = "version",
             .Short = 'V',
             .Help = {.Main = "показать версию и выйти"},
             .OnlyInMainHelp = true,
             .Read = &TParser::ShowVersion},
        };
    }();
    return Rows;
}

// getopt_long tells each option by this value: its short letter, or for a
// long-only one a number past the character range.
constexpr int LongOnly = 256;

int OptionValue(std::size_t Row)
{
    const char Short = OptionRows()[Row].Short;
    return Short != 0 ? Short : LongOnly + static_cast<int>(Row);
}

const TOptionRow &RowOf(int Value)
{
    const std::vector<TOptionRow> &Rows = OptionRows();
    if (Value >= LongOnly)
        return Rows[static_cast<std::size_t>(Value - LongOnly)];
    return *std::find_if(Rows.begin(), Rows.end(),
                         [Value](const TOptionRow &Row) { return Row.Short == Value; });
}

const option *LongOptions()
{
    static const std::vector<option> Options = []
    {
        std::vector<option> Made;
        const std::vector<TOptionRow> &Rows = OptionRows();
        for (std::size_t I = 0; I < Rows.size(); ++I)
            Made.push_back({Rows[I].Long,
                            Rows[I].Value != nullptr ? required_argument : no_argument, nullptr,
                            OptionValue(I)});
        Made.push_back({nullptr, 0, nullptr, 0});
        return Made;
    }();
    return Options.data();
}

// "-" first: words that are not options come back in order as value 1,
// whatever POSIXLY_CORRECT says; ":" next: a missing value comes back as ':'.
const char *ShortOptions()
{
    static const std::string Letters = []
    {
        std::string Made = "-:";
        for (const TOptionRow &Row : OptionRows())
        {
            if (Row.Short == 0)
                continue;
            Made += Row.Short;
            if (Row.Value != nullptr)
                Made += ':';
        }
        return Made;
    }();
    return Letters.c_str();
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
    std::vector<std::pair<const TOptionRow *, std::string>> Given;
};

// Whether Word, "--name=value", names a long option that takes no value.
bool TakesNoValue(const char *Word)
{
    const char *Equals = std::strchr(Word, '=');
    if (Equals == nullptr)
        return false;
    const std::string_view Name(Word + 2, static_cast<std::size_t>(Equals - Word - 2));
    for (const TOptionRow &Row : OptionRows())
    {
        if (Name == Row.Long)
            return Row.Value == nullptr;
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
        const int Option = getopt_long(argc, argv, ShortOptions(), LongOptions(), &Index);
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
        const TOptionRow &Row = RowOf(Option);
        const std::string Name = Index >= 0 ? std::string("--") + Row.Long : ShortName(Option);
        Line.Given.emplace_back(&Row, Name);
        if (Row.Flag != nullptr)
            Parser.Arguments.*Row.Flag = true;
        else
            (Parser.*Row.Read)(Name, optarg != nullptr ? optarg : "");
    }
    for (int I = optind; I < argc; ++I)
        Line.Words.emplace_back(argv[I]);
    return Line;
}

const char *const MainHelpHead =
    "Использование: orvella-cli [ПАРАМЕТРЫ] КОМАНДА [ПАРАМЕТРЫ] АДРЕС...\n"
    "Плейлист дневника и загрузка его композиций в терминале.\n"
    "\n"
    "Команды:\n"
    "  list            показать композиции дневника: номер, автор, название, адрес\n"
    "  get             загрузить композиции дневника в файлы\n"
    "\n"
    "Общие параметры:\n";

const char *const MainHelpTail = "\n"
                                 "Подробнее о команде: orvella-cli КОМАНДА --help\n";

const char *const ListHelpHead =
    "Использование: orvella-cli list [ПАРАМЕТРЫ] АДРЕС...\n"
    "Показать композиции дневников: номер, автор, название и адрес файла.\n"
    "Данные идут в стандартный вывод, ошибки - в стандартный поток ошибок.\n"
    "У нескольких дневников над композициями каждого - строка с его адресом.\n"
    "\n"
    "Параметры:\n";

const char *const GetHelpHead =
    "Использование: orvella-cli get [ПАРАМЕТРЫ] АДРЕС...\n"
    "Загрузить композиции дневников в файлы. Ход загрузки, итог и ошибки идут\n"
    "в стандартный поток ошибок.\n";

const std::pair<TGetGroup, const char *> GetGroupTitles[] = {
    {TGetGroup::What, "Что загружать:"},
    {TGetGroup::Where, "Куда:"},
    {TGetGroup::Network, "Сеть:"},
    {TGetGroup::Other, ""},
};

constexpr int HelpColumn = 25; // where an option's text starts
constexpr int FooterWidth = 76;

// "  -a, --batch-file ФАЙЛ  адреса...": the option's names, then its text
// from the column on, below them when they reach it.
std::string HelpEntry(const std::string &Names, const std::string &Text)
{
    const std::string Indent(HelpColumn, ' ');
    const int Width = DisplayWidth(Names);
    std::string Entry =
        Names + (Width + 2 <= HelpColumn
                     ? std::string(static_cast<std::size_t>(HelpColumn - Width), ' ')
                     : "\n" + Indent);
    for (const char Char : Text)
    {
        Entry += Char;
        if (Char == '\n')
            Entry += Indent;
    }
    return Entry + "\n";
}

std::string OptionNames(const TOptionRow &Row)
{
    std::string Names = Row.Short != 0 ? std::string("  -") + Row.Short + ", " : "      ";
    Names += std::string("--") + Row.Long;
    if (Row.Value != nullptr)
        Names += std::string(" ") + Row.Value;
    return Names;
}

std::string SpecialNames(const TOptionRow &Row)
{
    const std::string Name =
        Row.Short != 0 ? std::string("  -") + Row.Short : std::string("      --") + Row.Long;
    return Name + " " + Row.Special;
}

// What the help of Command (none: the main help) says of the option; empty
// when it does not tell it.
std::string OptionHelp(const TOptionRow &Row, std::optional<TCommand> Command)
{
    if (Row.For != Command && Row.For)
        return {};
    if (!Command)
        return Row.Help.Main;
    if (Row.OnlyInMainHelp)
        return {};
    std::string Text = Row.Help.Main;
    if (!Row.Help.List.empty())
        Text = Row.Help.List;
    if (*Command == TCommand::Get && !Row.Help.Get.empty())
        Text = Row.Help.Get;
    return Text;
}

// The lines of the options Command's help tells (in the get help, those of one group).
std::string OptionLines(std::optional<TCommand> Command, std::optional<TGetGroup> Group = {})
{
    std::string Lines;
    for (const TOptionRow &Row : OptionRows())
    {
        const std::string Text = OptionHelp(Row, Command);
        if (Text.empty() || (Group && Row.Group != *Group))
            continue;
        Lines += HelpEntry(OptionNames(Row), Text);
        if (Row.Special != nullptr)
            Lines += HelpEntry(SpecialNames(Row), Row.SpecialHelp);
    }
    return Lines;
}

std::vector<std::string> SplitWords(const std::string &Text)
{
    std::vector<std::string> Words;
    for (std::size_t At = 0; At < Text.size();)
    {
        const std::size_t Space = std::min(Text.find(' ', At), Text.size());
        if (Space > At)
            Words.push_back(Text.substr(At, Space - At));
        At = Space + 1;
    }
    return Words;
}

// "Коды выхода: 0 - всё удалось; ...": the statuses that can come about
// here, broken into lines at spaces but never after a status's number.
std::string FooterText()
{
    std::vector<std::string> Words{"Коды", "выхода:"};
    std::vector<TExitStatusMeaning> Told;
    for (const TExitStatusMeaning &Each : ExitStatusMeanings())
    {
        if (HappensHere(Each.On))
            Told.push_back(Each);
    }
    for (std::size_t I = 0; I < Told.size(); ++I)
    {
        std::vector<std::string> Item = SplitWords(Told[I].Meaning);
        Item.front() = std::to_string(Told[I].Status) + " - " + Item.front();
        Item.back() += I + 1 < Told.size() ? ";" : ".";
        Words.insert(Words.end(), Item.begin(), Item.end());
    }
    for (std::string &Word : SplitWords("Если ошибок несколько - код первой из них."))
        Words.push_back(std::move(Word));
    std::string Text, Line;
    for (const std::string &Word : Words)
    {
        if (!Line.empty() && DisplayWidth(Line) + 1 + DisplayWidth(Word) > FooterWidth)
        {
            Text += Line + "\n";
            Line.clear();
        }
        Line += (Line.empty() ? "" : " ") + Word;
    }
    return Text + Line + "\n";
}

std::string HelpText(std::optional<TCommand> Command)
{
    std::string Help;
    // Appended piece by piece: GCC 12 at -O3 misreads a text put before a
    // string (-Wrestrict).
    if (!Command)
    {
        Help = MainHelpHead;
        Help += OptionLines(Command);
        Help += MainHelpTail;
    }
    else if (*Command == TCommand::List)
    {
        Help = ListHelpHead;
        Help += OptionLines(Command);
    }
    else
    {
        Help = GetHelpHead;
        for (const auto &[Group, Title] : GetGroupTitles)
        {
            Help += '\n';
            Help += Title;
            if (*Title != '\0')
                Help += '\n';
            Help += OptionLines(Command, Group);
        }
    }
    Help += '\n';
    Help += FooterText();
    return Help;
}

// Options are checked against the command once it is known, wherever it stands.
void CheckCommand(const TCommandLine &Line, std::optional<TCommand> Command, TParser &Parser)
{
    if (Line.Words.empty())
        Parser.Fail("нужна команда: list или get (см. orvella-cli --help)");
    else if (!Command)
        Parser.Fail("неизвестная команда «" + Line.Words.front() + "»; есть list и get");
    for (const auto &[Row, Name] : Line.Given)
    {
        if (Command && Row->For && Row->For != Command)
            Parser.Fail(Name + ": только для команды " + CommandWord(*Row->For));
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
    if (Arguments.ToStdout && Arguments.EmbedMetadata)
        Parser.Fail("-o - и --embed-metadata вместе нельзя: теги пишутся в файл до того, "
                    "как он получит имя");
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
    if (Parser.Help && (Command || Line.Words.empty()))
    {
        Result.Output = HelpText(Command);
        return Result;
    }
    if (Parser.Version && Result.Error.empty())
    {
        Result.Output = std::string("orvella-cli ") + Orvella::Version + "\n";
        return Result;
    }
    if (Result.Error.empty())
        CheckCommand(Line, Command, Parser);
    if (!Result.Error.empty())
    {
        Result.Status = ExitUsage;
        if (Parser.Misreading)
            Result.Advice = HelpPointerText(Command ? CommandWord(*Command) : "");
        return Result;
    }
    Result.Arguments = std::move(Parser.Arguments);
    return Result;
}
