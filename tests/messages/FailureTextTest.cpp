#include "messages/FailureText.h"
#include "messages/ReportText.h"
#include "messages/SearchText.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <set>
#include <string>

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

const THTTPOutcome AllOutcomes[] = {
    THTTPOutcome::Complete,        THTTPOutcome::NoConnection,   THTTPOutcome::TLSFailure,
    THTTPOutcome::NoStatusLine,    THTTPOutcome::TimedOut,       THTTPOutcome::BodyCutShort,
    THTTPOutcome::WriteFailed,     THTTPOutcome::Cancelled,      THTTPOutcome::MalformedReply,
    THTTPOutcome::AddressRefused,  THTTPOutcome::AddressTooLong, THTTPOutcome::UnknownProtocol,
    THTTPOutcome::ImpossibleStatus};

// Every errno the downloads, the folders and the terminal's own files can
// meet, with its words when reading a file and when writing one.
const struct
{
    int ErrorNumber;
    const char *Read;
    const char *Write;
} ErrorNumbers[] = {
    {ENOENT, "файл не найден", "папка не найдена"},
    {ENOTDIR, "папка не найдена", "папка не найдена"},
    {EACCES, "нет доступа", "нет доступа"},
    {EPERM, "нет доступа", "нет доступа"},
    {EROFS, "диск только для чтения", "диск только для чтения"},
    {ENOSPC, "на диске нет места", "на диске нет места"},
    {EDQUOT, "на диске нет места", "на диске нет места"},
    {EFBIG, "файл слишком велик", "файл слишком велик"},
    {EISDIR, "это папка", "это папка"},
    {ENAMETOOLONG, "слишком длинное имя", "слишком длинное имя"},
    {EILSEQ, "такое имя недопустимо в этой папке", "такое имя недопустимо в этой папке"},
    {EINVAL, "такое имя недопустимо в этой папке", "такое имя недопустимо в этой папке"},
    {EBUSY, "файл занят другой программой", "файл занят другой программой"},
    {ETXTBSY, "файл занят другой программой", "файл занят другой программой"},
    {EMFILE, "открыто слишком много файлов", "открыто слишком много файлов"},
    {ENFILE, "открыто слишком много файлов", "открыто слишком много файлов"},
    {EIO, "ошибка ввода-вывода", "ошибка ввода-вывода"},
    {EBADF, "ввод закрыт", "вывод закрыт"},
};

TEST(FailureText, TellsWhyADownloadFailed)
{
    const struct
    {
        TDownloadResult Result;
        std::string Text;
    } Cases[] = {
        {Ended(TDownloadFailure::BadStatus, THTTPOutcome::Complete, 404),
         "сервер ответил кодом 404"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::TimedOut), "сервер не отвечает"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::NoConnection),
         "нет соединения с сервером"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::BodyCutShort), "передача прервана"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::MalformedReply),
         "сервер прислал неверный ответ"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::AddressRefused),
         "адрес отклонён как недопустимый"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::AddressTooLong), "адрес слишком длинный"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::UnknownProtocol),
         "сервер ответил по неизвестной версии протокола"},
        {Ended(TDownloadFailure::Transfer, THTTPOutcome::ImpossibleStatus),
         "сервер прислал недопустимый код ответа"},
        {Ended(TDownloadFailure::TooManyRedirects), "слишком много перенаправлений"},
        {Ended(TDownloadFailure::CannotWrite, THTTPOutcome::Complete, 200, ENOSPC),
         "не удаётся записать файл: на диске нет места"},
        {Ended(TDownloadFailure::CannotWrite, THTTPOutcome::Complete, 200, ENOENT),
         "не удаётся записать файл: папка не найдена"},
        {Ended(TDownloadFailure::CannotWrite, THTTPOutcome::Complete, 200, EACCES),
         "не удаётся записать файл: нет доступа"},
        {Ended(TDownloadFailure::CannotWrite, THTTPOutcome::Complete, 200, EROFS),
         "не удаётся записать файл: диск только для чтения"},
        {Ended(TDownloadFailure::CannotWrite, THTTPOutcome::Complete, 200, EXDEV),
         "не удаётся записать файл: ошибка " + std::to_string(EXDEV)},
        {Ended(TDownloadFailure::CannotWrite), "не удаётся записать файл"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(DownloadFailureText(Case.Result), Case.Text);
}

TEST(FailureText, EveryOutcomeHasWordsOfItsOwn)
{
    std::set<std::string> Texts;
    for (THTTPOutcome Outcome : AllOutcomes)
    {
        EXPECT_FALSE(OutcomeText(Outcome).empty());
        Texts.insert(OutcomeText(Outcome));
    }
    EXPECT_EQ(Texts.size(), std::size(AllOutcomes));
}

// A missing name is the one place where reading and writing need other words.
TEST(FailureText, EveryErrorNumberHasWordsForReadingAndWriting)
{
    for (const auto &Case : ErrorNumbers)
    {
        SCOPED_TRACE(Case.ErrorNumber);
        EXPECT_EQ(ErrorNumberText(Case.ErrorNumber, TFileAction::Read), Case.Read);
        EXPECT_EQ(ErrorNumberText(Case.ErrorNumber, TFileAction::Write), Case.Write);
    }
    EXPECT_EQ(ErrorNumberText(EXDEV, TFileAction::Read), "ошибка " + std::to_string(EXDEV));
    EXPECT_EQ(ClosedStreamText(ENOENT),
              "стандартный поток закрыт, а замену ему открыть не удалось: файл не найден");
}

// Both programs end before their first request with this phrase after their names.
TEST(FailureText, TheNetworkLayerThatCannotStartIsWordedOnce)
{
    EXPECT_STREQ(NetworkStartText(), "сетевая библиотека не запустилась");
}

// One table words a fault: the search's report, the window's download report
// and the terminal's line all end in the same phrase.
TEST(FailureText, TheSameFaultReadsTheSameInEveryReport)
{
    for (THTTPOutcome Outcome : AllOutcomes)
    {
        SCOPED_TRACE(OutcomeText(Outcome));
        const std::string Phrase = OutcomeText(Outcome);
        const TDownloadResult Download = Ended(TDownloadFailure::Transfer, Outcome);
        EXPECT_EQ(DownloadReportText("a.mp3", Download),
                  "Не удалось загрузить файл \"a.mp3\": " + Phrase);
        EXPECT_EQ(NotDownloadedLine("a.mp3", Download), "Не загружен: a.mp3: " + Phrase);

        TSearchError Search;
        Search.Fault = TSearchFault::NoReply;
        Search.Transfer = Outcome;
        Search.Host = "example.org:80";
        EXPECT_TRUE(SearchErrorText(Search).ends_with(": " + Phrase)) << SearchErrorText(Search);
    }
    for (const auto &Case : ErrorNumbers)
    {
        SCOPED_TRACE(Case.Write);
        const TDownloadResult Download =
            Ended(TDownloadFailure::CannotWrite, THTTPOutcome::Complete, 200, Case.ErrorNumber);
        const std::string Reason = std::string("не удаётся записать файл: ") + Case.Write;
        EXPECT_EQ(DownloadReportText("a.mp3", Download),
                  "Не удалось загрузить файл \"a.mp3\": " + Reason);
        EXPECT_EQ(NotDownloadedLine("a.mp3", Download), "Не загружен: a.mp3: " + Reason);
    }
}
} // namespace
