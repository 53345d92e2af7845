// The cool bar's painting: the arithmetic of a section's content, and pixels read back from a
// shown bar (in logical pixels, also at twice the device pixel ratio).

#include "CoolBarTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Colours are 0xRRGGBB. This one differs from the three frame colours below, so a single pixel
// tells background, outline and bevel apart.
constexpr TColor Background = 0x3050A0;
constexpr TColor Grey = 0x808080;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Black = 0x000000;

// An 8 x 8 tile whose every pixel is different.
std::unique_ptr<TBitmap> Tile()
{
    auto tile = std::make_unique<TBitmap>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile->SetPixel(x, y, static_cast<TColor>((x * 30) << 16 | (y * 30) << 8 | 0x40));
    return tile;
}

// The box of the pixels inside rect that are not the background.
TRect InkBox(TCoolBarFixture& f, const TRect& rect, TColor background)
{
    // Starts inside out, so the first inked pixel sets all four edges. If nothing is inked, Right
    // stays -1 and Left 10000, which is how a caller recognises an empty box.
    TRect box{10000, 10000, -1, -1};
    // Rows count upwards, so Bottom is the smaller number, and both edges belong to the rectangle.
    for (int y = rect.Bottom; y <= rect.Top; ++y)
        for (int x = rect.Left; x <= rect.Right; ++x)
            if (f.Pixel(x, y) != background)
                box = TRect{std::min(box.Left, x), std::min(box.Bottom, y), std::max(box.Right, x),
                            std::max(box.Top, y)};
    return box;
}
} // namespace

TEST(CoolSectionPlace, TheArithmeticOnTheNumbersOfItsEdgeCases)
{
    // Centred: a 16 x 16 image above a text box 10 high in a rectangle 40 high.
    const TRect tall{0, 0, 60, 40};
    TCoolSectionPlace p = CoolSectionPlace(tall, TAlignment::Center, true, 12, 10, true, 16, 16, false);
    // The image's 16, the text's 10 and 3 between them make 29. (40 - 29) / 2 = 5 places the text,
    // and 5 + 10 + 3 = 18 the image above it. Across, each is centred on its own: (60 - 12) / 2 =
    // 24 and (60 - 16) / 2 = 22.
    EXPECT_EQ(p.ContentHeight, 29);
    EXPECT_EQ(p.TextY, 5) << "the text's bottom 5 above R.Bottom";
    EXPECT_EQ(p.ImageY, 18) << "the image's bottom 18 above it";
    EXPECT_EQ(p.TextX, 24);
    EXPECT_EQ(p.ImageX, 22);
    // Pressed, the centred image moves with the text: one right, one down.
    p = CoolSectionPlace(tall, TAlignment::Center, true, 12, 10, true, 16, 16, true);
    EXPECT_EQ(p.ImageX, 23);
    // Down means a smaller row, so 18 becomes 17.
    EXPECT_EQ(p.ImageY, 17);
    // Without text the image is centred alone.
    p = CoolSectionPlace(TRect{0, 1, 60, 49}, TAlignment::Center, false, 0, 0, true, 16, 16, false);
    // (60 - 16) / 2 = 22 across and 1 + (48 - 16) / 2 = 17 up. The image cases of the painting
    // test rely on this place.
    EXPECT_EQ(p.ImageX, 22);
    EXPECT_EQ(p.ImageY, 17);

    // Left justify: the block is centred, the image two free columns after the text.
    p = CoolSectionPlace(TRect{10, 0, 110, 30}, TAlignment::LeftJustify, true, 20, 10, true, 16, 16, false);
    // Text 20, image 16 and 3 more make 39. (100 - 39) / 2 = 30 puts the text at 40..59 and the
    // image at 62, with columns 60 and 61 free.
    EXPECT_EQ(p.ContentWidth, 39);
    EXPECT_EQ(p.TextX, 10 + (100 - 39) / 2);
    EXPECT_EQ(p.ImageX, p.TextX + 20 + 2);
    // Beside each other only the text's height counts, although the image is 16 high.
    EXPECT_EQ(p.ContentHeight, 10);
    EXPECT_EQ(p.ImageY, p.TextY) << "an image beside the text does not move up";
    // Right justify: X is the centred block's position plus the image's width; the image
    // has three free columns before the text.
    p = CoolSectionPlace(TRect{10, 0, 110, 30}, TAlignment::RightJustify, true, 20, 10, true, 16, 16, false);
    // 10 + 30 + 16 = 56 for the text and 56 - 3 - 16 = 37 for the image, which covers 37..52 and
    // leaves 53..55 free.
    EXPECT_EQ(p.TextX, 10 + (100 - 39) / 2 + 16);
    EXPECT_EQ(p.ImageX, p.TextX - 3 - 16);
    // Pressed, images beside the text stay.
    TCoolSectionPlace pressed =
        CoolSectionPlace(TRect{10, 0, 110, 30}, TAlignment::RightJustify, true, 20, 10, true, 16, 16, true);
    EXPECT_EQ(pressed.ImageX, p.ImageX);
    EXPECT_EQ(pressed.ImageY, p.ImageY);

    // Content larger than the section: at least 3 in from the left and bottom edges.
    p = CoolSectionPlace(TRect{0, 0, 20, 10}, TAlignment::LeftJustify, true, 50, 30, false, 0, 0, false);
    // A text 50 wide and 30 high cannot be centred in 20 by 10 without starting outside it, so the
    // lower bound of 3 applies in both directions.
    EXPECT_EQ(p.TextX, 3);
    EXPECT_EQ(p.TextY, 3);
    // Integer division truncates toward zero: (20 - 0 - 25) / 2 is -2, not -3.
    p = CoolSectionPlace(TRect{0, 0, 20, 10}, TAlignment::Center, false, 25, 0, false, 0, 0, false);
    EXPECT_EQ(p.TextX, 3);

    // With the first argument true, both others must be true for a frame; with it false, the frame
    // is there even when both others are false.
    EXPECT_FALSE(CoolSectionFramed(true, false, true));
    EXPECT_FALSE(CoolSectionFramed(true, true, false));
    EXPECT_TRUE(CoolSectionFramed(true, true, true));
    EXPECT_TRUE(CoolSectionFramed(false, false, false));
    // A frame takes one pixel of outline plus the bevel, here 1 + 3 = 4 on each side: 0 + 4, 1 +
    // 4, 60 - 4 and 49 - 4. Without a frame the background gets the whole rectangle.
    EXPECT_EQ(CoolBackgroundRect(TRect{0, 1, 60, 49}, true, 3), (TRect{4, 5, 56, 45}));
    EXPECT_EQ(CoolBackgroundRect(TRect{0, 1, 60, 49}, false, 3), (TRect{0, 1, 60, 49}));

    // The tiling is anchored at the origin given, also left of and below it.
    EXPECT_EQ(CoolTileOffset(0, 0, 8), 0);
    EXPECT_EQ(CoolTileOffset(13, 0, 8), 5);
    // The plain remainder (0 - 1) % 8 is -1 in C++, which is no column of a tile, so the result
    // has to be brought into 0..7 and becomes 7.
    EXPECT_EQ(CoolTileOffset(0, 1, 8), 7);
    EXPECT_EQ(CoolTileOffset(5, -1, 8), 6);
    EXPECT_EQ(CoolTileOffset(7, 3, 1), 0);

    // A section's repaint covers all of it, its frame included.
    const THeaderRow row{{60, 60, 60}, {false, false, false}, 1, 1};
    // Sections start 62 columns apart, and each rectangle also takes the gap column after its
    // frame, hence 61 and 123. The third would reach 185 but is cut at 149, the last column of a
    // bar 150 wide.
    EXPECT_EQ(CoolSectionRepaintRect(row, 0, 300, 50), (TRect{0, 0, 61, 49}));
    EXPECT_EQ(CoolSectionRepaintRect(row, 1, 300, 50), (TRect{62, 0, 123, 49}));
    EXPECT_EQ(CoolSectionRepaintRect(row, 2, 150, 50), (TRect{124, 0, 149, 49}));
}

TEST(CoolBarPainting, TheEdgeCasesOfTheDrawing)
{
    struct TCase
    {
        const char* What;
        std::function<void(TCoolBarFixture&)> Prepare;
        // Runs on the settled bar. A button pressed in Prepare is still held here, so these cases
        // release it themselves.
        std::function<void(TCoolBarFixture&)> Check;
    };
    const TCase cases[] = {
        {"a flat bar that is not hot: no frames, background everywhere", nullptr,
         [](TCoolBarFixture& f)
         {
             for (int x : {0, 1, 30, 59, 60, 61, 62, 122, 184, 200, 299})
                 for (int y : {1, 2, 25, 48, 49})
                     EXPECT_EQ(f.Pixel(x, y), Background) << x << "," << y;
             // Row 0 is the lowest row and belongs to the bar's own line; the sections begin at
             // row 1, as the loop above does.
             for (int x : {0, 100, 299})
                 EXPECT_EQ(f.Pixel(x, 0), Grey) << "the bottom line at " << x;
         }},
        {"non-flat, bevel 1: an outline and a raised border",
         [](TCoolBarFixture& f) { f.Bar->SetFlat(false); },
         [](TCoolBarFixture& f)
         {
             // The outline runs along the edges of A's rectangle: columns 0 and 60, rows 1 and 49.
             for (const TPoint& p : {TPoint{0, 25}, TPoint{60, 25}, TPoint{30, 1}, TPoint{30, 49}})
                 EXPECT_EQ(f.Pixel(p.X, p.Y), Black) << p.X << "," << p.Y;
             // The bevel lies just inside the outline. Raised means white at the left and top
             // (column 1, row 48) and grey at the right and bottom (column 59, row 2).
             EXPECT_EQ(f.Pixel(1, 25), White);
             EXPECT_EQ(f.Pixel(30, 48), White);
             EXPECT_EQ(f.Pixel(59, 25), Grey);
             EXPECT_EQ(f.Pixel(30, 2), Grey);
             EXPECT_EQ(f.Pixel(2, 25), Background);
             EXPECT_EQ(f.Pixel(61, 25), Background) << "the gap";
             EXPECT_EQ(f.Pixel(62, 25), Black) << "the next section's outline";
         }},
        {"non-flat, pressed: a sunken border",
         [](TCoolBarFixture& f)
         {
             f.Bar->SetFlat(false);
             f.Settle();
             MousePress(f.Bar, 30, 25);
         },
         [](TCoolBarFixture& f)
         {
             EXPECT_EQ(f.Pixel(0, 25), Black);
             // Pressing swaps the two bevel colours, while the outline at column 0 stays black.
             EXPECT_EQ(f.Pixel(1, 25), Grey);
             EXPECT_EQ(f.Pixel(30, 48), Grey);
             EXPECT_EQ(f.Pixel(59, 25), White);
             EXPECT_EQ(f.Pixel(30, 2), White);
             MouseRelease(f.Bar, 30, 25);
         }},
        {"bevel 13, pressed: the whole section repainted, its sunken frame shown",
         [](TCoolBarFixture& f)
         {
             f.Bar->SetFlat(false);
             f.Bar->SetBevelWidth(13);
             f.Settle();
             MousePress(f.Bar, 30, 25);
         },
         [](TCoolBarFixture& f)
         {
             EXPECT_EQ(f.Pixel(0, 25), Black);
             // The bands are 13 deep here, so a repaint of the section's inside alone would leave
             // the raised colours standing at columns 1 and 59.
             EXPECT_EQ(f.Pixel(1, 25), Grey);
             EXPECT_EQ(f.Pixel(59, 25), White);
             MouseRelease(f.Bar, 30, 25);
             EXPECT_EQ(f.Pixel(1, 25), White) << "raised again after the release";
         }},
        {"bevel 3: an outline and two bands of three pixels",
         [](TCoolBarFixture& f)
         {
             f.Bar->SetFlat(false);
             f.Bar->SetBevelWidth(3);
         },
         [](TCoolBarFixture& f)
         {
             EXPECT_EQ(f.Pixel(0, 25), Black);
             for (int x = 1; x <= 3; ++x)
                 EXPECT_EQ(f.Pixel(x, 25), White) << x;
             // Outline at 0 and band at 1..3, so the inside starts at 4. From the right it is 60,
             // then 59..57, then 56.
             EXPECT_EQ(f.Pixel(4, 25), Background) << "the background starts four in";
             for (int x = 57; x <= 59; ++x)
                 EXPECT_EQ(f.Pixel(x, 25), Grey) << x;
             EXPECT_EQ(f.Pixel(56, 25), Background);
             for (int y = 46; y <= 48; ++y)
                 EXPECT_EQ(f.Pixel(30, y), White) << y;
             for (int y = 2; y <= 4; ++y)
                 EXPECT_EQ(f.Pixel(30, y), Grey) << y;
             EXPECT_EQ(f.Pixel(30, 5), Background);
         }},
        {"images: the hot section its hot image, the others their image",
         [](TCoolBarFixture& f)
         {
             f.Bar->SetImages(f.Images.get());
             f.Bar->SetShowImages(true);
             for (int i = 0; i < 3; ++i)
             {
                 f.Section(i)->SetImage(2);
                 // The image list holds five images, so 7 is out of range for C, while 4 is its
                 // last valid index.
                 f.Section(i)->SetHotImage(i == 2 ? 7 : 4);
             }
             f.Settle();
             MouseMove(f.Bar, 30, 25);
         },
         [](TCoolBarFixture& f)
         {
             // A centred 16 x 16 image without text: columns 22..37, rows 17..32 of A.
             EXPECT_EQ(f.Pixel(30, 25), ImageColors[4]) << "hot: image 4";
             // The last column and row of the image: 22 + 15 = 37 and 17 + 15 = 32.
             EXPECT_EQ(f.Pixel(37, 32), ImageColors[4]);
             EXPECT_EQ(f.Pixel(38, 25), Background);
             EXPECT_EQ(f.Pixel(22, 17), Background) << "the mask lets the background through";
             // B starts at 62, so adding 62 gives the same spot within B, which is not hot.
             EXPECT_EQ(f.Pixel(62 + 30, 25), ImageColors[2]);
             MouseMove(f.Bar, 150, 25);
             EXPECT_EQ(f.Pixel(30, 25), ImageColors[2]) << "no longer hot";
             EXPECT_EQ(f.Pixel(124 + 30, 25), ImageColors[2]) << "hot image 7 is none: image 2";
         }},
        {"disabled: the image dithered, or the disabled image, or none",
         [](TCoolBarFixture& f)
         {
             f.Bar->SetImages(f.Images.get());
             f.Bar->SetShowImages(true);
             for (int i = 0; i < 3; ++i)
                 f.Section(i)->SetDisabled(true);
             f.Section(0)->SetImage(2);
             f.Section(1)->SetImage(3); // no mask: dithered all the same
             f.Section(2)->SetImage(2);
             // Out of range on purpose: C then shows its ordinary image, and without the
             // dithering.
             f.Section(2)->SetDisabledImage(9);
         },
         [](TCoolBarFixture& f)
         {
             for (int left : {0, 62})
             {
                 const TColor color = ImageColors[left == 0 ? 2 : 3];
                 // Counted from the image's lower left corner at (22, 17), the places (0, 0), (2,
                 // 0), (1, 1) and (15, 15) have an even sum and are black; (1, 0) and (14, 15)
                 // have an odd one and keep the image's colour.
                 EXPECT_EQ(f.Pixel(left + 22, 17), Black) << left << ": even column plus row";
                 EXPECT_EQ(f.Pixel(left + 23, 17), color) << left;
                 EXPECT_EQ(f.Pixel(left + 24, 17), Black) << left;
                 EXPECT_EQ(f.Pixel(left + 23, 18), Black) << left;
                 EXPECT_EQ(f.Pixel(left + 37, 32), Black) << left;
                 EXPECT_EQ(f.Pixel(left + 36, 32), color) << left;
             }
             EXPECT_EQ(f.Pixel(124 + 23, 17), ImageColors[2]) << "index 9 of 5: image 2 undithered";
             // A dithered image would be black here, as its column 2 plus row 0 is even.
             EXPECT_EQ(f.Pixel(124 + 24, 17), ImageColors[2]);
             f.Section(0)->SetImage(-1);
             // This pixel showed the image's colour before, so the background proves that the
             // image has gone.
             EXPECT_EQ(f.Pixel(23, 17), Background) << "neither image: none";
             f.Section(0)->SetDisabledImage(1);
             EXPECT_EQ(f.Pixel(24, 18), ImageColors[1]) << "the disabled image itself";
         }},
        {"spacing 2: the gaps tiled from the bar's origin, the rest too",
         [](TCoolBarFixture& f)
         {
             f.Bar->SetSpacing(2);
             f.Bar->SetBackgroundBitmap(Tile().get());
         },
         [](TCoolBarFixture& f)
         {
             // A second tile with the same pixels, because the one handed over in Prepare lived
             // only to the end of that statement.
             const std::unique_ptr<TBitmap> tile = Tile();
             // With spacing 2, B starts at 63 and C at 126, so 61, 62, 124 and 125 are gap
             // columns. 250 and 299 lie after the last section, and 30 lies inside A. Pixel (125,
             // 48) must show tile pixel (5, 0).
             for (const TPoint& p : {TPoint{61, 10}, TPoint{62, 33}, TPoint{124, 7}, TPoint{125, 48},
                                     TPoint{30, 20}, TPoint{250, 40}, TPoint{299, 1}})
                 EXPECT_EQ(f.Pixel(p.X, p.Y), tile->GetPixel(p.X % 8, p.Y % 8)) << p.X << "," << p.Y;
         }},
        {"pressed on a non-flat bar: the tiling and the text move one right and one down",
         [](TCoolBarFixture& f)
         {
             f.Bar->SetFlat(false);
             f.Bar->SetBackgroundBitmap(Tile().get());
             f.Settle();
             MousePress(f.Bar, 30, 25);
         },
         [](TCoolBarFixture& f)
         {
             const std::unique_ptr<TBitmap> tile = Tile();
             // Moved one right and one down, a pixel shows what belonged one column to its left
             // and one row above it: (3, 3) shows tile pixel (2, 4). The points lie inside the
             // frame, which is not tiled.
             for (const TPoint& p : {TPoint{3, 3}, TPoint{30, 25}, TPoint{57, 47}})
                 EXPECT_EQ(f.Pixel(p.X, p.Y), tile->GetPixel((p.X - 1 + 8) % 8, (p.Y + 1) % 8))
                     << p.X << "," << p.Y;
             EXPECT_EQ(f.Pixel(92, 25), tile->GetPixel(92 % 8, 25 % 8)) << "B is not pressed";
             MouseRelease(f.Bar, 30, 25);
         }},
        {"a section beyond the bar is cut at its last column",
         [](TCoolBarFixture& f)
         {
             f.Bar->SetFlat(false);
             // C starts at 124 and would now end at 524, far beyond the bar's last column 299.
             f.Section(2)->SetWidth(400);
         },
         [](TCoolBarFixture& f)
         {
             EXPECT_EQ(f.Pixel(124, 25), Black);
             EXPECT_EQ(f.Pixel(299, 25), Black) << "the outline at the bar's last column";
             EXPECT_EQ(f.Pixel(298, 25), Grey);
         }},
        {"after the last section the background reaches the right edge",
         [](TCoolBarFixture& f) { f.Bar->SetFlat(false); },
         [](TCoolBarFixture& f)
         {
             // C ends at 184, so 185 is the first column after it.
             for (int x : {185, 186, 250, 299})
                 EXPECT_EQ(f.Pixel(x, 25), Background) << x;
         }},
        {"owner-draw with a handler: the handler alone, with the flags",
         [](TCoolBarFixture& f)
         {
             // The handler holds the fixture by reference. That works because it is stored in the
             // fixture's own bar and used while the case runs.
             f.Bar->OnDrawSection = [&f](TObject* sender, TCoolSection2* s, const TRect& r,
                                         bool pressed, bool hot, bool enabled)
             {
                 EXPECT_EQ(sender, f.Bar);
                 EXPECT_EQ(s, f.Section(1));
                 // The rectangle covers the section up to and including its outline columns 62 and
                 // 122, so the handler is responsible for the frame as well.
                 EXPECT_EQ(r, (TRect{62, 1, 122, 49}));
                 EXPECT_FALSE(pressed);
                 EXPECT_FALSE(hot);
                 EXPECT_FALSE(enabled);
                 f.Bar->GetCanvas()->FillRect(r, 0x00FF00);
             };
             f.Bar->SetFlat(false);
             f.Section(1)->SetDisabled(true);
             f.Section(1)->SetStyle(THeaderSectionStyle::OwnerDraw);
         },
         [](TCoolBarFixture& f)
         {
             // The expectations in the handler run only if painting calls it; this green pixel
             // shows that it did.
             EXPECT_EQ(f.Pixel(62, 25), 0x00FF00u) << "no outline of the bar's own";
             EXPECT_EQ(f.Pixel(90, 25), 0x00FF00u);
             EXPECT_EQ(f.Pixel(0, 25), Black) << "the others as usual";
         }},
        {"owner-draw without a handler: painted as any other",
         [](TCoolBarFixture& f)
         {
             f.Bar->SetFlat(false);
             // The style alone does not suppress the normal painting: with no handler set, B still
             // gets its black outline.
             f.Section(1)->SetStyle(THeaderSectionStyle::OwnerDraw);
         },
         [](TCoolBarFixture& f) { EXPECT_EQ(f.Pixel(62, 25), Black); }},
        {"an empty background bitmap counts as none",
         [](TCoolBarFixture& f)
         {
             // A remainder by a tile size of zero is undefined, so an empty bitmap has to be ruled
             // out before any tiling.
             TBitmap empty;
             f.Bar->SetBackgroundBitmap(&empty);
         },
         [](TCoolBarFixture& f) { EXPECT_EQ(f.Pixel(30, 25), Background); }},
        {"a 1 x 1 tile fills everything",
         [](TCoolBarFixture& f)
         {
             TBitmap dot(1, 1);
             dot.SetPixel(0, 0, 0x445566);
             f.Bar->SetBackgroundBitmap(&dot);
         },
         [](TCoolBarFixture& f)
         {
             // Any remainder by 1 is 0, so section, gap and the rest of the bar all show the one
             // pixel.
             for (int x : {0, 61, 150, 299})
                 EXPECT_EQ(f.Pixel(x, 30), 0x445566u) << x;
         }},
    };
    for (const TCase& c : cases)
    {
        // Adds the case's name to failures inside Check, whose own messages mostly give just
        // coordinates.
        SCOPED_TRACE(c.What);
        TCoolBarFixture f;
        if (c.Prepare)
            c.Prepare(f);
        f.Settle();
        c.Check(f);
    }
}

TEST(CoolBarPainting, TextColoursAndThePressedOffset)
{
    TCoolBarFixture f;
    // On white, the ink of the text is whatever is not white, and soft glyph edges lie between
    // white and the text colour.
    f.Bar->SetColor(White);
    f.Bar->SetFlat(false);
    f.Bar->SetShowText(true);
    f.Section(0)->SetText("WW");
    f.Section(1)->SetText("WW");
    f.Section(1)->SetDisabled(true);
    f.Section(2)->SetText("WW");
    f.Bar->SetHotColor(0x0000FF);
    f.Settle();
    // Keeps clear of the outline and the one-pixel bevel, whose colours would otherwise count as
    // ink.
    const TRect insideA{3, 3, 57, 47};
    const TRect box = InkBox(f, insideA, White);
    // Stops here on an empty box, whose placeholder edges would make the comparisons below
    // meaningless.
    ASSERT_GE(box.Right, box.Left) << "the text is drawn";

    // Pressed: the text one right and one down.
    MousePress(f.Bar, 30, 25);
    const TRect moved = InkBox(f, insideA, White);
    EXPECT_EQ(moved.Left, box.Left + 1);
    EXPECT_EQ(moved.Right, box.Right + 1);
    // Rows count upwards, so one down lowers both Top and Bottom by one.
    EXPECT_EQ(moved.Top, box.Top - 1);
    EXPECT_EQ(moved.Bottom, box.Bottom - 1);
    MouseRelease(f.Bar, 30, 25);
    f.Settle();

    // Disabled text is grey: nothing darker than 0x808080, and no colour.
    bool inked = false;
    for (int y = 3; y <= 47; ++y)
        for (int x = 65; x <= 119; ++x)
        {
            const TColor c = f.Pixel(x, y);
            if (c == White)
                continue;
            inked = true;
            const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            // Smoothed edges mix grey with white, so the three parts stay equal and lie between
            // 0x80 and 0xFF; a test for 0x808080 alone would fail on them.
            EXPECT_TRUE(r == g && g == b && r >= 0x80) << std::hex << c;
        }
    // Without any ink the loop would check nothing and pass, so some must have been found.
    EXPECT_TRUE(inked);

    // Hot text in the hot colour: blue ink, no red.
    MouseMove(f.Bar, 150, 25);
    bool blue = false;
    for (int y = 3; y <= 47; ++y)
        for (int x = 127; x <= 181; ++x)
        {
            // Blue ink on white keeps the blue byte at 0xFF while the red one falls, so red below
            // 0x80 marks a pixel mostly covered by ink. One such pixel is enough.
            const TColor c = f.Pixel(x, y);
            if (c != White)
                blue = blue || ((c & 0xFF) == 0xFF && (c >> 16) < 0x80);
        }
    EXPECT_TRUE(blue);
}
