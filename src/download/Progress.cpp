// The figures shown of a download's progress, in both programs.

#include "download/Progress.h"

#include <algorithm>

TProgressFigures ProgressFigures(std::int64_t Received, std::int64_t Total, double Seconds)
{
    TProgressFigures Figures;
    Figures.Received = Received;
    Figures.Total = Total > 0 ? Total : -1;
    if (Figures.Total > 0)
        Figures.Percent =
            static_cast<int>(std::clamp<std::int64_t>(Received * 100 / Figures.Total, 0, 100));
    // Too soon, a mean speed is noise.
    if (Seconds > 0.05)
    {
        const double Speed = static_cast<double>(Received) / Seconds;
        Figures.BytesPerSecond = static_cast<std::int64_t>(Speed);
        if (Figures.Total > 0 && Speed > 0 && Received < Figures.Total)
            Figures.SecondsLeft = static_cast<double>(Figures.Total - Received) / Speed;
    }
    return Figures;
}
