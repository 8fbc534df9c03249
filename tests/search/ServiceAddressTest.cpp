/*
 * Runs tables of typed addresses through three functions: one gives the base address of the
 * service, one the bytes that are sent, one the name of a diary. Each failing row prints its
 * input, so the row at fault can be found.
 */
#include "search/ServiceAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
TEST(ServiceAddress, TheServiceLosesTheSlashesItEndsWith)
{
    const std::pair<std::string, std::string> Cases[] = {
        {"http://h", "http://h"},
        {"http://h/", "http://h"},
        {"http://h///", "http://h"},
        {"http://h/base/", "http://h/base"},
        {"http://h/a/b", "http://h/a/b"},
        {"/", "/"},
        {"//", "/"},
        {"", ""},
    };
    for (const auto &[Given, Base] : Cases)
        EXPECT_EQ(ServiceBaseOf(Given), Base) << Given;
}

TEST(ServiceAddress, WhatWasTypedIsSentAsWindows1251)
{
    // One byte for each Cyrillic letter: the seven letters arrive in UTF-8 as fourteen bytes and
    // leave as seven.
    EXPECT_EQ(DiaryAddressSent("http://h/дневник"), "http://h/\xE4\xED\xE5\xE2\xED\xE8\xEA");
    // What the service cannot read is sent as the substitute byte.
    EXPECT_EQ(DiaryAddressSent("http://h/\xE2\x82\xAC\xE4\xB8\xAD"), "http://h/\x88\x1A");
}

TEST(ServiceAddress, ADiaryIsNamedByItsNickOrTheLastPartOfItsAddress)
{
    // The nick counts only under its exact name and with a value: "nickname=x" and an empty
    // "nick=" both fall back to the last part of the path. Percent escapes stay as typed.
    const std::pair<std::string, std::string> Cases[] = {
        {"http://h/diary/melody", "melody"},
        {"http://h/diary/melody/", "melody"},
        {"  http://h/~снегирь#top ", "~снегирь"},
        {"http://h/showjournal.php?nick=Лиса Алиса", "Лиса Алиса"},
        {"http://h/showjournal.php?x=1&nick=a%20b&y=2", "a%20b"},
        {"http://h/showjournal.php?nickname=x", "showjournal.php"},
        {"http://h/member/?nick=", "member"},
        {"http://h/member/?123", "member"},
        {"http://h/", "h"},
        {"http://h", "h"},
        {"h/d/x", "x"},
        {"http://h/a/..", ".."},
        {"http:///", ""},
        {"", ""},
        {"///", ""},
    };
    for (const auto &[Given, Name] : Cases)
        EXPECT_EQ(DiaryNameOf(Given), Name) << Given;
}
} // namespace
