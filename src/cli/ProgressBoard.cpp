// Progress lines of the terminal program's downloads, live or one per file.

#include "cli/ProgressBoard.h"

#include "platform/Console.h"

#include <algorithm>
#include <cmath>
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

// One decimal, a comma before it and no-break spaces between thousands, as
// Russian writes numbers; a half rounds up. Value is a size over a power of
// 1024, so ten times it is exact.
std::string RussianDecimal(double Value)
{
    const long long Tenths = std::llround(Value * 10.0);
    const std::string Whole = std::to_string(Tenths / 10);
    std::string Text;
    for (std::size_t I = 0; I < Whole.size(); ++I)
    {
        if (I > 0 && (Whole.size() - I) % 3 == 0)
            Text += "\u00a0";
        Text += Whole[I];
    }
    return Text + "," + std::to_string(Tenths % 10);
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

std::string SizeText(std::int64_t Bytes)
{
    if (Bytes < 1024)
        return std::to_string(Bytes) + " Б";
    double Value = static_cast<double>(Bytes) / 1024.0;
    if (Value < 1024.0)
        return RussianDecimal(Value) + " КБ";
    Value /= 1024.0;
    if (Value < 1024.0)
        return RussianDecimal(Value) + " МБ";
    return RussianDecimal(Value / 1024.0) + " ГБ";
}

std::string ProgressLine(const std::string &Title, std::int64_t Received, std::int64_t Total,
                         double Seconds, int Width)
{
    std::vector<std::string> Figures;
    std::string Size = SizeText(Received);
    if (Total > 0)
    {
        Size += " из " + SizeText(Total) + "  " +
                std::to_string(std::min<std::int64_t>(100, Received * 100 / Total)) + "%";
    }
    Figures.push_back(Size);
    if (Seconds > 0.05)
    {
        const double Speed = static_cast<double>(Received) / Seconds;
        Figures.push_back(SizeText(static_cast<std::int64_t>(Speed)) + "/с");
        if (Total > 0 && Speed > 0 && Received < Total)
            Figures.push_back("осталось " +
                              DurationText(static_cast<double>(Total - Received) / Speed));
    }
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
