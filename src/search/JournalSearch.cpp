// The journal search: the diary page, the journal number, the playlist.

#include "search/JournalSearch.h"

#include "net/Address.h"
#include "net/HTTPPlus.h"
#include "net/HTTPSend.h"
#include "net/TextPlus.h"

#include <exception>
#include <string_view>

namespace
{
constexpr std::string_view JournalMarker = "click;dnevnik_";

// The number after the marker in the first line that holds it, up to the next
// double quote; nothing when no line holds the marker.
std::optional<std::string> FindJournalNumber(const TPlaylistStore &Store)
{
    const std::optional<std::string_view> Line = Store.LineContaining(JournalMarker);
    if (!Line)
        return std::nullopt;
    const auto Start = Line->find(JournalMarker) + JournalMarker.size();
    const auto Quote = Line->find('"', Start);
    if (Quote == std::string_view::npos)
        return std::string();
    return std::string(Line->substr(Start, Quote - Start));
}

// Why a request got no status line from a server, in words.
std::string NoReplyReason(THTTPOutcome Outcome)
{
    switch (Outcome)
    {
    case THTTPOutcome::NoConnection:
        return "сервер не найден или не принимает соединений";
    case THTTPOutcome::TLSFailure:
        return "не удалось установить защищённое соединение";
    case THTTPOutcome::TimedOut:
        return "сервер не отвечает";
    case THTTPOutcome::Cancelled:
        return "поиск отменён";
    default:
        return "сервер не прислал ответа";
    }
}

// One GET of the search. A body past the store's capacity is cut off unread.
THTTPOutcome Fetch(THTTPSend &HTTP, const std::string &Address)
{
    HTTP.Clear();
    const THTTPOutcome Outcome = HTTP.HTTPMethod("GET", Address);
    if (Outcome == THTTPOutcome::WriteFailed)
        throw TStoreOverflow();
    return Outcome;
}

// A status is read only from a status line that came from a server: without
// one the header list holds our own request lines, or nothing.
void RequireReply(const THTTPSend &HTTP, THTTPOutcome Outcome, const std::string &Address)
{
    if (Outcome == THTTPOutcome::MalformedReply)
        throw THeaderError("Не удалось прочитать ответ сервера: сервер прислал неверный ответ");
    if (HTTP.ResultCode() != 0)
        return;
    const std::optional<TAddress> Target = ParseAddress(Address);
    throw THeaderError("Не удалось соединиться с сервером" +
                       (Target ? " " + Target->Host : std::string()) + ": " +
                       NoReplyReason(Outcome));
}

void RunSearchSteps(const std::string &Address, const std::string &ServiceBase,
                    const THTTPSettings &Settings, const std::atomic<bool> *CancelFlag,
                    TSearchOutcome &Outcome)
{
    THTTPSend HTTP(Settings);
    HTTP.ProxyHost.clear();
    HTTP.ProxyPort.clear();
    HTTP.CancelFlag = CancelFlag;
    HTTP.DocumentLimit = TPlaylistStore::Capacity;

    Fetch(HTTP, Address);
    TPlaylistStore &Store = Outcome.Store.emplace();
    Store.Load(std::move(HTTP.Document));
    if (Store.Empty())
        return;
    std::optional<std::string> Number = FindJournalNumber(Store);
    if (!Number)
        return;
    if (Number->empty())
    {
        Outcome.Result = TSearchResult::DiaryNotFound;
        return;
    }
    Outcome.JournalNumber = *Number;

    std::string Request = ServiceBase + "/playlist.php?journalid=" + EncodeComponent(*Number);
    RequireReply(HTTP, Fetch(HTTP, Request), Request);
    if (HeaderResultCode(HTTP.Headers) == 302)
    {
        std::string Location = HeaderValue(HTTP.Headers, "Location");
        // An empty reference would resolve to the playlist request itself.
        std::optional<std::string> Target;
        if (!Location.empty())
            Target = ResolveAddress(Request, Location);
        HTTP.Clear();
        if (Target)
            RequireReply(HTTP, Fetch(HTTP, *Target), *Target);
    }

    Store.Load(std::move(HTTP.Document));
    Outcome.TrackCount = Store.Count();
    Outcome.Result = Store.Count() == 0 ? TSearchResult::NoMusic : TSearchResult::Found;
}
} // namespace

TSearchOutcome RunJournalSearch(const std::string &Address, const std::string &ServiceBase,
                                const THTTPSettings &Settings, const std::atomic<bool> *CancelFlag)
{
    TSearchOutcome Outcome;
    try
    {
        const std::string Request(Trimmed(Address));
        if (!Request.empty())
            RunSearchSteps(Request, ServiceBase, Settings, CancelFlag, Outcome);
    }
    catch (const std::exception &Error)
    {
        // runs on a worker: the window reports the error
        Outcome.Result = TSearchResult::GenericFailure;
        Outcome.ErrorText = Error.what();
    }
    return Outcome;
}

const char *SearchingText()
{
    return "Производится поиск...";
}

const char *SearchResultText(TSearchResult Result)
{
    switch (Result)
    {
    case TSearchResult::Found:
        return "";
    case TSearchResult::GenericFailure:
        return "Ошибка: неудалось установить соединение с интернетом "
               "или неправельный формат ссылки.";
    case TSearchResult::DiaryNotFound:
        return "Ошибка: не найден дневник пользователя или сообщества. "
               "Возможно вы допустили ошибку при вводе. "
               "Введите адрес ещё раз и повторите попытку.";
    case TSearchResult::NoMusic:
        return "Ошибка: не найдены музыкальные файлы. Возможно у данного пользователя нет "
               "музыкальных файлов.";
    }
    return "";
}
