// Sizes and speeds in Russian figures.

#include "messages/ProgressText.h"

#include <cmath>
#include <cstddef>

namespace
{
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

std::string SpeedText(std::int64_t BytesPerSecond)
{
    return SizeText(BytesPerSecond) + "/с";
}
