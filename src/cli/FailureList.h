#pragma once

// TFailureList: the lines of get's summary that name a failed track, kept
// outside memory, as a run may hold millions.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

// Lines go to an unnamed temporary file (memory only when none can be made)
// and come back in the order added. Add is safe from several threads.
class TFailureList
{
public:
    TFailureList();
    ~TFailureList();
    TFailureList(const TFailureList &) = delete;
    TFailureList &operator=(const TFailureList &) = delete;

    // Line holds no line end.
    void Add(const std::string &Line);
    std::size_t Count() const { return FCount; }
    void ForEach(const std::function<void(const std::string &)> &Each);

private:
    std::mutex FLock;
    std::FILE *FSpool = nullptr;
    bool FSpoolBroken = false;
    std::string FHeld; // the lines, each ended by "\n", when there is no spool
    std::size_t FCount = 0;
};
