// The journal search: the diary page, the journal number, the playlist.

#include "search/JournalSearch.h"

#include "net/Address.h"
#include "net/HTTPSend.h"
#include "net/TextPlus.h"
#include "search/HTTPPlus.h"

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

void RunSearchSteps(const std::string &Address, const std::string &ServiceBase,
                    const THTTPSettings &Settings, const std::atomic<bool> *CancelFlag,
                    TSearchOutcome &Outcome)
{
    THTTPSend HTTP(Settings);
    HTTP.ProxyHost.clear();
    HTTP.ProxyPort.clear();
    HTTP.CancelFlag = CancelFlag;

    HTTP.HTTPMethod("GET", Address);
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

    std::string Request = ServiceBase + "/playlist.php?journalid=" + EncodeComponent(*Number);
    HTTP.Clear();
    HTTP.HTTPMethod("GET", Request);
    if (HeaderResultCode(HTTP.Headers) == 302)
    {
        std::string Location = HeaderValue(HTTP.Headers, "Location");
        // An empty reference would resolve to the playlist request itself.
        std::optional<std::string> Target;
        if (!Location.empty())
            Target = ResolveAddress(Request, Location);
        HTTP.Clear();
        if (Target)
            HTTP.HTTPMethod("GET", *Target);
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
