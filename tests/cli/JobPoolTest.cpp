#include "cli/JobPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
TEST(JobPoolTest, EveryIndexRunsOnceOnNoMoreThreadsThanWorkersOrJobs)
{
    struct TCase
    {
        std::size_t Count;
        int Workers;
        int MostAtOnce;
    };
    for (const TCase &Case : {TCase{1, 4, 1}, TCase{3, 8, 3}, TCase{12, 4, 4}, TCase{5, 0, 1}})
    {
        SCOPED_TRACE(testing::Message() << Case.Count << " jobs, " << Case.Workers << " workers");
        std::mutex Lock;
        std::vector<int> Runs(Case.Count, 0);
        std::set<std::thread::id> Threads;
        std::atomic<int> Running = 0;
        std::atomic<int> Most = 0;
        RunJobPool(
            Case.Count, Case.Workers,
            [&](std::size_t Index)
            {
                const int Now = ++Running;
                for (int Seen = Most.load(); Now > Seen && !Most.compare_exchange_weak(Seen, Now);)
                {
                }
                // Held until as many jobs as may run at once do, or until it is
                // plain that they never will.
                const auto Until = std::chrono::steady_clock::now() + 5s;
                while (Most.load() < Case.MostAtOnce && std::chrono::steady_clock::now() < Until)
                    std::this_thread::sleep_for(1ms);
                {
                    std::lock_guard Guard(Lock);
                    ++Runs[Index];
                    Threads.insert(std::this_thread::get_id());
                }
                --Running;
            },
            [] {}, nullptr);
        EXPECT_EQ(Runs, std::vector<int>(Case.Count, 1));
        EXPECT_LE(static_cast<int>(Threads.size()), Case.MostAtOnce);
        EXPECT_EQ(Most.load(), Case.MostAtOnce);
        EXPECT_EQ(Threads.count(std::this_thread::get_id()), 0u);
    }
}

TEST(JobPoolTest, ARaisedCancelFlagStartsNoFurtherJob)
{
    std::atomic<bool> Cancel = false;
    std::vector<std::size_t> Started;
    RunJobPool(
        10, 1,
        [&](std::size_t Index)
        {
            Started.push_back(Index);
            if (Index == 2)
                Cancel = true;
        },
        [] {}, &Cancel);
    EXPECT_EQ(Started, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(JobPoolTest, TheCallingThreadTicksWhileJobsRun)
{
    std::atomic<int> Ticks = 0;
    std::thread::id TickThread;
    RunJobPool(
        1, 1,
        [&](std::size_t)
        {
            const auto Until = std::chrono::steady_clock::now() + 10s;
            while (Ticks.load() < 2 && std::chrono::steady_clock::now() < Until)
                std::this_thread::sleep_for(5ms);
        },
        [&]
        {
            TickThread = std::this_thread::get_id();
            ++Ticks;
        },
        nullptr);
    EXPECT_GE(Ticks.load(), 2);
    EXPECT_EQ(TickThread, std::this_thread::get_id());
}
} // namespace
