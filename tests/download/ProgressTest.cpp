// The figures both programs show of a download's progress.

#include "download/Progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace
{
struct TFiguresCase
{
    std::int64_t Received;
    std::int64_t Total;
    double Seconds;
    std::int64_t ShownTotal;
    std::optional<int> Percent;
    std::optional<std::int64_t> Speed;
    std::optional<double> Left;
};

TEST(ProgressFigures, Table)
{
    const TFiguresCase Cases[] = {
        // No whole announced: no share, no time left.
        {500, -1, 1.0, -1, std::nullopt, 500, std::nullopt},
        // An announced length of 0 is no whole to divide by.
        {0, 0, 1.0, -1, std::nullopt, 0, std::nullopt},
        {1024, 4096, 2.0, 4096, 25, 512, 6.0},
        // Too soon for a speed.
        {1024, 4096, 0.01, 4096, 25, std::nullopt, std::nullopt},
        // Whole: no time left.
        {4096, 4096, 1.0, 4096, 100, 4096, std::nullopt},
        // More than announced (a redirect's body, a server that lied) stays 100 %.
        {5000, 4096, 1.0, 4096, 100, 5000, std::nullopt},
        // Down, not up: 99.9 % is not whole.
        {999, 1000, 1.0, 1000, 99, 999, 1.0 / 999},
    };
    for (const TFiguresCase &Case : Cases)
    {
        const TProgressFigures Figures = ProgressFigures(Case.Received, Case.Total, Case.Seconds);
        const auto Name = testing::Message() << Case.Received << "/" << Case.Total << " after "
                                             << Case.Seconds << " s";
        EXPECT_EQ(Figures.Received, Case.Received) << Name;
        EXPECT_EQ(Figures.Total, Case.ShownTotal) << Name;
        EXPECT_EQ(Figures.Percent, Case.Percent) << Name;
        EXPECT_EQ(Figures.BytesPerSecond, Case.Speed) << Name;
        ASSERT_EQ(Figures.SecondsLeft.has_value(), Case.Left.has_value()) << Name;
        if (Case.Left)
        {
            EXPECT_NEAR(*Figures.SecondsLeft, *Case.Left, 1e-9) << Name;
        }
    }
}

} // namespace
