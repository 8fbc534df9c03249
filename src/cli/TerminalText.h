#pragma once

// TTerminalText: text in and out of the terminal, in the locale's codeset.

#include <QString>

#include <string>
#include <string_view>

// Text with every control character (C0, DEL, C1) replaced by a visible
// stand-in, so nothing from outside can move the cursor, retitle the window
// or reach the clipboard. With KeepTabs a tab stays, as a field separator.
QString VisibleText(const QString &Text, bool KeepTabs = false);

// Text as a JSON string, quotes included, UTF-8 whatever the locale; DEL and
// C1 are escaped as well as JSON's own, for a terminal's sake.
std::string JSONString(const QString &Text);

// Text as the terminal's locale spells it. Call setlocale(LC_ALL, "") first;
// the codeset is read once, at construction.
class TTerminalText
{
public:
    TTerminalText();
    ~TTerminalText();
    TTerminalText(const TTerminalText &) = delete;
    TTerminalText &operator=(const TTerminalText &) = delete;

    // Characters the codeset cannot hold come out as "?" or a look-alike.
    std::string Encode(const QString &Text) const;
    std::string EncodeUtf8(std::string_view Utf8) const;
    // Bytes the codeset does not accept are taken as UTF-8.
    QString Decode(std::string_view Bytes) const;

private:
    bool FUtf8 = true;
    void *FToLocal = nullptr;   // iconv_t, UTF-8 to the codeset
    void *FFromLocal = nullptr; // iconv_t, the codeset to UTF-8
};
