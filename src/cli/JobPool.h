#pragma once

// RunJobPool: a queue of work shared among a few threads while the calling thread keeps ticking.

#include <atomic>
#include <cstddef>
#include <functional>

// Runs Work(0) ... Work(Count - 1), each index once and started in order, on
// at most Workers threads (at least one, never more than Count), and returns
// when all are done. Meanwhile Tick runs on the calling thread about every
// 100 ms. Once CancelFlag is raised no further index starts; those under way
// finish.
void RunJobPool(std::size_t Count, int Workers, const std::function<void(std::size_t)> &Work,
                const std::function<void()> &Tick, const std::atomic<bool> *CancelFlag);
