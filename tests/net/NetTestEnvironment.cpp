#include "net/NetworkLayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The program does this once in main(); the tests stand in for it.
class TNetworkEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        FLayer = std::make_unique<TNetworkLayer>();
        ASSERT_TRUE(FLayer->Started());
    }
    void TearDown() override { FLayer.reset(); }

private:
    std::unique_ptr<TNetworkLayer> FLayer;
};

[[maybe_unused]] ::testing::Environment *const NetworkEnvironment =
    ::testing::AddGlobalTestEnvironment(new TNetworkEnvironment);
} // namespace
