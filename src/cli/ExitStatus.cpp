// The exit status each kind of failure gives, and what each one means.

#include "cli/ExitStatus.h"

#include "platform/Endings.h"

#include <optional>

namespace
{
const TExitStatusMeaning Meanings[] = {
    {ExitSucceeded, "всё удалось"},
    {ExitFailed, "иная ошибка"},
    {ExitUsage, "ошибка в аргументах"},
    {ExitFileIO, "не удалось записать файл или вывод"},
    {ExitNetwork, "ошибка сети"},
    {ExitTLS, "не пройдена проверка TLS"},
    {ExitProtocol, "ошибка протокола"},
    {ExitServerError, "сервер ответил кодом ошибки"},
    // The endings: 128 + the signal's number, as CancelExitStatus gives it.
    {130, "прервано (Ctrl-C)", TSystems::Posix},
    {143, "остановлено (SIGTERM)", TSystems::Posix},
    {129, "терминал закрыт (SIGHUP)", TSystems::Posix},
    // Windows has no signals for these: a console's events stand for them.
    {130, "прервано (Ctrl+C)", TSystems::Windows},
    {131, "прервано (Ctrl+Break)", TSystems::Windows},
    {129, "консоль закрыта, сеанс завершён или Windows выключается", TSystems::Windows},
};
} // namespace

std::span<const TExitStatusMeaning> ExitStatusMeanings()
{
    return Meanings;
}

bool HappensHere(TSystems On)
{
    return On == TSystems::All || (On == TSystems::Windows) == RunsOnWindows;
}

TExitStatus TransferExitStatus(THTTPOutcome Outcome)
{
    switch (Outcome)
    {
    case THTTPOutcome::Complete:
    case THTTPOutcome::Cancelled:
        return ExitSucceeded;
    case THTTPOutcome::NoConnection:
    case THTTPOutcome::NoStatusLine:
    case THTTPOutcome::TimedOut:
    case THTTPOutcome::BodyCutShort:
        return ExitNetwork;
    case THTTPOutcome::TLSFailure:
        return ExitTLS;
    case THTTPOutcome::WriteFailed:
        return ExitFileIO;
    case THTTPOutcome::MalformedReply:
    case THTTPOutcome::UnknownProtocol:
    case THTTPOutcome::ImpossibleStatus:
        return ExitProtocol;
    // Nothing was sent: neither the network's fault nor the server's.
    case THTTPOutcome::AddressRefused:
    case THTTPOutcome::AddressTooLong:
        return ExitFailed;
    }
    return ExitFailed;
}

TExitStatus DownloadExitStatus(const TDownloadResult &Result)
{
    switch (Result.Failure)
    {
    case TDownloadFailure::None:
    case TDownloadFailure::NameTaken:
    case TDownloadFailure::PartialFileBusy: // skipped, as a name taken is
        return ExitSucceeded;
    case TDownloadFailure::Transfer:
        return TransferExitStatus(Result.Outcome);
    case TDownloadFailure::BadStatus:
        return ExitServerError;
    case TDownloadFailure::NoFile:
    case TDownloadFailure::TooManyRedirects:
    case TDownloadFailure::BadRedirect:
        return ExitProtocol;
    case TDownloadFailure::NoRoom:
    case TDownloadFailure::CannotWrite:
    case TDownloadFailure::NotOwnFile:
    case TDownloadFailure::LinkedFolder:
        return ExitFileIO;
    case TDownloadFailure::TooLarge:
    case TDownloadFailure::Internal:
        return ExitFailed;
    }
    return ExitFailed;
}

TExitStatus SearchExitStatus(const TSearchOutcome &Outcome)
{
    const TSearchError &Error = Outcome.Error;
    if (Error.Fault == TSearchFault::NoReply)
    {
        const TExitStatus Status = TransferExitStatus(Error.Transfer);
        return Status == ExitSucceeded ? ExitFailed : Status;
    }
    if (Error.Fault == TSearchFault::UnreadableStatus)
        return ExitProtocol;
    if (Error.Fault == TSearchFault::None && Outcome.PlaylistStatus != 0)
        return ExitServerError;
    if (Error.Fault == TSearchFault::None && Outcome.DiaryPage)
    {
        const TSearchPage &Page = *Outcome.DiaryPage;
        if (const TExitStatus Status = TransferExitStatus(Page.Transfer); Status != ExitSucceeded)
            return Status;
        if (Page.Status >= 400)
            return ExitServerError;
    }
    return ExitFailed;
}

void TFirstFailure::Note(TExitStatus Status)
{
    int None = ExitSucceeded;
    if (Status != ExitSucceeded)
        FStatus.compare_exchange_strong(None, Status);
}
