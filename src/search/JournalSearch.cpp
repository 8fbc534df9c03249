// The journal search: the diary page, the journal number, the playlist.

#include "search/JournalSearch.h"

#include "net/Address.h"
#include "net/HTTPSend.h"
#include "net/TextPlus.h"

#include <exception>
#include <string_view>
#include <utility>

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

// One page of the search: the diary's, the playlist. A body past the store's
// capacity is cut off unread.
THTTPOutcome FetchSearchPage(THTTPSend &HTTP, const std::string &Address)
{
    HTTP.Clear();
    const THTTPOutcome Outcome = HTTP.HTTPMethod("GET", Address);
    if (Outcome == THTTPOutcome::WriteFailed)
        throw TStoreOverflow();
    return Outcome;
}

// host:port of the server Address goes to, or "" when it names none.
std::string ServerOf(const std::string &Address)
{
    const std::optional<TAddress> Target = ParseAddress(Address);
    return Target ? Target->Host + ":" + std::to_string(Target->Port) : std::string();
}

// A reply is used only when a status line came back and the head rules
// refused nothing of it.
bool RequireReply(const THTTPSend &HTTP, THTTPOutcome Transfer, const std::string &Address,
                  TSearchOutcome &Outcome)
{
    if (Transfer != THTTPOutcome::MalformedReply && HTTP.Status() != 0)
        return true;
    TSearchError &Error = Outcome.Error;
    Error.Fault = TSearchFault::NoReply;
    Error.Transfer = Transfer;
    Error.Host = ServerOf(Address);
    return false;
}

void RunSearchSteps(const std::string &Address, const std::string &ServiceBase,
                    const THTTPSettings &Settings, const std::atomic<bool> *CancelFlag,
                    TSearchOutcome &Outcome)
{
    THTTPSend HTTP(Settings);
    HTTP.CancelFlag = CancelFlag;
    HTTP.DocumentLimit = TPlaylistStore::Capacity;

    TSearchPage &Page = Outcome.DiaryPage.emplace();
    Page.Transfer = FetchSearchPage(HTTP, Address);
    Page.Status = HTTP.Status();
    Page.Host = ServerOf(Address);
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
    if (!RequireReply(HTTP, FetchSearchPage(HTTP, Request), Request, Outcome))
        return;
    // Followed only under a head that kept the rules, as a download follows one.
    if (HTTP.ReplyHead().Status == 302)
    {
        const std::string Location = HTTP.ReplyHead().Location.value_or("");
        // An empty reference would resolve to the playlist request itself.
        std::optional<std::string> Target;
        if (!Location.empty())
            Target = ResolveAddress(Request, Location);
        if (Target && !RequireReply(HTTP, FetchSearchPage(HTTP, *Target), *Target, Outcome))
            return;
    }
    // An error page, or a redirect not followed, is no playlist.
    if (HTTP.Status() != 200)
    {
        Outcome.PlaylistStatus = HTTP.Status();
        return;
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
    // runs on a worker: the front end reports the error
    catch (const std::exception &Error)
    {
        Outcome.Result = TSearchResult::GenericFailure;
        Outcome.Error.Fault = TSearchFault::Raised;
        Outcome.Error.Detail = Error.what();
    }
    return Outcome;
}
