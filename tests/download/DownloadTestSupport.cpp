#include "DownloadTestSupport.h"

#include "platform/Paths.h"
#include "support/OutcomeNames.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

void TDownloadFolderTest::SetUp()
{
    FFolder = Utf8Of(MakeTemporaryFolder("orvella-dl."));
}

void TDownloadFolderTest::TearDown()
{
    std::error_code Ignored;
    std::filesystem::remove_all(FFolder, Ignored);
}

std::vector<std::string> TDownloadFolderTest::Entries() const
{
    return FolderEntries(FFolder);
}

std::string BinaryBody(std::size_t Size)
{
    std::mt19937 Generator(20240611);
    std::uniform_int_distribution<int> Byte(0, 255);
    std::string Body(Size, '\0');
    for (char &Char : Body)
        Char = static_cast<char>(Byte(Generator));
    return Body;
}

std::string AudioFrames(std::size_t Count)
{
    std::string Bytes;
    for (std::size_t Frame = 0; Frame < Count; ++Frame)
    {
        Bytes += "\xFF\xFB\x90\x64";
        for (std::size_t I = 4; I < AudioFrameBytes; ++I)
            Bytes += static_cast<char>((Frame * 31 + I * 7) % 200 + 1);
    }
    return Bytes;
}

namespace
{
const char *FailureName(TDownloadFailure Failure)
{
    switch (Failure)
    {
    case TDownloadFailure::None:
        return "None";
    case TDownloadFailure::Transfer:
        return "Transfer";
    case TDownloadFailure::BadStatus:
        return "BadStatus";
    case TDownloadFailure::TooManyRedirects:
        return "TooManyRedirects";
    case TDownloadFailure::BadRedirect:
        return "BadRedirect";
    case TDownloadFailure::NoFile:
        return "NoFile";
    case TDownloadFailure::NoRoom:
        return "NoRoom";
    case TDownloadFailure::CannotWrite:
        return "CannotWrite";
    case TDownloadFailure::NameTaken:
        return "NameTaken";
    case TDownloadFailure::TooLarge:
        return "TooLarge";
    case TDownloadFailure::NotOwnFile:
        return "NotOwnFile";
    case TDownloadFailure::PartialFileBusy:
        return "PartialFileBusy";
    case TDownloadFailure::LinkedFolder:
        return "LinkedFolder";
    case TDownloadFailure::Internal:
        return "Internal";
    }
    return "?";
}
} // namespace

THTTPSettings ShortWaits()
{
    return {std::chrono::seconds(1), std::chrono::seconds(1)};
}

TEnding EndingOf(const TDownloadResult &Result)
{
    if (Result.Failure == TDownloadFailure::Transfer)
        return {Result.Failure, Result.Outcome};
    return {Result.Failure};
}

TEnding Transferred(THTTPOutcome Outcome)
{
    return {TDownloadFailure::Transfer, Outcome};
}

void PrintTo(const TEnding &Ending, std::ostream *Out)
{
    *Out << FailureName(Ending.Failure);
    if (Ending.Failure == TDownloadFailure::Transfer)
        *Out << "/" << OutcomeName(Ending.Outcome);
}
