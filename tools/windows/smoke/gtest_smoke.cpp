#include <gtest/gtest.h>
#include <string>

TEST(Smoke, Runs)
{
    EXPECT_EQ(std::string("a") + "b", "ab");
}
