// Drawing on a canvas in the program's coordinates: origin at the lower-left pixel, y up,
// rectangles with all four edges inside.

#include "QtBridge.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TImageList.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace
{
// Colours are laid out as 0xRRGGBB, like a QRgb without its alpha byte, so the tests can compare
// them directly with image->pixel(...) & 0xFFFFFF.
constexpr TColor Red = 0xFF0000;
constexpr TColor Green = 0x00FF00;
// Must differ from every colour a test draws with, because PixelsNot(canvas, Background) is how
// the tests find the pixels that were touched.
constexpr TColor Background = 0x336699;

using TPixelSet = std::set<std::pair<int, int>>;

// Every pixel of the canvas that does not have the colour, as (x, y) from the lower-left.
TPixelSet PixelsNot(TCanvas& canvas, TColor color)
{
    TPixelSet result;
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x)
            if (canvas.GetPixel(x, y) != color)
                result.insert({x, y});
    return result;
}

// Both loops include their end values, so {2, 3, 5, 7} yields 4 columns by 5 rows, 20 pixels, and
// {0, 0, 0, 0} yields one. A rectangle with Right below Left or Top below Bottom yields the empty
// set.
TPixelSet PixelsOf(const TRect& rect)
{
    TPixelSet result;
    for (int y = rect.Bottom; y <= rect.Top; ++y)
        for (int x = rect.Left; x <= rect.Right; ++x)
            result.insert({x, y});
    return result;
}

// A background where every pixel differs from its neighbours, so that a wrong restore shows.
void FillPattern(TCanvas& canvas)
{
    // The multiplication is unsigned, so it wraps instead of overflowing. The multiplier is odd,
    // which keeps different sums different in the low 24 bits. On a 40 x 40 canvas no two pixels
    // share a sum x * 37 + y * 91, so each one gets its own colour.
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x)
            canvas.SetPixel(x, y, static_cast<TColor>((x * 37 + y * 91) * 2654435761u) & 0xFFFFFF);
}

// Pixel (x, y) ends up at index y * width + x, bottom row first. The size itself is not recorded,
// so only snapshots of canvases with equal dimensions are meaningful to compare.
std::vector<TColor> Snapshot(TCanvas& canvas)
{
    std::vector<TColor> pixels;
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x)
            pixels.push_back(canvas.GetPixel(x, y));
    return pixels;
}
} // namespace

TEST(TCanvas, PixelZeroZeroIsTheBottomLeftPixelOfThePicture)
{
    TCanvas canvas(20, 10);
    canvas.SetPixel(0, 0, Red);
    canvas.SetPixel(19, 9, Green);
    const QImage* image = canvas.Image();
    // QImage counts rows from the top: canvas row y is image row height - 1 - y, so y = 0 is row 9
    // here and y = 9 is row 0.
    EXPECT_EQ(image->pixel(0, 9) & 0xFFFFFF, Red);
    EXPECT_EQ(image->pixel(19, 0) & 0xFFFFFF, Green);
    EXPECT_EQ(canvas.GetPixel(0, 0), Red);
    EXPECT_EQ(canvas.GetPixel(19, 9), Green);
    EXPECT_EQ(canvas.GetPixel(-1, 0), clBlack) << "outside reads as black";
}

TEST(TCanvas, AtAPixelRatioOfTwoEachPixelIsABlockOfFour)
{
    TCanvas canvas;
    // The size is given in logical pixels and stays 10 x 8 for callers, while the image behind it
    // has 20 x 16 device pixels.
    canvas.SetSize(10, 8, 2.0);
    EXPECT_EQ(canvas.GetWidth(), 10);
    EXPECT_EQ(canvas.GetHeight(), 8);
    const QImage* image = canvas.Image();
    ASSERT_EQ(image->size(), QSize(20, 16));
    canvas.FillRect(TRect{0, 0, 9, 7}, Background);
    canvas.SetPixel(0, 0, Red);
    // Logical (0, 0) covers device columns 0 and 1 and the two lowest of the 16 rows, 14 and 15.
    // The two checks after the loop look at the first device pixel to the right of the block and
    // the first one above it.
    for (QPoint p : {QPoint(0, 14), QPoint(1, 14), QPoint(0, 15), QPoint(1, 15)})
        EXPECT_EQ(image->pixel(p) & 0xFFFFFF, Red);
    EXPECT_EQ(image->pixel(2, 15) & 0xFFFFFF, Background);
    EXPECT_EQ(image->pixel(0, 13) & 0xFFFFFF, Background);
    EXPECT_EQ(canvas.GetPixel(0, 0), Red);

    // An inverted line vanishes on the second drawing only if both drawings touch the same pixels.
    // This repeats that check at a ratio of 2, with a slanted line that is neither a row nor a
    // column.
    const std::vector<TColor> before = Snapshot(canvas);
    canvas.GetPen().SetMode(TPenMode::Invert);
    canvas.Line(0, 0, 9, 7);
    EXPECT_NE(Snapshot(canvas), before);
    canvas.Line(0, 0, 9, 7);
    EXPECT_EQ(Snapshot(canvas), before);
}

TEST(TCanvas, SetDevicePixelsAsksOnceForEachPixelCentreInsideTheClip)
{
    TCanvas canvas(10, 8);
    canvas.FillRect(TRect{0, 0, 9, 7}, Background);
    canvas.SetClipRect(TRect{0, 0, 4, 7});
    // A vector rather than a set, so that a pixel asked for twice is still counted; comparing its
    // size with the expected set exposes duplicates, and the set built from it exposes wrong
    // positions.
    std::vector<std::pair<double, double>> asked;
    canvas.SetDevicePixels(TRect{2, 1, 6, 2},
                           [&asked](double x, double y, TColor& color)
                           {
                               asked.emplace_back(x, y);
                               // The colour is assigned for (2, 2) as well, yet that pixel must
                               // stay Background: the returned false decides, not whether the
                               // callback wrote a colour.
                               color = x == 3 ? Green : Red;
                               // One pixel keeps what it has.
                               return !(x == 2 && y == 2);
                           });
    // At a ratio of 1 the centres are the pixels' own whole numbers; the clip cuts columns 5, 6.
    const std::set<std::pair<double, double>> expected = {{2, 1}, {3, 1}, {4, 1},
                                                          {2, 2}, {3, 2}, {4, 2}};
    EXPECT_EQ(asked.size(), expected.size());
    const std::set<std::pair<double, double>> distinct(asked.begin(), asked.end());
    EXPECT_EQ(distinct, expected);
    EXPECT_EQ(canvas.GetPixel(2, 1), Red);
    EXPECT_EQ(canvas.GetPixel(3, 2), Green);
    EXPECT_EQ(canvas.GetPixel(2, 2), Background);
    // Column 5 lies inside the requested rectangle but outside the clip, which ends at column 4.
    EXPECT_EQ(canvas.GetPixel(5, 1), Background);
}

TEST(TCanvas, SetDevicePixelsAtRatioTwoGivesEachDevicePixelItsOwnCentre)
{
    TCanvas canvas;
    canvas.SetSize(4, 3, 2.0);
    canvas.FillRect(TRect{0, 0, 3, 2}, Background);
    std::set<std::pair<double, double>> asked;
    // Logical pixel 1 extends from 0.5 to 1.5, so its two device columns have their centres at
    // 0.75 and 1.25; row 0 gives -0.25 and 0.25 in the same way. These fractions are exact in
    // binary, which is why the set can be compared without a tolerance.
    canvas.SetDevicePixels(TRect{1, 0, 1, 0},
                           [&asked](double x, double y, TColor& color)
                           {
                               asked.emplace(x, y);
                               color = x < 1 ? Red : Green;
                               return true;
                           });
    const std::set<std::pair<double, double>> expected = {
        {0.75, -0.25}, {1.25, -0.25}, {0.75, 0.25}, {1.25, 0.25}};
    EXPECT_EQ(asked, expected);
    // Logical pixel (1, 0) is device pixels (2..3, 4..5) counted from the top.
    const QImage* image = canvas.Image();
    // Device pixel (2, 4) is the upper-left quarter, centre (0.75, 0.25), and gets Red since x <
    // 1. (3, 5) is the lower-right quarter, centre (1.25, -0.25). Column 1 belongs to logical
    // pixel 0, which was not asked for.
    EXPECT_EQ(image->pixel(2, 4) & 0xFFFFFF, Red);
    EXPECT_EQ(image->pixel(3, 5) & 0xFFFFFF, Green);
    EXPECT_EQ(image->pixel(1, 5) & 0xFFFFFF, Background);
}

TEST(TCanvas, FillRectCoversAllFourEdgesAndNothingElse)
{
    const std::vector<TRect> cases = {
        {2, 3, 5, 7},   // ordinary
        {0, 0, 0, 0},   // one pixel
        {0, 0, 19, 14}, // the whole canvas
        {15, 10, 25, 20} // partly outside: cut at the edges
    };
    for (const TRect& rect : cases)
    {
        // A new canvas for each case keeps the pixels of one rectangle out of the next comparison.
        TCanvas canvas(20, 15);
        canvas.FillRect(TRect{0, 0, 19, 14}, Background);
        // The fill under test takes its colour from the brush; the background fill before it
        // passes its own colour.
        canvas.GetBrush().SetColor(Red);
        canvas.FillRect(rect);
        // Only the upper limits need cutting because no case has negative coordinates. For {15,
        // 10, 25, 20} columns 15 to 19 and rows 10 to 14 remain, 25 pixels.
        TPixelSet expected;
        for (const auto& p : PixelsOf(rect))
            if (p.first < 20 && p.second < 15)
                expected.insert(p);
        EXPECT_EQ(PixelsNot(canvas, Background), expected)
            << rect.Left << "," << rect.Bottom << "," << rect.Right << "," << rect.Top;
    }
}

TEST(TCanvas, LinesIncludeBothEndPoints)
{
    // Pixels is the longer of the two distances plus one, since a thin line has one pixel for each
    // step along its longer axis. From (8, 2) to (2, 4) the distances are 6 and 2, so 7 pixels.
    struct TCase
    {
        TPoint From, To;
        size_t Pixels;
    };
    const std::vector<TCase> cases = {
        {{1, 1}, {6, 1}, 6},  // a row
        {{3, 0}, {3, 9}, 10}, // a column
        {{0, 0}, {5, 5}, 6},  // a diagonal
        {{8, 2}, {2, 4}, 7},  // shallow, right to left
    };
    for (const TCase& c : cases)
    {
        TCanvas canvas(12, 12);
        canvas.FillRect(TRect{0, 0, 11, 11}, Background);
        canvas.GetPen().SetColor(Red);
        canvas.Line(c.From.X, c.From.Y, c.To.X, c.To.Y);
        const TPixelSet drawn = PixelsNot(canvas, Background);
        EXPECT_EQ(drawn.size(), c.Pixels);
        EXPECT_TRUE(drawn.count({c.From.X, c.From.Y}));
        EXPECT_TRUE(drawn.count({c.To.X, c.To.Y}));
        // Drawing a line also moves the pen position to the line's end point.
        EXPECT_EQ(canvas.GetPenPos(), c.To);
    }
}

TEST(TCanvas, ALineCoversTheSamePixelsAsTheMatchingOneRowFill)
{
    TCanvas lined(30, 10);
    TCanvas filled(30, 10);
    lined.GetPen().SetColor(Red);
    // Both calls should colour columns 5 to 24 of row 4, 20 pixels with both ends included, so a
    // line and a fill can be used side by side without a gap or an overlap.
    lined.Line(5, 4, 24, 4);
    filled.FillRect(TRect{5, 4, 24, 4}, Red);
    EXPECT_EQ(Snapshot(lined), Snapshot(filled));
}

TEST(TCanvas, InvertingPenDrawnTwiceRestoresEveryPixel)
{
    TCanvas canvas(40, 40);
    FillPattern(canvas);
    const std::vector<TColor> before = Snapshot(canvas);
    // This point is on the vertical line only: the horizontal one runs along row 20 and the frame
    // is near the border. It is therefore inverted exactly once in each round, unlike the crossing
    // at (20, 20), where two inversions cancel out.
    const TColor onLine = canvas.GetPixel(20, 10);

    TPen& pen = canvas.GetPen();
    pen.SetMode(TPenMode::Invert);
    // Wider pens make the strokes overlap over more pixels. Inversion does not depend on order, so
    // the picture still comes back as long as each call touches the same pixels on both drawings.
    for (int width : {1, 2, 3})
    {
        pen.SetWidth(width);
        // A cross, as a colour wheel marks its pick, and a frame.
        canvas.Line(10, 20, 30, 20);
        canvas.Line(20, 5, 20, 35);
        canvas.Rectangle(TRect{2, 2, 37, 37});
        // Inverting flips all 24 colour bits; 0x336699, for example, would become 0xCC9966. The
        // mask drops the upper byte that ~ also sets.
        EXPECT_EQ(canvas.GetPixel(20, 10), ~onLine & 0xFFFFFF) << "width " << width;
        EXPECT_NE(Snapshot(canvas), before);
        canvas.Line(10, 20, 30, 20);
        canvas.Line(20, 5, 20, 35);
        canvas.Rectangle(TRect{2, 2, 37, 37});
        EXPECT_EQ(Snapshot(canvas), before) << "width " << width;
    }
}

TEST(TCanvas, RectangleDrawsOnlyTheEdgePixels)
{
    TCanvas canvas(10, 10);
    canvas.FillRect(TRect{0, 0, 9, 9}, Background);
    canvas.GetPen().SetColor(Red);
    canvas.Rectangle(TRect{1, 2, 6, 8});
    // The full rectangle has 6 x 7 = 42 pixels and the inner one, a pixel smaller on each side, 4
    // x 5 = 20, which leaves an edge of 22. The inside must keep the background, so Rectangle does
    // not fill.
    TPixelSet expected = PixelsOf(TRect{1, 2, 6, 8});
    for (const auto& p : PixelsOf(TRect{2, 3, 5, 7}))
        expected.erase(p);
    EXPECT_EQ(PixelsNot(canvas, Background), expected);
}

TEST(TCanvas, DashedAndDottedPensLeaveGaps)
{
    for (TPenStyle style : {TPenStyle::Dash, TPenStyle::Dot})
    {
        TCanvas canvas(40, 3);
        canvas.FillRect(TRect{0, 0, 39, 2}, Background);
        canvas.GetPen().SetColor(Red);
        canvas.GetPen().SetStyle(style);
        // The line spans the full width, so a solid pen would colour all 40 pixels. The limits are
        // loose on purpose: they demand visible dashes and gaps without fixing the pattern.
        canvas.Line(0, 1, 39, 1);
        const size_t drawn = PixelsNot(canvas, Background).size();
        EXPECT_GT(drawn, 5u);
        EXPECT_LT(drawn, 40u);
    }
}

TEST(TCanvas, EllipseOutlineReachesItsRadiiOnBothAxes)
{
    TCanvas canvas(41, 31);
    canvas.FillRect(TRect{0, 0, 40, 30}, Background);
    canvas.GetPen().SetColor(Red);
    // Centre (20, 15) with radii 12 and 8 reaches columns 8 and 32 and rows 7 and 23. The canvas
    // extends beyond these on every side, so an outline that is too large shows up instead of
    // being cut off.
    canvas.Ellipse(20, 15, 12, 8);
    const TPixelSet drawn = PixelsNot(canvas, Background);
    for (std::pair<int, int> p : {std::pair{32, 15}, {8, 15}, {20, 23}, {20, 7}})
        EXPECT_TRUE(drawn.count(p)) << p.first << "," << p.second;
    EXPECT_FALSE(drawn.count({20, 15})) << "an outline, not a fill";
    for (const auto& [x, y] : drawn)
    {
        EXPECT_GE(x, 8);
        EXPECT_LE(x, 32);
        EXPECT_GE(y, 7);
        EXPECT_LE(y, 23);
    }
}

TEST(TCanvas, PolygonFillsItsInsideAndEdgesInThePenColour)
{
    // The light band of a 3-D frame four pixels wide: left and top sides of (0,0)-(19,14).
    const int w = 3;
    // Edges are inclusive, so an offset of w = 3 between the outer and inner corner gives a band
    // of four pixels, 0 to 3.
    const int L = 0, B = 0, R = 19, T = 14;
    TCanvas canvas(20, 15);
    canvas.FillRect(TRect{0, 0, 19, 14}, Background);
    canvas.GetPen().SetColor(Red);
    // The brush gets a colour of its own so that a fill made with it would show: the inside of the
    // polygon has to come out Red like the pen.
    canvas.GetBrush().SetColor(Green);
    canvas.Polygon({{L, B}, {L + w, B + w}, {L + w, T - w}, {R - w, T - w}, {R, T}, {L, T}});
    // The left side is checked in columns 0 to 3 for rows 3 to 11, the top side in rows 11 to 14
    // for columns 3 to 16. The slanted ends towards (0, 0) and (19, 14) are left out of the check.
    for (int y = B + w; y <= T - w; ++y)
        for (int x = L; x <= L + w; ++x)
            EXPECT_EQ(canvas.GetPixel(x, y), Red) << x << "," << y;
    for (int y = T - w; y <= T; ++y)
        for (int x = L + w; x <= R - w; ++x)
            EXPECT_EQ(canvas.GetPixel(x, y), Red) << x << "," << y;
    // The inner corner (3, 11) belongs to the polygon, so (4, 10) is the first pixel diagonally
    // inside the frame.
    EXPECT_EQ(canvas.GetPixel(L + w + 1, T - w - 1), Background) << "inside the frame";
    EXPECT_EQ(canvas.GetPixel(R, B), Background) << "the dark corner";
}

TEST(TCanvas, ClipRegionLimitsDrawingAndCanBeNarrowedHoledAndRemoved)
{
    TCanvas canvas(20, 20);
    const TRect whole{0, 0, 19, 19};
    EXPECT_EQ(canvas.GetClipRect(), whole) << "no clip: the whole canvas";

    canvas.FillRect(whole, Background);
    canvas.SetClipRect(TRect{2, 2, 12, 12});
    // Each edge takes the tighter value: left 5 and bottom 2, right 12 and top 10. The result can
    // only shrink, even where the new rectangle extends beyond the old one.
    canvas.IntersectClipRect(TRect{5, 0, 19, 10});
    EXPECT_EQ(canvas.GetClipRect(), (TRect{5, 2, 12, 10}));
    canvas.ExcludeClipRect(TRect{7, 4, 8, 5});
    EXPECT_EQ(canvas.GetClipRect(), (TRect{5, 2, 12, 10})) << "a hole keeps the bounds";
    canvas.FillRect(whole, Red);
    // 8 x 9 = 72 pixels minus the hole of 2 x 2 leaves 68. GetClipRect alone cannot show the hole,
    // so the fill has to prove it.
    TPixelSet expected = PixelsOf(TRect{5, 2, 12, 10});
    for (const auto& p : PixelsOf(TRect{7, 4, 8, 5}))
        expected.erase(p);
    EXPECT_EQ(PixelsNot(canvas, Background), expected);

    // The new rectangle lies outside the old region, so intersecting instead of replacing would
    // leave nothing. With inclusive edges {0, 0, 0, 0} is a clip of one pixel, not an empty one.
    canvas.SetClipRect(TRect{0, 0, 0, 0});
    EXPECT_EQ(canvas.GetClipRect(), (TRect{0, 0, 0, 0})) << "setting replaces the old clip";
    canvas.DeleteClipRegion();
    EXPECT_FALSE(canvas.HasClipRegion());
    canvas.FillRect(whole, Green);
    EXPECT_TRUE(PixelsNot(canvas, Green).empty());
}

TEST(TCanvas, ExcludeWithoutAClipStartsFromTheWholeCanvas)
{
    TCanvas canvas(10, 10);
    canvas.FillRect(TRect{0, 0, 9, 9}, Background);
    // With no region set there is nothing to subtract from, so the whole canvas serves as the
    // start: removing columns 0 to 4 leaves 5 to 9 open to drawing.
    canvas.ExcludeClipRect(TRect{0, 0, 4, 9});
    canvas.FillRect(TRect{0, 0, 9, 9}, Red);
    EXPECT_EQ(PixelsNot(canvas, Background), PixelsOf(TRect{5, 0, 9, 9}));
}

TEST(TCanvas, TextHasAnExtentAndMovesThePenToItsEnd)
{
    TCanvas canvas(200, 60);
    int width = 0;
    int height = 0;
    // The measurements depend on the installed font, so the test relates them to each other and
    // does not expect fixed numbers.
    canvas.TextExtent("Section", width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(canvas.TextWidth("Section"), width);
    EXPECT_EQ(canvas.TextHeight("Section"), height);
    EXPECT_GT(canvas.TextWidth("MM"), canvas.TextWidth("M"));

    canvas.TextOut(10, 5, "Section");
    // The pen moves right by the measured width and stays on the same y, which lets a following
    // text continue from there.
    EXPECT_EQ(canvas.GetPenPos(), (TPoint{10 + width, 5}));
}

TEST(TCanvas, TextBoxStandsOnItsLowerLeftCorner)
{
    TCanvas canvas(200, 60);
    canvas.FillRect(TRect{0, 0, 199, 59}, Background);
    canvas.GetPen().SetColor(clBlack);
    canvas.GetBrush().SetBackgroundMix(TBackgroundMix::Transparent);
    const int x = 20;
    const int y = 15;
    canvas.TextOut(x, y, "Hg");
    int width = 0;
    int height = 0;
    canvas.TextExtent("Hg", width, height);
    const TPixelSet ink = PixelsNot(canvas, Background);
    ASSERT_FALSE(ink.empty());
    // The extent is a count of pixels while TRect includes its edges, hence the - 1 on the right
    // and top.
    const TPixelSet box = PixelsOf(TRect{x, y, x + width - 1, y + height - 1});
    for (const auto& p : ink)
        EXPECT_TRUE(box.count(p)) << "ink outside the box at " << p.first << "," << p.second;
    EXPECT_EQ(canvas.GetPixel(x + 1, y + height - 1), Background)
        << "transparent mix: the box keeps the background between glyphs";

    // Opaque: the box is filled with the brush colour first.
    canvas.GetBrush().SetColor(Green);
    canvas.GetBrush().SetBackgroundMix(TBackgroundMix::Opaque);
    canvas.TextOut(x, 35, "Hg");
    // The same spot in the box, one pixel in on its top row, kept the background in transparent
    // mode and now has the brush colour. Column x - 1 is just outside the box and must stay
    // untouched.
    EXPECT_EQ(canvas.GetPixel(x + 1, 35 + height - 1), Green);
    EXPECT_EQ(canvas.GetPixel(x - 1, 35), Background);
}

TEST(TCanvas, SystemColoursAreResolvedWhenDrawing)
{
    TCanvas canvas(4, 4);
    // clWindowText stands for a palette entry and not for a fixed colour, so the expected value is
    // read from the application's palette. ColorToRGB returns an ordinary colour such as 0x123456
    // unchanged.
    canvas.FillRect(TRect{0, 0, 3, 3}, clWindowText);
    EXPECT_EQ(canvas.GetPixel(1, 1), FromQColor(QApplication::palette().color(QPalette::Text)));
    EXPECT_EQ(ColorToRGB(clDlgWindow), FromQColor(QApplication::palette().color(QPalette::Window)));
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
}

TEST(TCanvas, RasterOperationsCombineSourceAndDestination)
{
    struct TCase
    {
        TRasterOp Rop;
        TColor Expected;
    };
    // Chosen so that the four results differ: copy gives 0x3355F0, AND 0x030530, OR 0x3F5FF3 and
    // XOR 0x3C5AC3. A mixed-up operation cannot pass by coincidence.
    const TColor destination = 0x0F0F33;
    const TColor source = 0x3355F0;
    const std::vector<TCase> cases = {
        {ROP_SRCCOPY, source},
        {ROP_SRCAND, source & destination},
        {ROP_SRCPAINT, source | destination},
        {0x66, source ^ destination},
    };
    TBitmap bitmap(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            bitmap.SetPixel(x, y, source);
    for (const TCase& c : cases)
    {
        TCanvas canvas(4, 4);
        canvas.FillRect(TRect{0, 0, 3, 3}, destination);
        // The 2 x 2 bitmap placed at (1, 1) covers up to (2, 2), so (0, 0) and (3, 3) are the
        // nearest diagonal neighbours that must keep the destination colour.
        canvas.CopyBitmap(bitmap, 1, 1, c.Rop);
        EXPECT_EQ(canvas.GetPixel(1, 1), c.Expected) << std::hex << c.Rop;
        EXPECT_EQ(canvas.GetPixel(2, 2), c.Expected) << std::hex << c.Rop;
        EXPECT_EQ(canvas.GetPixel(0, 0), destination);
        EXPECT_EQ(canvas.GetPixel(3, 3), destination);
    }
}

TEST(TCanvas, BitmapCopyKeepsLowerLeftOrientationAndCopiesParts)
{
    TBitmap bitmap(4, 3);
    bitmap.SetPixel(0, 0, Red);   // lower-left
    bitmap.SetPixel(3, 2, Green); // upper-right
    TCanvas canvas(10, 10);
    canvas.FillRect(TRect{0, 0, 9, 9}, Background);
    // Bitmap pixel (x, y) lands at (2 + x, 5 + y), so the upper-right one, (3, 2), goes to (5, 7).
    // Pixels never set in the bitmap are black and are copied as such, which is what (3, 5) shows.
    canvas.CopyBitmap(bitmap, 2, 5);
    EXPECT_EQ(canvas.GetPixel(2, 5), Red);
    EXPECT_EQ(canvas.GetPixel(5, 7), Green);
    EXPECT_EQ(canvas.GetPixel(3, 5), clBlack);

    // The part from (3, 2), one pixel: lands at the destination point.
    canvas.FillRect(TRect{0, 0, 9, 9}, Background);
    // The arguments are the source corner, the width and height, and then the destination corner.
    canvas.CopyBitmap(bitmap, 3, 2, 1, 1, 0, 0, ROP_SRCCOPY);
    EXPECT_EQ(PixelsNot(canvas, Background), (TPixelSet{{0, 0}}));
    EXPECT_EQ(canvas.GetPixel(0, 0), Green);
}

TEST(TCanvas, MaskWithAndThenImageWithOrShowsTheBackgroundAroundTheImage)
{
    // A 3 x 3 image whose middle column is drawn; the rest is background.
    TBitmap image(3, 3);
    // A monochrome bitmap starts out white, so only the drawn column has to be set to black. The
    // image is the opposite: black except for the drawn column.
    TBitmap mask(3, 3, true);
    for (int y = 0; y < 3; ++y)
    {
        image.SetPixel(1, y, Red);
        mask.SetPixel(1, y, clBlack);
    }
    TImageList list(nullptr);
    ASSERT_EQ(list.Add(image, &mask), 0);
    TCanvas canvas(5, 5);
    canvas.FillRect(TRect{0, 0, 4, 4}, Background);
    list.Draw(canvas, 1, 1, 0);
    for (int y = 1; y <= 3; ++y)
    {
        EXPECT_EQ(canvas.GetPixel(1, y), Background);
        EXPECT_EQ(canvas.GetPixel(2, y), Red);
        EXPECT_EQ(canvas.GetPixel(3, y), Background);
    }

    // The same by hand, in the fixed order: mask AND, then image OR.
    TCanvas byHand(5, 5);
    byHand.FillRect(TRect{0, 0, 4, 4}, Background);
    // AND with white keeps 0x336699 and AND with black clears it to 0; OR then adds Red to the
    // cleared column and black to the others, which changes nothing. In the reverse order the mask
    // would erase the drawn column to black.
    byHand.CopyBitmap(mask, 1, 1, ROP_SRCAND);
    byHand.CopyBitmap(image, 1, 1, ROP_SRCPAINT);
    EXPECT_EQ(Snapshot(byHand), Snapshot(canvas));
}

TEST(TBitmap, PixelsCountFromTheLowerLeftAndMasksHoldOnlyBlackAndWhite)
{
    TBitmap bitmap(3, 2);
    EXPECT_FALSE(bitmap.Empty());
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    bitmap.SetPixel(0, 0, Red);
    EXPECT_EQ(bitmap.Image().pixel(0, 1) & 0xFFFFFF, Red);
    EXPECT_EQ(bitmap.GetPixel(0, 0), Red);

    TBitmap mask(2, 2, true);
    EXPECT_EQ(mask.GetPixel(0, 0), clWhite);
    // A mask stores one of two values for a pixel, so a dark grey is read back as black and a
    // light grey as white.
    mask.SetPixel(0, 0, 0x202020);
    mask.SetPixel(1, 0, 0xE0E0E0);
    EXPECT_EQ(mask.GetPixel(0, 0), clBlack);
    EXPECT_EQ(mask.GetPixel(1, 0), clWhite);

    const auto copy = bitmap.Copy();
    copy->SetPixel(0, 0, Green);
    EXPECT_EQ(bitmap.GetPixel(0, 0), Red) << "a copy is its own";
    EXPECT_TRUE(TBitmap().Empty());
    // A failed load is reported by the return value, not by an exception, and leaves the bitmap
    // empty.
    TBitmap unreadable;
    EXPECT_FALSE(unreadable.LoadFromBytes("not an image"));
    EXPECT_TRUE(unreadable.Empty());
}

TEST(TImageList, CopiesOfImagesAndMasksComeOutEmptyOutsideTheList)
{
    TImageList list(nullptr);
    TBitmap image(2, 2);
    list.Add(image, nullptr);
    // The new image is black all over and black is named as the transparent colour, so the whole
    // mask made from it is expected to be white.
    list.AddMasked(image, clBlack);
    EXPECT_EQ(list.GetCount(), 2);
    TBitmap copy;
    TBitmap mask;
    list.GetBitmap(0, copy);
    list.GetMask(0, mask);
    EXPECT_FALSE(copy.Empty());
    EXPECT_TRUE(mask.Empty()) << "added without a mask";
    list.GetMask(1, mask);
    ASSERT_FALSE(mask.Empty());
    EXPECT_TRUE(mask.GetMonochrome());
    EXPECT_EQ(mask.GetPixel(0, 0), clWhite) << "the transparent colour becomes background";
    // The target still holds the picture fetched from index 0. An index outside the list must
    // empty it, not leave the old picture in place.
    list.GetBitmap(5, copy);
    EXPECT_TRUE(copy.Empty());
    list.GetBitmap(-1, copy);
    EXPECT_TRUE(copy.Empty());
}
