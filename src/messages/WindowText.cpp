// The window's own sentences.

#include "messages/WindowText.h"

std::string StartupText(const std::string &Host)
{
    return "Введите ссылку на дневник пользователя или сообщества и нажмите кнопку поиска. "
           "Программа начнёт поиск музыкальных композиций на сервере " +
           Host;
}

std::string TrackPositionText(int N, int Count)
{
    return std::to_string(N) + " из " + std::to_string(Count);
}

const char *CloseQuestionText()
{
    return "Программа ещё загружает файлы в фоновом режиме. Вы уверены что хотите прервать "
           "операцию?";
}

const char *SaveFilterText()
{
    return "MP3 файлы | *.mp3";
}

std::string StartFailureText(const std::string &Path)
{
    return "Не удалось начать загрузку файла «" + Path + "»";
}

std::string AddressRefusedText(const std::string &Address, bool Malformed)
{
    if (Malformed)
        return "Адрес «" + Address + "» не открыт: он записан с ошибкой";
    return "Адрес «" + Address +
           "» не открыт: программа открывает только адреса http:// и "
           "https://";
}

std::string NoProgramForText(const std::string &Scheme)
{
    return "Не удалось открыть ссылку: в системе не задана программа для адресов " + Scheme;
}

const char *UnknownErrorText()
{
    return "Неизвестная ошибка";
}
