#include <curl/curl.h>
#include <gtest/gtest.h>

namespace
{
// The program does this once in main(); the tests stand in for it.
class TCurlEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK); }
    void TearDown() override { curl_global_cleanup(); }
};

[[maybe_unused]] ::testing::Environment *const CurlEnvironment =
    ::testing::AddGlobalTestEnvironment(new TCurlEnvironment);
} // namespace
