#include "messages/FailureText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace
{
TDownloadResult Ended(TDownloadFailure Failure, THTTPOutcome Outcome = THTTPOutcome::Complete,
                      int Status = 0, int ErrorNumber = 0)
{
    TDownloadResult Result;
    Result.Failure = Failure;
    Result.Outcome = Outcome;
    Result.Status = Status;
    Result.ErrorNumber = ErrorNumber;
    return Result;
}

TEST(FailureText, TellsWhyADownloadFailed)
{
    const struct
    {
        TDownloadResult Result;
        const char *Text;
    } Cases[] = {
        {Ended(TDownloadFailure::BadStatus, THTTPOutcome::Complete, 404),
         "сервер ответил кодом 404"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::TimedOut), "сервер не отвечает"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::NoConnection),
         "нет соединения с сервером"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::BodyCutShort), "передача прервана"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::MalformedReply),
         "сервер прислал неверный ответ"},
        {Ended(TDownloadFailure::TooManyRedirects), "слишком много перенаправлений"},
        {Ended(TDownloadFailure::CannotWrite, THTTPOutcome::Complete, 200, ENOSPC),
         "не удаётся записать файл: на диске нет места"},
        {Ended(TDownloadFailure::CannotWrite, THTTPOutcome::Complete, 200, ENOENT),
         "не удаётся записать файл: папка не найдена"},
        {Ended(TDownloadFailure::CannotWrite, THTTPOutcome::Complete, 200, EIO),
         "не удаётся записать файл"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(DownloadFailureText(Case.Result), Case.Text);
}

TEST(FailureText, EveryOutcomeHasWordsOfItsOwn)
{
    const THTTPOutcome All[] = {
        THTTPOutcome::Complete,     THTTPOutcome::NoConnection, THTTPOutcome::TLSFailure,
        THTTPOutcome::NoStatusLine, THTTPOutcome::TimedOut,     THTTPOutcome::BodyCutShort,
        THTTPOutcome::WriteFailed,  THTTPOutcome::Cancelled,    THTTPOutcome::MalformedReply};
    std::set<std::string> Texts;
    for (THTTPOutcome Outcome : All)
        Texts.insert(OutcomeText(Outcome));
    EXPECT_EQ(Texts.size(), std::size(All));
}
} // namespace
