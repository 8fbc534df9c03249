#include "DownloadTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <stdlib.h>

void TDownloadFolderTest::SetUp()
{
    std::string Template = (std::filesystem::temp_directory_path() / "orvella-dl.XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    FFolder = Template;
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

std::vector<std::string> FolderEntries(const std::string &Folder)
{
    std::vector<std::string> Names;
    for (const auto &Entry : std::filesystem::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

void WriteFile(const std::string &Path, const std::string &Bytes)
{
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Bytes;
    ASSERT_TRUE(Out.good()) << Path;
}

std::string ReadFile(const std::string &Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Bytes;
    Bytes << In.rdbuf();
    return Bytes.str();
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

bool WaitFor(const std::function<bool()> &Done, std::chrono::milliseconds Limit)
{
    QDeadlineTimer Deadline(Limit);
    while (!Done() && !Deadline.hasExpired())
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return Done();
}

TDownloadOptions ShortWaits()
{
    TDownloadOptions Options;
    Options.ConnectTimeout = std::chrono::seconds(1);
    Options.ReceiveTimeout = std::chrono::seconds(1);
    return Options;
}

const char *FailureName(TDownloadFailure Failure)
{
    switch (Failure)
    {
    case TDownloadFailure::None:
        return "None";
    case TDownloadFailure::NoConnection:
        return "NoConnection";
    case TDownloadFailure::TLSFailure:
        return "TLSFailure";
    case TDownloadFailure::TimedOut:
        return "TimedOut";
    case TDownloadFailure::NoStatusLine:
        return "NoStatusLine";
    case TDownloadFailure::CutShort:
        return "CutShort";
    case TDownloadFailure::MalformedReply:
        return "MalformedReply";
    case TDownloadFailure::BadStatus:
        return "BadStatus";
    case TDownloadFailure::TooManyRedirects:
        return "TooManyRedirects";
    case TDownloadFailure::BadRedirect:
        return "BadRedirect";
    case TDownloadFailure::CannotWrite:
        return "CannotWrite";
    case TDownloadFailure::Cancelled:
        return "Cancelled";
    case TDownloadFailure::Internal:
        return "Internal";
    }
    return "?";
}

void PrintTo(TDownloadFailure Failure, std::ostream *Out)
{
    *Out << FailureName(Failure);
}
