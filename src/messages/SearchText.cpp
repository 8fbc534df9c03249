// The journal search's texts.

#include "messages/SearchText.h"

#include "messages/FailureText.h"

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
        return "Не удалось соединиться с сервером" +
               (Error.Host.empty() ? std::string() : " " + Error.Host) + ": " +
               OutcomeText(Error.Transfer);
    case TSearchFault::UnreadableStatus:
        return "Не удалось прочитать код ответа сервера: " +
               (Error.StatusLine ? "\"" + Error.Detail + "\""
                                 : OutcomeText(THTTPOutcome::NoStatusLine));
    case TSearchFault::Raised:
        return Error.Detail;
    }
    return Error.Detail;
}
