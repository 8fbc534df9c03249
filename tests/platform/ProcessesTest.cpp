// The platform unit's processes.

#include "platform/Processes.h"

#include <gtest/gtest.h>

namespace
{
TEST(PlatformProcessTest, ThisProcessLives)
{
    EXPECT_FALSE(ProcessEnded(ThisProcess()));
    EXPECT_FALSE(ProcessEnded(0));
}
} // namespace
