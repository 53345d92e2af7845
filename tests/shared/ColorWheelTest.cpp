// The colour wheel and the value bar: their geometry as plain functions, then the real
// controls on a shown form with their pixels read back, and the mouse through their windows.

#include "ColorWheel.h"
#include "ColorMapping.h"

#include "ClassRegistry.h"
#include "TApplication.h"
#include "TForm.h"
#include "TestSupport.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace
{
// Differs from the wheel's colours at the probed pixels and from its own inverse, 0xCC9966, so a
// pixel check can tell background, wheel and cross apart.
constexpr TColor Background = 0x336699;
constexpr TColor Red = 0xFF0000;
constexpr TColor Blue = 0x0000FF;

struct TPick
{
    std::int32_t Hue;
    double Saturation;
};

// x and y count from the corner of the drawing area, not of the control: control pixel (50, 50) is
// (45, 45) here, because the margin of 5 is already taken off. y grows upwards, as the hues in the
// tests show.
TPick PickOnDefaultWheel(double x, double y, int whiteAreaPercent = 10)
{
    TPick pick{-1, -1};
    WheelHueSatAt(WheelArea(100, 100, 5), whiteAreaPercent, x, y, pick.Hue, pick.Saturation);
    return pick;
}
} // namespace

// --- Geometry -----------------------------------------------------------------------------

TEST(ColorWheelGeometry, DefaultWheelPicksByDirectionFromTheCentre)
{
    // Drawing area 90 x 90, centre (45, 45) = control pixel (50, 50).
    struct TRow
    {
        double X;
        double Y;
        std::int32_t Hue;
        double Saturation;
    };
    // A quarter turn is 384 hue steps, counted from the right towards the top. The centre has no
    // direction of its own and gives the same hue as straight down, 1152, with saturation 0.
    for (const TRow& row : {TRow{90, 45, 0, 1.0}, TRow{45, 90, 384, 1.0}, TRow{0, 45, 768, 1.0},
                            TRow{45, 0, 1152, 1.0}, TRow{45, 45, 1152, 0.0}})
    {
        const TPick pick = PickOnDefaultWheel(row.X, row.Y);
        EXPECT_EQ(pick.Hue, row.Hue) << row.X << ", " << row.Y;
        EXPECT_NEAR(pick.Saturation, row.Saturation, 1e-12) << row.X << ", " << row.Y;
    }
    // The control's top-right corner pixel, less the margin: outside the ellipse.
    const TPick corner = PickOnDefaultWheel(94, 94);
    // Both offsets are 94 - 45 = 49, an eighth of a turn: 1536 / 8 = 192. The saturation is not
    // limited here; the control does that when it handles the mouse.
    EXPECT_EQ(corner.Hue, 192);
    EXPECT_GT(corner.Saturation, 1.0);
}

TEST(ColorWheelGeometry, TheWhiteCentreHasSaturationZero)
{
    // With 10 percent the white centre has 1/11 of the radius.
    EXPECT_EQ(PickOnDefaultWheel(45 + 45.0 / 11 - 0.01, 45).Saturation, 0.0);
    // The white radius is 45 / 11 = 4.09 pixels, so the two probes lie 0.01 to either side of its
    // edge.
    EXPECT_GT(PickOnDefaultWheel(45 + 45.0 / 11 + 0.01, 45).Saturation, 0.0);
    // Without a white centre the saturation is the distance from the centre.
    EXPECT_DOUBLE_EQ(PickOnDefaultWheel(45 + 18, 45, 0).Saturation, 0.4);
    // The percentage is held between 0 and 50.
    EXPECT_EQ(ClampWhiteAreaPercent(60), 50);
    EXPECT_EQ(ClampWhiteAreaPercent(-5), 0);
    EXPECT_EQ(ClampWhiteAreaPercent(33), 33);
}

TEST(ColorWheelGeometry, HueIsNever1536OnWheelsOfAnySize)
{
    // Starts at 2 because that is the smallest drawing area with a wheel.
    for (int size = 2; size <= 600; ++size)
    {
        const TWheelArea area{size, size};
        // Just below the positive x axis, where the angle comes closest to a full turn.
        for (const int x : {area.DrawWidth - 1, area.DrawWidth, area.DrawWidth * 4})
        {
            std::int32_t hue = -1;
            double saturation = 0;
            // An angle just short of a full turn can round up to 1536, which HSVToRGB turns into
            // black. The result has to wrap to 0 instead.
            WheelHueSatAt(area, 10, x, area.CenterY() - 1, hue, saturation);
            ASSERT_GE(hue, 0) << size;
            ASSERT_LE(hue, 1535) << size;
        }
        std::int32_t hue = -1;
        double saturation = 0;
        // A millionth of a millionth of a degree is too coarse to describe this: the angle is
        // about 1e-15 radians below the axis, and it must give 0, not 1535 or 1536.
        WheelHueSatAt(area, 10, area.CenterX() + 1e6, area.CenterY() - 1e-9, hue, saturation);
        ASSERT_EQ(hue, 0) << size;
    }
}

TEST(ColorWheelGeometry, AnAreaOfOnePixelOrLessHasNoWheel)
{
    // The margin comes off both sides: 11 - 2 * 5 = 1 leaves no wheel, while 12 leaves 2 pixels
    // and has one. With a margin of -3, a width of 100 becomes 106.
    EXPECT_FALSE(WheelArea(11, 100, 5).HasWheel());
    EXPECT_FALSE(WheelArea(100, 11, 5).HasWheel());
    EXPECT_FALSE(WheelArea(10, 10, 5).HasWheel());
    EXPECT_TRUE(WheelArea(12, 12, 5).HasWheel());
    // A negative margin widens the area.
    EXPECT_EQ(WheelArea(100, 80, -3).DrawWidth, 106);
}

TEST(ColorWheelGeometry, TheCrossStandsOnTheCentreOrOnTheRim)
{
    // Unlike the picking function, this one works in control pixels: the centre is 5 + 45 = 50 and
    // the right rim 50 + 45 = 95. With saturation 0 the hue does not matter.
    EXPECT_EQ(WheelMarkerAt(100, 100, 5, 700, 0.0, 10), (TPoint{50, 50}));
    EXPECT_EQ(WheelMarkerAt(100, 100, 5, 0, 1.0, 10), (TPoint{95, 50}));
    EXPECT_EQ(WheelMarkerAt(100, 100, 5, 768, 1.0, 10), (TPoint{5, 50}));
    EXPECT_EQ(WheelMarkerAt(100, 100, 5, 384, 1.0, 10), (TPoint{50, 95}));
    // Any saturation above zero puts it at least the white centre's width out.
    EXPECT_EQ(WheelMarkerAt(100, 100, 5, 0, 0.001, 10).X, 55);
}

TEST(ValueBarGeometry, RowsGiveValuesFromBottomToTop)
{
    // Height 100 with margins of 5 leaves rows 5 to 94, which is 90 rows and 89 steps. Row 50 is
    // therefore 45 / 89, and rows in the margins or beyond are held at 0 or 1.
    EXPECT_DOUBLE_EQ(BarValueAtY(100, 5, 5), 0.0);
    EXPECT_DOUBLE_EQ(BarValueAtY(100, 5, 94), 1.0);
    EXPECT_DOUBLE_EQ(BarValueAtY(100, 5, 50), 45.0 / 89);
    EXPECT_DOUBLE_EQ(BarValueAtY(100, 5, 2), 0.0);
    EXPECT_DOUBLE_EQ(BarValueAtY(100, 5, 97), 1.0);
    EXPECT_DOUBLE_EQ(BarValueAtY(100, 5, -500), 0.0);
    // One gradient row: rows above it give 1, the rest 0.
    EXPECT_DOUBLE_EQ(BarValueAtY(11, 5, 6), 1.0);
    // With a single gradient row there are 0 steps to divide by, so this height needs a case of
    // its own.
    EXPECT_DOUBLE_EQ(BarValueAtY(11, 5, 5), 0.0);
    EXPECT_DOUBLE_EQ(BarValueAtY(11, 5, 0), 0.0);
}

TEST(ValueBarGeometry, TheBandIsCentredOnTheValuesRow)
{
    // The row is 5 + 89 * value, rounded. The value is not held to 1: 1.5 gives 5 + 133.5 = 138.5,
    // which rounds to 139, a row above the control.
    EXPECT_EQ(BarMarkerRow(100, 5, 0.0), 5);
    EXPECT_EQ(BarMarkerRow(100, 5, 1.0), 94);
    // 49.5 rounds up.
    EXPECT_EQ(BarMarkerRow(100, 5, 0.5), 50);
    EXPECT_EQ(BarMarkerRow(100, 5, 1.5), 139);
    // Values no one should set still give a row.
    EXPECT_EQ(BarMarkerRow(100, 5, std::numeric_limits<double>::quiet_NaN()), 5);
    // Converting a double that does not fit an int is undefined in C++, so huge values have to be
    // limited before the conversion.
    EXPECT_EQ(BarMarkerRow(100, 5, 1e300), 1000000000);
}

// --- The controls on a shown form --------------------------------------------------------

namespace
{
// Takes logical pixels with y growing upwards, so row 0 is the bottom row of the control.
TColor Pixel(TCustomControl& control, int x, int y)
{
    return control.GetCanvas()->GetPixel(x, y);
}

// The device pixels of a control's picture.
QImage Picture(TCustomControl& control)
{
    control.GetCanvas()->GetWidth();
    // The deep copy keeps a saved picture unchanged while the control paints on, which the before
    // and after comparisons depend on.
    return control.GetCanvas()->Image()->copy();
}

// Update paints the invalidated control at once, so a test can read the pixels on its next line.
void RepaintAll(TCustomControl& control)
{
    control.Invalidate();
    control.Update();
}

// A form with a 100 x 100 wheel linked to a 100 x 100 bar, both already painted when the
// constructor ends. The change handlers capture this, so the object must stay where it was built.
// Tests that count changes set the counters to 0 first.
struct TColourControls
{
    TForm Form{nullptr};
    TColorWheel* Wheel = nullptr;
    TValueBar* Bar = nullptr;
    int WheelChanges = 0;
    int BarChanges = 0;

    TColourControls()
    {
        // Runs for each fixture and again in the registration test, so it has to bear repeated
        // calls in one process.
        ColorWheelInitialization();
        Form.SetWindowPos(100, 100, 300, 200);
        Form.SetColor(Background);
        Wheel = new TColorWheel(&Form);
        Wheel->SetWindowPos(10, 10, 100, 100);
        Wheel->SetParent(&Form);
        Bar = new TValueBar(&Form);
        Bar->SetWindowPos(150, 10, 100, 100);
        Bar->SetParent(&Form);
        // With dithering on, the bar reports the exact colour instead of the nearest solid one, so
        // tests can compare it with HSVToRGB.
        Bar->SetDither(true);
        Wheel->SetValueBar(Bar);
        // Attached after the link is made, so reports caused by linking are not counted.
        Wheel->OnChange = [this](TObject*) { ++WheelChanges; };
        Bar->OnChange = [this](TObject*) { ++BarChanges; };
        Form.Show();
        // An ASSERT cannot stand here, because it returns from the function, which gtest does not
        // allow in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.Widget()->window()));
        // Handles the events that showing the form has queued before the two explicit repaints.
        Application->ProcessMessages();
        RepaintAll(*Wheel);
        RepaintAll(*Bar);
    }
};

// Just inside the rim the saturation may be a little below 1, so green and blue may reach 15.
bool IsReddish(TColor color)
{
    return (color >> 16) == 0xFF && ((color >> 8) & 0xFF) < 16 && (color & 0xFF) < 16;
}
} // namespace

TEST(TColorWheel, StartsWithItsDefaultsAndRegistersForFormLoading)
{
    TColorWheel wheel(nullptr);
    EXPECT_EQ(wheel.GetName(), "ColorWheel");
    EXPECT_EQ(wheel.GetWidth(), 100);
    EXPECT_EQ(wheel.GetHeight(), 100);
    EXPECT_EQ(wheel.GetMarginWidth(), 5);
    EXPECT_EQ(wheel.GetCursorSize(), 5);
    EXPECT_EQ(wheel.GetWhiteAreaPercent(), 10);
    EXPECT_TRUE(wheel.GetParentColor());
    EXPECT_FALSE(wheel.AcceptsChildren());
    EXPECT_FALSE(wheel.GetTabStop()) << "the wheel takes no focus";
    EXPECT_EQ(wheel.GetValueBar(), nullptr);
    // Goes through the same limits as ClampWhiteAreaPercent: 60 becomes 50 and -5 becomes 0.
    wheel.SetWhiteAreaPercent(60);
    EXPECT_EQ(wheel.GetWhiteAreaPercent(), 50);
    wheel.SetWhiteAreaPercent(-5);
    EXPECT_EQ(wheel.GetWhiteAreaPercent(), 0);
    wheel.SetMarginWidth(-7);
    EXPECT_EQ(wheel.GetMarginWidth(), -7) << "not clamped";

    TValueBar bar(nullptr);
    EXPECT_EQ(bar.GetName(), "ValueBar");
    EXPECT_EQ(bar.GetMarginWidth(), 5);
    EXPECT_EQ(bar.GetCursorHeight(), 10);
    EXPECT_FALSE(bar.GetDither());
    EXPECT_EQ(bar.GetValue(), 0.0);
    // The bar is stricter than the wheel: its band height is at least 3 and its margin at least 0.
    bar.SetCursorHeight(2);
    EXPECT_EQ(bar.GetCursorHeight(), 3);
    bar.SetMarginWidth(-4);
    EXPECT_EQ(bar.GetMarginWidth(), 0);

    ColorWheelInitialization();
    for (const char* name : {"TColorWheel", "TValueBar"})
    {
        const TClassInfo* info = FindClass(name);
        // Fatal, because the checks below use the pointer.
        ASSERT_NE(info, nullptr) << name;
        for (const char* property : {"Color", "ParentColor", "ZOrder", "MarginWidth"})
            EXPECT_NE(info->FindProperty(property), nullptr) << name << "." << property;
        EXPECT_NE(info->FindEvent("OnChange"), nullptr) << name;
        const TPaletteBitmap* bitmap = info->PaletteBitmap();
        ASSERT_NE(bitmap, nullptr) << name;
        for (const char* row : *bitmap)
        {
            ASSERT_EQ(std::strlen(row), 24u) << name;
            // The cast matters: isxdigit is undefined for a negative char.
            for (const char* c = row; *c; ++c)
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(*c))) << name;
        }
    }
    // Compares addresses: the two classes must not share one bitmap.
    EXPECT_NE(FindClass("TColorWheel")->PaletteBitmap(), FindClass("TValueBar")->PaletteBitmap());
}

TEST(TColorWheel, PaintsAWhiteCentreARedRightRimAndBackgroundCorners)
{
    TColourControls f;
    // The cross away to the lower left.
    f.Wheel->SetSelectedColor(Blue);
    // Blue has hue 1024, two thirds of a turn, which puts the cross near (28, 11), clear of the
    // pixels read below.
    TColorWheel& wheel = *f.Wheel;
    EXPECT_EQ(Pixel(wheel, 50, 50), clWhite);
    EXPECT_TRUE(IsReddish(Pixel(wheel, 94, 50))) << std::hex << Pixel(wheel, 94, 50);
    // Hue 768 keeps green and blue at 255, while red only nears 0 because this pixel lies just
    // inside the rim.
    const TColor left = Pixel(wheel, 6, 50);
    EXPECT_EQ(left & 0xFFFF, 0xFFFFu) << "the left rim is cyan";
    EXPECT_LT(left >> 16, 16u);
    // (8, 92) is inside the drawing area but about 59 pixels from the centre, beyond the radius of
    // 45.
    for (const TPoint corner : {TPoint{0, 0}, TPoint{99, 99}, TPoint{8, 92}, TPoint{99, 0}})
        EXPECT_EQ(Pixel(wheel, corner.X, corner.Y), Background) << corner.X << ", " << corner.Y;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Pixel(wheel, i, 50), Background) << "margin";
}

TEST(TColorWheel, TheCrossInvertsAndMovingItMatchesAFullRepaint)
{
    TColourControls f;
    TColorWheel& wheel = *f.Wheel;
    f.Wheel->SetSelectedColor(Red);
    // The cross stands on the right rim, its arms inverted; where the two arms cross they
    // invert each other back.
    EXPECT_EQ(Pixel(wheel, 98, 50), ~Background & 0xFFFFFF);
    // The cross stands at (95, 50), the first column of the right margin, so its upper arm inverts
    // plain background. The mask drops the top byte that ~ sets.
    EXPECT_EQ(Pixel(wheel, 95, 53), ~Background & 0xFFFFFF);
    EXPECT_EQ(Pixel(wheel, 95, 50), Background);
    const QImage atRed = Picture(wheel);

    f.Wheel->SetSelectedColor(Blue);
    EXPECT_NE(Picture(wheel), atRed);
    // The old arm is gone because inverting it a second time restores what was under it.
    EXPECT_EQ(Pixel(wheel, 98, 50), Background);
    const QImage moved = Picture(wheel);
    RepaintAll(wheel);
    EXPECT_EQ(Picture(wheel), moved) << "inverting away and in leaves what a repaint paints";

    // Drawn twice, the same cross leaves the canvas as it was.
    f.Wheel->SetSelectedColor(Red);
    EXPECT_EQ(Picture(wheel), atRed);
    // Setting the size it already has must leave exactly one cross: a single extra inversion would
    // erase it.
    f.Wheel->SetCursorSize(5);
    EXPECT_EQ(Picture(wheel), atRed);
}

TEST(TColorWheel, APartialRepaintLeavesOneCross)
{
    TColourControls f;
    TColorWheel& wheel = *f.Wheel;
    f.Wheel->SetSelectedColor(0x00FF00);
    const QImage whole = Picture(wheel);
    const TPoint at = WheelMarkerAt(100, 100, 5, wheel.GetHue(), wheel.GetSaturation(), 10);
    // The rectangle cuts through the cross. Pixels outside it still hold the old arms, so
    // inverting there again would erase them, and leaving out the arms inside would leave a gap.
    wheel.InvalidateRect(TRect{at.X - 2, at.Y - 8, at.X + 9, at.Y + 1});
    wheel.Update();
    EXPECT_EQ(Picture(wheel), whole);
}

TEST(TColorWheel, ANewCursorSizeRemovesTheOldCrossWithItsOwnSize)
{
    TColourControls f;
    TColorWheel& wheel = *f.Wheel;
    f.Wheel->SetSelectedColor(Blue);
    // The old cross has to be undone with size 5 before the new one is drawn with 100. Undoing it
    // with the new size would invert pixels that had no cross on them.
    wheel.SetCursorSize(100);
    const QImage big = Picture(wheel);
    RepaintAll(wheel);
    EXPECT_EQ(Picture(wheel), big);
    // Arms that long reach the control's edges.
    const TPoint at = WheelMarkerAt(100, 100, 5, wheel.GetHue(), wheel.GetSaturation(), 10);
    EXPECT_EQ(Pixel(wheel, 99, at.Y), ~Background & 0xFFFFFF);
    EXPECT_EQ(Pixel(wheel, 0, at.Y), ~Background & 0xFFFFFF);
}

TEST(TColorWheel, SetSelectedColorPassesHueSaturationAndValueToTheBar)
{
    TColourControls f;
    // Drops whatever was counted while the fixture was set up.
    f.BarChanges = 0;
    f.WheelChanges = 0;
    f.Wheel->SetSelectedColor(0x808080);
    EXPECT_EQ(f.BarChanges, 2) << "once for hue and saturation, once for the value";
    EXPECT_EQ(f.WheelChanges, 1);
    EXPECT_DOUBLE_EQ(f.Bar->GetValue(), 128 / 255.0);
    EXPECT_EQ(f.Bar->GetSelectedColor(), 0x808080u);
    // Grey has saturation 0, so the cross goes to the centre.
    EXPECT_EQ(WheelMarkerAt(100, 100, 5, f.Wheel->GetHue(), f.Wheel->GetSaturation(), 10),
              (TPoint{50, 50}));

    // Hue 129 passes to the bar through the RGB colour (255, 129, 0).
    f.Wheel->SetSelectedColor(0xFF8000);
    EXPECT_EQ(f.Wheel->GetHue(), 129);
    // Green 129 gives 129 / 255 * 256 = 129.5, which rounds to 130. The wheel keeps its own 129,
    // so the two hues may differ by one.
    EXPECT_EQ(f.Bar->GetHue(), 130);
    EXPECT_DOUBLE_EQ(f.Bar->GetSaturation(), 1.0);
    EXPECT_DOUBLE_EQ(f.Bar->GetValue(), 1.0);
}

TEST(TColorWheel, DesignStateDrawsOnlyTheOutlines)
{
    TColourControls f;
    TColorWheel& wheel = *f.Wheel;
    wheel.SetDesigning(true);
    RepaintAll(wheel);
    // The pen colour is resolved to plain RGB first, since that is what Pixel is compared with.
    const TColor pen = ColorToRGB(wheel.GetPenColor());
    EXPECT_EQ(Pixel(wheel, 0, 0), pen) << "dashed outline, starting with a dash";
    EXPECT_EQ(Pixel(wheel, 50, 50), Background) << "no wheel pixels";
    EXPECT_EQ(Pixel(wheel, 94, 50), Background);
    EXPECT_EQ(Pixel(wheel, 96, 50), pen) << "the ellipse's radius is 46";
}

TEST(TColorWheel, TinyWheelsShowOnlyTheirBackgroundAndIgnoreClicks)
{
    TColourControls f;
    TColorWheel& wheel = *f.Wheel;
    // The drawing areas are 1, 0, -2 and -9 pixels wide, none of which has a wheel.
    for (const int size : {11, 10, 8, 1})
    {
        wheel.SetWindowPos(10, 10, size, size);
        // With a colour selected, the pixel loop also shows that no cross is drawn.
        wheel.SetSelectedColor(Red);
        RepaintAll(wheel);
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                ASSERT_EQ(Pixel(wheel, x, y), Background) << size << ": " << x << ", " << y;
        f.WheelChanges = 0;
        // Presses the top left corner. A pick there would raise the count, and on the larger sizes
        // it would also move the hue away from 0.
        MousePress(&wheel, 0, size - 1);
        MouseRelease(&wheel, 0, size - 1);
        EXPECT_EQ(f.WheelChanges, 0) << size;
        EXPECT_EQ(wheel.GetHue(), 0);
    }
}

TEST(TColorWheel, DestroyingTheBarUnlinksItAndPicksGoOn)
{
    {
        TColourControls f;
        // The wheel has to clear its link when the bar goes, or the next SetSelectedColor would
        // call into a destroyed object. f.Bar itself still holds the old address and is not used
        // again.
        delete f.Bar;
        EXPECT_EQ(f.Wheel->GetValueBar(), nullptr);
        f.WheelChanges = 0;
        f.Wheel->SetSelectedColor(Red);
        EXPECT_EQ(f.WheelChanges, 1);
    }
    {
        // The other way round: the bar outlives the wheel and tells no one.
        TColourControls f;
        f.BarChanges = 0;
        delete f.Wheel;
        f.Bar->SetValue(0.25);
        EXPECT_EQ(f.BarChanges, 1);
        // Both controls are now gone before their form, which must not delete them a second time.
        delete f.Bar;
    }
}

TEST(TValueBar, TheBandHasARaisedFrameAndTheSelectedColour)
{
    TColourControls f;
    TValueBar& bar = *f.Bar;
    f.Wheel->SetSelectedColor(0x2060C0);
    // Value 0.5 stands on row 50. A band height of 10 gives h = 5, hence rows 45 to 55.
    bar.SetValue(0.5);
    // The new gradient is painted after the current event.
    bar.Update();
    const TColor light = ColorToRGB(clBtnHighlight);
    const TColor dark = ColorToRGB(clBtnShadow);
    // If the two frame colours were equal, the edge checks below would prove nothing.
    ASSERT_NE(light, dark);
    // Rows 45..55: 2h + 1 rows across the whole width.
    EXPECT_EQ(Pixel(bar, 50, 55), light) << "top";
    EXPECT_EQ(Pixel(bar, 0, 55), light);
    // Corners show the drawing order: the right edge overwrites the top one, and the left edge
    // overwrites the bottom one.
    EXPECT_EQ(Pixel(bar, 99, 55), dark) << "the right edge is drawn last";
    EXPECT_EQ(Pixel(bar, 50, 45), dark) << "bottom";
    EXPECT_EQ(Pixel(bar, 0, 45), light) << "the left edge comes after the bottom";
    EXPECT_EQ(Pixel(bar, 0, 50), light);
    EXPECT_EQ(Pixel(bar, 99, 50), dark);
    // Columns 1, 3 and 98 lie in the side margins: the band covers these too, unlike the gradient.
    for (const int x : {1, 3, 50, 98})
        EXPECT_EQ(Pixel(bar, x, 50), bar.GetSelectedColor()) << x;
    // The hue comes from the bar and not from the wheel, because the two may differ by a step.
    const TColor expected = HSVToRGB(bar.GetHue(), bar.GetSaturation(), 0.5);
    EXPECT_EQ(bar.GetSelectedColor(), expected) << "dithered: the exact colour";
    // Outside the band: the gradient and the margins.
    EXPECT_EQ(Pixel(bar, 50, 56), HSVToRGB(bar.GetHue(), bar.GetSaturation(), bar.ValueAtY(56)));
    EXPECT_EQ(Pixel(bar, 50, 94), HSVToRGB(bar.GetHue(), bar.GetSaturation(), 1.0));
    EXPECT_EQ(Pixel(bar, 50, 5), 0u);
    EXPECT_EQ(Pixel(bar, 2, 70), Background);
    EXPECT_EQ(Pixel(bar, 97, 70), Background);
    EXPECT_EQ(Pixel(bar, 50, 97), Background);
    EXPECT_EQ(Pixel(bar, 50, 2), Background);
}

TEST(TValueBar, MovingTheBandRestoresTheRowsUnderIt)
{
    TColourControls f;
    TValueBar& bar = *f.Bar;
    f.Wheel->SetSelectedColor(0xC02060);
    bar.Update();
    // Each value moves the band on from the one before. 1.0 and 0.0 reach into the top and bottom
    // margins, and 1.5 puts the band on row 139, outside the control, from where 0.3 has to bring
    // it back.
    for (const double value : {0.5, 1.0, 0.0, 0.97, 1.5, 0.3})
    {
        bar.SetValue(value);
        const QImage moved = Picture(bar);
        RepaintAll(bar);
        // Rows left wrong under the old band would differ from a fresh painting.
        EXPECT_EQ(Picture(bar), moved) << value;
    }
}

TEST(TValueBar, AtFullValueTheBandCoversTheTopMargin)
{
    TColourControls f;
    TValueBar& bar = *f.Bar;
    bar.SetValue(1.0);
    const TColor light = ColorToRGB(clBtnHighlight);
    // The band is centred on row 94 and spans rows 89 to 99, so its top edge is the control's top
    // row.
    EXPECT_EQ(Pixel(bar, 50, 99), light);
    EXPECT_EQ(Pixel(bar, 50, 94), bar.GetSelectedColor());
    EXPECT_EQ(bar.GetSelectedColor(), clWhite) << "a fresh bar is grey";

    // Beyond the gradient: black, and the band lies outside the control.
    bar.SetValue(1.5);
    // 1.5 is out of range for HSVToRGB, which then gives black. Row 94 shows the white end of the
    // gradient again.
    EXPECT_EQ(bar.GetSelectedColor(), 0u);
    EXPECT_EQ(Pixel(bar, 50, 99), Background);
    EXPECT_EQ(Pixel(bar, 50, 94), clWhite);
}

TEST(TValueBar, WithoutDitherColoursAreTheNearestSolidOnes)
{
    TColourControls f;
    TValueBar& bar = *f.Bar;
    bar.SetDither(false);
    f.Wheel->SetSelectedColor(0x123456);
    RepaintAll(bar);
    // Built from the bar's own hue, saturation and value, so rounding on the way from the wheel
    // does not count as an error.
    const TColor exact = HSVToRGB(bar.GetHue(), bar.GetSaturation(), bar.GetValue());
    EXPECT_EQ(bar.GetSelectedColor(), NearestSolidColor(exact));
    EXPECT_EQ(Pixel(bar, 50, BarMarkerRow(100, 5, bar.GetValue())), bar.GetSelectedColor());
    // Kept to compare the undithered picture with the dithered one, which can only match where the
    // solid colour equals the exact one.
    const QImage lines = Picture(bar);
    bar.SetDither(true);
    RepaintAll(bar);
    EXPECT_EQ(bar.GetSelectedColor(), exact);
    // Lines and area fills cover the same pixels.
    if (NearestSolidColor(exact) == exact)
    {
        EXPECT_EQ(Picture(bar), lines);
    }

    bar.SetHueSat(0, 0.0);
    bar.SetValue(0.5);
    // 127.5 rounds up to 128, which is 0x80 in each channel.
    EXPECT_EQ(bar.GetSelectedColor(), 0x808080u);
}

TEST(TValueBar, ATinyBarShowsItsMarginsAndStillReportsClicks)
{
    TColourControls f;
    TValueBar& bar = *f.Bar;
    // 8 - 2 * 5 = -2, so there is no gradient row to paint. Clicks still count, unlike on a wheel
    // that is too small.
    bar.SetWindowPos(150, 10, 8, 8);
    RepaintAll(bar);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            ASSERT_EQ(Pixel(bar, x, y), Background) << x << ", " << y;
    f.BarChanges = 0;
    MousePress(&bar, 3, 3);
    EXPECT_EQ(f.BarChanges, 1);
}

TEST(TValueBar, DesignStateDrawsTwoDashedOutlines)
{
    TColourControls f;
    TValueBar& bar = *f.Bar;
    bar.SetDesigning(true);
    RepaintAll(bar);
    const TColor pen = ColorToRGB(bar.GetPenColor());
    EXPECT_EQ(Pixel(bar, 0, 0), pen);
    // The second outline runs along the inside of the margins and starts at (5, 5).
    EXPECT_EQ(Pixel(bar, 5, 5), pen);
    EXPECT_EQ(Pixel(bar, 50, 50), Background) << "no gradient";
}

// --- The mouse ---------------------------------------------------------------------------


TEST(TColorWheel, PressDragOutsideAndReleasePickWithTheSaturationHeldAtOne)
{
    TColourControls f;
    TColorWheel& wheel = *f.Wheel;
    int mouseDowns = 0;
    // Counts the ordinary mouse event, which the wheel is expected not to raise.
    wheel.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++mouseDowns; };
    f.WheelChanges = 0;
    f.BarChanges = 0;

    MousePress(&wheel, 95, 50);
    EXPECT_EQ(wheel.GetHue(), 0);
    EXPECT_DOUBLE_EQ(wheel.GetSaturation(), 1.0);
    EXPECT_TRUE(wheel.GetMouseCapture());
    EXPECT_EQ(f.WheelChanges, 1);
    EXPECT_EQ(f.BarChanges, 1) << "the bar reports once per mouse event";
    EXPECT_EQ(f.Bar->GetHue(), 0);

    MouseMove(&wheel, -200, 50);
    // Only the direction from the centre sets the hue: straight left is 768 and, below, straight
    // up is 384, however far out the mouse is.
    EXPECT_EQ(wheel.GetHue(), 768);
    EXPECT_DOUBLE_EQ(wheel.GetSaturation(), 1.0) << "held at 1 outside the wheel";
    MouseMove(&wheel, 50, 500);
    EXPECT_EQ(wheel.GetHue(), 384);
    // One press and two moves make three reports; the release further down adds none.
    EXPECT_EQ(f.WheelChanges, 3);
    EXPECT_EQ(f.BarChanges, 3);

    MouseRelease(&wheel, 50, 500);
    EXPECT_FALSE(wheel.GetMouseCapture());
    MouseMove(&wheel, 95, 50);
    EXPECT_EQ(wheel.GetHue(), 384) << "no picks without the capture";
    EXPECT_EQ(f.WheelChanges, 3);
    EXPECT_EQ(mouseDowns, 0) << "the platform's mouse events are not run";

    // Any button picks.
    MousePress(&wheel, 50, 50, TMouseButton::Right);
    MouseRelease(&wheel, 50, 50, TMouseButton::Right);
    // The press hit the centre, so a saturation of 0 shows that the right button picked.
    EXPECT_DOUBLE_EQ(wheel.GetSaturation(), 0.0);
}

TEST(TColorWheel, ADoubleClickPicksTwice)
{
    TColourControls f;
    TColorWheel& wheel = *f.Wheel;
    f.Wheel->SetSelectedColor(Blue);
    f.WheelChanges = 0;
    f.BarChanges = 0;
    // The toolkit turns the second press into a double click.
    MouseDoubleClick(&wheel, 5, 50);
    EXPECT_EQ(wheel.GetHue(), 768);
    // Both presses hit the same spot and both are reported, so a pick counts even if it changes
    // nothing.
    EXPECT_EQ(f.WheelChanges, 2);
    EXPECT_EQ(f.BarChanges, 2);
    EXPECT_FALSE(wheel.GetMouseCapture());
}

TEST(TValueBar, EveryMouseEventPicksAndReportsOnce)
{
    TColourControls f;
    TValueBar& bar = *f.Bar;
    f.BarChanges = 0;
    MousePress(&bar, 80, 50);
    // Only the row matters, not the column: row 50 is (50 - 5) / 89.
    EXPECT_DOUBLE_EQ(bar.GetValue(), 45.0 / 89);
    EXPECT_EQ(f.BarChanges, 1);
    MouseMove(&bar, -40, 300);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 1.0) << "held at the top";
    MouseMove(&bar, 10, -300);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.0) << "held at the bottom";
    EXPECT_EQ(f.BarChanges, 3);
    MouseRelease(&bar, 10, -300);
    MouseMove(&bar, 10, 60);
    // Neither the release nor the move after it picks, so the count stays at 3.
    EXPECT_EQ(f.BarChanges, 3);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.0);

    MouseDoubleClick(&bar, 10, 97);
    // Row 97 lies in the top margin and is held at 1.
    EXPECT_DOUBLE_EQ(bar.GetValue(), 1.0);
    EXPECT_EQ(f.BarChanges, 5) << "the second press of a double click picks too";
}

// The wheel and the bar take the second press as another pick. A plain control must keep the usual
// sequence: one mouse down, then one double click.
TEST(TCustomControl, OtherControlsStillGetDoubleClicks)
{
    TColourControls f;
    auto* other = new TCustomControl(&f.Form);
    other->SetWindowPos(10, 150, 20, 20);
    other->SetParent(&f.Form);
    int downs = 0;
    int doubles = 0;
    other->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    other->OnDblClick = [&](TObject*) { ++doubles; };
    MouseDoubleClick(other, 5, 5);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(doubles, 1);
}

// --- Above a device pixel ratio of 1 (the ctest entry with QT_SCALE_FACTOR=2) -------------

namespace
{
// Whether the test runs at ratio 2; asked for it, the toolkit must give it.
bool AtRatio2(TControl& control)
{
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    if (!factor || std::string(factor) != "2")
        return false;
    // If the variable asks for 2 and the toolkit does not follow, this records a failure, so the
    // test fails even though the caller then skips.
    EXPECT_EQ(control.Widget()->devicePixelRatioF(), 2.0);
    return control.Widget()->devicePixelRatioF() == 2.0;
}
} // namespace

TEST(ColorWheelAtRatio2, TheRimIsPaintedPerDevicePixelAndTheCrossUndoesItself)
{
    TColourControls f;
    TColorWheel& wheel = *f.Wheel;
    // Comes after the fixture because the ratio is read from the control's widget.
    if (!AtRatio2(wheel))
        GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
    f.Wheel->SetSelectedColor(Blue);
    const QImage image = Picture(wheel);
    ASSERT_EQ(image.width(), 200);

    // Top-down device pixels of logical pixel (x, y).
    const auto devicePixelsOf = [](const QImage& image, int x, int y)
    {
        // Image rows run downwards and logical rows upwards: y = 0 starts at device row 198 and y
        // = 99 at row 0.
        const int top = 2 * (100 - 1 - y);
        return std::array<QRgb, 4>{image.pixel(2 * x, top), image.pixel(2 * x + 1, top),
                                   image.pixel(2 * x, top + 1), image.pixel(2 * x + 1, top + 1)};
    };
    const auto devicePixels = [&](int x, int y) { return devicePixelsOf(image, x, y); };
    const auto allSame = [](const std::array<QRgb, 4>& pixels)
    { return pixels[0] == pixels[1] && pixels[0] == pixels[2] && pixels[0] == pixels[3]; };
    EXPECT_FALSE(allSame(devicePixels(94, 50))) << "the right rim is not painted in blocks";
    // Where the ellipse's edge passes through a logical pixel, part of it is wheel and part
    // background.
    int split = 0;
    for (int y = 5; y < 95; ++y)
        for (int x = 5; x < 95; ++x)
        {
            int background = 0;
            // QRgb carries alpha in its top byte, which has to be masked off before comparing.
            for (const QRgb pixel : devicePixels(x, y))
                background += (pixel & 0xFFFFFF) == Background;
            split += background > 0 && background < 4;
        }
    // The rim is about 283 logical pixels long, so 100 split pixels is a loose lower limit.
    // Painting in 2 x 2 blocks would give none.
    EXPECT_GT(split, 100);
    // The centre is white in every device pixel; the corners keep the background.
    for (const QRgb pixel : devicePixels(50, 50))
        EXPECT_EQ(pixel & 0xFFFFFF, clWhite);
    for (const QRgb pixel : devicePixels(0, 0))
        EXPECT_EQ(pixel & 0xFFFFFF, Background);

    // The cross inverts every device pixel of its logical pixels, so it still undoes itself.
    f.Wheel->SetSelectedColor(Red);
    // Logical (98, 50) lies on the right arm of the cross, over the margin, so all four device
    // pixels show the inverted background.
    for (const QRgb pixel : devicePixelsOf(Picture(wheel), 98, 50))
        EXPECT_EQ(pixel & 0xFFFFFF, ~Background & 0xFFFFFF);
    f.Wheel->SetSelectedColor(Blue);
    EXPECT_EQ(Picture(wheel), image);
    RepaintAll(wheel);
    // The cross moved by inversion must match one painted from scratch at this ratio too.
    EXPECT_EQ(Picture(wheel), image);
}

TEST(ColorWheelAtRatio2, TheBarsRowsAndBandStayInLogicalPixels)
{
    TColourControls f;
    TValueBar& bar = *f.Bar;
    if (!AtRatio2(bar))
        GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
    f.Wheel->SetSelectedColor(0x2060C0);
    bar.SetValue(0.5);
    bar.Update();
    const QImage image = Picture(bar);
    ASSERT_EQ(image.height(), 200);
    // Covers the gradient at 20 and 80, the inside of the band at 50 and its top and bottom edges
    // at 55 and 45.
    for (const int y : {20, 50, 55, 45, 80})
    {
        const int top = 2 * (100 - 1 - y);
        // Device columns 100 and 101 are the two halves of logical column 50, so the four pixels
        // of one logical pixel must agree.
        const QRgb first = image.pixel(100, top);
        EXPECT_EQ(image.pixel(101, top), first) << y;
        EXPECT_EQ(image.pixel(100, top + 1), first) << y;
        EXPECT_EQ(first & 0xFFFFFF, Pixel(bar, 50, y)) << y;
    }
    // Moves the band from row 50 to row 76, as 5 + 89 * 0.8 = 76.2, so the rows it leaves have to
    // be restored at this ratio as well.
    bar.SetValue(0.8);
    const QImage moved = Picture(bar);
    RepaintAll(bar);
    EXPECT_EQ(Picture(bar), moved);
}
