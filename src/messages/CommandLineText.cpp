// The terminal program's own sentences.

#include "messages/CommandLineText.h"

#include "messages/LangFunctions.h"

// Builds the terminal's messages about refused arguments and its listing heading. The functions
// keep no state and print nothing: the caller gets the text back.
const char *TerminalOutputText()
{
    return "-o -: стандартный вывод - терминал; композицию - в файл (-o ФАЙЛ) "
           "или в канал (-o - | mpv -)";
}

std::string BackwardsRangeText(const std::string &Item, int First, int Last)
{
    // Expects First to be greater than Last; the suggestion is the same pair swapped, so 7 and 3
    // suggest "3-7".
    return "«" + Item + "» - диапазон идёт назад (" + std::to_string(First) + " больше " +
           std::to_string(Last) + "); нужно " + std::to_string(Last) + "-" + std::to_string(First);
}

std::string HelpPointerText(const std::string &Command)
{
    // The space travels with Command, so an empty one leaves no double space.
    return "Подробнее: orvella-cli " + (Command.empty() ? std::string() : Command + " ") + "--help";
}

std::string DiaryHeadingText(const std::string &Address, int Count)
{
    // Ordered by PluralForm's 1 to 3, hence the - 1 below: 21 picks " композиция", 12 "
    // композиций".
    static const char *const Tracks[] = {" композиция", " композиции", " композиций"};
    return "Дневник " + Address + ": " + std::to_string(Count) + Tracks[PluralForm(Count) - 1];
}
