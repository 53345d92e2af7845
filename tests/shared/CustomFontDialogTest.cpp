// The font dialog: grouping a font list into families and styles, the style and size lists,
// the layout, and its behaviour inside its own modal loop.

#include "CustomFontDialog.h"

#include "ClassRegistry.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TScreen.h"
#include "TStringList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The false clears the outline flag, so the font stands for this one point size only. A bitmap
// face with several sizes needs one such font for each of them.
PFont Bitmap(const std::string& face, const std::string& family, int size)
{
    return std::make_shared<TFont>(face, family, size, false);
}

// The size of 10 is only a starting value for a scalable face; tests that care about the size set
// their own with SetPointSize.
PFont Outline(const std::string& face, const std::string& family)
{
    return std::make_shared<TFont>(face, family, 10, true);
}

// Bitmap faces (none are installed here), outline faces, a face with both kinds, two fonts
// of one style, and enough families to scroll the family list.
std::vector<PFont> FixtureFonts()
{
    std::vector<PFont> fonts;
    // The even steps matter: 11 lies exactly between 10 and 12, which the tie test needs.
    for (int size : {8, 10, 12, 14, 18, 24})
        fonts.push_back(Bitmap("Bitmap Sans", "Bitmap Sans", size));
    // The bold face shares the family name, so it becomes a second style of "Bitmap Sans". It has
    // size 12, which lets a test change to it without the size moving.
    for (int size : {8, 12})
        fonts.push_back(Bitmap("Bitmap Sans Bold", "Bitmap Sans", size));
    fonts.push_back(Outline("Outline Serif", "Outline Serif"));
    // Italic is added before Bold so that font order differs from alphabetical order. That is how
    // the tests tell the family's own style list from the sorted list box.
    fonts.push_back(Outline("Outline Serif Italic", "Outline Serif"));
    fonts.push_back(Outline("Outline Serif Bold", "Outline Serif"));
    // The same style again, in other letters: only the first stands for it.
    fonts.push_back(Outline("Outline Serif BOLD", "Outline Serif"));
    // The bitmap sizes come unsorted, with 13 twice and the outline font in between, so the size
    // list has to be sorted and freed of duplicates whatever the order of the fonts.
    fonts.push_back(Bitmap("Mixed Mono", "Mixed Mono", 13));
    fonts.push_back(Outline("Mixed Mono", "Mixed Mono"));
    fonts.push_back(Bitmap("Mixed Mono", "Mixed Mono", 9));
    fonts.push_back(Bitmap("Mixed Mono", "Mixed Mono", 13));
    // Twenty families, A to T, join the three above and make 23. They sort between "Bitmap Sans"
    // and "Mixed Mono".
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = std::string("Family ") + static_cast<char>('A' + i);
        fonts.push_back(Outline(name, name));
    }
    return fonts;
}

// A plain vector lets one EXPECT_EQ compare a whole list, its length and order included, and print
// both sides when they differ.
std::vector<std::string> TextsOf(const TStrings& strings)
{
    std::vector<std::string> texts;
    for (int i = 0; i < strings.Count(); ++i)
        texts.push_back(strings.Strings(i));
    return texts;
}

// Built from the dialog's own constant, so a change to the standard sizes does not break the tests
// that compare with this list.
std::vector<std::string> StandardSizeTexts()
{
    std::vector<std::string> texts;
    for (int size : StandardFontSizes)
        texts.push_back(std::to_string(size));
    return texts;
}

// The field order is the one used by the brace lists in the layout test: left, bottom, width,
// height. Positions count upwards from the bottom edge, so a control's top is Bottom + Height.
struct TRectangle
{
    int Left, Bottom, Width, Height;
    friend bool operator==(const TRectangle&, const TRectangle&) = default;
};

TRectangle RectangleOf(const TControl* control)
{
    return {control->GetLeft(), control->GetBottom(), control->GetWidth(), control->GetHeight()};
}

void PrintTo(const TRectangle& r, std::ostream* out)
{
    *out << "(" << r.Left << ", " << r.Bottom << ", " << r.Width << ", " << r.Height << ")";
}

// Tests first call Make, directly or through SetUp, and then Run, whose action does its checks
// while Execute is inside the modal loop. What the dialog holds afterwards can still be read,
// because it lives until TearDown.
class CustomFontDialogTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // The dialog is created without an owner, so the fixture has to delete it. TearDown runs
        // before the test object is destroyed, so a font list override held as a member is still
        // in force here.
        delete Dialog;
        Dialog = nullptr;
    }

    // A dialog on the fixture's fonts (or on the screen's with screenFonts).
    void Make(bool screenFonts = false)
    {
        if (screenFonts)
            Dialog = new TCustomFontDialog(nullptr);
        else
        {
            // This override lasts only while the constructor runs, which is when the family list
            // is filled. Tests that also pick sizes need the longer-lived override of
            // FixtureDialogTest.
            const TDialogFontListOverride fonts(FixtureFonts());
            Dialog = new TCustomFontDialog(nullptr);
        }
    }

    // Runs action inside the dialog's modal loop, then leaves with result; answers Execute.
    bool Run(const std::function<void()>& action, TModalResult result = mrCancel)
    {
        // The callback has to be in place before Execute, which does not return until the modal
        // loop has ended.
        WhenModalFormShows(
            [this, action, result](TForm* form)
            {
                EXPECT_EQ(form, Dialog);
                action();
                // A result is set only if the action has not already ended the loop, for instance
                // with a key. A test can therefore pass the opposite result and see whether the
                // key decided.
                if (form->InModalLoop() && form->GetModalResult() == mrNone)
                    form->SetModalResult(result);
            });
        return Dialog->Execute();
    }

    // Picks a family, and a style unless none is named, as a user's clicks would.
    void Pick(const std::string& family, const std::string& style)
    {
        // The family comes first because selecting it refills the style list. Looked up earlier,
        // the style's index would belong to the previous family. An empty style leaves the choice
        // to the dialog, which the family-change tests rely on.
        Dialog->NameList->SetItemIndex(Dialog->NameList->Items().IndexOf(family));
        if (!style.empty())
            Dialog->StyleListBox->SetItemIndex(Dialog->StyleListBox->Items().IndexOf(style));
    }

    // Null until Make has run, and owned by the fixture.
    TCustomFontDialog* Dialog = nullptr;
};

// The fixture's fonts stay the font list while the test runs, so that size filling reads
// them too.
class FixtureDialogTest : public CustomFontDialogTest
{
  protected:
    // Members are constructed before SetUp is called, so Fonts is already in force when the dialog
    // is made.
    void SetUp() override { Make(); }
    TDialogFontListOverride Fonts{FixtureFonts()};
};
} // namespace

TEST_F(FixtureDialogTest, GroupsFamiliesSortedWithoutDuplicates)
{
    const std::vector<std::string> families = TextsOf(Dialog->NameList->Items());
    // An ASSERT, because the fixed indexes below would run past the end of a shorter list.
    ASSERT_EQ(families.size(), 23u);
    EXPECT_EQ(families[0], "Bitmap Sans");
    EXPECT_EQ(families[1], "Family A");
    EXPECT_EQ(families[20], "Family T");
    EXPECT_EQ(families[21], "Mixed Mono");
    EXPECT_EQ(families[22], "Outline Serif");
}

TEST_F(FixtureDialogTest, EachFamilyOwnsItsStylesInFontOrderFirstFontKept)
{
    // The object attached to a family's entry is the list of its styles. The cast gives null for
    // anything else, and the assertion then stops the test before the list is read.
    TStrings& families = Dialog->NameList->Items();
    const auto* serif =
        dynamic_cast<const TStringList*>(families.Objects(families.IndexOf("Outline Serif")));
    ASSERT_NE(serif, nullptr);
    // Three styles from four fonts: "BOLD" falls together with "Bold" because case is ignored, and
    // the earlier font is kept.
    EXPECT_EQ(TextsOf(*serif), (std::vector<std::string>{"Normal", "Italic", "Bold"}));
    const auto* bitmap =
        dynamic_cast<const TStringList*>(families.Objects(families.IndexOf("Bitmap Sans")));
    ASSERT_NE(bitmap, nullptr);
    // One style for all the sizes of a bitmap face.
    EXPECT_EQ(TextsOf(*bitmap), (std::vector<std::string>{"Normal", "Bold"}));

    Run(
        [this]
        {
            // "Bold" is at index 2 in the family's own list but at index 0 in the sorted list box.
            // Using the list box index on the family's list would give "Normal" and the wrong
            // face, so the style has to be matched by its text.
            Pick("Outline Serif", "Bold");
            EXPECT_EQ(Dialog->GetStyleFont()->GetFaceName(), "Outline Serif Bold");
            // The style list box sorts.
            EXPECT_EQ(TextsOf(Dialog->StyleListBox->Items()),
                      (std::vector<std::string>{"Bold", "Italic", "Normal"}));
        });
}

TEST_F(FixtureDialogTest, BitmapSizesSelectTheNearestTheSmallerOnATie)
{
    Run(
        [this]
        {
            // An outline style is chosen first because it accepts a size that is not in its list,
            // so 11 is what the bitmap face then has to deal with.
            Pick("Outline Serif", "Normal");
            Dialog->SizeCombo->SetText("11");
            Pick("Bitmap Sans", "Normal");
            EXPECT_EQ(TextsOf(Dialog->SizeCombo->Items()),
                      (std::vector<std::string>{"8", "10", "12", "14", "18", "24"}));
            // Both 10 and 12 are one point away from 11. The smaller wins, and it stands at index
            // 1.
            EXPECT_EQ(Dialog->SizeCombo->GetItemIndex(), 1);
            EXPECT_EQ(Dialog->SizeCombo->GetText(), "10");
            EXPECT_EQ(Dialog->EditFont->GetPointSize(), 10);
        });
}

TEST_F(FixtureDialogTest, OutlineFacesKeepTheTypedSize)
{
    Run(
        [this]
        {
            Pick("Bitmap Sans", "Normal");
            // The size is typed while a bitmap face without it is selected; the outline face
            // picked next must take over the typed text rather than a nearby size.
            Dialog->SizeCombo->SetText("11");
            Pick("Outline Serif", "Italic");
            EXPECT_EQ(TextsOf(Dialog->SizeCombo->Items()), StandardSizeTexts());
            EXPECT_EQ(Dialog->SizeCombo->GetText(), "11");
            // A size outside the list leaves no entry selected while the text stays, so the text,
            // not the index, has to be the source of the size.
            EXPECT_EQ(Dialog->SizeCombo->GetItemIndex(), -1);
            EXPECT_EQ(Dialog->EditFont->GetPointSize(), 11);

            // Text that is not a number becomes 8.
            Dialog->SizeCombo->SetText("abc");
            Pick("Outline Serif", "Bold");
            EXPECT_EQ(Dialog->SizeCombo->GetText(), "8");
            // The replacement 8 is a standard size, the fourth in the list, so this time an entry
            // is selected as well.
            EXPECT_EQ(Dialog->SizeCombo->GetItemIndex(), 3);
        });
}

TEST_F(FixtureDialogTest, AFaceWithBothKindsListsEverySizeOnce)
{
    Run(
        [this]
        {
            Dialog->SizeCombo->SetText("13");
            Pick("Mixed Mono", "Normal");
            // Sizes are ordered as numbers, not as text, or "10" would come before "4". The 13
            // that two bitmap fonts supply appears once, at index 7.
            EXPECT_EQ(TextsOf(Dialog->SizeCombo->Items()),
                      (std::vector<std::string>{"4", "5", "6", "8", "9", "10", "12", "13", "15",
                                                "18", "24", "36", "48", "72"}));
            EXPECT_EQ(Dialog->SizeCombo->GetText(), "13");
            EXPECT_EQ(Dialog->SizeCombo->GetItemIndex(), 7);
        });
}

TEST_F(FixtureDialogTest, AFamilyChangeKeepsTheStyleElseNormalElseTheFirst)
{
    Run(
        [this]
        {
            // "Bitmap Sans" has Normal and Bold. Coming from Bold the style is kept; coming from
            // Italic, which it lacks, the choice falls back to Normal and the face loses its
            // suffix.
            Pick("Outline Serif", "Bold");
            Pick("Bitmap Sans", "");
            EXPECT_EQ(Dialog->GetStyleFont()->GetFaceName(), "Bitmap Sans Bold");
            Pick("Outline Serif", "Italic");
            Pick("Bitmap Sans", "");
            EXPECT_EQ(Dialog->GetStyleFont()->GetFaceName(), "Bitmap Sans");
            Pick("Family C", "");
            EXPECT_EQ(TextsOf(Dialog->StyleListBox->Items()), (std::vector<std::string>{"Normal"}));
            EXPECT_EQ(Dialog->StyleListBox->GetItemIndex(), 0);
        });
}

TEST_F(FixtureDialogTest, AFamilyChangeRebuildsTheExampleOnce)
{
    Run(
        [this]
        {
            // The bold bitmap face exists in size 12, so the size stays put and the change of
            // family is the only cause of a rebuild.
            Dialog->SizeCombo->SetText("12");
            Pick("Outline Serif", "Bold");
            int changes = 0;
            // Attached after the first Pick, so that only the change to the second family is
            // counted.
            Dialog->ExampleText->OnFontChange = [&changes](TObject*) { ++changes; };
            // The shared pointer keeps the old font alive. A font changed in place would show up
            // both as an equal pointer and as a new face name in before.
            const PFont before = Dialog->EditFont;
            Pick("Bitmap Sans", "");
            // Queued events are delivered before counting, so a second rebuild that was merely
            // postponed would be noticed too.
            ProcessPendingEvents();
            EXPECT_EQ(changes, 1);
            EXPECT_NE(Dialog->EditFont, before) << "replaced, not changed in place";
            EXPECT_EQ(before->GetFaceName(), "Outline Serif Bold");
            EXPECT_EQ(Dialog->EditFont->GetFaceName(), "Bitmap Sans Bold");
            EXPECT_EQ(Dialog->EditFont->GetPointSize(), 12);
            EXPECT_EQ(Dialog->ActualFaceLabel->GetCaption(), "Bitmap Sans Bold");
            EXPECT_EQ(Dialog->ExampleText->GetFont(), Dialog->EditFont);
            // The handler refers to the local changes, while the dialog lives on until TearDown,
            // so it has to be detached before this scope ends.
            Dialog->ExampleText->OnFontChange = nullptr;
        });
}

TEST_F(FixtureDialogTest, ShowsTheTenthFamilyInTheFifthRow)
{
    Run(
        [this]
        {
            // "Family I" is at index 9 and the top index becomes 9 - 4 = 5, which puts it in the
            // fifth row. For "Family B" at index 2 the same sum is negative, so the list stays at
            // 0.
            Dialog->SelectFamily("Family I");
            EXPECT_EQ(Dialog->NameList->GetItemIndex(), 9);
            EXPECT_EQ(Dialog->NameList->GetTopIndex(), 5);
            Dialog->SelectFamily("Family B");
            EXPECT_EQ(Dialog->NameList->GetItemIndex(), 2);
            EXPECT_EQ(Dialog->NameList->GetTopIndex(), 0);
        });
}

TEST_F(FixtureDialogTest, AFontOfUnlistedFamilyAndStyle)
{
    // Family listed, style not: no style, so the screen's default font at the chosen size.
    const PFont font = Outline("Outline Serif Light", "Outline Serif");
    // A size other than the 10 that Outline gives shows that the 15 checked later came from this
    // font.
    font->SetPointSize(15);
    Dialog->SetEditFont(font);
    Run(
        [this]
        {
            EXPECT_EQ(Dialog->NameList->Items().Strings(Dialog->NameList->GetItemIndex()),
                      "Outline Serif");
            EXPECT_EQ(Dialog->StyleListBox->GetItemIndex(), -1);
            EXPECT_EQ(Dialog->EditFont->GetFaceName(), Screen->DefaultFont()->GetFaceName());
            EXPECT_EQ(Dialog->EditFont->GetPointSize(), 15);
        });
    // Family not listed: the first family is selected.
    Dialog->SetEditFont(Outline("Nowhere Sans", "Nowhere Sans"));
    // The window exists after the first Run, so this font was selected at once and the action only
    // reads the outcome.
    Run([this] { EXPECT_EQ(Dialog->NameList->GetItemIndex(), 0); });
}

TEST_F(FixtureDialogTest, AFaceTheLookupDoesNotKnowGivesACopyOfTheStyleFont)
{
    Run(
        [this]
        {
            Dialog->SizeCombo->SetText("14");
            Pick("Bitmap Sans", "Normal");
            ASSERT_NE(Dialog->EditFont, nullptr);
            EXPECT_EQ(Dialog->EditFont->GetFaceName(), "Bitmap Sans");
            // The style keeps the first font of the face, which has size 8. The chosen 14
            // therefore has to be set on a copy, or the shared list entry would change.
            EXPECT_EQ(Dialog->EditFont->GetPointSize(), 14);
            // The cleared outline flag comes from the fixture's bitmap font and shows that it was
            // the one copied.
            EXPECT_FALSE(Dialog->EditFont->GetOutline());
        });
}

TEST_F(FixtureDialogTest, AZeroPointFontShowsEight)
{
    const PFont font = Outline("Outline Serif Italic", "Outline Serif");
    font->SetPointSize(0);
    Dialog->SetEditFont(font);
    // There is no window yet, so the font is only remembered. The selection happens when the
    // dialog opens, which clears the flag.
    EXPECT_TRUE(Dialog->FontPending);
    Run(
        [this]
        {
            EXPECT_FALSE(Dialog->FontPending);
            EXPECT_EQ(Dialog->SizeCombo->GetText(), "8");
            EXPECT_EQ(Dialog->StyleListBox->Items().Strings(Dialog->StyleListBox->GetItemIndex()),
                      "Italic");
            EXPECT_EQ(Dialog->EditFont->GetPointSize(), 8);
        });
}

TEST_F(FixtureDialogTest, LaysOutFromTheClientSize)
{
    Run(
        [this]
        {
            // The dialog starts with a minimum track height of 350, more than the client heights
            // tried here, so the limits are lifted before sizing.
            Dialog->SetMinTrackHeight(0);
            Dialog->SetMinTrackWidth(0);
            Dialog->SetClientWidth(470);
            Dialog->SetClientHeight(320);
            ProcessPendingEvents();
            // The rectangles below hold for this client size only, so the test stops here if the
            // window did not get it.
            ASSERT_EQ(Dialog->GetClientWidth(), 470);
            ASSERT_EQ(Dialog->GetClientHeight(), 320);
            // With 5 between controls, the three columns run from 5 to 265, 270 to 415 and 420 to
            // 465, which is 470 - 5. The example is a fifth of 320, 64 high from 40, so the lists
            // start at 40 + 64 + 5 = 109 and end at 295, under labels 20 high.
            EXPECT_EQ(RectangleOf(Dialog->NameList), (TRectangle{5, 109, 260, 186}));
            EXPECT_EQ(RectangleOf(Dialog->NameLabel), (TRectangle{5, 295, 260, 20}));
            EXPECT_EQ(RectangleOf(Dialog->StyleListBox), (TRectangle{270, 220, 145, 75}));
            EXPECT_EQ(RectangleOf(Dialog->StyleLabel), (TRectangle{270, 295, 120, 20}));
            // The boxes hang below the style list: 220 - 5 - 20 = 195, and each following one is
            // 20 lower.
            EXPECT_EQ(RectangleOf(Dialog->BoldCheck), (TRectangle{270, 195, 145, 20}));
            EXPECT_EQ(RectangleOf(Dialog->ItalicCheck), (TRectangle{270, 175, 145, 20}));
            EXPECT_EQ(RectangleOf(Dialog->UnderscoreCheck), (TRectangle{270, 155, 145, 20}));
            EXPECT_EQ(RectangleOf(Dialog->OutlineCheck), (TRectangle{270, 135, 145, 20}));
            EXPECT_EQ(RectangleOf(Dialog->StrikeOutCheck), (TRectangle{270, 115, 145, 20}));
            EXPECT_EQ(RectangleOf(Dialog->SizeCombo), (TRectangle{420, 109, 45, 186}));
            EXPECT_EQ(RectangleOf(Dialog->SizeLabel), (TRectangle{420, 295, 45, 20}));
            EXPECT_EQ(RectangleOf(Dialog->ExampleText), (TRectangle{5, 40, 460, 64}));
            EXPECT_EQ(RectangleOf(Dialog->ActualFaceLabel), (TRectangle{180, 10, 285, 20}));
            EXPECT_EQ(RectangleOf(Dialog->OKButton), (TRectangle{5, 5, 80, 30}));
            EXPECT_EQ(RectangleOf(Dialog->CancelButton), (TRectangle{90, 5, 80, 30}));

            // The pair straddles a step of the integer division: 204 / 5 is 40 and 205 / 5 is 41.
            // At 204 the name list then starts at 85 and is 204 - 40 - 70 = 94 high.
            for (const auto& [height, example] : {std::pair{204, 40}, std::pair{205, 41}})
            {
                Dialog->SetClientHeight(height);
                ProcessPendingEvents();
                ASSERT_EQ(Dialog->GetClientHeight(), height);
                EXPECT_EQ(Dialog->ExampleText->GetHeight(), example) << height;
                EXPECT_EQ(Dialog->NameList->GetBottom(), example + 45) << height;
                EXPECT_EQ(Dialog->NameList->GetHeight(), height - example - 70) << height;
            }
        });
}

TEST_F(FixtureDialogTest, WithoutSimulationsBoldAndItalicAreOffAndNeverSet)
{
    Dialog->AllowSimulations = false;
    // Checked beforehand, so that the later test for an unchecked box shows it was cleared and not
    // merely left alone.
    Dialog->BoldCheck->SetChecked(true);
    const PFont font = Outline("Outline Serif", "Outline Serif");
    font->SetAttributes(faBold | faItalic | faUnderScore);
    Dialog->SetEditFont(font);
    Run(
        [this]
        {
            EXPECT_FALSE(Dialog->BoldCheck->GetEnabled());
            EXPECT_FALSE(Dialog->ItalicCheck->GetEnabled());
            EXPECT_FALSE(Dialog->BoldCheck->GetChecked());
            EXPECT_FALSE(Dialog->ItalicCheck->GetChecked());
            EXPECT_TRUE(Dialog->UnderscoreCheck->GetChecked());
            EXPECT_EQ(Dialog->EditFont->GetAttributes(), faUnderScore);
            // The blank toggles the box as a user would. The new attribute has to join the
            // underscore already there without bringing back bold or italic.
            SendKey(Dialog->StrikeOutCheck, " ");
            EXPECT_TRUE(Dialog->StrikeOutCheck->GetChecked());
            EXPECT_EQ(Dialog->EditFont->GetAttributes(), faUnderScore | faStrikeOut);
        });
}

TEST_F(FixtureDialogTest, AttributesGoBothWays)
{
    struct TCase
    {
        bool Simulations;
        TFontAttributes Given;
        TFontAttributes Back;
    };
    for (const TCase& c :
         {TCase{true, faBold | faItalic, faBold | faItalic},
          TCase{true, faOutline | faStrikeOut | faUnderScore,
                faOutline | faStrikeOut | faUnderScore},
          TCase{false, faBold | faItalic | faStrikeOut, faStrikeOut}, TCase{true, 0, 0}})
    {
        Dialog->AllowSimulations = true;
        // The boxes are emptied with simulations allowed, and the case's own switch is set only
        // afterwards, so that no case inherits checks from the one before.
        Dialog->SetAttributeChecks(0);
        Dialog->AllowSimulations = c.Simulations;
        Dialog->SetAttributeChecks(c.Given);
        EXPECT_EQ(Dialog->GetAttributes(), c.Back) << c.Given;
    }
    // Outline is not drawn: its box stays, disabled.
    EXPECT_FALSE(Dialog->OutlineCheck->GetEnabled());
}

TEST_F(FixtureDialogTest, SizeTextIsAWhole32BitNumberOrZero)
{
    // Blanks around the number are accepted, blanks inside it are not. 99999999999 exceeds
    // 2147483647, the largest 32-bit value, and gives 0 like other unreadable text, while a
    // negative number passes through as it is.
    for (const auto& [text, size] : {std::pair<std::string, int>{"", 0},
                                     {"12.5", 0},
                                     {"abc", 0},
                                     {"99999999999", 0},
                                     {"  14  ", 14},
                                     {"12", 12},
                                     {"-5", -5},
                                     {"2147483647", 2147483647},
                                     {"1 2", 0}})
    {
        Dialog->SizeCombo->SetText(text);
        EXPECT_EQ(Dialog->GetSize(), size) << Escaped(text);
    }
}

TEST_F(FixtureDialogTest, ExecuteIsTrueForOKAndYes)
{
    EXPECT_TRUE(Run([] {}, mrOK));
    EXPECT_TRUE(Run([] {}, mrYes));
    EXPECT_FALSE(Run([] {}, mrCancel));
    EXPECT_FALSE(Run([] {}, mrNo));
    // The buttons as a user presses them.
    EXPECT_TRUE(Run([this] { SendKey(Dialog->NameList, "Enter"); }, mrCancel));
    // For both keys the fallback result is the opposite of what the key must give, so the expected
    // answers appear only if the key itself ended the loop.
    EXPECT_FALSE(Run([this] { SendKey(Dialog->NameList, "Esc"); }, mrOK));
}

TEST_F(CustomFontDialogTest, IsSetUpAsDesigned)
{
    Make();
    EXPECT_EQ(Dialog->GetCaption(), "Select a font");
    EXPECT_EQ(Dialog->GetWidth(), 480);
    EXPECT_EQ(Dialog->GetHeight(), 350);
    EXPECT_EQ(Dialog->GetMinTrackWidth(), 400);
    EXPECT_EQ(Dialog->GetMinTrackHeight(), 350);
    EXPECT_EQ(Dialog->GetBorderStyle(), TBorderStyle::Sizeable);
    EXPECT_EQ(Dialog->GetBorderIcons(), biSystemMenu | biMaximize);
    EXPECT_EQ(Dialog->GetPosition(), TPosition::ScreenCenter);
    EXPECT_TRUE(Dialog->AllowSimulations);
    EXPECT_TRUE(Dialog->FontPending);
    EXPECT_EQ(Dialog->EditFont->GetFaceName(), Screen->DefaultFont()->GetFaceName());

    // Children in creation order, with their names and texts.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"NameList", ""},
        {"NameLabel", "~Name:"},
        {"StyleListBox", ""},
        {"StyleLabel", "S~tyle:"},
        {"BoldCheck", "~Bold (Simulated)"},
        {"ItalicCheck", "~Italic (Simulated)"},
        {"UnderscoreCheck", "~UnderScore"},
        {"OutlineCheck", "~Outline"},
        {"StrikeOutCheck", "St~rikeout"},
        {"SizeCombo", ""},
        {"SizeLabel", "~Size:"},
        {"ExampleText", "abc ABC def DEF"},
        {"ActualFaceLabel", ""},
        {"OKButton", "~OK"},
        {"CancelButton", "Cancel"}};
    // The count is asserted first because the loop uses the component's index on the expected list
    // too.
    ASSERT_EQ(Dialog->ComponentCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < Dialog->ComponentCount(); ++i)
    {
        TComponent* child = Dialog->Components(i);
        EXPECT_EQ(child->GetName(), expected[i].first);
        // Stays empty for controls that match none of the casts, which is what the list boxes
        // expect.
        std::string text;
        if (auto* label = dynamic_cast<TLabel*>(child))
            text = label->GetCaption();
        else if (auto* check = dynamic_cast<TCheckBox*>(child))
            text = check->GetCaption();
        else if (auto* button = dynamic_cast<TButton*>(child))
            text = button->GetCaption();
        else if (auto* edit = dynamic_cast<TEdit*>(child))
            text = edit->GetText();
        EXPECT_EQ(text, expected[i].second) << expected[i].first;
        // The component list shows who owns the child; the parent, which decides where it appears,
        // is a separate relation and is checked separately.
        EXPECT_EQ(dynamic_cast<TControl*>(child)->GetParent(), Dialog) << expected[i].first;
    }
    EXPECT_EQ(Dialog->NameLabel->GetFocusControl(), Dialog->NameList);
    EXPECT_EQ(Dialog->StyleLabel->GetFocusControl(), Dialog->StyleListBox);
    EXPECT_EQ(Dialog->SizeLabel->GetFocusControl(), Dialog->SizeCombo);
    EXPECT_EQ(Dialog->SizeCombo->GetStyle(), TComboBoxStyle::Simple);
    EXPECT_FALSE(Dialog->ExampleText->GetAutoSize());
    EXPECT_EQ(Dialog->ActualFaceLabel->GetAlignment(), TAlignment::RightJustify);
    EXPECT_TRUE(Dialog->OKButton->GetDefault());
    EXPECT_EQ(Dialog->OKButton->GetModalResult(), mrOK);
    EXPECT_TRUE(Dialog->CancelButton->GetCancel());
    EXPECT_EQ(Dialog->CancelButton->GetModalResult(), mrCancel);
}

TEST_F(CustomFontDialogTest, NoFontSelectsTheScreensDefaultFont)
{
    // The default font has to be findable in the list, so this test takes the screen's fonts
    // instead of the fixture's.
    Make(true);
    Run(
        [this]
        {
            // Another font is set first, so that the null has something to replace and the default
            // is not simply what was there from the start.
            Dialog->SetEditFont(Outline("Outline Serif", "Outline Serif"));
            Dialog->SetEditFont(nullptr);
            const PFont standard = Screen->DefaultFont();
            ASSERT_GE(Dialog->NameList->GetItemIndex(), 0);
            EXPECT_EQ(Dialog->NameList->Items().Strings(Dialog->NameList->GetItemIndex()),
                      GetFamilyName(*standard));
            EXPECT_EQ(Dialog->EditFont->GetFaceName(), standard->GetFaceName());
            EXPECT_EQ(Dialog->EditFont->GetPointSize(), standard->GetPointSize());
            EXPECT_EQ(Dialog->ActualFaceLabel->GetCaption(), standard->GetFaceName());
        });
}

TEST_F(CustomFontDialogTest, OpensCentredOnTheScreen)
{
    Make();
    Run(
        [this]
        {
            const int centreX = Dialog->GetLeft() + Dialog->GetWidth() / 2;
            const int centreY = Dialog->GetBottom() + Dialog->GetHeight() / 2;
            // Halving whole numbers can lose a pixel on either side, hence the tolerance of 2.
            EXPECT_NEAR(centreX, Screen->GetWidth() / 2, 2);
            EXPECT_NEAR(centreY, Screen->GetHeight() / 2, 2);
        });
}

TEST_F(FixtureDialogTest, AFontGivenToTheOpenWindowGivesBackWhatTheBoxesShow)
{
    // The loop ends with Cancel, yet EditFont keeps the underscore: leaving this way does not
    // restore the earlier font.
    Run([this] { SendKey(Dialog->UnderscoreCheck, " "); });
    ASSERT_EQ(Dialog->EditFont->GetAttributes(), faUnderScore) << "left with Cancel";
    // The window exists now: the font is selected at once.
    Dialog->SetEditFont(Outline("Outline Serif Bold", "Outline Serif"));
    EXPECT_FALSE(Dialog->FontPending);
    // The box has to follow the new font. If it stayed checked, rebuilding the font from the boxes
    // would put the underscore back, which the second Run would reveal.
    EXPECT_FALSE(Dialog->UnderscoreCheck->GetChecked());
    EXPECT_EQ(Dialog->EditFont->GetAttributes(), 0u);
    EXPECT_TRUE(Run([] {}, mrOK));
    EXPECT_EQ(Dialog->EditFont->GetFaceName(), "Outline Serif Bold");
    EXPECT_EQ(Dialog->EditFont->GetAttributes(), 0u);
}

TEST(CustomFontDialogClass, IsRegisteredWithItsPalettePicture)
{
    CustomFontDialogInitialization();
    const TClassInfo* info = FindClass("TCustomFontDialog");
    // Stops on a null result as well, since the address of the class information is never null, so
    // info can be used below.
    ASSERT_EQ(info, &TCustomFontDialog::ClassInfo());
    EXPECT_TRUE(info->InheritsFrom(TDialog::ClassInfo()));
    const TPaletteBitmap* picture = info->PaletteBitmap();
    ASSERT_NE(picture, nullptr);
    for (const char* row : *picture)
    {
        ASSERT_EQ(std::string(row).size(), 24u);
        // Not finding a character outside the set gives npos, so the row consists of hexadecimal
        // digits only.
        EXPECT_EQ(std::string(row).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
}
