// The screen's fonts as the program sees them, the lookup with its stand-ins, and the
// screen's cursor list.

#include "QtBridge.h"
#include "TScreen.h"

#include <QBuffer>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Walks the list in order and returns the first entry whose face name matches exactly, or null
// when the screen lists no such face. Callers test the result before they use it.
PFont Entry(const std::string& face)
{
    for (const PFont& font : Screen->Fonts())
        if (font->GetFaceName() == face)
            return font;
    return nullptr;
}

// QFontInfo describes the font Qt really picked, not the one asked for, so a silent substitution
// shows up in the checks that use it.
QFontInfo Rendered(const TFont& font)
{
    return QFontInfo(ToQFont(font));
}
} // namespace

TEST(ScreenFonts, EveryEntryIsItsFamilyPlusAnyStyleButTheRegularOne)
{
    const std::vector<PFont>& fonts = Screen->Fonts();
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(&Screen->Fonts(), &fonts) << "the list is read once";
    for (const PFont& font : fonts)
    {
        ASSERT_FALSE(font->GetFamilyName().empty());
        ASSERT_FALSE(font->GetStyleName().empty());
        const std::string& face = font->GetFaceName();
        // With the family "DejaVu Sans" and the style "Bold" the face may be "DejaVu Sans" or
        // "DejaVu Sans Bold", with a single space between the parts.
        EXPECT_TRUE(face == font->GetFamilyName() ||
                    face == font->GetFamilyName() + " " + font->GetStyleName())
            << face;
        if (font->GetOutline())
        {
            EXPECT_GT(font->GetPointSize(), 0);
        }
    }
}

TEST(ScreenFonts, InstalledDejaVuFacesAreListedWithTheirStyles)
{
    // The names below depend on what is installed on the machine, so the test skips instead of
    // failing where the family is absent.
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "DejaVu fonts are not installed";
    const PFont regular = Entry("DejaVu Sans");
    ASSERT_TRUE(regular);
    EXPECT_EQ(regular->GetFamilyName(), "DejaVu Sans");
    EXPECT_TRUE(regular->GetOutline());
    EXPECT_FALSE(regular->GetFixedPitch());

    const PFont bold = Entry("DejaVu Sans Bold");
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->GetFamilyName(), "DejaVu Sans");
    EXPECT_EQ(bold->GetStyleName(), "Bold");
    // The entry's own style name could be right while the conversion to a QFont loses it, so the
    // rendered font is asked as well.
    EXPECT_EQ(Rendered(*bold).styleName().toStdString(), "Bold");

    // Mono is part of the family name here, not a style of DejaVu Sans, which is why this entry
    // differs in pitch from the first one.
    const PFont mono = Entry("DejaVu Sans Mono");
    ASSERT_TRUE(mono);
    EXPECT_TRUE(mono->GetFixedPitch());
    EXPECT_TRUE(Rendered(*mono).fixedPitch());
}

TEST(ScreenFonts, LookupAnswersANewFontOfThatFaceAtThatSize)
{
    const PFont entry = Screen->Fonts().front();
    const PFont font = Screen->GetFontFromPointSize(entry->GetFaceName(), 13);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetFaceName(), entry->GetFaceName());
    EXPECT_EQ(font->GetFamilyName(), entry->GetFamilyName());
    // The exact size is demanded only of an outline font, the kind that scales to any point size.
    if (entry->GetOutline())
    {
        EXPECT_EQ(font->GetPointSize(), 13);
    }
    // The answer must be a separate object. Underlining it below would otherwise change the shared
    // entry for everybody who reads the list.
    EXPECT_NE(font.get(), entry.get());
    font->SetAttributes(faUnderScore);
    EXPECT_EQ(entry->GetAttributes(), 0u) << "the screen's entry is not changed";

    EXPECT_FALSE(Screen->GetFontFromPointSize("No Such Face At All", 10));
}

TEST(ScreenFonts, StandInFacesAnswerTheDesktopsGeneralOrFixedFont)
{
    // The name is taken from QFontInfo on both sides of the comparison, because the system font
    // may be requested under an alias.
    const QString general = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    struct TCase
    {
        const char* Face;
        int Size;
        bool Fixed;
        bool Bold;
    };
    const std::vector<TCase> cases = {
        {"WarpSans", 9, false, false},   {"Helv", 8, false, false},
        {"Helvetica", 10, false, false}, {"WarpSans Bold", 9, false, true},
        {"System VIO", 10, true, false}, {"Courier", 10, true, false},
        {"Courier New", 12, true, false},
    };
    for (const TCase& c : cases)
    {
        if (Entry(c.Face))
            continue; // installed under that name: no stand-in needed
        const PFont font = Screen->GetFontFromPointSize(c.Face, c.Size);
        ASSERT_TRUE(font) << c.Face;
        EXPECT_EQ(font->GetPointSize(), c.Size) << c.Face;
        EXPECT_NE(font->GetFaceName(), c.Face) << "a face the screen has";
        const QFontInfo rendered = Rendered(*font);
        EXPECT_EQ(rendered.fixedPitch(), c.Fixed) << c.Face;
        EXPECT_EQ(rendered.bold(), c.Bold) << c.Face;
        if (!c.Fixed)
        {
            EXPECT_EQ(rendered.family(), general) << c.Face;
        }
    }
}

TEST(ScreenFonts, DefaultAndMenuFontsAlwaysExist)
{
    const PFont font = Screen->DefaultFont();
    ASSERT_TRUE(font);
    EXPECT_GT(font->GetPointSize(), 0);
    EXPECT_EQ(Rendered(*font).family(),
              QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
    // The first font is still held here, so the second object cannot reuse its address and make
    // the comparison meaningless.
    EXPECT_NE(Screen->DefaultFont().get(), font.get()) << "each caller gets its own object";
    ASSERT_TRUE(Screen->MenuFont());
    EXPECT_GT(Screen->MenuFont()->GetPointSize(), 0);
}

TEST(ScreenCursors, AddedPointerGetsAnIndexAndItsHotSpotFromTheLowerLeft)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is named.
    image.save(&buffer, "PNG");

    // The hot spot's y counts upwards from the bottom row, Qt's downwards from the top: 32 - 1 -
    // 30 = 1, hence the point (4, 1) below.
    const int index = Screen->AddCursor(png.toStdString(), 4, 30);
    ASSERT_GT(index, 0);
    const QCursor cursor = ScreenCursorAt(index);
    EXPECT_EQ(cursor.hotSpot(), QPoint(4, 1));
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    // The same picture added again gets an index of its own.
    EXPECT_NE(Screen->AddCursor(png.toStdString(), 0, 0), index);

    // Bytes that do not decode as a picture answer crDefault instead of throwing.
    EXPECT_EQ(Screen->AddCursor("not an image", 1, 1), crDefault);
}
