/*
 * Checks how forms and controls are scaled to a font, how the default font is picked, and how a
 * form's placement is saved and loaded. The scaling tests give controls known rectangles and
 * compare them after the call; where a size depends on the font, they compare with a value read
 * earlier. State that outlives a test is put back by hand: the font override variables, the
 * current language and the scale rule. The maximising test shows a window and lets pending events
 * run before it reads the state.
 */
#include "KIPFormUtility.h"

#include "KIPLanguageUnit.h"
#include "MyIniFile.h"
#include "TButton.h"
#include "TCanvas.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TNoteBook.h"
#include "TScreen.h"
#include "TStringList.h"
#include "TTabbedNotebook.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Enlargements lose 0.2 but do not fall below 1.0: 1.4545 becomes 1.2545, while 1.1818 would
// become 0.9818 and is held at 1.0. Factors up to 1.0 pass unchanged.
TEST(DampScaleFactor, ShrinksAsItIsAndDampsEnlargements)
{
    struct TCase
    {
        double In;
        double Out;
    };
    for (const TCase& c : {TCase{0.818, 0.818}, TCase{1.0, 1.0}, TCase{1.09, 1.0},
                           TCase{1.1818, 1.0}, TCase{1.25, 1.05}, TCase{1.4545, 1.2545},
                           TCase{1.5, 1.3}})
        EXPECT_NEAR(DampScaleFactor(c.In), c.Out, 1e-9) << c.In;
}

// Left and width take the first factor, bottom and height the second: 10 * 1.3 = 13 and 75 * 1.3 =
// 97.5, which becomes 98; 20 * 1.05 = 21 and 30 * 1.05 = 31.5, which becomes 32.
TEST(ScaleControl, ScalesSizeAndPositionRoundingHalvesAway)
{
    TForm form(nullptr);
    form.SetClientHeight(300);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetWindowPos(10, 20, 75, 30);
    ScaleControl(button, true, 1.3, 1.05);
    EXPECT_EQ(button->GetWidth(), 98) << "97.5 rounds up";
    EXPECT_EQ(button->GetLeft(), 13);
    EXPECT_EQ(button->GetHeight(), 32); // 31.5
    EXPECT_EQ(button->GetBottom(), 21);
}

TEST(ScaleControl, AutoSizedLabelsKeepTheirSizeAndEditsTheirHeight)
{
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    // Auto-sizing is off while the rectangle is set and on again before the size is read, so the
    // expected size is the one the label has when it sizes itself.
    label->SetAutoSize(false);
    label->SetWindowPos(10, 10, 40, 20);
    label->SetAutoSize(true);
    const int labelWidth = label->GetWidth();
    const int labelHeight = label->GetHeight();
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetAutoSize(true);
    edit->SetWindowPos(100, 10, 100, 24);
    const int editHeight = edit->GetHeight();

    ScaleChildControls(&form, 1.5, 1.5);
    EXPECT_EQ(label->GetWidth(), labelWidth);
    EXPECT_EQ(label->GetHeight(), labelHeight);
    EXPECT_EQ(label->GetLeft(), 15);
    EXPECT_EQ(edit->GetWidth(), 150);
    EXPECT_EQ(edit->GetHeight(), editHeight);
    EXPECT_EQ(edit->GetLeft(), 150);
}

TEST(ScaleControl, InsideATabbedNotebookOnlyThePagesControlsAreScaled)
{
    TForm form(nullptr);
    auto* book = new TTabbedNotebook(&form);
    book->SetParent(&form);
    book->SetWindowPos(0, 0, 200, 150);
    book->Pages().Add("First");
    book->Pages().Add("Second");
    ASSERT_EQ(book->PageCount(), 2);
    auto* onHiddenPage = new TButton(&form);
    // The button sits on the second page, so scaling must reach pages other than the first. With
    // factors 1.2 and 1.5 its 50 by 20 becomes 60 by 30.
    onHiddenPage->SetParent(book->Page(1));
    onHiddenPage->SetWindowPos(10, 10, 50, 20);
    const int tabHeight = book->GetTabHeight();

    ScaleControl(book, true, 1.2, 1.5);
    EXPECT_EQ(onHiddenPage->GetWidth(), 60);
    EXPECT_EQ(onHiddenPage->GetLeft(), 12);
    EXPECT_EQ(onHiddenPage->GetHeight(), 30);
    EXPECT_EQ(book->GetTabHeight(), static_cast<int>(std::lround(tabHeight * 1.5)));
}

TEST(ScaleFormToFont, ScalesAFormOnceOnly)
{
    TForm form(nullptr);
    form.SetClientWidth(200);
    form.SetClientHeight(100);
    // A design cell half the size of any real "M" doubles (damped) the form.
    ScaleFormToFont(&form, 1, 1);
    // The exact width depends on the font, so the second call is compared with the result of the
    // first.
    const int width = form.GetClientWidth();
    EXPECT_GT(width, 200);
    ScaleFormToFont(&form, 1, 1);
    EXPECT_EQ(form.GetClientWidth(), width) << "the second call does nothing";
}

namespace
{
// Built the way the program's dialogs are: translated, then scaled, in the constructor.
class TScaledDialog : public TForm
{
public:
    TScaledDialog() : TForm(nullptr)
    {
        SetClientWidth(200);
        SetClientHeight(100);
        // With a language already current, this call runs OnLanguageEvent at once, before the form
        // is scaled.
        RegisterLanguageEvent(this, &TScaledDialog::OnLanguageEvent);
        ScaleFormToFont(this, 1, 1);
    }
    void OnLanguageEvent(TLanguageFile*, bool) { ++Translations; }
    // Static, so that the count covers both dialogs of the test below.
    static inline int Translations = 0;
};
} // namespace

// Whatever is remembered under a form's address has to go with the form. Otherwise the second
// dialog would pass for one already scaled and stay 200 wide, or the first one's callback would
// still be called.
TEST(ScaleFormToFont, ANewFormWhereADestroyedOneStoodIsScaled)
{
    // The second dialog is built in the first one's storage, so it has its address.
    alignas(TScaledDialog) unsigned char storage[sizeof(TScaledDialog)];
    TScaledDialog::Translations = 0;
    auto* first = new (storage) TScaledDialog();
    const int scaledWidth = first->GetClientWidth();
    ASSERT_GT(scaledWidth, 200);
    first->~TScaledDialog();
    // Makes a language current while neither dialog exists, so the one counted call comes from the
    // second dialog's constructor.
    ApplyLanguage(new TLanguageFile(""));
    auto* second = new (storage) TScaledDialog();
    EXPECT_EQ(second->GetClientWidth(), scaledWidth);
    EXPECT_EQ(TScaledDialog::Translations, 1) << "only the new dialog's registration calls it";
    // The dialog was made with placement new in a local buffer, so its destructor is called by
    // hand and nothing is freed.
    second->~TScaledDialog();
    // ApplyLanguage left its language in the global pointer; clearing it lets later tests start
    // without one.
    delete CurrentLanguage;
    CurrentLanguage = nullptr;
}

TEST(ScaleFormToFont, AFormMatchingTheDesignCellIsLeftAlone)
{
    TForm form(nullptr);
    form.SetClientWidth(200);
    // The canvas serves to measure "M" in the form's own font. With that very cell as the design
    // cell both factors are 1.0.
    TCanvas canvas(1, 1);
    canvas.SetFont(form.GetFont());
    int w = 0;
    int h = 0;
    canvas.TextExtent("M", w, h);
    ScaleFormToFont(&form, w, h);
    EXPECT_EQ(form.GetClientWidth(), 200);
}

class ChooseDefaultFontTest : public ::testing::Test
{
protected:
    // Environment variables belong to the whole process and would otherwise reach the tests that
    // follow.
    void TearDown() override
    {
        unsetenv("KIP_OVERRIDE_FONT_NAME");
        unsetenv("KIP_OVERRIDE_FONT_SIZE");
    }
};

TEST_F(ChooseDefaultFontTest, OverrideWithAFaceTheScreenHas)
{
    const std::string face = Screen->Fonts().front()->GetFaceName();
    setenv("KIP_OVERRIDE_FONT_NAME", face.c_str(), 1);
    setenv("KIP_OVERRIDE_FONT_SIZE", "12", 1);
    const PFont font = ChooseDefaultFont();
    EXPECT_EQ(font->GetFaceName(), face);
    EXPECT_EQ(font->GetPointSize(), 12);
}

TEST_F(ChooseDefaultFontTest, OverrideSkippedWithoutAUsableSize)
{
    // Taken before the variables are set, as the font expected when the override is refused.
    const PFont standard = ChooseDefaultFont();
    const std::string face = Screen->Fonts().back()->GetFaceName();
    // The empty entry means that the size variable is not set at all. "12pt" is refused as a
    // whole, not read as 12.
    for (const char* size : {"", "twelve", "12pt"})
    {
        setenv("KIP_OVERRIDE_FONT_NAME", face.c_str(), 1);
        if (*size)
            setenv("KIP_OVERRIDE_FONT_SIZE", size, 1);
        else
            unsetenv("KIP_OVERRIDE_FONT_SIZE");
        const PFont font = ChooseDefaultFont();
        EXPECT_EQ(font->GetFaceName(), standard->GetFaceName()) << size;
        EXPECT_EQ(font->GetPointSize(), 9) << "\"WarpSans\" 9 comes next";
    }
}

TEST_F(ChooseDefaultFontTest, SizeAloneIsNoOverride)
{
    setenv("KIP_OVERRIDE_FONT_SIZE", "14", 1);
    EXPECT_EQ(ChooseDefaultFont()->GetPointSize(), 9);
}

TEST(FormPlacement, SavedPlacementLoadsBack)
{
    TTemporaryDirectory directory;
    const std::string fileName = directory.File("placement.ini");
    {
        TForm form(nullptr);
        form.SetName("MainForm");
        form.SetWindowPos(40, 60, 300, 200);
        TMyIniFile ini(fileName);
        SaveFormPlacement(&form, &ini);
    }
    const std::string text = ReadFileBytes(fileName);
    // Y holds the bottom edge, as the checks after loading show. The file has CRLF line ends, with
    // a blank line after the section's name and after its last key.
    EXPECT_EQ(text, "[MainForm]\r\n\r\nX=40\r\nY=60\r\nWidth=300\r\nHeight=200\r\n"
                    "Maximised=False\r\n\r\n");

    // A second form that was never placed shows that the numbers come from the file.
    TForm other(nullptr);
    other.SetName("MainForm");
    TMyIniFile ini(fileName);
    LoadFormPlacement(&other, &ini);
    EXPECT_EQ(other.GetLeft(), 40);
    EXPECT_EQ(other.GetBottom(), 60);
    EXPECT_EQ(other.GetWidth(), 300);
    EXPECT_EQ(other.GetHeight(), 200);
}

// The file names only the width and the state, so the width goes from 250 to 320 while 11, 22 and
// 180 stay.
TEST(FormPlacement, MissingKeysKeepTheCurrentPlacementAndMaximisedApplies)
{
    TTemporaryDirectory directory;
    const std::string fileName = directory.File("placement.ini");
    WriteFileBytes(fileName, "[MainForm]\r\nWidth=320\r\nMaximised=True\r\n");
    TForm form(nullptr);
    form.SetName("MainForm");
    form.SetWindowPos(11, 22, 250, 180);
    TMyIniFile ini(fileName);
    LoadFormPlacement(&form, &ini);
    EXPECT_EQ(form.GetLeft(), 11);
    EXPECT_EQ(form.GetBottom(), 22);
    EXPECT_EQ(form.GetWidth(), 320);
    EXPECT_EQ(form.GetHeight(), 180);
    EXPECT_EQ(form.GetWindowState(), TWindowState::Maximized);
}

TEST(FormPlacement, AMaximisedFormSavesItsRestoreRectangle)
{
    TTemporaryDirectory directory;
    const std::string fileName = directory.File("placement.ini");
    TForm form(nullptr);
    form.SetName("MainForm");
    form.SetWindowPos(40, 60, 300, 200);
    form.Show();
    // The window has to be shown and its events handled before it is maximised, and again
    // afterwards, before the state is checked.
    ProcessPendingEvents();
    form.SetWindowState(TWindowState::Maximized);
    ProcessPendingEvents();
    ASSERT_EQ(form.GetWindowState(), TWindowState::Maximized);
    {
        TMyIniFile ini(fileName);
        SaveFormPlacement(&form, &ini);
    }
    TMyIniFile ini(fileName);
    // The default -1 is none of the saved numbers, so a missing key would show.
    EXPECT_EQ(ini.ReadInteger("MainForm", "X", -1), 40);
    EXPECT_EQ(ini.ReadInteger("MainForm", "Y", -1), 60);
    EXPECT_EQ(ini.ReadInteger("MainForm", "Width", -1), 300);
    EXPECT_EQ(ini.ReadInteger("MainForm", "Height", -1), 200);
    EXPECT_TRUE(ini.ReadBool("MainForm", "Maximised", false));

    // Loading onto the maximised form keeps it maximised; restoring returns to the rectangle.
    WriteFileBytes(fileName, "[MainForm]\r\nX=15\r\nY=25\r\nWidth=310\r\nHeight=210\r\n"
                             "Maximised=False\r\n");
    TMyIniFile again(fileName);
    LoadFormPlacement(&form, &again);
    EXPECT_EQ(form.GetWindowState(), TWindowState::Maximized);
    // The rectangle loaded while the form was maximised appears now, in place of 40, 60, 300, 200.
    form.SetWindowState(TWindowState::Normal);
    ProcessPendingEvents();
    EXPECT_EQ(form.GetLeft(), 15);
    EXPECT_EQ(form.GetBottom(), 25);
    EXPECT_EQ(form.GetWidth(), 310);
    EXPECT_EQ(form.GetHeight(), 210);
    form.Hide();
}

namespace
{
// The rule is a plain function and cannot carry state of its own, so it notes its calls here.
std::vector<std::string> ScaledByRule;

void RecordingRule(TControl* control, double sx, double sy)
{
    // std::to_string writes six decimals, hence "2.000000" in the expected text.
    ScaledByRule.push_back(control->GetName() + " " + std::to_string(control->GetWidth()) + " " +
                           std::to_string(sx) + " " + std::to_string(sy));
}
} // namespace

// Two calls with the factor 2.0 take the width from 50 to 100 to 200. The rule is set for the
// second call, and seeing 200 there, not 100, proves that the size is changed first.
TEST(ScaleControl, TheControlsLibrarysRuleRunsAfterTheSizeAndBeforeTheInternalPartStop)
{
    TForm form(nullptr);
    auto* outer = new TButton(&form);
    outer->SetName("Outer");
    outer->SetParent(&form);
    outer->SetWindowPos(0, 0, 50, 20);
    outer->SetInternalPart(true);

    ScaledByRule.clear();
    ScaleControl(outer, true, 2.0, 1.5);
    EXPECT_TRUE(ScaledByRule.empty()) << "an empty slot runs nothing";

    SetScaleControlRule(&RecordingRule);
    ScaleControl(outer, true, 2.0, 1.5);
    // Emptied before the check, so that later tests scale without the rule.
    SetScaleControlRule(nullptr);
    EXPECT_EQ(ScaledByRule, std::vector<std::string>{"Outer 200 2.000000 1.500000"})
        << "the rule sees the scaled size, also on an internal part";
}
