// Sizes and speeds in Russian figures.

#include "messages/ProgressText.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// Sizes as Russian writes them, and as they were written before.
TEST(SizeTextTest, Table)
{
    const struct
    {
        std::int64_t Bytes;
        const char *Text;
    } Cases[] = {
        {0, "0 Б"},
        {1023, "1023 Б"},
        {1024, "1,0 КБ"},
        {1536, "1,5 КБ"},
        {24832, "24,3 КБ"}, // 24.25: a half rounds up
        {1023 * 1024 + 1000, "1\u00a0024,0 КБ"},
        {1000 * 1024, "1\u00a0000,0 КБ"},
        {12 * 1024 * 1024 + 52429, "12,1 МБ"},
        {std::int64_t(1) << 30, "1,0 ГБ"},
        {std::int64_t(12345) << 30, "12\u00a0345,0 ГБ"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(SizeText(Case.Bytes), Case.Text) << Case.Bytes;
}
} // namespace
