// The Russian reasons of failed requests and downloads.

#include "messages/FailureText.h"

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
        return "не удалось установить защищённое соединение с сервером";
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
    }
    return "внутренняя ошибка программы";
}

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
        switch (Result.ErrorNumber)
        {
        case ENOSPC:
        case EDQUOT:
            return "не удаётся записать файл: на диске нет места";
        case EFBIG:
            return "не удаётся записать файл: файл слишком велик";
        case EACCES:
        case EPERM:
        case EROFS:
            return "не удаётся записать файл: нет прав на запись в папку";
        case ENOENT:
        case ENOTDIR:
            return "не удаётся записать файл: папка не найдена";
        case EISDIR:
            return "не удаётся записать файл: под этим именем есть папка";
        case ENAMETOOLONG:
            return "не удаётся записать файл: слишком длинное имя";
        case EILSEQ:
        case EINVAL:
            return "не удаётся записать файл: такое имя недопустимо в этой папке";
        default:
            return "не удаётся записать файл";
        }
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
    case TDownloadFailure::Internal:
        return "внутренняя ошибка программы";
    }
    return "внутренняя ошибка программы";
}
