#include "cli/Arguments.h"
#include "cli/ExitStatus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{
TParsedArguments Parse(const std::vector<const char *> &Words)
{
    std::vector<std::string> Storage{"orvella-cli"};
    Storage.insert(Storage.end(), Words.begin(), Words.end());
    std::vector<char *> Argv;
    for (std::string &Word : Storage)
        Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    return ParseArguments(static_cast<int>(Storage.size()), Argv.data(), "http://service");
}

TEST(ArgumentsTest, ParseSizeReadsDecimalsWithAUnit)
{
    const std::pair<const char *, std::optional<std::int64_t>> Cases[] = {
        {"1024", 1024},
        {"500k", 500 * 1024},
        {"1,5G", 3LL * 512 * 1024 * 1024},
        {"0.5M", 512 * 1024},
        {"2T", 2LL * 1024 * 1024 * 1024 * 1024},
        {"", std::nullopt},
        {"K", std::nullopt},
        {"-1", std::nullopt},
        {"1e3", std::nullopt},
        {" 1", std::nullopt},
        {"10MB", std::nullopt},
        {"9000000T", std::nullopt},
    };
    for (const auto &[Text, Bytes] : Cases)
        EXPECT_EQ(ParseSize(Text), Bytes) << "«" << Text << "»";
}

TEST(ArgumentsTest, TheCommandDecidesWhichOptionsAndWhichHelp)
{
    const TParsedArguments List = Parse({"--tsv", "list", "a"});
    ASSERT_TRUE(List.Arguments);
    EXPECT_EQ(List.Arguments->Command, TCommand::List);
    EXPECT_EQ(List.Arguments->Addresses, std::vector<std::string>{"a"});

    const TParsedArguments Get =
        Parse({"get", "a", "b", "-j", "2", "--track", "3,1", "--track", "5-"});
    ASSERT_TRUE(Get.Arguments);
    EXPECT_EQ(Get.Arguments->Command, TCommand::Get);
    EXPECT_EQ(Get.Arguments->Jobs, 2);
    EXPECT_EQ(Get.Arguments->Tracks, (std::vector<TTrackRange>{{3, 3}, {1, 1}, {5, 0}}));

    const std::pair<std::vector<const char *>, const char *> Errors[] = {
        {{"list", "--all", "a"}, "orvella-cli: --all: только для команды get"},
        {{"--json", "get", "a"}, "orvella-cli: --json: только для команды list"},
        {{"list", "--embed-metadata", "a"},
         "orvella-cli: --embed-metadata: только для команды get"},
        {{"put", "a"}, "orvella-cli: неизвестная команда «put»; есть list и get"},
        {{"-j", "3"}, "orvella-cli: нужна команда: list или get (см. orvella-cli --help)"},
        {{"get", "-j", "0000000000001", "a"},
         "orvella-cli: -j: нужно число от 1 до 32, а не «0000000000001»"},
    };
    for (const auto &[Words, Error] : Errors)
    {
        const TParsedArguments Parsed = Parse(Words);
        EXPECT_FALSE(Parsed.Arguments);
        EXPECT_EQ(Parsed.Status, 2);
        EXPECT_EQ(Parsed.Error, Error);
    }

    const TParsedArguments ListHelp = Parse({"list", "--help"});
    const TParsedArguments GetHelp = Parse({"-h", "get"});
    const TParsedArguments MainHelp = Parse({"--help"});
    EXPECT_TRUE(ListHelp.Output.starts_with("Использование: orvella-cli list "));
    EXPECT_TRUE(GetHelp.Output.starts_with("Использование: orvella-cli get "));
    EXPECT_TRUE(MainHelp.Output.starts_with("Использование: orvella-cli [ПАРАМЕТРЫ] КОМАНДА"));
    EXPECT_EQ(MainHelp.Status, 0);
}

// An option getopt cannot read (unknown, or its value missing) is told,
// then the help that lists them is named; no other problem adds that line.
TEST(ArgumentsTest, AMisreadOptionPointsToTheHelp)
{
    const struct
    {
        std::vector<const char *> Words;
        const char *Error;
        const char *Advice;
    } Cases[] = {
        {{"--bogus", "get", "a"},
         "orvella-cli: неизвестный параметр --bogus",
         "Подробнее: orvella-cli get --help"},
        {{"list", "-x", "a"},
         "orvella-cli: неизвестный параметр -x",
         "Подробнее: orvella-cli list --help"},
        {{"--nope"}, "orvella-cli: неизвестный параметр --nope", "Подробнее: orvella-cli --help"},
        {{"get", "a", "-P"},
         "orvella-cli: -P: нужно значение",
         "Подробнее: orvella-cli get --help"},
        {{"get", "a", "--track"},
         "orvella-cli: --track: нужно значение",
         "Подробнее: orvella-cli get --help"},
        {{"put", "--timeout"},
         "orvella-cli: --timeout: нужно значение",
         "Подробнее: orvella-cli --help"},
        // the first problem is the one told, and decides the second line
        {{"get", "-j", "0", "--bogus", "a"},
         "orvella-cli: -j: нужно число от 1 до 32, а не «0»",
         ""},
        {{"get", "--bogus", "-j", "0", "a"},
         "orvella-cli: неизвестный параметр --bogus",
         "Подробнее: orvella-cli get --help"},
        {{"get", "--all=1", "a"}, "orvella-cli: --all: значение не нужно", ""},
        {{"put", "a"}, "orvella-cli: неизвестная команда «put»; есть list и get", ""},
    };
    for (const auto &Case : Cases)
    {
        const TParsedArguments Parsed = Parse(Case.Words);
        EXPECT_FALSE(Parsed.Arguments);
        EXPECT_EQ(Parsed.Status, 2);
        EXPECT_EQ(Parsed.Error, Case.Error);
        EXPECT_EQ(Parsed.Advice, Case.Advice) << Case.Error;
    }
    EXPECT_EQ(Parse({"list", "a"}).Advice, "");
}

// A range from a larger number to a smaller one is told as backwards, with
// the range meant; what is no range at all is still no track number.
TEST(ArgumentsTest, ABackwardsTrackRangeIsToldSo)
{
    const std::pair<const char *, const char *> Cases[] = {
        {"3-1", "orvella-cli: --track: «3-1» - диапазон идёт назад (3 больше 1); нужно 1-3"},
        {"1,12-010",
         "orvella-cli: --track: «12-010» - диапазон идёт назад (12 больше 10); нужно 10-12"},
        {"3-x", "orvella-cli: --track: «3-x» - не номер композиции"},
        {"-1", "orvella-cli: --track: «-1» - не номер композиции"},
        {"3-2-1", "orvella-cli: --track: «3-2-1» - не номер композиции"},
    };
    for (const auto &[Tracks, Error] : Cases)
    {
        const TParsedArguments Parsed = Parse({"get", "--track", Tracks, "a"});
        EXPECT_FALSE(Parsed.Arguments) << Tracks;
        EXPECT_EQ(Parsed.Status, 2);
        EXPECT_EQ(Parsed.Error, Error);
        EXPECT_EQ(Parsed.Advice, "");
    }
    const TParsedArguments Equal = Parse({"get", "--track", "3-3", "a"});
    ASSERT_TRUE(Equal.Arguments) << Equal.Error;
    EXPECT_EQ(Equal.Arguments->Tracks, (std::vector<TTrackRange>{{3, 3}}));
}

// -v and --limit-rate are the network's, so both commands take them, before
// the command or after it.
TEST(ArgumentsTest, VerboseAndTheRateLimitGoWithEitherCommand)
{
    const struct
    {
        std::vector<const char *> Words;
        bool Verbose;
        std::int64_t Rate;
    } Cases[] = {
        {{"list", "a"}, false, 0},
        {{"-v", "list", "a"}, true, 0},
        {{"get", "--verbose", "a"}, true, 0},
        {{"get", "-qv", "a"}, true, 0},
        {{"--limit-rate", "500K", "get", "a"}, false, 500 * 1024},
        {{"list", "--limit-rate=2M", "-v", "a"}, true, 2 * 1024 * 1024},
        {{"get", "--limit-rate", "1,5k", "a"}, false, 1536},
        {{"get", "--limit-rate", "100", "a"}, false, 100},
    };
    for (const auto &Case : Cases)
    {
        const TParsedArguments Parsed = Parse(Case.Words);
        ASSERT_TRUE(Parsed.Arguments) << Parsed.Error;
        EXPECT_EQ(Parsed.Arguments->Verbose, Case.Verbose);
        EXPECT_EQ(Parsed.Arguments->LimitRate, Case.Rate);
    }

    const std::pair<std::vector<const char *>, const char *> Errors[] = {
        {{"get", "--limit-rate", "0", "a"},
         "orvella-cli: --limit-rate: «0» - не скорость (например 500K, 2M)"},
        {{"get", "--limit-rate", "0,1", "a"},
         "orvella-cli: --limit-rate: «0,1» - не скорость (например 500K, 2M)"},
        {{"get", "--limit-rate=fast", "a"},
         "orvella-cli: --limit-rate: «fast» - не скорость (например 500K, 2M)"},
        {{"get", "a", "--limit-rate"}, "orvella-cli: --limit-rate: нужно значение"},
        {{"list", "--verbose=yes", "a"}, "orvella-cli: --verbose: значение не нужно"},
    };
    for (const auto &[Words, Error] : Errors)
    {
        const TParsedArguments Parsed = Parse(Words);
        EXPECT_FALSE(Parsed.Arguments);
        EXPECT_EQ(Parsed.Status, 2);
        EXPECT_EQ(Parsed.Error, Error);
    }
    for (const char *Command : {"list", "get"})
    {
        const std::string Help = Parse({Command, "--help"}).Output;
        EXPECT_NE(Help.find("--limit-rate"), std::string::npos) << Command;
        EXPECT_NE(Help.find("-v, --verbose"), std::string::npos) << Command;
    }
}
// What a help says of a number is what the parser does: the default is what
// it keeps without the option, the ends of the range are taken and a step
// past either is refused.
TEST(ArgumentsTest, TheHelpsTellTheDefaultsAndRangesTheParserKeeps)
{
    const TArguments Defaults;
    const std::string Timeout =
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(Defaults.Timeout).count());
    for (const char *Command : {"", "list", "get"})
    {
        const std::vector<const char *> Words = *Command != '\0'
                                                    ? std::vector<const char *>{Command, "--help"}
                                                    : std::vector<const char *>{"--help"};
        const std::string Help = Parse(Words).Output;
        const std::size_t At = Help.find("--timeout");
        ASSERT_NE(At, std::string::npos) << Command;
        EXPECT_NE(Help.find("(по умолчанию " + Timeout + ")", At), std::string::npos) << Command;
    }

    const std::string GetHelp = Parse({"get", "--help"}).Output;
    const struct
    {
        const char *Option;
        std::regex Told; // the range's ends, then the default
        int TArguments::*Kept;
    } Cases[] = {
        {"-j", std::regex(R"(сразу: (\d+)-(\d+), по умолчанию (\d+))"), &TArguments::Jobs},
        {"--retries", std::regex(R"(5xx: (\d+)-(\d+),\s+по умолчанию (\d+))"),
         &TArguments::Retries},
    };
    for (const auto &Case : Cases)
    {
        std::smatch Match;
        ASSERT_TRUE(std::regex_search(GetHelp, Match, Case.Told)) << Case.Option;
        const int Low = std::stoi(Match[1]);
        const int High = std::stoi(Match[2]);
        EXPECT_EQ(std::stoi(Match[3]), Defaults.*Case.Kept) << Case.Option;
        EXPECT_EQ(Parse({"get", "a"}).Arguments.value().*Case.Kept, Defaults.*Case.Kept);
        for (const int Value : {Low, High})
        {
            const std::string Text = std::to_string(Value);
            const TParsedArguments Parsed = Parse({"get", Case.Option, Text.c_str(), "a"});
            ASSERT_TRUE(Parsed.Arguments) << Parsed.Error;
            EXPECT_EQ(Parsed.Arguments.value().*Case.Kept, Value) << Case.Option;
        }
        for (const int Value : {Low - 1, High + 1})
        {
            const std::string Text = std::to_string(Value);
            const TParsedArguments Parsed = Parse({"get", Case.Option, Text.c_str(), "a"});
            EXPECT_EQ(Parsed.Status, ExitUsage) << Case.Option << " " << Text;
            EXPECT_EQ(Parsed.Error, "orvella-cli: " + std::string(Case.Option) +
                                        ": нужно число от " + std::to_string(Low) + " до " +
                                        std::to_string(High) + ", а не «" + Text + "»");
        }
    }
    EXPECT_NE(GetHelp.find(std::string("по умолчанию ") + DefaultTrackTemplate + ";"),
              std::string::npos);
}

// The footer names each status that can come about here once, with its
// meaning, and never leaves a number at a line's end apart from its meaning.
TEST(ArgumentsTest, TheHelpsFooterTellsEachExitStatus)
{
    const std::string Help = Parse({"--help"}).Output;
    const std::string Footer = Help.substr(Help.find("Коды выхода:"));
    std::string Joined = Footer;
    for (char &Char : Joined)
    {
        if (Char == '\n')
            Char = ' ';
    }
    for (const TExitStatusMeaning &Each : ExitStatusMeanings())
    {
        const std::string Told = " " + std::to_string(Each.Status) + " - " + Each.Meaning;
        const std::size_t First = Joined.find(Told);
        if (!HappensHere(Each.On))
        {
            EXPECT_EQ(First, std::string::npos) << Told;
            continue;
        }
        ASSERT_NE(First, std::string::npos) << Told;
        EXPECT_EQ(Joined.find(Told, First + 1), std::string::npos) << Told;
    }
    EXPECT_FALSE(std::regex_search(Footer, std::regex(R"((\d| -)\n|\n- )"))) << Footer;
    // The closing sentence, wherever the lines break it.
    EXPECT_TRUE(Joined.ends_with(". Если ошибок несколько - код первой из них. ")) << Footer;
}
} // namespace
