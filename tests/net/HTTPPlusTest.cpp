#include "net/HTTPPlus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using TLines = std::vector<std::string>;

TEST(HeaderResultCode, ReadsCharactersTenToTwelve)
{
    EXPECT_EQ(HeaderResultCode({"HTTP/1.1 302 Found", "Location: x"}), 302);
    EXPECT_EQ(HeaderResultCode({"HTTP/1.0 200 OK"}), 200);
    EXPECT_EQ(HeaderResultCode({"HTTP/1.0 404"}), 404);
    // a shorter line gives fewer digits
    EXPECT_EQ(HeaderResultCode({"HTTP/1.0 20"}), 20);
}

TEST(HeaderResultCode, RaisesWhenNoNumberStandsThere)
{
    const std::vector<TLines> Cases = {
        {},                             // nothing came back
        {"HTTP/1.0"},                   // no characters at 10..12
        {"GET /playlist.php HTTP/1.0"}, // the request's own line: "lis"
        {"HTTP/1.0 2x0 OK"},            // a letter among digits
        {"HTTP/1.0 -12 OK"},            // no sign
        {"HTTP/1.0  20 OK"},            // no blank
        {"HTTP/1.0 20 OK"},             // "20 " ends in a blank
        {"", "HTTP/1.0 200 OK"},        // only the first line counts
    };
    for (const auto &Headers : Cases)
    {
        SCOPED_TRACE(Headers.empty() ? std::string("<empty list>") : Headers.front());
        EXPECT_THROW(HeaderResultCode(Headers), THeaderError);
    }
}

TEST(HeaderResultCode, ErrorHoldsTheCharacters)
{
    const struct
    {
        TLines Headers;
        std::optional<std::string> Characters;
    } Cases[] = {
        {{"GET /playlist.php HTTP/1.0"}, "lis"},
        {{}, std::nullopt},
    };
    for (const auto &Case : Cases)
    {
        try
        {
            HeaderResultCode(Case.Headers);
            ADD_FAILURE() << "no error raised";
        }
        catch (const THeaderError &Error)
        {
            EXPECT_EQ(Error.Characters(), Case.Characters);
        }
    }
}

struct THeaderValueCase
{
    const char *What;
    TLines Headers;
    const char *Name;
    const char *Value;
};

TEST(HeaderValue, MatchesWholeFieldNameIgnoringCase)
{
    const THeaderValueCase Cases[] = {
        {"plain", {"HTTP/1.1 302 Found", "Location: http://a/b", ""}, "Location", "http://a/b"},
        {"lower-case name", {"HTTP/1.1 302 Found", "location: /x"}, "Location", "/x"},
        {"upper-case name", {"HTTP/1.1 302 Found", "LOCATION: /x"}, "Location", "/x"},
        {"no space after colon", {"HTTP/1.1 302 Found", "Location:/x"}, "Location", "/x"},
        {"blanks trimmed", {"HTTP/1.1 302 Found", "Location: \t /x y \t "}, "Location", "/x y"},
        {"colon in value kept",
         {"HTTP/1.1 302", "Location: http://h:81/p"},
         "Location",
         "http://h:81/p"},
        {"longer name does not match",
         {"HTTP/1.1 302 Found", "Location: /right", "Content-Location: /wrong", "X-Location: /w"},
         "Location",
         "/right"},
        {"name inside a value does not match",
         {"HTTP/1.1 302 Found", "Link: Location: /wrong"},
         "Location",
         ""},
        {"last match wins",
         {"HTTP/1.1 302 Found", "Location: /one", "Location: /two"},
         "Location",
         "/two"},
        {"status line never examined", {"Location: /status", "Server: x"}, "Location", ""},
        {"only the status line", {"HTTP/1.1 302 Found"}, "Location", ""},
        {"line without colon", {"HTTP/1.1 302 Found", "Location /x", ""}, "Location", ""},
        {"empty value", {"HTTP/1.1 302 Found", "Location:"}, "Location", ""},
        {"empty list", {}, "Location", ""},
    };
    for (const auto &Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(HeaderValue(Case.Headers, Case.Name), Case.Value);
    }
}
} // namespace
