#include "messages/SearchText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
TEST(SearchText, TheWindowsTextsAsWritten)
{
    EXPECT_STREQ(SearchingText(), "Производится поиск...");
    EXPECT_STREQ(SearchResultText(TSearchResult::Found), "");
    EXPECT_STREQ(SearchResultText(TSearchResult::GenericFailure),
                 "Ошибка: неудалось установить соединение с интернетом или неправельный формат "
                 "ссылки.");
    EXPECT_STREQ(SearchResultText(TSearchResult::DiaryNotFound),
                 "Ошибка: не найден дневник пользователя или сообщества. Возможно вы допустили "
                 "ошибку при вводе. Введите адрес ещё раз и повторите попытку.");
    EXPECT_STREQ(SearchResultText(TSearchResult::NoMusic),
                 "Ошибка: не найдены музыкальные файлы. Возможно у данного пользователя нет "
                 "музыкальных файлов.");
}

TSearchError Error(TSearchFault Fault, THTTPOutcome Transfer, std::string Host,
                   std::string Detail = "", bool StatusLine = false)
{
    TSearchError Made;
    Made.Fault = Fault;
    Made.Transfer = Transfer;
    Made.Host = std::move(Host);
    Made.Detail = std::move(Detail);
    Made.StatusLine = StatusLine;
    return Made;
}

TEST(SearchText, TheErrorReportNamesTheServerAndTheFault)
{
    const struct
    {
        TSearchError Error;
        const char *Text;
    } Cases[] = {
        {{}, ""},
        // the server and the cause each named once
        {Error(TSearchFault::NoReply, THTTPOutcome::NoConnection, "127.0.0.1:9"),
         "Запрос к 127.0.0.1:9 не удался: нет соединения с сервером"},
        {Error(TSearchFault::NoReply, THTTPOutcome::TimedOut, "127.0.0.1:80"),
         "Запрос к 127.0.0.1:80 не удался: сервер не отвечает"},
        {Error(TSearchFault::NoReply, THTTPOutcome::NoStatusLine, "[::1]:8080"),
         "Запрос к [::1]:8080 не удался: сервер не прислал ответа"},
        {Error(TSearchFault::NoReply, THTTPOutcome::NoStatusLine, ""),
         "Запрос не удался: сервер не прислал ответа"},
        {Error(TSearchFault::NoReply, THTTPOutcome::MalformedReply, "127.0.0.1"),
         "Не удалось прочитать ответ сервера: сервер прислал неверный ответ"},
        {Error(TSearchFault::NoReply, THTTPOutcome::UnknownProtocol, "127.0.0.1"),
         "Не удалось прочитать ответ сервера: сервер ответил по неизвестной версии протокола"},
        {Error(TSearchFault::NoReply, THTTPOutcome::ImpossibleStatus, "127.0.0.1"),
         "Не удалось прочитать ответ сервера: сервер прислал недопустимый код ответа"},
        // nothing was sent, so no server was asked
        {Error(TSearchFault::NoReply, THTTPOutcome::AddressRefused, ""),
         "Запрос не отправлен: адрес отклонён как недопустимый"},
        {Error(TSearchFault::NoReply, THTTPOutcome::AddressTooLong, "example.org"),
         "Запрос не отправлен: адрес слишком длинный"},
        // our own request line once stood where the status line was missing
        {Error(TSearchFault::UnreadableStatus, THTTPOutcome::Complete, "", "lis", true),
         "Не удалось прочитать код ответа сервера: \"lis\""},
        {Error(TSearchFault::UnreadableStatus, THTTPOutcome::Complete, ""),
         "Не удалось прочитать код ответа сервера: сервер не прислал ответа"},
        {Error(TSearchFault::Raised, THTTPOutcome::Complete, "", "Text exceeds memo capacity"),
         "Text exceeds memo capacity"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(SearchErrorText(Case.Error), Case.Text);
}
} // namespace
