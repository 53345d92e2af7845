// Conversions between RGB colours and hue, saturation and value.

#include "ColorMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
// Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7. Nothing is masked, so an
// argument outside 0 to 255 would spill into its neighbour.
constexpr TColor Rgb(int r, int g, int b)
{
    return static_cast<TColor>(r << 16 | g << 8 | b);
}

struct THsv
{
    std::int32_t Hue;
    double Saturation;
    double Value;
};

THsv ToHsv(TColor color)
{
    // No row in these tests expects -1, so an output that RGBToHSV left unwritten shows up as a
    // mismatch.
    THsv hsv{-1, -1, -1};
    RGBToHSV(color, hsv.Hue, hsv.Saturation, hsv.Value);
    return hsv;
}
} // namespace

TEST(ColorMapping, IntMinAndIntMaxPickTheirSideOnTies)
{
    EXPECT_EQ(IntMin(3, -7), -7);
    EXPECT_EQ(IntMin(-7, 3), -7);
    EXPECT_EQ(IntMax(3, -7), 3);
    EXPECT_EQ(IntMax(-7, 3), 3);
    EXPECT_EQ(IntMin(5, 5), 5);
    // Comparing through the difference 0 - min would overflow; this pair catches that.
    EXPECT_EQ(IntMax(std::numeric_limits<std::int32_t>::min(), 0), 0);
}

TEST(ColorMapping, RGBToHSVGivesTheHueOfEachSextantAndRoundsHalvesAwayFromZero)
{
    struct TRow
    {
        TColor Color;
        std::int32_t Hue;
        double Saturation;
        double Value;
    };
    // A sextant is 256 hue steps, so a full turn is 1536. For (200, 100, 50) the spread is 150 and
    // the middle channel lies 50 above the smallest: 50 / 150 * 256 = 85.33, which gives 85.
    for (const TRow& row : {
             TRow{0xFFFFFF, 0, 0.0, 1.0},
             TRow{0x000000, 0, 0.0, 0.0},
             TRow{0x808080, 0, 0.0, 128 / 255.0},
             TRow{Rgb(255, 0, 0), 0, 1.0, 1.0},
             TRow{Rgb(255, 255, 0), 256, 1.0, 1.0},
             TRow{Rgb(0, 255, 0), 512, 1.0, 1.0},
             TRow{Rgb(0, 255, 255), 768, 1.0, 1.0},
             TRow{Rgb(0, 0, 255), 1024, 1.0, 1.0},
             TRow{Rgb(255, 0, 255), 1280, 1.0, 1.0},
             // -128.50... rounds to -129, then 1536 is added.
             TRow{Rgb(255, 0, 128), 1407, 1.0, 1.0},
             // 128.50... rounds to 129.
             TRow{Rgb(255, 128, 0), 129, 1.0, 1.0},
             TRow{Rgb(200, 100, 50), 85, 150 / 200.0, 200 / 255.0},
         })
    {
        const THsv hsv = ToHsv(row.Color);
        EXPECT_EQ(hsv.Hue, row.Hue) << std::hex << row.Color;
        EXPECT_DOUBLE_EQ(hsv.Saturation, row.Saturation) << std::hex << row.Color;
        EXPECT_DOUBLE_EQ(hsv.Value, row.Value) << std::hex << row.Color;
    }
}

TEST(ColorMapping, RGBToHSVReadsOnlyTheRGBChannels)
{
    // The top byte 0xAB must have no effect: the expected values are those of pure green.
    const THsv hsv = ToHsv(0xAB00FF00);
    EXPECT_EQ(hsv.Hue, 512);
    EXPECT_DOUBLE_EQ(hsv.Saturation, 1.0);
    EXPECT_DOUBLE_EQ(hsv.Value, 1.0);
}

TEST(ColorMapping, HSVToRGBCases)
{
    // NaN fails both x < 0 and x > 1, so a range check written that way would let it through; the
    // last two rows guard against this.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct TRow
    {
        std::int32_t Hue;
        double Saturation;
        double Value;
        TColor Color;
    };
    // Within a sextant the hue offset counts in 255ths: 129 gives green 129, and both 255 and 256
    // give full yellow. For 1407 the offset is 1407 - 1280 = 127, so blue is 255 - 127 = 128.
    for (const TRow& row : {
             TRow{0, 0.0, 1.0, 0xFFFFFF},
             TRow{700, 0.3, 0.0, 0x000000},
             TRow{255, 1.0, 1.0, Rgb(255, 255, 0)},
             TRow{256, 1.0, 1.0, Rgb(255, 255, 0)},
             TRow{1535, 1.0, 1.0, Rgb(255, 0, 0)},
             TRow{1407, 1.0, 1.0, Rgb(255, 0, 128)},
             TRow{129, 1.0, 1.0, Rgb(255, 129, 0)},
             // 127.5 rounds up.
             TRow{0, 0.5, 1.0, Rgb(255, 128, 128)},
             TRow{0, 0.0, 128 / 255.0, 0x808080},
             TRow{1024, 1.0, 0.5, Rgb(0, 0, 128)},
             // Out of range in any argument: black.
             TRow{1536, 1.0, 1.0, 0},
             TRow{-1, 1.0, 1.0, 0},
             TRow{0, 1.0000001, 1.0, 0},
             TRow{0, -0.0000001, 1.0, 0},
             TRow{0, 1.0, 1.0000001, 0},
             TRow{0, 1.0, -0.0000001, 0},
             TRow{0, nan, 1.0, 0},
             TRow{0, 1.0, nan, 0},
         })
        EXPECT_EQ(HSVToRGB(row.Hue, row.Saturation, row.Value), row.Color)
            << row.Hue << " " << row.Saturation << " " << row.Value;
}

// Hue has 256 steps a sextant where a channel has 255, so the middle channel may come back
// one off; the largest and smallest channels always come back exactly.
TEST(ColorMapping, EveryRGBColourComesBackAtMostOneOffInTheMiddleChannel)
{
    int inexact = 0;
    for (TColor color = 0; color <= 0xFFFFFF; ++color)
    {
        std::int32_t hue = 0;
        double saturation = 0;
        double value = 0;
        RGBToHSV(color, hue, saturation, value);
        const TColor back = HSVToRGB(hue, saturation, value);
        if (back == color)
            continue;
        // (255, 128, 0) is one such colour: its hue is 129, which converts back to (255, 129, 0).
        ++inexact;
        int channels[3] = {static_cast<int>(color >> 16), static_cast<int>((color >> 8) & 0xFF),
                           static_cast<int>(color & 0xFF)};
        // The red shift has no mask, so stray bits above the colour would count as a wrong red.
        const int backs[3] = {static_cast<int>(back >> 16), static_cast<int>((back >> 8) & 0xFF),
                              static_cast<int>(back & 0xFF)};
        const int high = std::max({channels[0], channels[1], channels[2]});
        const int low = std::min({channels[0], channels[1], channels[2]});
        for (int i = 0; i < 3; ++i)
        {
            if (channels[i] == backs[i])
                continue;
            // A channel that ties with the largest or smallest is not a middle one, so colours
            // with two equal channels must come back exactly.
            const bool middle = channels[i] != high && channels[i] != low;
            if (!middle || std::abs(channels[i] - backs[i]) > 1)
            {
                ADD_FAILURE() << std::hex << color << " came back as " << back;
                // Stops at the first bad colour; otherwise a broken conversion could report
                // millions of failures.
                return;
            }
        }
    }
    EXPECT_GT(inexact, 0) << "the hue scale cannot be an exact inverse";
}

TEST(ColorMapping, BlackWhiteGreysAndPureColoursComeBackExactly)
{
    // A grey has saturation 0, so only the value, grey / 255, has to survive the way back.
    for (int grey = 0; grey <= 255; ++grey)
    {
        const TColor color = Rgb(grey, grey, grey);
        const THsv hsv = ToHsv(color);
        EXPECT_EQ(HSVToRGB(hsv.Hue, hsv.Saturation, hsv.Value), color) << grey;
    }
    // These sit on the sextant borders, at hues 0, 256, 512, 768, 1024 and 1280, where the offset
    // within the sextant is 0.
    for (const TColor color : {Rgb(255, 0, 0), Rgb(255, 255, 0), Rgb(0, 255, 0), Rgb(0, 255, 255),
                               Rgb(0, 0, 255), Rgb(255, 0, 255)})
    {
        const THsv hsv = ToHsv(color);
        EXPECT_EQ(HSVToRGB(hsv.Hue, hsv.Saturation, hsv.Value), color) << std::hex << color;
    }
}
