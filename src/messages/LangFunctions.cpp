// The Russian plural rule and the download caption.

#include "messages/LangFunctions.h"

std::uint8_t PluralForm(std::int32_t N)
{
    if (N <= 0)
        return 3;
    const std::int32_t LastTwo = N % 100;
    if (LastTwo >= 11 && LastTwo <= 14)
        return 3;
    const std::int32_t Last = N % 10;
    if (Last == 1)
        return 1;
    if (Last >= 2 && Last <= 4)
        return 2;
    return 3;
}

std::string DownloadCaption(std::int32_t Count, bool SomeFailed)
{
    if (Count <= 0)
        return SomeFailed ? "Не все файлы загружены - Orvella" : "Все файлы загружены - Orvella";
    static const char *const Suffixes[] = {" файл загружается", " файла загружается",
                                           " файлов загружается"};
    return std::to_string(Count) + Suffixes[PluralForm(Count) - 1] + " - Orvella";
}
