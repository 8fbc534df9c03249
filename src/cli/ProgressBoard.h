#pragma once

// TProgressBoard: the terminal program's progress lines.

#include "cli/TerminalText.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// How many terminal columns Text takes.
int DisplayWidth(std::string_view Text);
// One running download: title, bytes so far, the percentage and the time
// left when the size is known, the mean speed. Never wider than Width
// columns: the title is cut with "…", then the figures drop from the end.
std::string ProgressLine(const std::string &Title, std::int64_t Received, std::int64_t Total,
                         double Seconds, int Width);

// What the terminal shows while downloads run, on one stream (stderr).
// Live: one line per running download below the lines already printed,
// redrawn in place. Otherwise only the printed lines, one per finished file.
// Quiet: errors only. Every line passes through VisibleText. Every member may
// be called from any thread.
class TProgressBoard
{
public:
    TProgressBoard(const TTerminalText &Text, bool Live, bool Quiet, std::FILE *Out);

    int Start(const std::string &Title);
    void Update(int Slot, std::int64_t Received, std::int64_t Total);
    // Ends the slot's progress line and prints Line in its place.
    void Finish(int Slot, const std::string &Line, bool Error);
    void Print(const std::string &Line);
    void PrintError(const std::string &Line);
    // Live only: prints what came since the last call and redraws the
    // progress lines. Called by the thread that waits for the downloads.
    void Redraw();

private:
    struct TSlot
    {
        std::string Title;
        std::int64_t Received = 0;
        std::int64_t Total = -1;
        std::chrono::steady_clock::time_point Started;
    };

    void Add(const std::string &Line);
    void Write(const std::string &Bytes);
    void RedrawLocked();

    const TTerminalText &FText;
    const bool FLive;
    const bool FQuiet;
    std::FILE *const FOut;
    std::mutex FLock;
    std::map<int, TSlot> FSlots; // ordered by start, so lines keep their places
    std::vector<std::string> FPending;
    int FNextSlot = 0;
    int FDrawnLines = 0;
};
