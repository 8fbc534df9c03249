// The platform unit's sockets: the addresses the HTTP layer reads.

#include "platform/Sockets.h"

#include <gtest/gtest.h>

namespace
{
TEST(PlatformAddressTest, NumericAddresses)
{
    unsigned char Bytes[16] = {};
    ASSERT_TRUE(ParseNumericAddress(4, "127.0.0.1", Bytes));
    EXPECT_EQ(Bytes[0], 127);
    EXPECT_EQ(Bytes[3], 1);
    EXPECT_TRUE(ParseNumericAddress(6, "::1", Bytes));
    EXPECT_FALSE(ParseNumericAddress(4, "127.1", Bytes));
    EXPECT_FALSE(ParseNumericAddress(6, "127.0.0.1", Bytes));
}
} // namespace
