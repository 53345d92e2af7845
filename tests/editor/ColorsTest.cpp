// Options > Colors and the F3 key action, through the main window: the colours dialog as
// designed, picks with the mouse inside its modal loop, OK and Cancel, the colours in qe.ini
// and the dialog's translation.

#include "DocumentTestSupport.h"
#include "MainFormFixture.h"

#include "ColorMapping.h"
#include "ColorWheel.h"
#include "ColorsFormUnit.h"
#include "CustomMemo.h"
#include "FindFormUnit.h"
#include "KIPLanguageUnit.h"
#include "QEPrintDialogUnit.h"
#include "TApplication.h"
#include "TButton.h"
#include "TCanvas.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TRadioButton.h"
#include "TStringList.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A user's click at a point of the control (lower-left origin), or at its middle.
void ClickAt(TControl& control, int x, int y)
{
    // Coordinates count from the lower left, so a larger y is further up: on the 141-pixel-high
    // value bar, y 130 is near the top and y 20 near the bottom.
    MousePress(&control, x, y);
    MouseRelease(&control, x, y);
}

// Integer halves give the point: a control 141 wide and high is clicked at 70, 70.
void Click(TControl& control)
{
    ClickAt(control, control.GetWidth() / 2, control.GetHeight() / 2);
}

// The sample memo's one line.
std::string SampleText(const TColorsForm& form)
{
    const TStrings* lines = form.SampleMemo->GetLines();
    // Any other count is returned as text, so that a failed comparison shows how many lines there
    // were, and Strings(0) is not asked of an empty list.
    if (lines->Count() != 1)
        return "(" + std::to_string(lines->Count()) + " lines)";
    return lines->Strings(0);
}

// Turns the unsigned colour into the signed decimal that qe.ini holds. A system colour has its top
// bit set and so comes out negative: 0x8000001B becomes -2147483621, while a plain RGB value such
// as 0xFFFFFF stays positive, 16777215.
std::int32_t Signed(TColor color)
{
    return static_cast<std::int32_t>(color);
}
} // namespace

// Runs the real dialog against the real main window. Both outlive a single test, so SetUp and
// TearDown put the colours and the Text or Background choice back to a known state.
class Colors : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ASSERT_NE(ColorsForm, nullptr) << "made at start-up";
        // The dialog object keeps its last choice from one showing to the next, so without this a
        // test could open with Background checked and its first pick would change the wrong
        // colour.
        ColorsForm->TextRadioButton->SetChecked(true);
    }

    void TearDown() override
    {
        // Done while the window is still in the fixture's hands, and with system colours, which
        // are also what the window has when qe.ini names none.
        SetColours(clWindowText, clEntryField);
        ColorsForm->TextRadioButton->SetChecked(true);
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }

    // The window's pair and the editor's pair are set together, so that a test starts with both in
    // agreement and a later difference comes from the dialog. Text goes to the pen colour,
    // background to the control's own colour.
    void SetColours(TColor text, TColor background)
    {
        Window().TextColor = text;
        Window().BackgroundColor = background;
        Window().Editor->SetPenColor(text);
        Window().Editor->SetColor(background);
    }

    // Options > Colors, with inside run in the dialog's own loop; inside ends the dialog (the
    // fixture closes one left open).
    void RunColorsDialog(const std::function<void(TColorsForm& form)>& inside)
    {
        // The expectations live inside the callback, so a dialog that never appeared would let a
        // test pass without checking anything; this flag turns that into a failure.
        bool shown = false;
        // Must be registered before the menu click, which does not return until the dialog's modal
        // loop has ended. That is also why the lambda may capture locals by reference.
        WhenFormShows("ColorsForm",
                      [&](TForm* form)
                      {
                          shown = true;
                          // The cast is unchecked and rests on the form name waited for above.
                          inside(*static_cast<TColorsForm*>(form));
                      });
        Window().OptionsColorsMI->Click();
        EXPECT_TRUE(shown);
        ProcessPendingEvents();
    }

    // Looked up at each call, because toggling word wrap replaces the editing control; a reference
    // kept across that would go on naming the old one.
    TCustomMemo& Editor() { return *Window().Editor; }
};

// Pins the designed geometry in pixels. A form rescaled to the font would miss these numbers,
// while the parts that do depend on the platform are compared with measured defaults.
TEST_F(Colors, TheDialogIsLaidOutAsDesignedAndNotScaledToTheFont)
{
    // Shown once, so that any set-up for showing has run.
    RunColorsDialog([](TColorsForm& form) { Click(*form.CancelButton); });
    // Closing the dialog does not destroy it, so it can be inspected at leisure outside its modal
    // loop.
    TColorsForm& form = *ColorsForm;
    EXPECT_EQ(form.GetCaption(), "Colors");
    EXPECT_EQ(form.GetClientWidth(), 388);
    EXPECT_EQ(form.GetClientHeight(), 218);
    EXPECT_EQ(form.GetBorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(form.GetBorderIcons(), biSystemMenu);
    EXPECT_EQ(form.GetPosition(), TPosition::ScreenCenter);
    EXPECT_EQ(form.GetHelpContext(), 9);
    EXPECT_EQ(form.GetColor(), clDlgWindow);

    struct TRow
    {
        TControl* Control;
        const char* Name;
        int Left;
        int Bottom;
        int Width;
        int Height; // 0: the platform's default
        // -1 marks a control that is out of the tab order; it is then checked for having no tab
        // stop instead of for a position.
        int TabOrder;
    };
    // Fresh controls that sit on no form supply the default sizes, so the table holds no button or
    // radio button height that differs between platforms.
    const TButton button(nullptr);
    const TRadioButton radio(nullptr);
    for (const TRow& row : {
             TRow{form.ColorWheel, "ColorWheel", 10, 45, 141, 141, -1},
             TRow{form.ValueBar, "ValueBar", 170, 45, 71, 141, -1},
             TRow{form.TextRadioButton, "TextRadioButton", 10, 190, 81, radio.GetHeight(), 0},
             TRow{form.BackgroundRadioButton, "BackgroundRadioButton", 105, 190, 136,
                  radio.GetHeight(), 1},
             TRow{form.SampleMemo, "SampleMemo", 255, 45, 126, 141, 2},
             TRow{form.OKButton, "OKButton", 5, 5, button.GetWidth(), button.GetHeight(), 3},
             TRow{form.CancelButton, "CancelButton", 90, 5, button.GetWidth(),
                  button.GetHeight(), 4},
             TRow{form.HelpButton, "HelpButton", 175, 5, button.GetWidth(), button.GetHeight(),
                  5},
         })
    {
        // Stops the test here if a control is missing, since the next lines dereference it. The
        // name goes into the messages because one loop serves all the rows.
        ASSERT_NE(row.Control, nullptr) << row.Name;
        EXPECT_EQ(row.Control->GetName(), row.Name);
        EXPECT_EQ(row.Control->GetLeft(), row.Left) << row.Name;
        EXPECT_EQ(row.Control->GetBottom(), row.Bottom) << row.Name;
        EXPECT_EQ(row.Control->GetWidth(), row.Width) << row.Name;
        EXPECT_EQ(row.Control->GetHeight(), row.Height) << row.Name;
        if (row.TabOrder >= 0)
            EXPECT_EQ(row.Control->GetTabOrder(), row.TabOrder) << row.Name;
        else
            EXPECT_FALSE(row.Control->GetTabStop()) << row.Name << " takes no focus";
    }
    // The label is not in the table because it sizes itself to its text: its width and height
    // follow the font and the caption, and only its position is fixed.
    EXPECT_EQ(form.SampleLabel->GetLeft(), 255);
    EXPECT_EQ(form.SampleLabel->GetBottom(), 190);
    EXPECT_TRUE(form.SampleLabel->GetAutoSize());
    // This link is what sends the label's mnemonic, the letter after the tilde, to the memo: Alt+S
    // focuses the sample.
    EXPECT_EQ(form.SampleLabel->GetFocusControl(), form.SampleMemo);
    EXPECT_EQ(form.SampleLabel->GetCaption(), "~Sample:");

    EXPECT_EQ(form.ColorWheel->GetValueBar(), form.ValueBar);
    EXPECT_EQ(form.ColorWheel->GetMarginWidth(), 10);
    EXPECT_EQ(form.ColorWheel->GetCursorSize(), 100);
    EXPECT_EQ(form.ColorWheel->GetColor(), clDlgWindow);
    EXPECT_EQ(form.ValueBar->GetMarginWidth(), 10);
    EXPECT_FALSE(form.ValueBar->GetDither());
    EXPECT_EQ(form.ValueBar->GetColor(), clDlgWindow);
    // The casts give the list one element type; a braced list of different pointer types could not
    // be looped over.
    for (TControl* control : {static_cast<TControl*>(form.TextRadioButton),
                              static_cast<TControl*>(form.BackgroundRadioButton),
                              static_cast<TControl*>(form.SampleLabel)})
        EXPECT_EQ(control->GetColor(), clDlgWindow) << control->GetName();
    EXPECT_EQ(form.TextRadioButton->GetCaption(), "~Text");
    EXPECT_EQ(form.BackgroundRadioButton->GetCaption(), "~Background");
    EXPECT_EQ(SampleText(form), "This is an example");

    EXPECT_EQ(form.OKButton->GetCaption(), "~OK");
    EXPECT_EQ(form.CancelButton->GetCaption(), "Cancel");
    EXPECT_EQ(form.HelpButton->GetCaption(), "~Help");
    EXPECT_EQ(form.OKButton->GetModalResult(), mrOK);
    EXPECT_EQ(form.CancelButton->GetModalResult(), mrCancel);
    EXPECT_EQ(form.HelpButton->GetModalResult(), cmHelp);
    // These two make Enter act as OK and Esc as Cancel, which other tests here use to end the
    // dialog from the keyboard.
    EXPECT_EQ(form.GetDefaultButton(), form.OKButton);
    EXPECT_EQ(form.GetCancelButton(), form.CancelButton);
    // The text is kept apart from the memo so that a language file can replace it; the memo shows
    // it when the dialog opens.
    EXPECT_EQ(form.ExampleText, "This is an example");
}

// Starts on the first radio button and presses Tab six times. The last stop is the first control
// again, so the walk proves the wrap-around as well as the order, and that the wheel and the bar
// are passed over.
TEST_F(Colors, TabWalksTheDialogInItsTabOrderPastTheWheelAndTheBar)
{
    RunColorsDialog(
        [](TColorsForm& form)
        {
            form.TextRadioButton->SetFocus();
            for (TControl* next : std::vector<TControl*>{
                     form.BackgroundRadioButton, form.SampleMemo, form.OKButton,
                     form.CancelButton, form.HelpButton, form.TextRadioButton})
            {
                SendKey(&form, "Tab");
                EXPECT_TRUE(next->Focused()) << next->GetName();
            }
            // Mnemonics are the active window's.
            form.Activate();
            ProcessPendingEvents();
            SendKey(&form, "Alt+S");
            EXPECT_TRUE(form.SampleMemo->Focused()) << "the label's mnemonic";
            Click(*form.CancelButton);
        });
}

// A component's index in the application reflects the order of creation. The order matters beyond
// start-up, since an updated language file is expected to list the forms' texts in the same order.
TEST_F(Colors, TheDialogIsCreatedAfterThePrintDialogAndBeforeFind)
{
    // A form that is not found keeps -1 and fails one of the comparisons at the end: with print at
    // 0 or more, colours must be greater still, and find greater than colours.
    int print = -1;
    int colours = -1;
    int find = -1;
    for (int i = 0; i < Application->ComponentCount(); ++i)
    {
        const TComponent* component = Application->Components(i);
        if (component == QEPrintDialog)
            print = i;
        else if (component == ColorsForm)
            colours = i;
        else if (component == FindForm)
            find = i;
    }
    ASSERT_GE(print, 0);
    EXPECT_GT(colours, print);
    EXPECT_GT(find, colours);
}

// Follows picked colours from the controls to the dialog's fields, the sample, the window and the
// editor, then through the two actions that could lose them: a new editing control and a new
// document.
TEST_F(Colors, PicksWithOKColourTheEditorAndSurviveWrapAndNewDocument)
{
    // Black and white are the extremes: black has value 0, so a hue alone cannot show, and white
    // has saturation 0 at full value, so a pick on the wheel shows at once.
    SetColours(0x000000, 0xFFFFFF);
    // Filled in by the picks and compared after the dialog has closed, so the test needs no exact
    // shade written down.
    TColor text = 0;
    TColor background = 0;
    RunColorsDialog(
        [&](TColorsForm& form)
        {
            EXPECT_TRUE(form.TextRadioButton->GetChecked());
            // Black text: a hue on the wheel, then full value on the bar.
            ClickAt(*form.ColorWheel, 130, 70);
            EXPECT_EQ(form.TextColor, 0x000000u) << "value 0 keeps it black";
            // The hue picked a moment ago was kept although the colour stayed black; raising the
            // value now brings it out as red.
            ClickAt(*form.ValueBar, 35, 130);
            text = form.TextColor;
            EXPECT_EQ(form.ValueBar->GetValue(), 1.0);
            // Colours are 0xRRGGBB, so the shift leaves the red channel plus anything above it:
            // equality with 0xFF also proves that no higher bits are set.
            EXPECT_EQ(text >> 16, 0xFFu) << std::hex << text << ": red, at full value";
            EXPECT_EQ(form.SampleMemo->GetPenColor(), text);

            Click(*form.BackgroundRadioButton);
            EXPECT_TRUE(form.BackgroundRadioButton->GetChecked());
            EXPECT_EQ(form.TextColor, text) << "switching changes no colour";
            EXPECT_EQ(form.BackgroundColor, 0xFFFFFFu);
            EXPECT_EQ(form.ColorWheel->GetSaturation(), 0.0) << "white on the wheel";
            // The middle of the wheel is at 70, so this point is 55 to the left, opposite the red
            // picked at 130. It lies short of the rim, so some red may remain, and only the green
            // and blue channels are checked for being full.
            ClickAt(*form.ColorWheel, 15, 70);
            background = form.BackgroundColor;
            EXPECT_EQ(background & 0xFFFF, 0xFFFFu) << std::hex << background << ": cyan";
            EXPECT_EQ(form.SampleMemo->GetColor(), background);
            EXPECT_EQ(form.SampleMemo->GetPenColor(), text) << "the sample shows both";
            Click(*form.OKButton);
        });
    // Both places are checked because they are separate: the window's fields are the setting, the
    // editor's colours are what is seen.
    EXPECT_EQ(Window().TextColor, text);
    EXPECT_EQ(Window().BackgroundColor, background);
    EXPECT_EQ(Editor().GetPenColor(), text);
    EXPECT_EQ(Editor().GetColor(), background);

    // Word wrap makes a new editing control.
    const bool wrapped = Editor().GetWordWrap();
    Window().OptionsWrapMI->Click();
    ProcessPendingEvents();
    // Without a real change of wrap mode the checks below would look at the old control and prove
    // nothing, so the test stops here.
    ASSERT_NE(Editor().GetWordWrap(), wrapped);
    EXPECT_EQ(Editor().GetPenColor(), text);
    EXPECT_EQ(Editor().GetColor(), background);
    Window().FileNewMI->Click();
    ProcessPendingEvents();
    EXPECT_EQ(Editor().GetPenColor(), text);
    EXPECT_EQ(Editor().GetColor(), background);
    EXPECT_TRUE(ColorsForm->BackgroundRadioButton->GetChecked())
        << "the choice of Text or Background carries over";
}

// The dialog changes only its own copies while it is open; the window and the editor must still
// have the old pair after Esc.
TEST_F(Colors, CancelAfterPicksKeepsBothColours)
{
    // The three channels differ in each colour, so swapped channels or swapped colours would show
    // up in the comparisons.
    SetColours(0x102030, 0xF0E0D0);
    RunColorsDialog(
        [](TColorsForm& form)
        {
            ClickAt(*form.ColorWheel, 70, 130);
            // Proves that the pick had an effect; otherwise the test would pass with clicks that
            // missed.
            EXPECT_NE(form.TextColor, 0x102030u);
            Click(*form.BackgroundRadioButton);
            ClickAt(*form.ValueBar, 35, 20);
            EXPECT_NE(form.BackgroundColor, 0xF0E0D0u);
            SendKey(&form, "Esc");
        });
    EXPECT_EQ(Window().TextColor, 0x102030u);
    EXPECT_EQ(Window().BackgroundColor, 0xF0E0D0u);
    EXPECT_EQ(Editor().GetPenColor(), 0x102030u);
    EXPECT_EQ(Editor().GetColor(), 0xF0E0D0u);
}

// The two colours differ in hue, saturation and value: 0x000080 is a fully saturated blue at value
// 128/255, about 0.5, and 0xFFFF40 a yellow with saturation 191/255, about 0.75, at full value. A
// control left on the previous colour therefore fails.
TEST_F(Colors, SwitchingShowsTheOtherColourOnTheWheelAndTheBar)
{
    SetColours(0x000080, 0xFFFF40);
    RunColorsDialog(
        [](TColorsForm& form)
        {
            const auto expectShown = [&form](TColor color)
            {
                std::int32_t hue = 0;
                double saturation = 0;
                double value = 0;
                // The expected position comes from the same conversion the program offers, so this
                // checks that the dialog shows the right colour and not the arithmetic of the
                // conversion.
                RGBToHSV(color, hue, saturation, value);
                EXPECT_EQ(form.ColorWheel->GetHue(), hue) << std::hex << color;
                EXPECT_DOUBLE_EQ(form.ColorWheel->GetSaturation(), saturation);
                EXPECT_DOUBLE_EQ(form.ValueBar->GetValue(), value);
                // The bar reports a solid colour, so the expected one is taken to its nearest
                // solid colour before comparing.
                EXPECT_EQ(form.ValueBar->GetSelectedColor(), NearestSolidColor(color));
            };
            expectShown(0x000080);
            // By mnemonic and by the mouse.
            form.Activate();
            ProcessPendingEvents();
            SendKey(&form, "Alt+B");
            // The toolkit shows the button pressed for a moment before it clicks it.
            EXPECT_TRUE(
                QTest::qWaitFor([&form] { return form.BackgroundRadioButton->GetChecked(); }));
            expectShown(0xFFFF40);
            Click(*form.TextRadioButton);
            expectShown(0x000080);
            // Exact equality after switching there and back: placing a colour on the wheel and the
            // bar must not write a converted, slightly different one back into the form.
            EXPECT_EQ(form.TextColor, 0x000080u);
            EXPECT_EQ(form.BackgroundColor, 0xFFFF40u);
            EXPECT_EQ(form.SampleMemo->GetPenColor(), 0x000080u);
            EXPECT_EQ(form.SampleMemo->GetColor(), 0xFFFF40u);
            EXPECT_EQ(SampleText(form), "This is an example");
            SendKey(&form, "Enter");
        });
    EXPECT_EQ(Window().TextColor, 0x000080u) << "Enter is OK";
    EXPECT_EQ(Window().BackgroundColor, 0xFFFF40u);
}

// Points the settings at a temporary directory, so a test can write qe.ini and read it back
// without touching the user's own. The program keeps qe.ini beside the file that USER_INI names.
class ColorSettings : public Colors
{
protected:
    void SetUp() override
    {
        // The base comes first, since it makes sure the forms exist; the redirection then lasts
        // for the test's body.
        Colors::SetUp();
        FUserIni = std::make_unique<TEnvironmentVariable>("USER_INI", Directory.File("user.ini"));
    }
    void TearDown() override
    {
        // The order counts: the redirection ends first, so that ReadSettings does not take the
        // test's qe.ini, and the base follows last, so that its colours replace whatever was read.
        FUserIni.reset();
        Window().PrintHeader = true;
        Window().ReadSettings();
        Colors::TearDown();
    }
    std::string IniName() const { return Directory.File("qe.ini"); }

    // Declared before FUserIni, so it is destroyed after it and the directory outlives the
    // variable that points into it.
    TTemporaryDirectory Directory;

private:
    std::unique_ptr<TEnvironmentVariable> FUserIni;
};

// Opening the dialog and pressing OK without a pick is enough to replace a system colour by its
// present RGB value, because the dialog works on RGB only.
TEST_F(ColorSettings, SystemColoursComeOutAsRGBInQeIniAndAreReadBack)
{
    // The directory has no qe.ini yet, so this gives the defaults. The assertions below make sure
    // the test really starts from system colours.
    Window().ReadSettings();
    ASSERT_EQ(Window().TextColor, clWindowText);
    ASSERT_EQ(Window().BackgroundColor, clEntryField);
    RunColorsDialog([](TColorsForm& form) { Click(*form.OKButton); });
    const TColor text = ColorToRGB(clWindowText);
    const TColor background = ColorToRGB(clEntryField);
    EXPECT_EQ(Window().TextColor, text);
    EXPECT_EQ(Window().BackgroundColor, background);
    EXPECT_FALSE(IsSystemColor(Window().TextColor));

    Window().WriteSettings();
    const std::string ini = ReadFileBytes(IniName());
    // The bytes are matched exactly: CR LF line ends, a blank line after the section name, and
    // each colour as a signed decimal number.
    EXPECT_NE(ini.find("[Color]\r\n\r\nForeground=" + std::to_string(Signed(text)) +
                       "\r\nBackground=" + std::to_string(Signed(background)) + "\r\n"),
              std::string::npos)
        << ini.substr(ini.find("[Color]"));

    // The next start.
    Window().TextColor = clWindowText;
    // Both fields are put back to system colours first, so the values found after ReadSettings can
    // only have come from the file.
    Window().BackgroundColor = clEntryField;
    Window().ReadSettings();
    EXPECT_EQ(Window().TextColor, text);
    EXPECT_EQ(Window().BackgroundColor, background);
}

// The stored number stays in the window untouched, and only the dialog turns it into RGB. Cancel
// must therefore leave even an odd value as it was, where OK would have replaced it.
TEST_F(ColorSettings, AnyStoredValueIsTakenAsReadAndTheDialogOpensOnIt)
{
    struct TRow
    {
        // Wide enough to write each row as it stands in the file. The comparison with Signed is
        // between signed types, so negative rows keep their sign.
        std::int64_t Stored;
        TColor Shown;
    };
    const TColor windowText = ColorToRGB(clWindowText);
    for (const TRow& row : {
             TRow{0x345678, 0x345678},
             // Bits above the RGB channels are ignored.
             TRow{0x12345678, 0x345678},
             TRow{2147483647, 0xFFFFFF},
             // System colours, known and unknown (like the window text).
             TRow{-2147483621, ColorToRGB(clEntryField)},
             TRow{-2147483495, windowText},
             TRow{-1, windowText},
             TRow{-2147483648LL, windowText},
             TRow{0, 0x000000},
         })
    {
        std::ostringstream ini;
        // There is no blank line after the section name here, unlike in what WriteSettings
        // produces; the reader accepts both.
        ini << "[Color]\r\nForeground=" << row.Stored << "\r\nBackground=" << row.Stored
            << "\r\n";
        WriteFileBytes(IniName(), ini.str());
        Window().ReadSettings();
        EXPECT_EQ(Signed(Window().TextColor), row.Stored) << "taken as read";
        EXPECT_EQ(Signed(Window().BackgroundColor), row.Stored);
        RunColorsDialog(
            [&row](TColorsForm& form)
            {
                EXPECT_EQ(form.TextColor, row.Shown) << row.Stored;
                EXPECT_EQ(form.BackgroundColor, row.Shown) << row.Stored;
                EXPECT_EQ(form.SampleMemo->GetPenColor(), row.Shown) << row.Stored;
                Click(*form.CancelButton);
            });
        EXPECT_EQ(Signed(Window().TextColor), row.Stored) << "Cancel keeps it as it was";
    }
}

// Each line of the file names a form, optionally a control, and a property. Loading changes the
// existing form at once, before it is shown.
TEST_F(Colors, ATranslationFileTranslatesTheDialog)
{
    TTemporaryDirectory directory;
    const std::string file = directory.File("qe_XX.lng");
    WriteFileBytes(file, "ColorsForm.Caption \"Farben\"\r\n"
                         "ColorsForm.TextRadioButton.Caption \"~Schrift\"\r\n"
                         "ColorsForm.BackgroundRadioButton.Hint \"Hintergrund\"\r\n"
                         "ColorsForm.SampleLabel.Caption \"~Muster:\"\r\n"
                         "ColorsForm.OKButton.Caption \"~Gut\"\r\n"
                         "ColorsForm.ExampleText \"Dies ist ein Beispiel\"\r\n");
    LoadLanguage(file);
    EXPECT_EQ(ColorsForm->GetCaption(), "Farben");
    EXPECT_EQ(ColorsForm->TextRadioButton->GetCaption(), "~Schrift");
    EXPECT_EQ(ColorsForm->BackgroundRadioButton->GetHint(), "Hintergrund");
    // The file gives only a hint for this control, so its caption must stay as designed.
    EXPECT_EQ(ColorsForm->BackgroundRadioButton->GetCaption(), "~Background");
    EXPECT_EQ(ColorsForm->SampleLabel->GetCaption(), "~Muster:");
    EXPECT_EQ(ColorsForm->OKButton->GetCaption(), "~Gut");
    EXPECT_EQ(ColorsForm->ExampleText, "Dies ist ein Beispiel");
    // The memo receives the translated example when the dialog is shown, so this one text has to
    // be checked inside the loop.
    RunColorsDialog(
        [](TColorsForm& form)
        {
            EXPECT_EQ(SampleText(form), "Dies ist ein Beispiel");
            Click(*form.CancelButton);
        });

    LoadLanguage("");
    EXPECT_EQ(ColorsForm->ExampleText, "This is an example");
    // The form is shared with the other tests, and some of them compare these captions, so each
    // text changed above is set back by hand.
    ColorsForm->SetCaption("Colors");
    ColorsForm->TextRadioButton->SetCaption("~Text");
    ColorsForm->BackgroundRadioButton->SetHint("");
    ColorsForm->SampleLabel->SetCaption("~Sample:");
    ColorsForm->OKButton->SetCaption("~OK");
}

// Starts from a file with a single translation and expects the update to add the remaining texts
// without losing that one.
TEST_F(Colors, AnUpdatedTranslationFileListsTheDialogsTextsInWalkOrder)
{
    TTemporaryDirectory directory;
    const std::string file = directory.File("qe_YY.lng");
    WriteFileBytes(file, "ColorsForm.OKButton.Caption \"~Gut\"\r\n");
    {
        TLanguageFile language(file);
        UpdateLanguageFile(language);
    }
    std::istringstream written(ReadFileBytes(file));
    std::vector<std::string> lines;
    // Both hold the number of ColorsForm lines collected when a line of the other form was met; -1
    // means there was none. The print value is overwritten by each match and so describes the
    // last, the Find value is set by the first only.
    int lastPrint = -1;
    int firstFind = -1;
    for (std::string line; std::getline(written, line);)
    {
        if (line.rfind("ColorsForm.", 0) == 0)
            lines.push_back(line);
        else if (line.rfind("QEPrintDialog.", 0) == 0)
            lastPrint = static_cast<int>(lines.size());
        else if (line.rfind("FindForm.", 0) == 0 && firstFind < 0)
            firstFind = static_cast<int>(lines.size());
    }
    // Added entries carry the current text and end in ***, while the translation already in the
    // file keeps its words and has no mark. The \r remains because getline removes only the \n.
    const std::vector<std::string> expected = {
        "ColorsForm.Caption \"Colors\" ***\r",
        "ColorsForm.TextRadioButton.Caption \"~Text\" ***\r",
        "ColorsForm.TextRadioButton.Hint \"\" ***\r",
        "ColorsForm.BackgroundRadioButton.Caption \"~Background\" ***\r",
        "ColorsForm.BackgroundRadioButton.Hint \"\" ***\r",
        "ColorsForm.SampleLabel.Caption \"~Sample:\" ***\r",
        "ColorsForm.SampleLabel.Hint \"\" ***\r",
        "ColorsForm.OKButton.Caption \"~Gut\" \r",
        "ColorsForm.OKButton.Hint \"\" ***\r",
        "ColorsForm.CancelButton.Caption \"Cancel\" ***\r",
        "ColorsForm.CancelButton.Hint \"\" ***\r",
        "ColorsForm.HelpButton.Caption \"~Help\" ***\r",
        "ColorsForm.HelpButton.Hint \"\" ***\r",
        "ColorsForm.ExampleText \"This is an example\" ***\r",
    };
    EXPECT_EQ(lines, expected);
    // 0 means that even the last print dialog line preceded the first line of this form; the next
    // check wants all 14 expected lines seen before the first Find line.
    EXPECT_EQ(lastPrint, 0) << "the print dialog's texts come before";
    EXPECT_EQ(firstFind, static_cast<int>(expected.size())) << "the Find dialog's after";
}

// The flag F3Exits decides what the key does, and the two menu items mirror it. Each choice is
// followed by a real key press, so the key is shown to follow the menu without a restart.
TEST_F(Colors, TheF3ItemsKeepOneCheckMarkAndF3ReadsTheChoiceAtEachPress)
{
    EXPECT_TRUE(Window().OptionsF3ExitMI->GetChecked()) << "from the first show on";
    EXPECT_FALSE(Window().OptionsF3FindAgainMI->GetChecked());

    Window().OptionsF3FindAgainMI->Click();
    EXPECT_FALSE(Window().F3Exits);
    EXPECT_FALSE(Window().OptionsF3ExitMI->GetChecked());
    EXPECT_TRUE(Window().OptionsF3FindAgainMI->GetChecked());
    // The first y is at position 2, so a search from the start selects 2 to 3 and the end of the
    // selection is 3; the second y would give 7.
    PutText("x y x y");
    Editor().SetSel(0, 0);
    Window().FindText = "y";
    Editor().SetFocus();
    SendKey(&Editor(), "F3");
    ProcessPendingEvents();
    EXPECT_EQ(Editor().QuerySel(MLFQS_MAXSEL), 3) << "F3 found the next y";
    EXPECT_TRUE(Window().Showing());

    Window().OptionsF3ExitMI->Click();
    EXPECT_TRUE(Window().F3Exits);
    EXPECT_TRUE(Window().OptionsF3ExitMI->GetChecked());
    EXPECT_FALSE(Window().OptionsF3FindAgainMI->GetChecked());
    // Now F3 closes the window: with unsaved changes it asks first, and Cancel keeps it.
    Window().SetModified(true);
    bool asked = false;
    WhenFormShows("SaveQueryForm",
                  [&asked](TForm* form)
                  {
                      asked = true;
                      static_cast<TButton*>(form->FindComponent("CancelButton"))->Click();
                  });
    SendKey(&Editor(), "F3");
    // The question may take several rounds of events to appear. The limit of 50 makes a question
    // that never comes a failed test instead of an endless loop.
    for (int i = 0; i < 50 && !asked; ++i)
        ProcessPendingEvents();
    EXPECT_TRUE(asked) << "F3 asked to close the window";
    EXPECT_TRUE(Window().Showing());

    // The handler is called directly and without a sender. F3Exits is true before the call and
    // false after it, and both check marks follow.
    Window().OptionsExitOnF3MIOnClick(nullptr);
    EXPECT_FALSE(Window().F3Exits);
    EXPECT_TRUE(Window().OptionsF3FindAgainMI->GetChecked());
    EXPECT_FALSE(Window().OptionsF3ExitMI->GetChecked());
}
