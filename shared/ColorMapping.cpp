/*
 * Converts packed RGB colours to hue, saturation and value and back. Channels are rounded to whole
 * numbers on the way, so a round trip can shift a hue: 255 at full saturation gives pure yellow,
 * which reads back as 256. The functions share no state and can be called in any order.
 */
#include "ColorMapping.h"

#include <cmath>

namespace
{
// Halves away from zero, as std::round does.
std::int32_t Rounded(double value)
{
    return static_cast<std::int32_t>(std::round(value));
}

bool InUnitRange(double value)
{
    // Written this way round so that NaN is out of range too.
    return value >= 0.0 && value <= 1.0;
}
} // namespace

std::int32_t IntMin(std::int32_t A, std::int32_t B)
{
    return B < A ? B : A;
}

std::int32_t IntMax(std::int32_t A, std::int32_t B)
{
    return A > B ? A : B;
}

void RGBToHSV(TColor Color, std::int32_t& Hue, double& Saturation, double& Value)
{
    const std::int32_t r = static_cast<std::int32_t>((Color >> 16) & 0xFF);
    const std::int32_t g = static_cast<std::int32_t>((Color >> 8) & 0xFF);
    const std::int32_t b = static_cast<std::int32_t>(Color & 0xFF);
    const std::int32_t mx = IntMax(IntMax(r, g), b);
    const std::int32_t mn = IntMin(IntMin(r, g), b);
    const std::int32_t d = mx - mn;

    Value = mx / 255.0;
    if (d > 0)
    {
        // The tests run red, green, blue, so a tie goes to the earlier channel: yellow (255, 255,
        // 0) takes the red branch and gives 256 * 255 / 255 = 256.
        if (r == mx)
            Hue = Rounded(256.0 * (g - b) / d);
        else if (g == mx)
            Hue = Rounded(256.0 * (b - r) / d + 512);
        else
            Hue = Rounded(256.0 * (r - g) / d + 1024);
        // Magenta towards red comes out negative.
        if (Hue < 0)
            Hue += 1536;
    }
    else
        Hue = 0;
    Saturation = mx > 0 ? static_cast<double>(d) / mx : 0.0;
}

TColor HSVToRGB(std::int32_t Hue, double Saturation, double Value)
{
    if (Hue < 0 || Hue > 1535 || !InUnitRange(Saturation) || !InUnitRange(Value))
        return 0;
    std::int32_t base[3] = {0, 0, 0};
    switch (Hue / 256)
    {
    case 0:
        base[0] = 255, base[1] = Hue, base[2] = 0;
        break;
    case 1:
        base[0] = 511 - Hue, base[1] = 255, base[2] = 0;
        break;
    case 2:
        base[0] = 0, base[1] = 255, base[2] = Hue - 512;
        break;
    case 3:
        base[0] = 0, base[1] = 1023 - Hue, base[2] = 255;
        break;
    case 4:
        base[0] = Hue - 1024, base[1] = 0, base[2] = 255;
        break;
    default:
        base[0] = 255, base[1] = 0, base[2] = 1535 - Hue;
        break;
    }
    TColor result = 0;
    for (const std::int32_t c : base)
    {
        // Saturation moves the channel towards white, then value scales it towards black.
        const std::int32_t channel = Rounded((255 - (255 - c) * Saturation) * Value);
        // Each channel is within 0..255 here, so multiplying by 256 makes room without a carry
        // between channels; red goes in first and ends up highest.
        result = result * 256 + static_cast<TColor>(channel);
    }
    return result;
}
