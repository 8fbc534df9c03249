#include "messages/SearchText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace
{
TEST(SearchText, TheWindowsTextsAsWritten)
{
    EXPECT_STREQ(SearchingText(), "Производится поиск...");
    EXPECT_STREQ(SearchCancelledText(), "Поиск отменён.");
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

TSearchOutcome Failed(TSearchResult Result, std::optional<TSearchPage> DiaryPage,
                      std::string PageBody = "", int PlaylistStatus = 0)
{
    TSearchOutcome Outcome;
    Outcome.Result = Result;
    Outcome.DiaryPage = std::move(DiaryPage);
    if (Outcome.DiaryPage)
        Outcome.Store.emplace().Load(std::move(PageBody));
    Outcome.PlaylistStatus = PlaylistStatus;
    return Outcome;
}

TSearchPage PageThatCame(int Status, THTTPOutcome Transfer = THTTPOutcome::Complete)
{
    return {Transfer, Status, "127.0.0.1:8080"};
}

// The line under the search's own sentence, in the window and on the
// terminal: one for every way a search fails, none where the sentence says
// it all.
TEST(SearchText, TheReasonOfAFailedSearch)
{
    const std::string Diary = "<a onclick=\"click;dnevnik_5\">\r\n";
    const struct
    {
        const char *What;
        TSearchOutcome Outcome;
        const char *Text;
    } Cases[] = {
        {"nothing typed", Failed(TSearchResult::GenericFailure, std::nullopt),
         "Адрес дневника не введён"},
        {"an empty page", Failed(TSearchResult::GenericFailure, PageThatCame(200)),
         "Сервер прислал пустую страницу"},
        {"a page that is no diary",
         Failed(TSearchResult::GenericFailure, PageThatCame(200), "<html>news</html>\r\n"),
         "На странице нет номера дневника: это не страница дневника"},
        {"a diary page of 404",
         Failed(TSearchResult::GenericFailure, PageThatCame(404), "<html>no</html>"),
         "Страница дневника не получена: сервер ответил кодом 404"},
        {"no connection",
         Failed(TSearchResult::GenericFailure, PageThatCame(0, THTTPOutcome::NoConnection)),
         "Запрос к 127.0.0.1:8080 не удался: нет соединения с сервером"},
        {"a playlist of 503", Failed(TSearchResult::GenericFailure, PageThatCame(200), Diary, 503),
         "Плейлист дневника не получен: сервер ответил кодом 503"},
        {"a playlist of 404 behind a diary page of 404",
         Failed(TSearchResult::GenericFailure, PageThatCame(404), Diary, 404),
         "Плейлист дневника не получен: сервер ответил кодом 404"},
        {"given up",
         Failed(TSearchResult::GenericFailure, PageThatCame(0, THTTPOutcome::Cancelled)), ""},
        {"no journal number", Failed(TSearchResult::DiaryNotFound, PageThatCame(200), Diary), ""},
        {"no music", Failed(TSearchResult::NoMusic, PageThatCame(200), Diary), ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(SearchReasonText(Case.Outcome), Case.Text) << Case.What;
}
} // namespace
