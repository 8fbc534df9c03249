// Progress lines of the terminal program's downloads, live or one per file.

#include "cli/ProgressBoard.h"

#include "download/Progress.h"
#include "messages/ProgressText.h"
#include "platform/Console.h"

#include <cstdio>
#include <utility>

namespace
{
int ColumnsOf(std::FILE *Out)
{
    return ::TerminalWidth(Out).value_or(80);
}

std::string DurationText(double Seconds)
{
    const auto Whole = static_cast<long long>(Seconds + 0.5);
    char Text[40];
    if (Whole >= 3600)
        std::snprintf(Text, sizeof Text, "%lld:%02lld:%02lld", Whole / 3600, Whole / 60 % 60,
                      Whole % 60);
    else
        std::snprintf(Text, sizeof Text, "%lld:%02lld", Whole / 60, Whole % 60);
    return Text;
}

// The longest start of Text that fits Width columns, "…" included.
std::string CutToWidth(const std::string &Text, int Width)
{
    if (DisplayWidth(Text) <= Width)
        return Text;
    if (Width < 2)
        return {};
    std::string Cut;
    int Used = 0;
    for (std::size_t At = 0; At < Text.size();)
    {
        const std::size_t From = At;
        NextCodePoint(Text, At);
        const std::string_view Char = std::string_view(Text).substr(From, At - From);
        const int Columns = DisplayWidth(Char);
        if (Used + Columns > Width - 1)
            break;
        Cut += ValidUtf8(Char);
        Used += Columns;
    }
    return Cut + "…";
}

} // namespace

int DisplayWidth(std::string_view Text)
{
    int Width = 0;
    for (std::size_t At = 0; At < Text.size();)
    {
        const int Columns = CharacterColumns(NextCodePoint(Text, At));
        Width += Columns < 0 ? 1 : Columns;
    }
    return Width;
}

std::string ProgressLine(const std::string &Title, std::int64_t Received, std::int64_t Total,
                         double Seconds, int Width)
{
    const TProgressFigures Now = ProgressFigures(Received, Total, Seconds);
    std::vector<std::string> Figures;
    std::string Size = SizeText(Received);
    if (Now.Percent)
        Size += " из " + SizeText(Now.Total) + "  " + std::to_string(*Now.Percent) + "%";
    Figures.push_back(Size);
    if (Now.BytesPerSecond)
        Figures.push_back(SpeedText(*Now.BytesPerSecond));
    if (Now.SecondsLeft)
        Figures.push_back("осталось " + DurationText(*Now.SecondsLeft));
    auto Joined = [&Figures]
    {
        std::string Tail = Figures.front();
        for (std::size_t I = 1; I < Figures.size(); ++I)
            Tail += "  " + Figures[I];
        return Tail;
    };
    // The title keeps at least a few columns before the figures give way.
    constexpr int MinTitle = 8;
    std::string Tail = Joined();
    while (Figures.size() > 1 && DisplayWidth(Tail) + 2 + MinTitle > Width)
    {
        Figures.pop_back();
        Tail = Joined();
    }
    const int Room = Width - DisplayWidth(Tail) - 2;
    if (Room < 2)
        return CutToWidth(Tail, Width);
    const std::string Shown = CutToWidth(Title, Room);
    return Shown.empty() ? Tail : Shown + "  " + Tail;
}

TProgressBoard::TProgressBoard(const TTerminalText &Text, bool Live, bool Quiet, std::FILE *Out)
    : FText(Text), FLive(Live && !Quiet), FQuiet(Quiet), FOut(Out)
{
}

int TProgressBoard::Start(const std::string &Title)
{
    std::lock_guard Guard(FLock);
    const int Slot = FNextSlot++;
    FSlots[Slot] = TSlot{Title, 0, -1, std::chrono::steady_clock::now()};
    return Slot;
}

void TProgressBoard::Update(int Slot, std::int64_t Received, std::int64_t Total)
{
    std::lock_guard Guard(FLock);
    auto Found = FSlots.find(Slot);
    if (Found == FSlots.end())
        return;
    Found->second.Received = Received;
    Found->second.Total = Total;
}

void TProgressBoard::Finish(int Slot, const std::string &Line, bool Error)
{
    std::lock_guard Guard(FLock);
    FSlots.erase(Slot);
    if (Error || !FQuiet)
        Add(Line);
}

void TProgressBoard::Print(const std::string &Line)
{
    std::lock_guard Guard(FLock);
    if (!FQuiet)
        Add(Line);
}

void TProgressBoard::PrintError(const std::string &Line)
{
    std::lock_guard Guard(FLock);
    Add(Line);
}

void TProgressBoard::Add(const std::string &Line)
{
    if (FLive)
        FPending.push_back(Line);
    else
        Write(FText.Encode(VisibleText(Line)) + "\n");
}

void TProgressBoard::Redraw()
{
    std::lock_guard Guard(FLock);
    if (FLive)
        RedrawLocked();
}

void TProgressBoard::RedrawLocked()
{
    std::string Screen;
    // Back to the first progress line, and clear from there down.
    if (FDrawnLines > 0)
        Screen += "\x1b[" + std::to_string(FDrawnLines) + "F";
    Screen += "\x1b[J";
    for (const std::string &Line : FPending)
        Screen += FText.Encode(VisibleText(Line)) + "\n";
    FPending.clear();
    // One column spare, so a full line never wraps and moves the cursor down.
    const int Width = ColumnsOf(FOut) - 1;
    const auto Now = std::chrono::steady_clock::now();
    for (const auto &[Slot, State] : FSlots)
    {
        const double Seconds = std::chrono::duration<double>(Now - State.Started).count();
        Screen += FText.Encode(VisibleText(
                      ProgressLine(State.Title, State.Received, State.Total, Seconds, Width))) +
                  "\n";
    }
    FDrawnLines = static_cast<int>(FSlots.size());
    Write(Screen);
}

void TProgressBoard::Write(const std::string &Bytes)
{
    WriteText(FOut, Bytes);
    std::fflush(FOut);
}
