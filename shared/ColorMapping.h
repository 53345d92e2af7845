#pragma once
// RGB colours and the hue, saturation and value in which the colour wheel and the value bar
// work. Hue runs 0..1535 in six sextants of 256 from red (0 red, 256 yellow, 512 green,
// 768 cyan, 1024 blue, 1280 magenta); saturation and value run 0..1.

#include "Types.h"

#include <cstdint>

// The smaller of the two (A when they are equal).
std::int32_t IntMin(std::int32_t A, std::int32_t B);
// The larger of the two (B when they are equal).
std::int32_t IntMax(std::int32_t A, std::int32_t B);

// Always writes all three. Only the RGB channels of Color count.
void RGBToHSV(TColor Color, std::int32_t& Hue, double& Saturation, double& Value);
// Black (0) for any input out of range.
TColor HSVToRGB(std::int32_t Hue, double Saturation, double Value);
