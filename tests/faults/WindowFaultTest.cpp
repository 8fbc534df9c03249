// Each fault a server can play, against each request the window makes: the
// diary page and the playlist of a search, and a track's download. The whole
// path runs, from the click to what the window shows.

#include "FaultServers.h"
#include "MalformedReplies.h"
#include "app/MainUnit.h"
#include "app/WindowDriver.h"
#include "messages/FailureText.h"
#include "messages/SearchText.h"
#include "search/JournalSearch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
constexpr auto Wait = 1000ms; // the window's waits for a connection and for data

enum class TStage
{
    Page,     // the diary page the user typed
    Playlist, // the service's playlist request
    Download, // the track file
};

const std::string OldBytes = "the bytes that were there before";

std::string PageBody()
{
    return "<img src=\"?click;dnevnik_77\">\r\n";
}
std::string PlaylistBody(const std::string &File)
{
    return "<t artist=\"[dj]\" title=\"One\" file=\"" + File + "\"/>\r\n";
}
std::string TrackBody()
{
    return SampleBytes(40, 7);
}

using TPlay = void (*)(TConnection &Connection, const std::string &Body, const std::string &Self);
using TMangle = std::string (*)(const std::string &Body);

std::string AsSent(const std::string &Body)
{
    return Body;
}

std::string OnOneLine(const std::string &Body)
{
    std::string Line;
    for (char C : Body)
        if (C != '\r' && C != '\n')
            Line += C;
    return Line + std::string(10 << 20, 'x');
}

std::string WithNul(const std::string &Body)
{
    return Body + std::string("\0after the NUL\r\n", 16);
}

std::string WithInvalidText(const std::string &Body)
{
    // Undefined in Windows-1251, and broken UTF-8 of every kind.
    return "\x98\xFF\xFE\xC3\x28\xED\xA0\x80\xF8\x88\x80\x80\x80 " + Body;
}

std::string ChunkHead(std::size_t Size)
{
    char Hex[32];
    std::snprintf(Hex, sizeof Hex, "%zx\r\n", Size);
    return Hex;
}

const std::string ChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

struct TFault
{
    const char *Name;
    enum TKind
    {
        Scripted,
        Refused,
        UntrustedTLS,
        Malformed // a row of MalformedReplies()
    } Kind;
    TPlay Play;
    TMangle Mangle; // the body as the fault sends it
    // What the window shows after a fault on the diary page, on the playlist,
    // and whether the error report comes too, naming DownloadReason.
    TSearchResult Page;
    TSearchResult Playlist;
    bool PlaylistReport;
    // Why the download failed, as told; nullptr: it succeeds with the body sent.
    const char *DownloadReason;
    const TMalformedReply *Row = nullptr;
};

// Failures then name the fault rather than print its bytes.
void PrintTo(const TFault &Fault, std::ostream *Stream)
{
    *Stream << Fault.Name;
}

void PrintTo(TStage Stage, std::ostream *Stream)
{
    *Stream << (Stage == TStage::Page       ? "Page"
                : Stage == TStage::Playlist ? "Playlist"
                                            : "Download");
}

void Nothing(TConnection &, const std::string &, const std::string &) {}

const TFault OwnFaults[] = {
    {"ConnectionRefused", TFault::Refused, Nothing, AsSent, TSearchResult::GenericFailure,
     TSearchResult::GenericFailure, true, "нет соединения с сервером"},
    {"SilentAfterAccepting", TFault::Scripted,
     [](TConnection &C, const std::string &, const std::string &) { C.WaitForPeer(20s); }, AsSent,
     TSearchResult::GenericFailure, TSearchResult::GenericFailure, true, "сервер не отвечает"},
    {"ClosedBeforeTheStatusLine", TFault::Scripted,
     [](TConnection &C, const std::string &, const std::string &) { C.Close(); }, AsSent,
     TSearchResult::GenericFailure, TSearchResult::GenericFailure, true,
     "сервер не прислал ответа"},
    {"GarbageStatusLine", TFault::Scripted,
     [](TConnection &C, const std::string &Body, const std::string &)
     { C.Send("SPAM/9 ??? whatever\r\nX-A: b\r\n\r\n" + Body); },
     AsSent, TSearchResult::GenericFailure, TSearchResult::GenericFailure, true,
     "сервер не прислал ответа"},
    {"StatusLineAndNothingMore", TFault::Scripted,
     [](TConnection &C, const std::string &, const std::string &)
     { C.Send("HTTP/1.1 200 OK\r\n"); },
     AsSent, TSearchResult::GenericFailure, TSearchResult::NoMusic, false, "передача прервана"},
    // Over libcurl's bound for one line.
    {"ContentLengthLargerThanTheBody", TFault::Scripted,
     [](TConnection &C, const std::string &Body, const std::string &)
     {
         C.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Body.size() + 100) +
                "\r\n\r\n" + Body);
     },
     AsSent, TSearchResult::GenericFailure, TSearchResult::NoMusic, false, "передача прервана"},
    // The whole chunk came, so the search reads it; the file is still incomplete.
    {"BrokenChunkedBody", TFault::Scripted,
     [](TConnection &C, const std::string &Body, const std::string &)
     { C.Send(ChunkedHead + ChunkHead(Body.size()) + Body + "\r\nzz\r\nbroken"); },
     AsSent, TSearchResult::Found, TSearchResult::Found, false, "передача прервана"},
    {"ChunkSizeThatOverflows", TFault::Scripted,
     [](TConnection &C, const std::string &Body, const std::string &)
     { C.Send(ChunkedHead + "1000000000000000A\r\n" + Body + "\r\n0\r\n\r\n"); },
     AsSent, TSearchResult::GenericFailure, TSearchResult::NoMusic, false, "передача прервана"},
    {"TenMebibyteBodyOnOneLine", TFault::Scripted,
     [](TConnection &C, const std::string &Body, const std::string &)
     { C.Send(HTTPReply(200, Body)); },
     OnOneLine, TSearchResult::Found, TSearchResult::Found, false, nullptr},
    // The store ends at a NUL; a file keeps every byte.
    {"NulBytes", TFault::Scripted,
     [](TConnection &C, const std::string &Body, const std::string &)
     { C.Send(HTTPReply(200, Body)); },
     WithNul, TSearchResult::Found, TSearchResult::Found, false, nullptr},
    {"BytesThatAreNoValidText", TFault::Scripted,
     [](TConnection &C, const std::string &Body, const std::string &)
     { C.Send(HTTPReply(200, Body, {"X-Name: \x98\xFF\xC3\x28"})); },
     WithInvalidText, TSearchResult::Found, TSearchResult::Found, false, nullptr},
    // A playlist that stays a redirect is no playlist: the search fails on its status.
    {"RedirectWithoutLocation", TFault::Scripted,
     [](TConnection &C, const std::string &, const std::string &) { C.Send(HTTPReply(302, "")); },
     AsSent, TSearchResult::GenericFailure, TSearchResult::GenericFailure, false,
     "сервер перенаправил загрузку, не указав верного адреса"},
    {"RedirectLoop", TFault::Scripted,
     [](TConnection &C, const std::string &, const std::string &Self)
     { C.Send(HTTPReply(302, "", {"Location: " + Self})); },
     AsSent, TSearchResult::GenericFailure, TSearchResult::GenericFailure, false,
     "слишком много перенаправлений"},
    // Every wait is well within the window's, so nothing times out.
    {"OneByteAtATime", TFault::Scripted,
     [](TConnection &C, const std::string &Body, const std::string &)
     { C.SendSlowly("HTTP/1.0 200 OK\r\n\r\n" + Body, 1, Wait / 10); },
     AsSent, TSearchResult::Found, TSearchResult::Found, false, nullptr},
    {"CertificateThatFailsVerification", TFault::UntrustedTLS, Nothing, AsSent,
     TSearchResult::GenericFailure, TSearchResult::GenericFailure, true,
     "не удалось установить защищённое соединение"},
};

// The faults above and every malformed reply, which the window refuses as
// the download and the search do. The diary page's request follows no
// redirect, whatever its head.
std::vector<TFault> AllFaults()
{
    // The reasons' texts live as long as the faults do.
    static std::deque<std::string> Reasons;
    std::vector<TFault> All(std::begin(OwnFaults), std::end(OwnFaults));
    for (const TMalformedReply &Row : MalformedReplies())
    {
        if (Row.Refused)
            All.push_back({Row.Name, TFault::Malformed, Nothing, AsSent,
                           TSearchResult::GenericFailure, TSearchResult::GenericFailure, true,
                           Reasons.emplace_back(OutcomeText(Row.Outcome)).c_str(), &Row});
        else
            All.push_back({Row.Name, TFault::Malformed, Nothing, AsSent,
                           Row.Redirect ? TSearchResult::GenericFailure : TSearchResult::Found,
                           TSearchResult::Found, false, nullptr, &Row});
    }
    return All;
}

// The server that plays the fault, however it is played.
class TFaultEndpoint
{
public:
    TFaultEndpoint(const TFault &Fault, std::string Body)
    {
        switch (Fault.Kind)
        {
        case TFault::Refused:
            FRefused = std::make_unique<TRefusedPort>();
            FBase = FRefused->BaseURL();
            break;
        case TFault::UntrustedTLS:
            FTLS = std::make_unique<TUntrustedTLSServer>();
            FBase = FTLS->BaseURL();
            break;
        case TFault::Scripted:
            FServer = std::make_unique<TScriptedServer>(
                [this, Play = Fault.Play, Body = Fault.Mangle(Body)](TConnection &Connection)
                {
                    Connection.ReadRequest();
                    Play(Connection, Body, FBase + Connection.Target());
                    Connection.Close();
                });
            FBase = FServer->BaseURL();
            break;
        case TFault::Malformed:
            FServer = std::make_unique<TScriptedServer>(
                [this, Reply = Fault.Row->Reply, Body](TConnection &Connection)
                {
                    Connection.ReadRequest();
                    Connection.Send(Connection.Target() == "/next" ? HTTPReply(200, Body)
                                                                   : Reply(Body, FBase + "/next"));
                    Connection.Close();
                });
            FBase = FServer->BaseURL();
            break;
        }
    }
    bool Ready() const { return !FTLS || FTLS->Ready(); }
    const std::string &BaseURL() const { return FBase; }

private:
    std::string FBase;
    std::unique_ptr<TScriptedServer> FServer;
    std::unique_ptr<TUntrustedTLSServer> FTLS;
    std::unique_ptr<TRefusedPort> FRefused;
};

using TParam = std::tuple<TFault, TStage>;

class WindowFaultTest : public testing::TestWithParam<TParam>
{
protected:
    TFakeDialogs Dialogs;
    TFakeShell Shell;
    QTemporaryDir Folder;
    std::unique_ptr<TFaultEndpoint> Endpoint;
    std::unique_ptr<TScriptedServer> Service;
    std::unique_ptr<TMainForm> Form;

    const TFault &Fault() const { return std::get<0>(GetParam()); }
    TStage Stage() const { return std::get<1>(GetParam()); }

    QLabel *Info() const { return Form->findChild<QLabel *>("InterLabelInfo"); }

    // A well-behaved service, and the fault where the stage puts it.
    void Open()
    {
        const std::string StageBody = Stage() == TStage::Page       ? PageBody()
                                      : Stage() == TStage::Playlist ? PlaylistBody("/1.mp3")
                                                                    : TrackBody();
        Endpoint = std::make_unique<TFaultEndpoint>(Fault(), StageBody);
        ASSERT_TRUE(Endpoint->Ready()) << "the openssl command could not serve TLS";
        const std::string File = Endpoint->BaseURL() + "/track.mp3";
        Service = std::make_unique<TScriptedServer>(
            RouteTable({{"/diary", HTTPReply(200, PageBody())},
                        {"/playlist.php?journalid=77", HTTPReply(200, PlaylistBody(File))}}));
        const std::string Base =
            Stage() == TStage::Playlist ? Endpoint->BaseURL() : Service->BaseURL();
        Form = std::make_unique<TMainForm>(Dialogs, Shell, Base, THTTPSettings{Wait, Wait});
        Form->show();
    }

    void Search()
    {
        const std::string Diary =
            (Stage() == TStage::Page ? Endpoint->BaseURL() : Service->BaseURL()) + "/diary";
        ASSERT_TRUE(SearchByClick(*Form, Diary, 30000));
        // A report is queued behind the outcome.
        QApplication::processEvents();
    }

    // A report comes queued, after what the window shows: waited for where one
    // is due; where none is, the passes of the loop that would have brought it.
    void WaitForReport(bool Due)
    {
        if (Due)
        {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Dialogs.Errors.isEmpty(); }, 30000))
                << "no report came";
            return;
        }
        QApplication::processEvents();
        QApplication::processEvents();
    }

    fs::path Target() const { return fs::path(Folder.path().toStdString()) / "track.mp3"; }
};

TEST_P(WindowFaultTest, TheWindowTellsWhatHappenedAndKeepsEveryFile)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Search());

    if (Stage() != TStage::Download)
    {
        const TSearchResult Expected = Stage() == TStage::Page ? Fault().Page : Fault().Playlist;
        const bool Report = Stage() == TStage::Playlist && Fault().PlaylistReport;
        if (Expected == TSearchResult::Found)
        {
            EXPECT_FALSE(Info()->isVisible());
            EXPECT_EQ(Form->TrackIndex(), 1);
            EXPECT_EQ(Form->TrackCount(), 1);
        }
        else
        {
            // The designed sentence, and for a generic failure the cause on a
            // line of its own.
            EXPECT_TRUE(Info()->isVisible());
            const QStringList Lines = Info()->text().split(QLatin1Char('\n'));
            EXPECT_EQ(Lines[0].toStdString(), SearchResultText(Expected));
            ASSERT_EQ(Lines.size(), Expected == TSearchResult::GenericFailure ? 2 : 1)
                << Info()->text().toStdString();
            if (Lines.size() == 2)
            {
                EXPECT_FALSE(Lines[1].isEmpty());
            }
        }
        WaitForReport(Report);
        if (Report)
        {
            ASSERT_EQ(Dialogs.Errors.size(), 1);
            const std::string Told = Dialogs.Errors[0].toStdString();
            EXPECT_TRUE(Dialogs.Errors[0].startsWith("Orvella|")) << Told;
            // the search's report words the fault as the download's does
            if (Fault().DownloadReason != nullptr)
            {
                EXPECT_NE(Told.find(Fault().DownloadReason), std::string::npos) << Told;
            }
        }
        else
        {
            EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join('\n').toStdString();
        }
        EXPECT_EQ(Form->DownloadCount(), 0);
        return;
    }

    ASSERT_EQ(Form->TrackCount(), 1) << Info()->text().toStdString();
    ASSERT_TRUE(WriteFile(Target(), OldBytes));
    Dialogs.SavePath = QString::fromStdString(Target().string());
    ClickButton(*Form, "ButtonSave");
    EXPECT_EQ(Form->DownloadCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->DownloadCount() == 0; }, 30000));
    WaitForReport(Fault().DownloadReason != nullptr);

    EXPECT_EQ(FolderEntries(Target().parent_path()), std::vector<std::string>{"track.mp3"});
    if (Fault().DownloadReason != nullptr)
    {
        ASSERT_EQ(Dialogs.Errors.size(), 1);
        const std::string Told = Dialogs.Errors[0].toStdString();
        EXPECT_NE(Told.find(Fault().DownloadReason), std::string::npos) << Told;
        EXPECT_NE(Told.find(Target().string()), std::string::npos) << Told;
        EXPECT_EQ(ReadFile(Target()), OldBytes);
    }
    else
    {
        EXPECT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join('\n').toStdString();
        EXPECT_TRUE(ReadFile(Target()) == Fault().Mangle(TrackBody())) << "the file differs";
    }
    // Not «all downloaded» after a failure.
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8(Fault().DownloadReason != nullptr
                                                         ? "Не все файлы загружены - Orvella"
                                                         : "Все файлы загружены - Orvella"));
}

std::string ParamName(const testing::TestParamInfo<TParam> &Info)
{
    static const char *const Stages[] = {"Page", "Playlist", "Download"};
    return std::string(std::get<0>(Info.param).Name) + "_" +
           Stages[static_cast<int>(std::get<1>(Info.param))];
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowFaultTest,
                         testing::Combine(testing::ValuesIn(AllFaults()),
                                          testing::Values(TStage::Page, TStage::Playlist,
                                                          TStage::Download)),
                         ParamName);
} // namespace
