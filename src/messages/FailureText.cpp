// The Russian reasons of failed requests, downloads and file operations.

#include "messages/FailureText.h"

#include "platform/Files.h"

#include <cerrno>

std::string OutcomeText(THTTPOutcome Outcome)
{
    switch (Outcome)
    {
    case THTTPOutcome::Complete:
        return "ответ получен";
    case THTTPOutcome::NoConnection:
        return "нет соединения с сервером";
    case THTTPOutcome::TLSFailure:
        return "не удалось установить защищённое соединение";
    case THTTPOutcome::NoStatusLine:
        return "сервер не прислал ответа";
    case THTTPOutcome::TimedOut:
        return "сервер не отвечает";
    case THTTPOutcome::BodyCutShort:
        return "передача прервана";
    case THTTPOutcome::WriteFailed:
        return "не удаётся записать полученные данные";
    case THTTPOutcome::Cancelled:
        return "загрузка отменена";
    case THTTPOutcome::MalformedReply:
        return "сервер прислал неверный ответ";
    case THTTPOutcome::AddressRefused:
        return "адрес отклонён как недопустимый";
    case THTTPOutcome::AddressTooLong:
        return "адрес слишком длинный";
    case THTTPOutcome::UnknownProtocol:
        return "сервер ответил по неизвестной версии протокола";
    case THTTPOutcome::ImpossibleStatus:
        return "сервер прислал недопустимый код ответа";
    }
    return "внутренняя ошибка программы";
}

namespace
{
struct TErrorNumberRow
{
    int ErrorNumber;
    const char *Read;
    const char *Write; // nullptr: as Read
};

// A missing name is the file when reading, its folder when writing: the file
// itself is made by the write.
constexpr TErrorNumberRow ErrorNumberRows[] = {
    {ENOENT, "файл не найден", "папка не найдена"},
    {ENOTDIR, "папка не найдена", nullptr},
    {EACCES, "нет доступа", nullptr},
    {EPERM, "нет доступа", nullptr},
    {EROFS, "диск только для чтения", nullptr},
    {ENOSPC, "на диске нет места", nullptr},
    {EDQUOT, "на диске нет места", nullptr},
    {EFBIG, "файл слишком велик", nullptr},
    {EISDIR, "это папка", nullptr},
    {ENAMETOOLONG, "слишком длинное имя", nullptr},
    {EILSEQ, "такое имя недопустимо в этой папке", nullptr},
    {EINVAL, "такое имя недопустимо в этой папке", nullptr},
    {EBUSY, "файл занят другой программой", nullptr},
    {ETXTBSY, "файл занят другой программой", nullptr},
    {EMFILE, "открыто слишком много файлов", nullptr},
    {ENFILE, "открыто слишком много файлов", nullptr},
    {EIO, "ошибка ввода-вывода", nullptr},
    // Only a standard stream closed when the program started gives it.
    {EBADF, "ввод закрыт", "вывод закрыт"},
    {ESTALE, "файл подменён во время загрузки", nullptr},
};
} // namespace

std::string ErrorNumberText(int ErrorNumber, TFileAction Action)
{
    for (const TErrorNumberRow &Row : ErrorNumberRows)
    {
        if (Row.ErrorNumber == ErrorNumber)
            return Action == TFileAction::Write && Row.Write != nullptr ? Row.Write : Row.Read;
    }
    return "ошибка " + std::to_string(ErrorNumber);
}

std::string ClosedStreamText(int ErrorNumber)
{
    return "стандартный поток закрыт, а замену ему открыть не удалось: " +
           ErrorNumberText(ErrorNumber, TFileAction::Read);
}

const char *NetworkStartText()
{
    return "сетевая библиотека не запустилась";
}

namespace
{
// Why the partial file is not ours to write, from OpenOwnFile's errno.
std::string NotOwnFileText(int ErrorNumber)
{
    const char *Why = "не обычный файл";
    switch (ErrorNumber)
    {
    case ELOOP:
        Why = "символическая ссылка";
        break;
    case EMLINK:
        Why = "файл с другими жёсткими ссылками";
        break;
    case EPERM:
        Why = "файл другого пользователя";
        break;
    case EISDIR:
        Why = "папка";
        break;
    default:
        break;
    }
    return std::string("на месте файла .part - ") + Why + ", он оставлен как есть";
}
} // namespace

std::string DownloadFailureText(const TDownloadResult &Result)
{
    switch (Result.Failure)
    {
    case TDownloadFailure::None:
        return "файл загружен";
    case TDownloadFailure::Transfer:
        return OutcomeText(Result.Outcome);
    case TDownloadFailure::BadStatus:
        return "сервер ответил кодом " + std::to_string(Result.Status);
    case TDownloadFailure::TooManyRedirects:
        return "слишком много перенаправлений";
    case TDownloadFailure::BadRedirect:
        return "сервер перенаправил загрузку, не указав верного адреса";
    case TDownloadFailure::CannotWrite:
        if (Result.ErrorNumber == 0)
            return "не удаётся записать файл";
        return "не удаётся записать файл: " +
               ErrorNumberText(Result.ErrorNumber, TFileAction::Write);
    case TDownloadFailure::NoFile:
        if (Result.Status == 200)
            return "сервер прислал пустой ответ";
        if (Result.Status == 206)
            return "сервер прислал только часть файла (код 206)";
        return "сервер не прислал файла (код " + std::to_string(Result.Status) + ")";
    case TDownloadFailure::NoRoom:
        return "на диске не хватит места для файла";
    case TDownloadFailure::NameTaken:
        return "имя уже занято другим файлом";
    case TDownloadFailure::TooLarge:
        return "файл больше допустимого размера";
    case TDownloadFailure::NotOwnFile:
        return NotOwnFileText(Result.ErrorNumber);
    case TDownloadFailure::PartialFileBusy:
        return "файл .part занят другой загрузкой";
    case TDownloadFailure::LinkedFolder:
        return "папка на пути к файлу - символическая ссылка, в неё ничего не записано";
    case TDownloadFailure::Internal:
        return "внутренняя ошибка программы";
    }
    return "внутренняя ошибка программы";
}
