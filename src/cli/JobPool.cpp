// The job pool: worker threads taking the next index of a queue.

#include "cli/JobPool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

void RunJobPool(std::size_t Count, int Workers, const std::function<void(std::size_t)> &Work,
                const std::function<void()> &Tick, const std::atomic<bool> *CancelFlag)
{
    std::mutex Lock;
    std::condition_variable Changed;
    std::size_t Next = 0;
    const int Threads = std::max(1, std::min<int>(Workers, static_cast<int>(Count)));
    int Running = Threads;

    auto Worker = [&]
    {
        for (;;)
        {
            std::size_t Index;
            {
                std::lock_guard Guard(Lock);
                if (Next >= Count || (CancelFlag != nullptr && CancelFlag->load()))
                    break;
                Index = Next++;
            }
            Work(Index);
        }
        std::lock_guard Guard(Lock);
        --Running;
        Changed.notify_all();
    };

    std::vector<std::thread> Pool;
    for (int I = 0; I < Threads; ++I)
        Pool.emplace_back(Worker);
    {
        std::unique_lock Guard(Lock);
        while (Running > 0)
        {
            Changed.wait_for(Guard, std::chrono::milliseconds(100));
            Guard.unlock();
            Tick();
            Guard.lock();
        }
    }
    for (std::thread &Thread : Pool)
        Thread.join();
}
