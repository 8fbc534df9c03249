// Progress lines of the terminal program's downloads, live or one per file.

#include "cli/ProgressBoard.h"

#include <QLocale>
#include <QStringList>

#include <sys/ioctl.h>
#include <unistd.h>

#include <cwchar>

namespace
{
int TerminalWidth(std::FILE *Out)
{
    winsize Size = {};
    if (ioctl(fileno(Out), TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0)
        return Size.ws_col;
    return 80;
}

QString DurationText(double Seconds)
{
    const auto Whole = static_cast<long long>(Seconds + 0.5);
    if (Whole >= 3600)
    {
        return QStringLiteral("%1:%2:%3")
            .arg(Whole / 3600)
            .arg(Whole / 60 % 60, 2, 10, QChar(u'0'))
            .arg(Whole % 60, 2, 10, QChar(u'0'));
    }
    return QStringLiteral("%1:%2").arg(Whole / 60).arg(Whole % 60, 2, 10, QChar(u'0'));
}

// The longest start of Text that fits Width columns, "…" included.
QString CutToWidth(const QString &Text, int Width)
{
    if (DisplayWidth(Text) <= Width)
        return Text;
    if (Width < 2)
        return {};
    QString Cut;
    int Used = 0;
    for (qsizetype I = 0; I < Text.size(); ++I)
    {
        qsizetype Length = Text.at(I).isHighSurrogate() && I + 1 < Text.size() ? 2 : 1;
        const QString Char = Text.mid(I, Length);
        const int Columns = DisplayWidth(Char);
        if (Used + Columns > Width - 1)
            break;
        Cut += Char;
        Used += Columns;
        I += Length - 1;
    }
    return Cut + QStringLiteral("…");
}
} // namespace

int DisplayWidth(const QString &Text)
{
    int Width = 0;
    for (char32_t Code : Text.toUcs4())
    {
        const int Columns = ::wcwidth(static_cast<wchar_t>(Code));
        Width += Columns < 0 ? 1 : Columns;
    }
    return Width;
}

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
    QStringList Figures;
    QString Size = SizeText(Received);
    if (Total > 0)
    {
        Size += QStringLiteral(" из %1  %2%")
                    .arg(SizeText(Total))
                    .arg(std::min<std::int64_t>(100, Received * 100 / Total));
    }
    Figures << Size;
    if (Seconds > 0.05)
    {
        const double Speed = static_cast<double>(Received) / Seconds;
        Figures << QStringLiteral("%1/с").arg(SizeText(static_cast<std::int64_t>(Speed)));
        if (Total > 0 && Speed > 0 && Received < Total)
        {
            Figures << QStringLiteral("осталось %1")
                           .arg(DurationText(static_cast<double>(Total - Received) / Speed));
        }
    }
    // The title keeps at least a few columns before the figures give way.
    constexpr int MinTitle = 8;
    QString Tail = Figures.join(QStringLiteral("  "));
    while (Figures.size() > 1 && DisplayWidth(Tail) + 2 + MinTitle > Width)
    {
        Figures.removeLast();
        Tail = Figures.join(QStringLiteral("  "));
    }
    const int Room = Width - DisplayWidth(Tail) - 2;
    if (Room < 2)
        return CutToWidth(Tail, Width);
    const QString Shown = CutToWidth(Title, Room);
    return Shown.isEmpty() ? Tail : Shown + QStringLiteral("  ") + Tail;
}

TProgressBoard::TProgressBoard(const TTerminalText &Text, bool Live, bool Quiet, std::FILE *Out)
    : FText(Text), FLive(Live && !Quiet), FQuiet(Quiet), FOut(Out)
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

void TProgressBoard::Finish(int Slot, const QString &Line, bool Error)
{
    std::lock_guard Guard(FLock);
    FSlots.erase(Slot);
    if (Error || !FQuiet)
        Add(Line);
}

void TProgressBoard::Print(const QString &Line)
{
    std::lock_guard Guard(FLock);
    if (!FQuiet)
        Add(Line);
}

void TProgressBoard::PrintError(const QString &Line)
{
    std::lock_guard Guard(FLock);
    Add(Line);
}

void TProgressBoard::Add(const QString &Line)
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
    for (const QString &Line : FPending)
        Screen += FText.Encode(VisibleText(Line)) + "\n";
    FPending.clear();
    // One column spare, so a full line never wraps and moves the cursor down.
    const int Width = TerminalWidth(FOut) - 1;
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
    std::fwrite(Bytes.data(), 1, Bytes.size(), FOut);
    std::fflush(FOut);
}
