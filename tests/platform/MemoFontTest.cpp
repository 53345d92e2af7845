// The editing control draws its font as given: the weight and slant its style names,
// underline and strikeout, also over text typed or put in later. Judged from the control's
// pixels, whatever engine draws them.

#include "TApplication.h"
#include "TEdit.h"
#include "TForm.h"
#include "TMemo.h"
#include "TScreen.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
// The rows and columns where two pictures of the control differ.
struct TDifference
{
    int Pixels = 0;
    int Top = -1;
    int Bottom = -1;
    int Left = -1;
    int Right = -1;
};

TDifference Compare(const QImage& a, const QImage& b)
{
    TDifference d;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
            {
                ++d.Pixels;
                d.Top = d.Top < 0 ? y : std::min(d.Top, y);
                d.Bottom = std::max(d.Bottom, y);
                d.Left = d.Left < 0 ? x : std::min(d.Left, x);
                d.Right = std::max(d.Right, x);
            }
    return d;
}

// The rows and columns the text's ink covers: pixels unlike the top-left one.
TDifference Ink(const QImage& image)
{
    const QImage blank(image.size(), image.format());
    QImage background = blank;
    background.fill(image.pixel(0, 0));
    return Compare(image, background);
}

class MemoFontTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Form.SetWindowPos(100, 100, 520, 120);
        Memo = new TMemo(&Form);
        Memo->SetWindowPos(0, 0, 500, 60);
        Memo->SetBorderStyle(TBorderStyle::None);
        Memo->SetWordWrap(false);
        Memo->SetScrollBars(TScrollStyle::None);
        Memo->SetParent(&Form);
        // The focus elsewhere: no cursor in the pictures.
        Other = new TEdit(&Form);
        Other->SetWindowPos(0, 70, 100, 24);
        Other->SetParent(&Form);
        Form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.Widget()->window()));
        Other->SetFocus();
        Application->ProcessMessages();
    }

    // The control's picture with this font and text.
    QImage Picture(const PFont& font, const std::string& text)
    {
        Memo->SetFont(font);
        Memo->GetLines()->SetText(text);
        return Grab();
    }
    QImage Grab()
    {
        Application->ProcessMessages();
        return Memo->Widget()->grab().toImage();
    }

    static PFont Face(const std::string& face, TFontAttributes attributes = 0)
    {
        PFont font = Screen->GetFontFromPointSize(face, 16);
        if (font)
            font->SetAttributes(attributes);
        return font;
    }

    TForm Form{nullptr};
    TMemo* Memo = nullptr;
    TEdit* Other = nullptr;
};
} // namespace

TEST_F(MemoFontTest, AStyleOfTheFamilyDrawsWithItsWeightAndSlant)
{
    const PFont bold = Face("DejaVu Sans Bold");
    const PFont oblique = Face("DejaVu Sans Oblique");
    if (!bold || !oblique)
        GTEST_SKIP() << "DejaVu Sans with its bold and oblique faces is not installed";
    ASSERT_EQ(bold->GetAttributes(), 0u);

    // The family asked for bold or slanted outright: what the styles must look like. A
    // selection in the middle makes the control place parts of the line by its own
    // measuring, which has to agree with the glyphs drawn.
    const auto family = [](TFontAttributes attributes)
    {
        auto font = std::make_shared<TFont>("DejaVu Sans", "DejaVu Sans", 16, true);
        font->SetAttributes(attributes);
        return font;
    };
    const std::string text = "Wide WWW and slim iii";
    const auto picture = [&](const PFont& font)
    {
        Memo->SetFont(font);
        Memo->GetLines()->SetText(text);
        Memo->SetSel(3, 12);
        return Grab();
    };
    const QImage plain = picture(family(0));
    const QImage asBold = picture(family(faBold));
    const QImage asItalic = picture(family(faItalic));
    ASSERT_GT(Compare(plain, asBold).Pixels, 0);
    ASSERT_GT(Compare(plain, asItalic).Pixels, 0);

    EXPECT_EQ(Compare(picture(bold), asBold).Pixels, 0) << "the Bold style draws bold";
    EXPECT_EQ(Compare(picture(oblique), asItalic).Pixels, 0) << "the Oblique style slants";
    EXPECT_EQ(Memo->GetFont(), oblique) << "the control reports the font it was given";
}

TEST_F(MemoFontTest, UnderlineAndStrikeoutLieBelowAndThroughTheText)
{
    const PFont regular = Face("DejaVu Sans Mono");
    if (!regular)
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    // No descenders: the ink's lowest row is the baseline.
    const std::string text = "abc      def";
    const QImage plain = Picture(regular, text);
    const TDifference ink = Ink(plain);
    ASSERT_GT(ink.Pixels, 0);

    const TDifference under = Compare(plain, Picture(Face("DejaVu Sans Mono", faUnderScore), text));
    ASSERT_GT(under.Pixels, 0) << "underline shows";
    EXPECT_GE(under.Top, ink.Bottom - 1) << "at or below the baseline";
    EXPECT_LE(under.Left, ink.Left + 1);
    EXPECT_GE(under.Right, ink.Right - 1) << "across the blanks too";

    const TDifference struck = Compare(plain, Picture(Face("DejaVu Sans Mono", faStrikeOut), text));
    ASSERT_GT(struck.Pixels, 0) << "strikeout shows";
    EXPECT_GT(struck.Top, ink.Top) << "through the text, not above it";
    EXPECT_LT(struck.Bottom, ink.Bottom) << "through the text, not below it";
    EXPECT_LE(struck.Left, ink.Left + 1);
    EXPECT_GE(struck.Right, ink.Right - 1) << "across the blanks too";
}

TEST_F(MemoFontTest, StrikeoutCoversTextPutInLater)
{
    const PFont struck = Face("DejaVu Sans Mono", faStrikeOut);
    const PFont regular = Face("DejaVu Sans Mono");
    if (!struck)
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    const std::string whole = "xx  middle  yy";

    // The same text, put in whole, is the picture to match.
    const QImage expected = Picture(struck, whole);
    const QImage plain = Picture(regular, whole);
    ASSERT_GT(Compare(expected, plain).Pixels, 0);

    Picture(struck, "  middle  ");
    Memo->SetSel(0, 0);
    ASSERT_TRUE(Memo->Insert("xx"));
    Memo->SetSel(Memo->QueryTextLength(), Memo->QueryTextLength());
    ASSERT_TRUE(Memo->Insert("yy"));
    ASSERT_EQ(Memo->GetLines()->Strings(0), whole);
    Other->SetFocus();
    EXPECT_EQ(Compare(Grab(), expected).Pixels, 0) << "inserted at both ends, struck through";

    // Taking strikeout away takes the line away from all of it.
    Memo->SetFont(regular);
    EXPECT_EQ(Compare(Grab(), plain).Pixels, 0);
}
