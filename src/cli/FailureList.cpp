// The failure lines of get's summary, spooled.

#include "cli/FailureList.h"

#include <cstddef>

TFailureList::TFailureList() : FSpool(std::tmpfile()) {}

TFailureList::~TFailureList()
{
    if (FSpool != nullptr)
        std::fclose(FSpool);
}

void TFailureList::Add(const std::string &Line)
{
    std::lock_guard Guard(FLock);
    ++FCount;
    // After a failed write the spool takes no more, so the piece it kept of
    // that line stays without its end and is never read back.
    if (FSpoolBroken || FSpool == nullptr ||
        std::fwrite(Line.data(), 1, Line.size(), FSpool) != Line.size() ||
        std::fputc('\n', FSpool) == EOF)
    {
        FSpoolBroken = true;
        FHeld += Line + "\n";
    }
}

void TFailureList::ForEach(const std::function<void(const std::string &)> &Each)
{
    std::lock_guard Guard(FLock);
    std::string Line;
    if (FSpool != nullptr && std::fflush(FSpool) == 0 && std::fseek(FSpool, 0, SEEK_SET) == 0)
    {
        for (int Char; (Char = std::fgetc(FSpool)) != EOF;)
        {
            if (Char != '\n')
            {
                Line += static_cast<char>(Char);
                continue;
            }
            Each(Line);
            Line.clear();
        }
        std::fseek(FSpool, 0, SEEK_END);
    }
    for (std::size_t From = 0; From < FHeld.size();)
    {
        const std::size_t End = FHeld.find('\n', From);
        Each(FHeld.substr(From, End - From));
        From = End + 1;
    }
}
