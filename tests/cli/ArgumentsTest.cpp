#include "cli/Arguments.h"

#include <gtest/gtest.h>

#include <string>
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
} // namespace
