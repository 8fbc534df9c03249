#include "messages/LangFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>

TEST(PluralForm, FollowsTheRussianRule)
{
    const struct
    {
        std::int32_t N;
        int Form;
    } Cases[] = {
        {0, 3},   {-1, 3},  {-2, 3},  {-11, 3},  {INT_MIN, 3}, {1, 1},       {2, 2},
        {3, 2},   {4, 2},   {5, 3},   {10, 3},   {11, 3},      {12, 3},      {13, 3},
        {14, 3},  {15, 3},  {20, 3},  {21, 1},   {22, 2},      {24, 2},      {25, 3},
        {100, 3}, {101, 1}, {102, 2}, {111, 3},  {112, 3},     {113, 3},     {114, 3},
        {115, 3}, {121, 1}, {122, 2}, {1011, 3}, {1001, 1},    {INT_MAX, 3}, // ...647
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(PluralForm(Case.N), Case.Form) << "n = " << Case.N;
}

TEST(DownloadCaption, CountSuffixAndTail)
{
    const struct
    {
        std::int32_t Count;
        const char *Caption;
    } Cases[] = {
        {0, "Все файлы загружены - Orvella"},      {-3, "Все файлы загружены - Orvella"},
        {1, "1 файл загружается - Orvella"},       {2, "2 файла загружается - Orvella"},
        {5, "5 файлов загружается - Orvella"},     {11, "11 файлов загружается - Orvella"},
        {21, "21 файл загружается - Orvella"},     {111, "111 файлов загружается - Orvella"},
        {112, "112 файлов загружается - Orvella"}, {1000, "1000 файлов загружается - Orvella"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(DownloadCaption(Case.Count), Case.Caption) << "count = " << Case.Count;
}

TEST(DownloadCaption, NoneRunningAfterAFailureIsNotAll)
{
    EXPECT_EQ(DownloadCaption(0, true), "Не все файлы загружены - Orvella");
    EXPECT_EQ(DownloadCaption(0, false), "Все файлы загружены - Orvella");
    // While files still download the count is told, whatever failed.
    EXPECT_EQ(DownloadCaption(2, true), "2 файла загружается - Orvella");
}
