// The window's own sentences.

#include "messages/WindowText.h"

#include <cstddef>

const char *ProgramName()
{
    return "Orvella";
}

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

std::string NoFileAddressText(const std::string &Address)
{
    if (Address.empty())
        return "У этой композиции нет адреса файла: её нельзя скачать или открыть";
    return "У этой композиции нет адреса файла, который можно скачать или открыть: «" + Address +
           "» не адрес http:// или https://";
}

std::string AddressTooLongText(int Limit)
{
    // Thousands apart, as Russian writes them: 32 767.
    std::string Digits = std::to_string(Limit);
    for (auto At = static_cast<std::ptrdiff_t>(Digits.size()) - 3; At > 0; At -= 3)
        Digits.insert(static_cast<std::size_t>(At), "\u00A0");
    return "Адрес не вставлен: он длиннее " + Digits +
           " знаков, а в поле помещается не больше. Проверьте, что скопирован именно адрес "
           "дневника";
}

const char *UnknownErrorText()
{
    return "Неизвестная ошибка";
}
