/*
 * Checks how text such as 8.Helv, a point size, a dot and a face name, becomes a font. A
 * registered lookup is asked first; without one, or when it returns null, the name itself makes
 * the font. The lookup outlives a test, so each test that sets it also clears it.
 */
#include "ClassRegistry.h"
#include "Exception.h"
#include "ScopeExit.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
PFont FixedPitchScreenFont(const std::string& face, int points)
{
    if (face != "System VIO")
        return nullptr;
    return std::make_shared<TFont>("DejaVu Sans Mono", "DejaVu Sans Mono", points, true, true);
}

TEST(ResourceFont, WithoutAScreenIsMadeOfItsName)
{
    const PFont font = FontFromResourceText("8.Helv");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetFaceName(), "Helv");
    EXPECT_EQ(font->GetFamilyName(), "Helv");
    EXPECT_EQ(font->GetPointSize(), 8);
    EXPECT_TRUE(font->GetOutline());
}

TEST(ResourceFont, TheScreensAnswerComesFirstAndItsNoneFallsBackToTheName)
{
    SetResourceFontLookup(FixedPitchScreenFont);
    // Runs on a failed ASSERT_TRUE too, which returns early.
    TScopeExit restore([] { SetResourceFontLookup(nullptr); });

    const PFont screen = FontFromResourceText("10.System VIO");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->GetFaceName(), "DejaVu Sans Mono");
    EXPECT_EQ(screen->GetPointSize(), 10);
    EXPECT_TRUE(screen->GetFixedPitch());

    const PFont named = FontFromResourceText("12.Tms Rmn");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->GetFaceName(), "Tms Rmn");
    EXPECT_EQ(named->GetPointSize(), 12);
    EXPECT_FALSE(named->GetFixedPitch());
}

TEST(ResourceFont, AMalformedNameIsAnErrorEvenWithAScreen)
{
    SetResourceFontLookup(FixedPitchScreenFont);
    TScopeExit restore([] { SetResourceFontLookup(nullptr); });

    // The lookup knows this face, so the size part is at fault: missing, empty, not all digits, or
    // too large.
    for (const char* text : {"System VIO", ".System VIO", "1x.System VIO", "99999999.System VIO"})
        EXPECT_THROW(FontFromResourceText(text), Exception) << text;
}
} // namespace
