#pragma once

// HeaderResultCode and HeaderValue: reading a reply's status and fields from its header lines.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Raised when a response's status code cannot be read; src/messages words it.
class THeaderError : public std::runtime_error
{
public:
    // Characters: the status line's characters 10 to 12; nothing when no line came.
    explicit THeaderError(std::optional<std::string> Characters);

    const std::optional<std::string> &Characters() const { return FCharacters; }

private:
    std::optional<std::string> FCharacters;
};

// The status code: characters 10 to 12 of the first line, as a decimal
// number. Raises THeaderError for an empty list or characters that are no
// number.
int HeaderResultCode(const std::vector<std::string> &Headers);

// The value of the header Name: the last line from the second on whose field
// name (the text before its first colon) equals Name without regard to letter
// case, with what follows the colon trimmed of blanks. Empty when none does.
std::string HeaderValue(const std::vector<std::string> &Headers, const std::string &Name);
