// orvella-cli: its arguments, then the list or get command.

#include "OrvellaConfig.h"
#include "cli/CancelSignals.h"
#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "text/Win1251.h"

#include <CLI/CLI.hpp>
#include <curl/curl.h>

#include <clocale>
#include <cstdio>
#include <iostream>

namespace
{
// What the command line gives, in the terminal's encoding.
struct TArguments
{
    std::string Service = Orvella::ServiceURL;
    std::string Address;
    bool TSV = false;
    std::vector<int> Tracks;
    bool All = false;
    std::string Folder;
    int Jobs = 4;
    bool Overwrite = false;
};

int Parse(CLI::App &App, int argc, char **argv)
{
    try
    {
        App.parse(argc, argv);
    }
    catch (const CLI::ParseError &Error)
    {
        // --help and --version end here with 0; every real error with 2.
        return App.exit(Error) == 0 ? ExitSucceeded : ExitUsage;
    }
    return -1;
}
} // namespace

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "");
    const TTerminalText Text;
    auto T = [&Text](const char *Utf8) { return Text.EncodeUtf8(Utf8); };

    TArguments Arguments;
    CLI::App App(T("Orvella в терминале: плейлист дневника и загрузка его композиций."),
                 "orvella-cli");
    App.set_version_flag("--version", std::string("orvella-cli ") + Orvella::Version,
                         T("Показать версию и выйти"));
    App.set_help_flag("-h,--help", T("Показать эту справку и выйти"));
    App.require_subcommand(1);
    // --service may stand before or after the command.
    App.fallthrough();
    App.add_option("--service", Arguments.Service,
                   T("Адрес сервиса вместо встроенного (") + Orvella::ServiceURL +
                       T("), для сценариев и проверок"))
        ->type_name("URL");
    App.footer(T("Коды выхода: 0 - всё удалось, 1 - поиск или загрузка не удались, "
                 "2 - ошибка в аргументах, 130 - прервано (Ctrl-C), 143 - остановлено (SIGTERM).\n"
                 "Подробнее о команде: orvella-cli КОМАНДА --help"));

    CLI::App *List = App.add_subcommand(
        "list", T("Найти плейлист дневника и показать композиции: номер, автор, название, "
                  "адрес файла"));
    List->add_option("ADDRESS", Arguments.Address, T("Адрес дневника"))->required();
    List->add_flag("--tsv", Arguments.TSV, T("Поля через табуляцию, для сценариев"));

    CLI::App *Get =
        App.add_subcommand("get", T("Загрузить композиции дневника в файлы \"название.mp3\""));
    Get->add_option("ADDRESS", Arguments.Address, T("Адрес дневника"))->required();
    CLI::Option *TrackOption = Get->add_option("--track", Arguments.Tracks,
                                               T("Номера композиций через запятую (как в list)"))
                                   ->type_name("N[,M...]")
                                   ->delimiter(',')
                                   ->allow_extra_args(false)
                                   ->check(CLI::Validator(CLI::PositiveNumber).description(""));
    CLI::Option *AllOption = Get->add_flag("--all", Arguments.All, T("Все композиции"));
    TrackOption->excludes(AllOption);
    Get->add_option("-o,--output", Arguments.Folder, T("Папка для файлов (по умолчанию текущая)"))
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    Get->add_option("-j,--jobs", Arguments.Jobs,
                    T("Сколько файлов загружать одновременно: 1-32, по умолчанию 4"))
        ->type_name("JOBS")
        ->check(CLI::Validator(CLI::Range(1, 32)).description(""));
    Get->add_flag("--overwrite", Arguments.Overwrite,
                  T("Заменять уже существующие файлы (иначе они пропускаются)"));
    Get->footer(T("Нужен --track или --all. Одинаковые названия получают \" (2)\", "
                  "\" (3)\"... перед \".mp3\"."));

    if (const int Status = Parse(App, argc, argv); Status >= 0)
        return Status;
    if (Get->parsed() && Arguments.Tracks.empty() && !Arguments.All)
    {
        std::cerr << T("orvella-cli get: укажите --track N[,M...] или --all") << "\n"
                  << T("Подробнее: orvella-cli get --help") << "\n";
        return ExitUsage;
    }

    std::string Service = Arguments.Service;
    while (Service.size() > 1 && Service.back() == '/')
        Service.pop_back();
    // The window sends what its edit holds as Windows-1251; so do we.
    const std::string Address = ToWin1251(Text.Decode(Arguments.Address));

    // Before any thread exists: libcurl's global set-up is not thread-safe.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        std::fputs("orvella-cli: the network layer cannot start\n", stderr);
        return ExitFailed;
    }
    InstallCancelHandlers();
    const THTTPSettings Settings;
    int Status;
    if (List->parsed())
        Status = RunList({Address, Service, Settings, Arguments.TSV}, Text);
    else
        Status = RunGet({Address, Service, Settings, Arguments.Tracks, Arguments.All,
                         Arguments.Folder, Arguments.Jobs, Arguments.Overwrite},
                        Text);
    curl_global_cleanup();
    return Status;
}
