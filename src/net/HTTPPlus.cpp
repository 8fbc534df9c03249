// The status code and field values of a reply's header lines.

#include "net/HTTPPlus.h"

#include "net/TextPlus.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

THeaderError::THeaderError(std::optional<std::string> Characters)
    : std::runtime_error(Characters ? "status code unreadable" : "no status line"),
      FCharacters(std::move(Characters))
{
}

int HeaderResultCode(const std::vector<std::string> &Headers)
{
    if (Headers.empty())
        throw THeaderError(std::nullopt);
    const std::string &StatusLine = Headers.front();
    std::string_view Digits =
        StatusLine.size() > 9 ? std::string_view(StatusLine).substr(9, 3) : std::string_view();
    const std::optional<std::int64_t> Code = DigitsNumber(Digits);
    if (!Code)
        throw THeaderError(std::string(Digits));
    return static_cast<int>(*Code);
}

std::string HeaderValue(const std::vector<std::string> &Headers, const std::string &Name)
{
    std::string Value;
    for (std::size_t I = 1; I < Headers.size(); ++I)
    {
        std::string_view Line = Headers[I];
        auto Colon = Line.find(':');
        if (Colon != std::string_view::npos && EqualsNoCase(Line.substr(0, Colon), Name))
            Value = Trimmed(Line.substr(Colon + 1));
    }
    return Value;
}
