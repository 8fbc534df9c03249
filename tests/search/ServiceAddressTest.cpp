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
    EXPECT_EQ(DiaryAddressSent("http://h/дневник"), "http://h/\xE4\xED\xE5\xE2\xED\xE8\xEA");
    // What the service cannot read is sent as the substitute byte.
    EXPECT_EQ(DiaryAddressSent("http://h/\xE2\x82\xAC\xE4\xB8\xAD"), "http://h/\x88\x1A");
}
} // namespace
