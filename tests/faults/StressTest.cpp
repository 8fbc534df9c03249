// A hundred downloads started from the window within a second, every third
// one failing in a way of its own: the count comes back to 0, every file
// that came is its source byte for byte, and nothing else is left behind.

#include "FaultServers.h"
#include "app/MainUnit.h"
#include "app/WindowDriver.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
constexpr int Downloads = 100;

enum class TWay
{
    Served,
    NotFound,
    CutShort,
    ClosedUnanswered,
    Silent,
    Refused,
};
constexpr TWay FailingWays[] = {TWay::NotFound, TWay::CutShort, TWay::ClosedUnanswered,
                                TWay::Silent, TWay::Refused};

TWay WayOf(int N)
{
    return N % 3 == 2 ? FailingWays[(N / 3) % std::size(FailingWays)] : TWay::Served;
}

// Sizes from a few bytes to a few hundred KiB, so that some bodies span
// many reads and writes.
std::string Source(int N)
{
    return SampleBytes(static_cast<std::size_t>(N) * N * 37 + 1, N);
}

QByteArray Checksum(const std::string &Bytes)
{
    return QCryptographicHash::hash(
        QByteArrayView(Bytes.data(), static_cast<qsizetype>(Bytes.size())),
        QCryptographicHash::Sha256);
}

TEST(StressTest, AHundredDownloadsAtOnceLoseNoFile)
{
    const TRefusedPort Refused;
    TScriptedServer Server(
        [](TConnection &Connection)
        {
            Connection.ReadRequest();
            const std::string Target = Connection.Target();
            const int N = std::atoi(Target.c_str() + 3); // "/f/N"
            const std::string Body = Source(N);
            switch (WayOf(N))
            {
            case TWay::Served:
                Connection.Send(HTTPReply(200, Body));
                break;
            case TWay::NotFound:
                Connection.Send(HTTPReply(404, "<html>no such track</html>"));
                break;
            case TWay::CutShort:
                Connection.Send(HTTPReply(200, Body).substr(0, 200));
                break;
            case TWay::ClosedUnanswered:
                break;
            case TWay::Silent:
                Connection.WaitForPeer(20s);
                break;
            case TWay::Refused:
                ADD_FAILURE() << "a refused address reached the server";
                break;
            }
        });
    std::string Playlist;
    for (int N = 0; N < Downloads; ++N)
    {
        const std::string Host = WayOf(N) == TWay::Refused ? Refused.BaseURL() : Server.BaseURL();
        Playlist += "<t artist=\"[s]\" title=\"T" + std::to_string(N) + "\" file=\"" + Host +
                    "/f/" + std::to_string(N) + "\"/>\r\n";
    }
    TScriptedServer Service(
        RouteTable({{"/diary", HTTPReply(200, "<img src=\"?click;dnevnik_5\">\r\n")},
                    {"/playlist.php?journalid=5", HTTPReply(200, Playlist)}}));

    TFakeDialogs Dialogs;
    TFakeShell Shell;
    QTemporaryDir Folder;
    const fs::path Dir = Folder.path().toStdString();
    auto Form = std::make_unique<TMainForm>(Dialogs, Shell, Service.BaseURL(),
                                            THTTPSettings{1000ms, 1000ms});
    Form->show();
    ASSERT_TRUE(SearchByClick(*Form, Service.BaseURL() + "/diary"));
    ASSERT_EQ(Form->TrackCount(), Downloads);

    auto *Save = Form->findChild<QToolButton *>("ButtonSave");
    auto *Next = Form->findChild<QToolButton *>("ButtonNext");
    int Failing = 0;
    std::map<TWay, int> TracksFailing;
    for (int N = 0; N < Downloads; ++N)
    {
        Dialogs.SavePath =
            QString::fromStdString((Dir / ("t" + std::to_string(N) + ".mp3")).string());
        QTest::mouseClick(Save, Qt::LeftButton);
        QTest::mouseClick(Next, Qt::LeftButton);
        Failing += WayOf(N) != TWay::Served;
        ++TracksFailing[WayOf(N)];
    }
    EXPECT_GT(Form->DownloadCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->DownloadCount() == 0; }, 60000))
        << Form->DownloadCount() << " still running";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs.Errors.size() == Failing; }, 10000))
        << Dialogs.Errors.size() << " failures told";

    std::vector<std::string> Expected;
    int Identical = 0;
    for (int N = 0; N < Downloads; ++N)
    {
        const std::string Name = "t" + std::to_string(N) + ".mp3";
        if (WayOf(N) != TWay::Served)
            continue;
        Expected.push_back(Name);
        Identical += Checksum(ReadFile(Dir / Name)) == Checksum(Source(N));
    }
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(FolderEntries(Dir), Expected); // no partial file, no temporary file
    EXPECT_EQ(Identical, Downloads - Failing);
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Не все файлы загружены - Orvella"));
    for (TWay Way : FailingWays)
    {
        const char *Reason = Way == TWay::NotFound   ? "сервер ответил кодом 404"
                             : Way == TWay::CutShort ? "передача прервана"
                             : Way == TWay::ClosedUnanswered ? "сервер не прислал ответа"
                             : Way == TWay::Silent           ? "сервер не отвечает"
                                                   : "нет соединения с сервером";
        const auto Told = std::count_if(Dialogs.Errors.begin(), Dialogs.Errors.end(),
                                        [&](const QString &Text)
                                        { return Text.contains(QString::fromUtf8(Reason)); });
        EXPECT_EQ(Told, TracksFailing[Way]) << Reason << "; told:\n"
                                            << Dialogs.Errors.join('\n').toStdString();
    }
    std::printf("stress: %d downloads, %d failing on purpose, %d files identical, %zu files lost\n",
                Downloads, Failing, Identical,
                Expected.size() - static_cast<std::size_t>(Identical));
}
} // namespace
