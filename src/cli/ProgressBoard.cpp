// Progress lines of the terminal program's downloads, live or one per file.

#include "cli/ProgressBoard.h"

#include <QLocale>

#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
int TerminalWidth(std::FILE *Out)
{
    winsize Size = {};
    if (ioctl(fileno(Out), TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0)
        return Size.ws_col;
    return 80;
}
} // namespace

QString SizeText(std::int64_t Bytes)
{
    static const QLocale Russian(QLocale::Russian, QLocale::Russia);
    if (Bytes < 1024)
        return QStringLiteral("%1 Б").arg(Bytes);
    double Value = static_cast<double>(Bytes) / 1024.0;
    if (Value < 1024.0)
        return QStringLiteral("%1 КБ").arg(Russian.toString(Value, 'f', 1));
    Value /= 1024.0;
    if (Value < 1024.0)
        return QStringLiteral("%1 МБ").arg(Russian.toString(Value, 'f', 1));
    return QStringLiteral("%1 ГБ").arg(Russian.toString(Value / 1024.0, 'f', 1));
}

QString ProgressLine(const QString &Title, std::int64_t Received, std::int64_t Total,
                     double Seconds, int Width)
{
    QString Figures = SizeText(Received);
    if (Total > 0)
    {
        Figures += QStringLiteral(" из %1  %2%")
                       .arg(SizeText(Total))
                       .arg(std::min<std::int64_t>(100, Received * 100 / Total));
    }
    if (Seconds > 0.05)
    {
        Figures += QStringLiteral("  %1/с").arg(
            SizeText(static_cast<std::int64_t>(static_cast<double>(Received) / Seconds)));
    }
    const int Room = Width - static_cast<int>(Figures.size()) - 2;
    QString Shown = Title;
    if (Shown.size() > Room)
        Shown = Room > 3 ? Shown.left(Room - 3) + QStringLiteral("...") : QString();
    return Shown.isEmpty() ? Figures : Shown + QStringLiteral("  ") + Figures;
}

TProgressBoard::TProgressBoard(const TTerminalText &Text, bool Live, std::FILE *Out)
    : FText(Text), FLive(Live), FOut(Out)
{
}

int TProgressBoard::Start(const QString &Title)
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

void TProgressBoard::Finish(int Slot, const QString &Line)
{
    std::lock_guard Guard(FLock);
    FSlots.erase(Slot);
    if (FLive)
        FPending.push_back(Line);
    else
        Write(FText.Encode(Line) + "\n");
}

void TProgressBoard::Print(const QString &Line)
{
    std::lock_guard Guard(FLock);
    if (FLive)
        FPending.push_back(Line);
    else
        Write(FText.Encode(Line) + "\n");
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
    for (const QString &Line : FPending)
        Screen += FText.Encode(Line) + "\n";
    FPending.clear();
    // One column spare, so a full line never wraps and moves the cursor down.
    const int Width = TerminalWidth(FOut) - 1;
    const auto Now = std::chrono::steady_clock::now();
    for (const auto &[Slot, State] : FSlots)
    {
        const double Seconds = std::chrono::duration<double>(Now - State.Started).count();
        Screen +=
            FText.Encode(ProgressLine(State.Title, State.Received, State.Total, Seconds, Width)) +
            "\n";
    }
    FDrawnLines = static_cast<int>(FSlots.size());
    Write(Screen);
}

void TProgressBoard::Write(const std::string &Bytes)
{
    std::fwrite(Bytes.data(), 1, Bytes.size(), FOut);
    std::fflush(FOut);
}
