// The journal search's texts.

#include "messages/SearchText.h"

#include "messages/FailureText.h"

#include <optional>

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

namespace
{
// A request that reached no server or got no reply from it: the server
// (host:port) once, then the outcome's own words, which tell the cause.
std::string NoReplyText(THTTPOutcome Transfer, const std::string &Host)
{
    return "Запрос" + (Host.empty() ? std::string() : " к " + Host) +
           " не удался: " + OutcomeText(Transfer);
}
} // namespace

std::string SearchErrorText(const TSearchError &Error)
{
    switch (Error.Fault)
    {
    case TSearchFault::None:
        return "";
    case TSearchFault::NoReply:
        switch (Error.Transfer)
        {
        case THTTPOutcome::MalformedReply:
        case THTTPOutcome::UnknownProtocol:
        case THTTPOutcome::ImpossibleStatus:
            return "Не удалось прочитать ответ сервера: " + OutcomeText(Error.Transfer);
        case THTTPOutcome::AddressRefused:
        case THTTPOutcome::AddressTooLong:
            return "Запрос не отправлен: " + OutcomeText(Error.Transfer);
        default:
            break;
        }
        return NoReplyText(Error.Transfer, Error.Host);
    case TSearchFault::UnreadableStatus:
        return "Не удалось прочитать код ответа сервера: " +
               (Error.StatusLine ? "\"" + Error.Detail + "\""
                                 : OutcomeText(THTTPOutcome::NoStatusLine));
    case TSearchFault::Raised:
        return Error.Detail;
    }
    return Error.Detail;
}

const char *SearchCancelledText()
{
    return "Поиск отменён.";
}

std::string SearchReasonText(const TSearchOutcome &Outcome)
{
    if (Outcome.Error.Fault != TSearchFault::None)
        return SearchErrorText(Outcome.Error);
    if (Outcome.PlaylistStatus != 0)
        return "Плейлист дневника не получен: сервер ответил кодом " +
               std::to_string(Outcome.PlaylistStatus);
    const bool Generic = Outcome.Result == TSearchResult::GenericFailure;
    if (!Outcome.DiaryPage)
        return Generic ? "Адрес дневника не введён" : "";
    const TSearchPage &Page = *Outcome.DiaryPage;
    if (Page.Transfer == THTTPOutcome::Cancelled)
        return "";
    if (Page.Transfer != THTTPOutcome::Complete)
    {
        TSearchError Error;
        Error.Fault = TSearchFault::NoReply;
        Error.Transfer = Page.Transfer;
        Error.Host = Page.Host;
        return SearchErrorText(Error);
    }
    if (Page.Status >= 400)
        return "Страница дневника не получена: сервер ответил кодом " + std::to_string(Page.Status);
    if (!Generic)
        return "";
    if (!Outcome.Store || Outcome.Store->Empty())
        return "Сервер прислал пустую страницу";
    return "На странице нет номера дневника: это не страница дневника";
}
