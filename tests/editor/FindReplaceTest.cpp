// Find and replace through the real main window and its two modeless dialogs.

#include "MainFormFixture.h"

#include "CustomMemo.h"
#include "FindFormUnit.h"
#include "FormResources.h"
#include "KIPLanguageUnit.h"
#include "KIPMessageForm.h"
#include "ReplaceFormUnit.h"
#include "TApplication.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TestSupport.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// What came up while an action ran. With no box the defaults stay, Shown false and both strings
// empty, so a test that just compares the strings with real text fails as well.
struct TBox
{
    bool Shown = false;
    std::string Caption;
    std::string Text;
};

// Runs the action, which must bring up one message box; reads it and presses Enter in it.
TBox RunExpectingBox(const std::function<void()>& action)
{
    // The callback below writes to this local through a reference, so it has to run before the
    // function returns.
    TBox box;
    // Arranged before the action starts, because a modal box holds the action inside its own
    // message loop and nothing placed after the call could answer it.
    WhenModalFormShows(
        [&box](TForm* form)
        {
            box.Shown = true;
            box.Caption = form->GetCaption();
            // The text is taken from message boxes alone. Another modal form sets Shown and
            // Caption but leaves Text empty.
            if (auto* message = dynamic_cast<TMessageForm*>(form); message && message->MessageText)
                box.Text = message->MessageText;
            // Enter dismisses the box, which lets the action return.
            SendKey(form, "Enter");
        });
    action();
    ProcessPendingEvents();
    return box;
}

// Runs the action, which must not bring up a box: one that comes up anyway is closed and
// fails the test.
void RunExpectingNoBox(const std::function<void()>& action)
{
    // Queued ahead of the action, so that it runs inside the message loop of a box that comes up.
    // With no box it runs in ProcessPendingEvents below, finds no active modal form and does
    // nothing.
    QueueAction(
        []
        {
            if (TForm* form = ActiveModalForm())
            {
                ADD_FAILURE() << "unexpected box \"" << form->GetCaption() << "\"";
                // ADD_FAILURE does not stop the test, and an open box would keep the action from
                // returning, so it is closed here.
                form->Close();
            }
        });
    action();
    ProcessPendingEvents();
}

// Drives the real dialogs through the globals FindForm and ReplaceForm. The last search lives in
// the main window (FindText, ReplaceText, FindCaseSensitive, FindFromTop) and the dialogs are
// filled from it when they open, so a test can work from either side.
class FindReplace : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ASSERT_NE(FindForm, nullptr);
        ASSERT_NE(ReplaceForm, nullptr);
        // Each test starts with no last search. Find Again with an empty FindText opens the dialog
        // instead of searching, and a test below relies on that.
        Window().FindText.clear();
        Window().ReplaceText.clear();
        Window().FindCaseSensitive = false;
        Window().FindFromTop = false;
    }
    void TearDown() override
    {
        // The dialogs are modeless and many tests leave them open. They are hidden here because
        // some tests check that a dialog is not visible.
        FindForm->Hide();
        ReplaceForm->Hide();
        MainFormFixture::TearDown();
    }

    TCustomMemo& Editor() { return *Window().Editor; }
    // Lower end first, whichever end the cursor is at. An equal pair means a cursor with nothing
    // selected. Positions count letters, not bytes, as the test with 127 two-byte letters shows.
    std::pair<int, int> Selection()
    {
        return {Editor().QuerySel(MLFQS_MINSEL), Editor().QuerySel(MLFQS_MAXSEL)};
    }
    void PlaceCursor(int position) { Editor().SetSel(position, position); }

    // Edit > Find, then the text typed into the dialog.
    void OpenFind(const std::string& text)
    {
        Window().EditFindMI->Click();
        ProcessPendingEvents();
        // The text goes in after the dialog is open, because opening fills the edit with the last
        // search text.
        FindForm->TextToFindEdit->SetText(text);
    }
    void PressFind() { FindForm->OKButton->Click(); }

    // Edit > Replace, then both texts typed into the dialog.
    void OpenReplace(const std::string& find, const std::string& replacement)
    {
        // Opening clears From top and collapses the editor's selection to the cursor. A test that
        // needs either has to set it after this call, not before.
        Window().EditReplaceMI->Click();
        ProcessPendingEvents();
        ReplaceForm->TextToFindEdit->SetText(find);
        ReplaceForm->ReplaceTextEdit->SetText(replacement);
    }
    // For presses that must end without a box. A press that should report no match goes through
    // RunExpectingBox instead.
    void Press(TButton* button)
    {
        RunExpectingNoBox([button] { button->Click(); });
    }
    // Change on the selection start..end, then Change All from the top, in a text whose
    // only other occurrence is at 4..5, both refused by the control: the text stays as it
    // was, nothing is reported replaced, and the next occurrence is shown.
    void ExpectChangesRefused(int start, int end)
    {
        const std::string before = Text();
        // Called after the dialog is open, since opening it would collapse this selection.
        Editor().SetSel(start, end);
        Press(ReplaceForm->ChangeButton);
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(Panel(0), "No replacements made");
        // The search goes on from the end of the selection even though the change was refused: in
        // "a b a", both from 0..1 and from 2..3 the next "a" is at 4..5.
        EXPECT_EQ(Selection(), std::make_pair(4, 5)) << "the next occurrence is still shown";

        // The selection now stands at 4..5. From top brings the occurrence at 0 into the run as
        // well, so the refusal is tested on the whole text.
        ReplaceForm->FromTopCheckBox->SetChecked(true);
        Press(ReplaceForm->ChangeAllButton);
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(Panel(0), "No replacements made");
        // A refused change must not mark the document as modified either.
        EXPECT_FALSE(Window().IsModified());
    }
};
} // namespace

// --- The dialogs as designed ---

namespace
{
// One control as the form resource describes it. The test below compares each field with the
// loaded control, except a Width or Height of 0, which it skips.
struct TControlCase
{
    // Both the resource name and the choice of class: "FindForm" loads a TFindForm, and another
    // value a TReplaceForm.
    const char* Form;
    const char* Name;
    int Left;
    // Measured from the lower edge of the form: the button row is at 5, while the Find dialog's
    // first edit is at 100 in a client area 131 high.
    int Bottom;
    int Width; // 0: the platform's default
    int Height;
    const char* Caption;
    // Counts from 0 through the controls Tab can reach. The label rows have -1, as labels take no
    // focus.
    int TabOrder;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TControlCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const TControlCase& c, std::ostream* os)
{
    *os << c.Form << "." << c.Name;
}

// Needs no main window: the forms are built in the test itself, so the suite does not derive from
// MainFormFixture.
class DialogDesign : public ::testing::TestWithParam<TControlCase>
{
protected:
    // Runs once for the suite, before a form is loaded, and not again for each row of the table.
    static void SetUpTestSuite()
    {
        FindFormUnitInitialization();
        ReplaceFormUnitInitialization();
    }
};

// Goes through the concrete types one by one. A control that is none of the three, such as an
// edit, gives an empty string, which is what the edit rows of the table expect.
std::string CaptionOf(TControl* control)
{
    if (auto* label = dynamic_cast<TLabel*>(control))
        return label->GetCaption();
    if (auto* check = dynamic_cast<TCheckBox*>(control))
        return check->GetCaption();
    if (auto* button = dynamic_cast<TButton*>(control))
        return button->GetCaption();
    return "";
}
} // namespace

TEST_P(DialogDesign, ControlHasItsPlaceTextAndTabOrder)
{
    const TControlCase& c = GetParam();
    // A fresh copy read from the resource: neither created nor scaled.
    TFindForm find(nullptr);
    TReplaceForm replace(nullptr);
    // The cast gives both branches the common type TForm&. TFindForm and TReplaceForm do not
    // convert to each other, so the conditional would not compile without it.
    TForm& form = std::string(c.Form) == "FindForm" ? static_cast<TForm&>(find) : replace;
    LoadFormResource(form, c.Form);
    // Null when the name is missing from the resource or belongs to something that is not a
    // control. The assertion then ends the test before the pointer is used.
    auto* control = dynamic_cast<TControl*>(form.FindComponent(c.Name));
    ASSERT_NE(control, nullptr) << c.Name;
    EXPECT_EQ(control->GetLeft(), c.Left);
    EXPECT_EQ(control->GetBottom(), c.Bottom);
    if (c.Width)
    {
        EXPECT_EQ(control->GetWidth(), c.Width);
    }
    if (c.Height)
    {
        EXPECT_EQ(control->GetHeight(), c.Height);
    }
    EXPECT_EQ(CaptionOf(control), c.Caption);
    EXPECT_EQ(control->GetTabOrder(), c.TabOrder);
    // Labels and check boxes must have the dialog's background colour, or they would stand out as
    // patches on it. Edits and buttons are not checked.
    if (dynamic_cast<TLabel*>(control) || dynamic_cast<TCheckBox*>(control))
    {
        EXPECT_EQ(control->GetColor(), clDlgWindow);
    }
}

// A tilde marks the letter that works as mnemonic: "F~ind:" answers to Alt+I. The test names join
// form and control, because names such as TextToFindEdit occur in both forms and GoogleTest needs
// unique ones.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogDesign,
    ::testing::Values(
        TControlCase{"FindForm", "TextToFindLabel", 5, 105, 0, 0, "F~ind:", -1},
        TControlCase{"FindForm", "TextToFindEdit", 80, 100, 206, 0, "", 0},
        TControlCase{"FindForm", "CaseSensitiveCheckBox", 80, 70, 206, 0, "~Case sensitive", 1},
        TControlCase{"FindForm", "FromTopCheckBox", 80, 45, 206, 0, "From ~top", 2},
        TControlCase{"FindForm", "OKButton", 5, 5, 91, 0, "~Find", 3},
        TControlCase{"FindForm", "CancelButton", 100, 5, 91, 0, "Cancel", 4},
        TControlCase{"FindForm", "HelpButton", 195, 5, 91, 0, "~Help", 5},
        TControlCase{"ReplaceForm", "TextToFindLabel", 5, 110, 0, 0, "F~ind:", -1},
        TControlCase{"ReplaceForm", "TextToFindEdit", 150, 110, 301, 0, "", 0},
        TControlCase{"ReplaceForm", "ReplaceTextLabel", 5, 75, 0, 0, "~Replace with:", -1},
        TControlCase{"ReplaceForm", "ReplaceTextEdit", 150, 75, 301, 0, "", 1},
        TControlCase{"ReplaceForm", "CaseSensitiveCheckBox", 5, 45, 206, 0, "~Case sensitive", 2},
        TControlCase{"ReplaceForm", "FromTopCheckBox", 220, 45, 231, 0, "From ~top", 3},
        TControlCase{"ReplaceForm", "FindButton", 5, 5, 80, 30, "~Find", 4},
        TControlCase{"ReplaceForm", "ChangeButton", 90, 5, 80, 30, "C~hange", 5},
        TControlCase{"ReplaceForm", "ChangeAllButton", 175, 5, 111, 30, "Change ~All", 6},
        TControlCase{"ReplaceForm", "CancelButton", 290, 5, 80, 30, "Cancel", 7},
        TControlCase{"ReplaceForm", "HelpButton", 375, 5, 80, 30, "Help", 8}),
    [](const auto& info)
    { return std::string(info.param.Form) + "_" + std::string(info.param.Name); });

TEST(FindDialog, IsAFixedDialogWithItsButtonsRolesAndLabelTargets)
{
    FindFormUnitInitialization();
    TFindForm form(nullptr);
    LoadFormResource(form, "FindForm");
    EXPECT_EQ(form.GetCaption(), "Find Text");
    EXPECT_EQ(form.GetClientWidth(), 294);
    EXPECT_EQ(form.GetClientHeight(), 131);
    EXPECT_EQ(form.GetHelpContext(), 2);
    EXPECT_EQ(form.GetBorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(form.GetBorderIcons(), biSystemMenu);
    EXPECT_EQ(form.GetPosition(), TPosition::ScreenCenter);
    // The default button is the one Enter presses while an edit has the focus, and the cancel
    // button the one Esc presses. Tests below depend on both.
    EXPECT_EQ(form.GetDefaultButton(), form.OKButton);
    EXPECT_EQ(form.GetCancelButton(), form.CancelButton);
    // The result is mrOK although the dialog stays open after a search: shown modeless, it is not
    // ended by a modal result.
    EXPECT_EQ(form.OKButton->GetModalResult(), mrOK);
    EXPECT_EQ(form.CancelButton->GetModalResult(), mrCancel);
    EXPECT_EQ(form.HelpButton->GetModalResult(), cmHelp);
    EXPECT_TRUE(form.TextToFindLabel->GetAutoSize());
    // This link is what lets the label's mnemonic move the focus to the edit.
    EXPECT_EQ(form.TextToFindLabel->GetFocusControl(), form.TextToFindEdit);
}

TEST(ReplaceDialog, IsAFixedDialogWithItsButtonsRolesAndLabelTargets)
{
    ReplaceFormUnitInitialization();
    TReplaceForm form(nullptr);
    LoadFormResource(form, "ReplaceForm");
    EXPECT_EQ(form.GetCaption(), "Replace Text");
    EXPECT_EQ(form.GetClientWidth(), 460);
    EXPECT_EQ(form.GetClientHeight(), 143);
    EXPECT_EQ(form.GetHelpContext(), 3);
    EXPECT_EQ(form.GetBorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(form.GetBorderIcons(), biSystemMenu);
    EXPECT_EQ(form.GetPosition(), TPosition::ScreenCenter);
    // Enter searches and does not replace: the default button is Find, not Change or Change All.
    EXPECT_EQ(form.GetDefaultButton(), form.FindButton);
    EXPECT_EQ(form.GetCancelButton(), form.CancelButton);
    // Unlike the Find dialog's OK button, none of the three action buttons carries a modal result.
    for (TButton* button : {form.FindButton, form.ChangeButton, form.ChangeAllButton})
        EXPECT_EQ(button->GetModalResult(), mrNone) << button->GetName();
    EXPECT_EQ(form.HelpButton->GetModalResult(), cmHelp);
    EXPECT_TRUE(form.TextToFindLabel->GetAutoSize());
    EXPECT_TRUE(form.ReplaceTextLabel->GetAutoSize());
    EXPECT_EQ(form.TextToFindLabel->GetFocusControl(), form.TextToFindEdit);
    EXPECT_EQ(form.ReplaceTextLabel->GetFocusControl(), form.ReplaceTextEdit);
}

TEST(FindDialog, TakesItsTextsFromALanguage)
{
    FindFormUnitInitialization();
    TTemporaryDirectory directory;
    const std::string file = directory.File("qe.lng");
    // One text per line, as a key and a quoted value. The form's own caption is keyed by the form
    // name alone, a control's by form name, control name and property.
    WriteFileBytes(file, "FindForm.Caption \"Suchen\"\r\n"
                         "FindForm.OKButton.Caption \"~Suchen\"\r\n"
                         "FindForm.TextToFindLabel.Caption \"~Text:\"\r\n"
                         "FindForm.FromTopCheckBox.Caption \"Von ~oben\"\r\n");
    TLanguageFile language(file);
    TFindForm form(nullptr);
    LoadFormResource(form, "FindForm");
    // Called directly, so the test needs neither the main window nor a language chosen in the
    // program.
    form.OnLanguageEvent(&language, true);
    EXPECT_EQ(form.GetCaption(), "Suchen");
    EXPECT_EQ(form.OKButton->GetCaption(), "~Suchen");
    EXPECT_EQ(form.TextToFindLabel->GetCaption(), "~Text:");
    EXPECT_EQ(form.FromTopCheckBox->GetCaption(), "Von ~oben");
    EXPECT_EQ(form.CancelButton->GetCaption(), "Cancel") << "a text the file lacks stays";
    // The form leaves its own name, with the dot, as the prefix under which its keys are looked
    // up.
    EXPECT_EQ(language.Prefix, "FindForm.");
}

TEST(ReplaceDialog, TakesItsTextsFromALanguage)
{
    ReplaceFormUnitInitialization();
    TTemporaryDirectory directory;
    const std::string file = directory.File("qe.lng");
    WriteFileBytes(file, "ReplaceForm.Caption \"Ersetzen\"\r\n"
                         "ReplaceForm.ChangeAllButton.Caption \"~Alle\"\r\n"
                         "ReplaceForm.ReplaceTextLabel.Caption \"~Durch:\"\r\n");
    TLanguageFile language(file);
    TReplaceForm form(nullptr);
    LoadFormResource(form, "ReplaceForm");
    // The same path as in the Find dialog, with the keys looked up under this form's name.
    form.OnLanguageEvent(&language, true);
    EXPECT_EQ(form.GetCaption(), "Ersetzen");
    EXPECT_EQ(form.ChangeAllButton->GetCaption(), "~Alle");
    EXPECT_EQ(form.ReplaceTextLabel->GetCaption(), "~Durch:");
    EXPECT_EQ(language.Prefix, "ReplaceForm.");
}

TEST_F(FindReplace, BothDialogsAreCreatedAtStartUpByTheApplication)
{
    // The owner is the application and not the main window. The captions below show that the forms
    // were also loaded from their resources.
    EXPECT_EQ(FindForm->GetOwner(), Application);
    EXPECT_EQ(ReplaceForm->GetOwner(), Application);
    EXPECT_EQ(FindForm->GetCaption(), "Find Text");
    EXPECT_EQ(ReplaceForm->GetCaption(), "Replace Text");
}

TEST_F(FindReplace, TabWalksTheFindDialogInItsDesignedOrder)
{
    OpenFind("");
    ASSERT_TRUE(FindForm->TextToFindEdit->Focused());
    // Starts with the second stop, because opening the dialog has already put the focus in the
    // edit. The last entry is that edit again: Tab wraps round at the end.
    const std::vector<TControl*> order = {
        FindForm->CaseSensitiveCheckBox, FindForm->FromTopCheckBox, FindForm->OKButton,
        FindForm->CancelButton,          FindForm->HelpButton,      FindForm->TextToFindEdit};
    for (TControl* next : order)
    {
        SendKey(FindForm, "Tab");
        EXPECT_TRUE(next->Focused()) << next->GetName();
    }
}

TEST_F(FindReplace, TabWalksTheReplaceDialogInItsDesignedOrder)
{
    OpenReplace("", "");
    ASSERT_TRUE(ReplaceForm->TextToFindEdit->Focused());
    // Tab orders 1 to 8, then 0 again: nine presses bring the focus back to where it began.
    const std::vector<TControl*> order = {
        ReplaceForm->ReplaceTextEdit, ReplaceForm->CaseSensitiveCheckBox,
        ReplaceForm->FromTopCheckBox, ReplaceForm->FindButton,
        ReplaceForm->ChangeButton,    ReplaceForm->ChangeAllButton,
        ReplaceForm->CancelButton,    ReplaceForm->HelpButton,
        ReplaceForm->TextToFindEdit};
    for (TControl* next : order)
    {
        SendKey(ReplaceForm, "Tab");
        EXPECT_TRUE(next->Focused()) << next->GetName();
    }
}

TEST_F(FindReplace, LabelMnemonicsFocusTheirEdits)
{
    OpenReplace("", "");
    SendKey(ReplaceForm, "Alt+R");
    EXPECT_TRUE(ReplaceForm->ReplaceTextEdit->Focused());
    SendKey(ReplaceForm, "Alt+I");
    EXPECT_TRUE(ReplaceForm->TextToFindEdit->Focused());
}

TEST_F(FindReplace, EscClosesEitherDialogAndHelpLeavesItOpen)
{
    OpenFind("");
    // Help is a button like the others and has a modal result, yet pressing it must not close the
    // dialog.
    FindForm->HelpButton->Click();
    EXPECT_TRUE(FindForm->GetVisible());
    SendKey(FindForm, "Esc");
    EXPECT_FALSE(FindForm->GetVisible());

    OpenReplace("", "");
    ReplaceForm->HelpButton->Click();
    EXPECT_TRUE(ReplaceForm->GetVisible());
    SendKey(ReplaceForm, "Esc");
    EXPECT_FALSE(ReplaceForm->GetVisible());
}

// --- Find ---

TEST_F(FindReplace, EditFindFillsTheDialogFromTheLastSearchAndDeselects)
{
    PutText("alpha beta");
    // The window's values are set to differ from what a cleared dialog shows, so a match below
    // proves they were copied. From top is ticked for the opposite reason: it must come back
    // cleared.
    Window().FindText = "beta";
    Window().FindCaseSensitive = true;
    FindForm->FromTopCheckBox->SetChecked(true);
    // With 0..3 selected, opening the dialog must leave a bare cursor at 3, the end of the
    // selection.
    Editor().SetSel(0, 3);

    Window().EditFindMI->Click();
    ProcessPendingEvents();

    EXPECT_TRUE(FindForm->GetVisible());
    EXPECT_EQ(FindForm->TextToFindEdit->GetText(), "beta");
    EXPECT_TRUE(FindForm->CaseSensitiveCheckBox->GetChecked());
    EXPECT_FALSE(FindForm->FromTopCheckBox->GetChecked());
    EXPECT_TRUE(FindForm->TextToFindEdit->Focused());
    EXPECT_EQ(Selection(), std::make_pair(3, 3)) << "collapsed to the cursor";
    // The dialog does not search by itself. Opening it must have bound the handler that its Find
    // button calls.
    EXPECT_TRUE(static_cast<bool>(FindForm->OnFind));
}

TEST_F(FindReplace, FindWalksForwardAndStopsWithNoMatchWithoutWrapping)
{
    // "two" stands at 4..7 and 12..15. Each search goes on from the end of the selection, so the
    // presses below give the first, the second and then nothing.
    PutText("one two one two");
    PlaceCursor(0);
    OpenFind("two");

    // Enter presses the dialog's Find button.
    RunExpectingNoBox([] { SendKey(FindForm->TextToFindEdit, "Enter"); });
    EXPECT_EQ(Selection(), std::make_pair(4, 7));
    EXPECT_EQ(Panel(0), "Found");
    EXPECT_TRUE(FindForm->GetVisible()) << "the dialog stays open";
    EXPECT_EQ(Window().FindText, "two");

    RunExpectingNoBox([this] { PressFind(); });
    EXPECT_EQ(Selection(), std::make_pair(12, 15));

    // The focus is moved off the edit first, or the last check would hold even if a failed search
    // did not move it.
    FindForm->CaseSensitiveCheckBox->SetFocus();
    const TBox box = RunExpectingBox([this] { PressFind(); });
    EXPECT_TRUE(box.Shown);
    EXPECT_EQ(box.Caption, "Find Text");
    EXPECT_EQ(box.Text, "No match found");
    EXPECT_EQ(Selection(), std::make_pair(12, 15)) << "the selection is left alone";
    EXPECT_TRUE(FindForm->TextToFindEdit->Focused()) << "the dialog's edit takes the focus";
}

TEST_F(FindReplace, FromTopActsOnceAndIsClearedInTheDialog)
{
    PutText("cat dog cat dog");
    // Position 15 is the end of the text, so a search without From top would find nothing here.
    PlaceCursor(15);
    OpenFind("cat");
    FindForm->FromTopCheckBox->SetChecked(true);

    RunExpectingNoBox([this] { PressFind(); });
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
    EXPECT_FALSE(FindForm->FromTopCheckBox->GetChecked());
    EXPECT_FALSE(Window().FindFromTop);

    // From the end of 0..3 the next "cat" is at 8..11. Had From top still been in force, this
    // press would select 0..3 again.
    RunExpectingNoBox([this] { PressFind(); });
    EXPECT_EQ(Selection(), std::make_pair(8, 11)) << "the next search goes on from the cursor";
}

namespace
{
// One search in the text "text Text TEXT", with the choice of case and the places it must find.
struct TCaseCase
{
    bool CaseSensitive;
    const char* Search;
    // Where the matches begin, in the order the presses reach them. After the last one the next
    // press must bring up the no-match box.
    std::vector<int> Starts;
};

void PrintTo(const TCaseCase& c, std::ostream* os)
{
    *os << (c.CaseSensitive ? "case sensitive " : "any case ") << c.Search;
}

// FindReplace already has GoogleTest's Test as a base, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class FindCase : public FindReplace, public ::testing::WithParamInterface<TCaseCase>
{
};
} // namespace

TEST_P(FindCase, FindsExactlyTheOccurrencesTheCaseChoiceAllows)
{
    const TCaseCase& c = GetParam();
    PutText("text Text TEXT");
    PlaceCursor(0);
    OpenFind(c.Search);
    FindForm->CaseSensitiveCheckBox->SetChecked(c.CaseSensitive);
    for (int start : c.Starts)
    {
        RunExpectingNoBox([this] { PressFind(); });
        // Each of the three words has four letters, hence the end at start + 4.
        EXPECT_EQ(Selection(), std::make_pair(start, start + 4));
    }
    // One press more than there are matches. It catches a search that finds too much, such as
    // "Text" with case on also stopping at 10.
    EXPECT_TRUE(RunExpectingBox([this] { PressFind(); }).Shown);
    EXPECT_EQ(Window().FindCaseSensitive, c.CaseSensitive);
}

INSTANTIATE_TEST_SUITE_P(Table, FindCase,
                         ::testing::Values(TCaseCase{false, "text", {0, 5, 10}},
                                           TCaseCase{false, "TeXt", {0, 5, 10}},
                                           TCaseCase{true, "text", {0}},
                                           TCaseCase{true, "Text", {5}},
                                           TCaseCase{true, "TEXT", {10}}));

// A search text longer than the 255 bytes a search text holds loses whole letters only: it
// still finds the text, and the text saved in qe.ini is valid UTF-8.
TEST_F(FindReplace, ALongSearchTextIsCutBetweenLettersAndStillFinds)
{
    // 128 letters of two bytes make 256 bytes, one more than fits. Cutting at 255 would split the
    // last letter, so 254 bytes, or 127 letters, must remain.
    std::string letters;
    for (int i = 0; i < 128; ++i)
        letters += "\xD0\x96"; // 256 bytes
    PutText("x " + letters);
    PlaceCursor(0);
    OpenFind(letters);
    RunExpectingNoBox([this] { PressFind(); });
    EXPECT_EQ(Window().FindText, letters.substr(0, 254));
    EXPECT_EQ(Panel(0), "Found");
    // The match begins after "x " at 2 and ends at 129, since the editor counts each two-byte
    // letter as one position.
    EXPECT_EQ(Selection(), std::make_pair(2, 2 + 127)) << "127 letters selected";

    PlaceCursor(0);
    // The leading "y" shifts the letters by one byte: 1 + 254 is exactly 255, so 127 whole letters
    // fit again and the limit is used to the full.
    OpenReplace(letters, "y" + letters);
    Press(ReplaceForm->FindButton);
    EXPECT_EQ(Window().FindText, letters.substr(0, 254));
    EXPECT_EQ(Window().ReplaceText, "y" + letters.substr(0, 254));
}

// The last search text comes back selected: what the user types replaces it.
TEST_F(FindReplace, BothDialogsOpenWithTheirTextSelectedSoTypingReplacesIt)
{
    PutText("foo bar");
    Window().FindText = "foo";
    Window().EditFindMI->Click();
    ProcessPendingEvents();
    // Typed key by key, because SetText would replace the content whether it was selected or not.
    // Without the selection "foo" would still be part of the result.
    for (const char* key : {"b", "a", "r"})
        SendKey(FindForm->TextToFindEdit, key);
    EXPECT_EQ(FindForm->TextToFindEdit->GetText(), "bar");
    FindForm->CancelButton->Click();

    // Find was not pressed in the first dialog, so the window's last search text is still "foo"
    // and this dialog opens with it too.
    Window().EditReplaceMI->Click();
    ProcessPendingEvents();
    for (const char* key : {"b", "a", "z"})
        SendKey(ReplaceForm->TextToFindEdit, key);
    EXPECT_EQ(ReplaceForm->TextToFindEdit->GetText(), "baz");
    ReplaceForm->CancelButton->Click();
}

TEST_F(FindReplace, FindAgainWithoutASearchTextOpensTheFindDialog)
{
    PutText("abc");
    // FindText is empty after SetUp, so the command has nothing to repeat and asks for a text
    // instead of reporting no match.
    RunExpectingNoBox([this] { Window().EditFindAgainMI->Click(); });
    EXPECT_TRUE(FindForm->GetVisible());
    EXPECT_TRUE(FindForm->TextToFindEdit->Focused());
}

TEST_F(FindReplace, FindAgainRepeatsTheLastSearchFromTheCursor)
{
    PutText("ab ab ab");
    PlaceCursor(0);
    Window().FindText = "ab";
    // The first match begins at the cursor itself, so a search includes the position it starts
    // from. The later ones follow from the end of the selection before.
    for (int start : {0, 3, 6})
    {
        RunExpectingNoBox([this] { Window().EditFindAgainMI->Click(); });
        EXPECT_EQ(Selection(), std::make_pair(start, start + 2));
        EXPECT_EQ(Panel(0), "Found");
    }
    const TBox box = RunExpectingBox([this] { Window().EditFindAgainMI->Click(); });
    EXPECT_EQ(box.Caption, "Find Text");
    EXPECT_EQ(box.Text, "No match found");
    // A failed repeat reports the result without opening the dialog, unlike a repeat with no
    // search text.
    EXPECT_FALSE(FindForm->GetVisible());
}

TEST_F(FindReplace, F3FindsAgainWhenItIsNotSetToExit)
{
    // F3 can also be set to leave the program, so the tests that search with it switch that off
    // first.
    Window().SetF3Exits(false);
    PutText("x y x y");
    PlaceCursor(0);
    Window().FindText = "y";
    Editor().SetFocus();
    RunExpectingNoBox([this] { SendKey(&Editor(), "F3"); });
    EXPECT_EQ(Selection(), std::make_pair(2, 3));
    RunExpectingNoBox([this] { SendKey(&Editor(), "F3"); });
    EXPECT_EQ(Selection(), std::make_pair(6, 7));
    EXPECT_TRUE(Editor().Focused()) << "a match does not move the focus";
    // "x y x y" has seven characters. Another length would mean that the key also reached the text
    // or overwrote the selection.
    EXPECT_EQ(Editor().QueryTextLength(), 7) << "the key itself changes nothing";
}

TEST_F(FindReplace, F3WithNoMatchAndTheDialogClosedLeavesTheFocusInTheEditor)
{
    Window().SetF3Exits(false);
    PutText("abc");
    Editor().SetFocus();
    ProcessPendingEvents();
    // Nothing searched yet: F3 searches anyway.
    const TBox box = RunExpectingBox([this] { SendKey(&Editor(), "F3"); });
    EXPECT_EQ(box.Caption, "Find Text");
    EXPECT_EQ(box.Text, "No match found");
    // Here F3 differs from the Find Again menu item, which opens the dialog when the search text
    // is empty.
    EXPECT_FALSE(FindForm->GetVisible());
    EXPECT_TRUE(Editor().Focused());
}

TEST_F(FindReplace, F3WithNoMatchAndTheDialogOpenFocusesTheDialogsEdit)
{
    Window().SetF3Exits(false);
    PutText("abc");
    OpenFind("zzz");
    // Typing into the dialog does not change the window's search text until a search is started
    // there, so it is set by hand for F3 to use.
    Window().FindText = "zzz";
    // The focus goes back to the editor so that its return to the dialog's edit can be seen.
    Editor().SetFocus();
    ProcessPendingEvents();
    ASSERT_TRUE(Editor().Focused());
    const TBox box = RunExpectingBox([this] { SendKey(&Editor(), "F3"); });
    EXPECT_TRUE(box.Shown);
    EXPECT_TRUE(FindForm->TextToFindEdit->Focused());
}

// --- Replace ---

TEST_F(FindReplace, EditReplaceFillsTheDialogFromTheLastTexts)
{
    PutText("abc");
    Window().FindText = "a";
    Window().ReplaceText = "b";
    Window().FindCaseSensitive = true;
    // Ticked here so that the check below shows opening the dialog clears it.
    ReplaceForm->FromTopCheckBox->SetChecked(true);
    Editor().SetSel(0, 2);

    Window().EditReplaceMI->Click();
    ProcessPendingEvents();

    EXPECT_TRUE(ReplaceForm->GetVisible());
    EXPECT_EQ(ReplaceForm->TextToFindEdit->GetText(), "a");
    EXPECT_EQ(ReplaceForm->ReplaceTextEdit->GetText(), "b");
    EXPECT_TRUE(ReplaceForm->CaseSensitiveCheckBox->GetChecked());
    EXPECT_FALSE(ReplaceForm->FromTopCheckBox->GetChecked());
    EXPECT_TRUE(ReplaceForm->TextToFindEdit->Focused());
    EXPECT_EQ(Selection(), std::make_pair(2, 2));
}

TEST_F(FindReplace, ReplaceDialogsFindSelectsAndReportsLikeFind)
{
    PutText("red green red");
    PlaceCursor(0);
    OpenReplace("red", "blue");
    // Enter presses Find, this dialog's default button, so the text must stay unchanged.
    RunExpectingNoBox([] { SendKey(ReplaceForm->TextToFindEdit, "Enter"); });
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
    EXPECT_EQ(Panel(0), "Found");
    EXPECT_EQ(Text(), "red green red");
    // The replacement is stored with the search text when Find is pressed, before anything has
    // been replaced.
    EXPECT_EQ(Window().ReplaceText, "blue");

    // Position 13 is the end of the text, so the search has nothing left to find.
    PlaceCursor(13);
    const TBox box = RunExpectingBox([] { ReplaceForm->FindButton->Click(); });
    EXPECT_EQ(box.Caption, "Find Text") << "the Find dialog's caption, also from here";
    EXPECT_EQ(box.Text, "No match found");
    EXPECT_TRUE(ReplaceForm->GetVisible());
}

TEST_F(FindReplace, ChangeReplacesAnySelectionThenSelectsTheNextOccurrence)
{
    PutText("a x a");
    OpenReplace("a", "b");
    // The selection is "x", not the search text: Change replaces whatever is selected, without
    // comparing it. The search then goes on from 3 and finds the "a" at 4..5.
    Editor().SetSel(2, 3);
    Press(ReplaceForm->ChangeButton);
    EXPECT_EQ(Text(), "a b a");
    EXPECT_EQ(Selection(), std::make_pair(4, 5));
    EXPECT_EQ(Panel(0), "Replaced 1 occurrence(s)");
    EXPECT_TRUE(ReplaceForm->GetVisible());
}

TEST_F(FindReplace, ChangeWithoutASelectionOnlySelectsThenReplacesOnTheNextPress)
{
    PutText("a a");
    PlaceCursor(0);
    OpenReplace("a", "bb");
    // With nothing selected there is nothing to replace, so the first press works like Find and
    // reports no replacement.
    Press(ReplaceForm->ChangeButton);
    EXPECT_EQ(Text(), "a a");
    EXPECT_EQ(Selection(), std::make_pair(0, 1));
    EXPECT_EQ(Panel(0), "No replacements made");

    Press(ReplaceForm->ChangeButton);
    EXPECT_EQ(Text(), "bb a");
    // The longer replacement has moved the second "a" from 2 to 3, so the search must start after
    // the inserted text and not at the old end.
    EXPECT_EQ(Selection(), std::make_pair(3, 4));
    EXPECT_EQ(Panel(0), "Replaced 1 occurrence(s)");
}

TEST_F(FindReplace, ChangeWithNothingLeftToFindReportsItUnderTheReplaceCaption)
{
    PutText("abc");
    PlaceCursor(0);
    OpenReplace("zzz", "y");
    const TBox box = RunExpectingBox([] { ReplaceForm->ChangeButton->Click(); });
    // Change and Change All report under this caption, while the Find button of the same dialog
    // uses "Find Text".
    EXPECT_EQ(box.Caption, "Replace Text");
    EXPECT_EQ(box.Text, "No match found");
    EXPECT_EQ(Text(), "abc");
}

namespace
{
// One press of Change All: the text and settings it starts from, and the text and report it must
// end with.
struct TChangeAllCase
{
    // Also used as the test's name, so it must be unique and made of letters and digits.
    const char* Name;
    const char* Text;
    const char* Find;
    const char* Replacement;
    bool CaseSensitive;
    bool FromTop;
    // Matters where FromTop is false. With it set the run starts at the beginning: the first row
    // has the cursor at 5 and still changes the "a" at 0.
    int Cursor;
    const char* Result;
    const char* Message; // empty: the no-match box under the Replace caption
};

void PrintTo(const TChangeAllCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ChangeAll : public FindReplace, public ::testing::WithParamInterface<TChangeAllCase>
{
};
} // namespace

TEST_P(ChangeAll, ReplacesFromTheStartPointToTheEndAndReportsTheCount)
{
    const TChangeAllCase& c = GetParam();
    PutText(c.Text);
    PlaceCursor(c.Cursor);
    OpenReplace(c.Find, c.Replacement);
    ReplaceForm->CaseSensitiveCheckBox->SetChecked(c.CaseSensitive);
    // Set after OpenReplace, which clears the box and would undo an earlier tick.
    ReplaceForm->FromTopCheckBox->SetChecked(c.FromTop);
    // An empty message chooses the box branch. The status panel is not checked then.
    if (*c.Message)
    {
        Press(ReplaceForm->ChangeAllButton);
        EXPECT_EQ(Panel(0), c.Message);
    }
    else
    {
        const TBox box = RunExpectingBox([] { ReplaceForm->ChangeAllButton->Click(); });
        EXPECT_EQ(box.Caption, "Replace Text");
        EXPECT_EQ(box.Text, "No match found");
    }
    EXPECT_EQ(Text(), c.Result);
    // Cleared after a run without a match too, so it acts once whatever the outcome.
    EXPECT_FALSE(ReplaceForm->FromTopCheckBox->GetChecked());
    EXPECT_TRUE(ReplaceForm->GetVisible());
}

// Replacing "a" with "aa" counts three, because the run goes on after each inserted text and does
// not search it again. With the cursor at 5 in "a b a b a", the occurrences at 0 and 4 stay and
// the one at 8 is changed. An empty search text is treated as having no match, so the run ends.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeAll,
    ::testing::Values(TChangeAllCase{"EveryOccurrenceFromTheTop", "a b a b a", "a", "c", false,
                                     true, 5, "c b c b c", "Replaced 3 occurrence(s)"},
                      TChangeAllCase{"AReplacementHoldingTheSearchTextEndsAfterOnePass",
                                     "a b a b a", "a", "aa", false, true, 0, "aa b aa b aa",
                                     "Replaced 3 occurrence(s)"},
                      TChangeAllCase{"OccurrencesAboveTheCursorStayWithoutFromTop", "a b a b a",
                                     "a", "c", false, false, 5, "a b a b c",
                                     "Replaced 1 occurrence(s)"},
                      TChangeAllCase{"CaseInsensitive", "Cat cat CAT", "cat", "dog", false, true, 0,
                                     "dog dog dog", "Replaced 3 occurrence(s)"},
                      TChangeAllCase{"CaseSensitive", "Cat cat CAT", "cat", "dog", true, true, 0,
                                     "Cat dog CAT", "Replaced 1 occurrence(s)"},
                      TChangeAllCase{"AcrossLines", "x\r\nyx\r\n", "x", "zz", false, true, 0,
                                     "zz\r\nyzz\r\n", "Replaced 2 occurrence(s)"},
                      TChangeAllCase{"WithAnEmptyReplacement", "a-b-c", "-", "", false, true, 0,
                                     "abc", "Replaced 2 occurrence(s)"},
                      TChangeAllCase{"NoOccurrence", "abc", "x", "y", false, true, 0, "abc", ""},
                      TChangeAllCase{"AnEmptySearchTextEndsAndReplacesNothing", "abc", "", "y",
                                     false, true, 0, "abc", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FindReplace, ChangeAllLeavesTheCursorAfterTheLastReplacement)
{
    PutText("ab ab ab!");
    OpenReplace("ab", "xyz");
    ReplaceForm->FromTopCheckBox->SetChecked(true);
    Press(ReplaceForm->ChangeAllButton);
    EXPECT_EQ(Text(), "xyz xyz xyz!");
    // Three replacements of three letters and two spaces make 11, so the cursor stands just before
    // the "!".
    EXPECT_EQ(Selection(), std::make_pair(11, 11));
}

TEST_F(FindReplace, ChangeAllIsOneUndoStep)
{
    const std::string original = "one two one two one";
    PutText(original);
    OpenReplace("one", "three");
    ReplaceForm->FromTopCheckBox->SetChecked(true);
    Press(ReplaceForm->ChangeAllButton);
    ASSERT_EQ(Text(), "three two three two three");
    EXPECT_TRUE(Window().IsModified());

    // A single Undo must bring back all three occurrences, not just the last one changed.
    Window().EditUndoMI->Click();
    ProcessPendingEvents();
    EXPECT_EQ(Text(), original);
}

TEST_F(FindReplace, ChangeAllKeepsBytesThatAreNotUtf8)
{
    using namespace std::string_literals;
    // The suffix s keeps the zero byte, at which a plain literal would end. The pieces are joined
    // with + because a hex escape takes in every hex digit after it: \xff before "b" or \xa9
    // before "a" would otherwise be read as a longer number.
    PutText("a\xff"s + "b\xc3\xa9"s + "a\0z"s);
    OpenReplace("a", "\xc3\xa4");
    ReplaceForm->FromTopCheckBox->SetChecked(true);
    Press(ReplaceForm->ChangeAllButton);
    // Both "a" become a two-byte letter, while the lone \xff and the zero byte beside them come
    // through unchanged.
    EXPECT_EQ(Text(), "\xc3\xa4\xff"s + "b\xc3\xa9"s + "\xc3\xa4\0z"s);
    EXPECT_EQ(Panel(0), "Replaced 2 occurrence(s)");
}

TEST_F(FindReplace, OnAReadOnlyDocumentNothingChangesAndNothingIsReportedReplaced)
{
    PutText("a b a");
    Window().SetReadOnly(true);
    EXPECT_FALSE(Window().EditReplaceMI->GetEnabled());

    // The dialog stays open from before the switch.
    Window().SetReadOnly(false);
    // Opened while the document is writable, because the menu item is disabled on a read-only one.
    OpenReplace("a", "c");
    Window().SetReadOnly(true);
    // The selection is the "b". It would be replaced on a writable document, as Change takes any
    // selection.
    ExpectChangesRefused(2, 3);
}

TEST_F(FindReplace, ReplacementsTheTextHasNoRoomForAreRefusedAndNotReportedDone)
{
    PutText("a b a");
    OpenReplace("a", "long");
    // Eight bytes after one change, let alone eleven after all, do not fit.
    const TTextLimitFor limit(7);
    // Changing the first "a" gives "long b a", eight bytes against a limit of seven.
    ExpectChangesRefused(0, 1);

    // With room for them they are made.
    TMemo::SetTextLimit(11);
    ReplaceForm->FromTopCheckBox->SetChecked(true);
    Press(ReplaceForm->ChangeAllButton);
    EXPECT_EQ(Text(), "long b long");
    EXPECT_EQ(Panel(0), "Replaced 2 occurrence(s)");
}

TEST_F(FindReplace, TheReplaceDialogsUnboundHandlersCloseIt)
{
    PutText("a a");
    OpenReplace("a", "b");
    ReplaceForm->FromTopCheckBox->SetChecked(true);
    // The handler is called directly, since no OKButton is among this dialog's controls in the
    // table above. From top is ticked so that both "a" are reached.
    RunExpectingNoBox([] { ReplaceForm->OKButtonOnClick(ReplaceForm); });
    EXPECT_FALSE(ReplaceForm->GetVisible());
    EXPECT_EQ(Text(), "b b") << "closes the dialog, then changes all";

    OpenReplace("a", "b");
    ReplaceForm->CancelButtonOnClick(ReplaceForm);
    EXPECT_FALSE(ReplaceForm->GetVisible());
}

TEST_F(FindReplace, CancelClosesTheReplaceDialogWhichKeepsItsTextsForNextTime)
{
    PutText("abc");
    OpenReplace("b", "x");
    // This press stores the two texts in the main window. Opening the dialog again fills the edits
    // from there.
    Press(ReplaceForm->FindButton);
    SendKey(ReplaceForm, "Esc");
    EXPECT_FALSE(ReplaceForm->GetVisible());

    Window().EditReplaceMI->Click();
    ProcessPendingEvents();
    EXPECT_EQ(ReplaceForm->TextToFindEdit->GetText(), "b");
    EXPECT_EQ(ReplaceForm->ReplaceTextEdit->GetText(), "x");
}

// --- The cursor panel follows every selection the program makes ---

namespace
{
// Declared ahead because the two types need each other: the case holds a function taking a
// CursorPanel&, and CursorPanel takes the case as its parameter type.
class CursorPanel;

// One command that moves the cursor, and the line and column the panel must then show.
struct TCursorCase
{
    const char* Name;
    std::function<void(CursorPanel&)> Action;
    const char* Panel;
};

void PrintTo(const TCursorCase& c, std::ostream* os)
{
    *os << c.Name;
}

// The actions in the table are lambdas outside the class, so the using declarations make the
// protected helpers public for them.
class CursorPanel : public FindReplace, public ::testing::WithParamInterface<TCursorCase>
{
public:
    using FindReplace::OpenFind;
    using FindReplace::OpenReplace;
    using FindReplace::Panel;
    using FindReplace::PlaceCursor;
    using FindReplace::Press;
    using FindReplace::PressFind;
    using FindReplace::Window;
};
} // namespace

TEST_P(CursorPanel, ShowsTheNewPositionAtOnce)
{
    Window().SetWordWrap(false);
    ProcessPendingEvents();
    PutText("one\r\ntwo ab\r\nthree ab\r\n");
    PlaceCursor(0);
    // PlaceCursor goes straight to the editor, so the panel is refreshed by hand. This gives a
    // known "1: 1" from which the action must move it.
    Window().UpdateCursorPosition();
    ASSERT_EQ(Panel(2), "1: 1");

    GetParam().Action(*this);

    // Before any posted message is handled: a box the command brings up sits over the panel.
    EXPECT_EQ(Panel(2), GetParam().Panel);
    // Checked a second time, because handling the remaining messages must not change the position
    // shown.
    ProcessPendingEvents();
    EXPECT_EQ(Panel(2), GetParam().Panel);
    Window().SetWordWrap(true);
    ProcessPendingEvents();
}

// The panel counts lines and columns from 1 and shows the end of the selection. "ab" fills columns
// 5 and 6 of "two ab", hence "2: 7", and ends "three ab" at "3: 9". After Change All the line is
// "three xyz", which gives "3: 10".
INSTANTIATE_TEST_SUITE_P(
    Table, CursorPanel,
    ::testing::Values(
        TCursorCase{"Find",
                    [](CursorPanel& c)
                    {
                        c.OpenFind("ab");
                        RunExpectingNoBox([&c] { c.PressFind(); });
                    },
                    "2: 7"},
        TCursorCase{"FindAgain",
                    [](CursorPanel& c)
                    {
                        c.Window().FindText = "ab";
                        RunExpectingNoBox([&c] { c.Window().EditFindAgainMI->Click(); });
                        RunExpectingNoBox([&c] { c.Window().EditFindAgainMI->Click(); });
                    },
                    "3: 9"},
        TCursorCase{"ChangeSelectsTheFirst",
                    [](CursorPanel& c)
                    {
                        c.OpenReplace("ab", "xyz");
                        // Nothing is selected yet, so this press selects the first "ab" without
                        // replacing it, and the column is the same as after Find.
                        c.Press(ReplaceForm->ChangeButton);
                    },
                    "2: 7"},
        TCursorCase{"ChangeAll",
                    [](CursorPanel& c)
                    {
                        c.OpenReplace("ab", "xyz");
                        c.Press(ReplaceForm->ChangeAllButton);
                    },
                    "3: 10"},
        TCursorCase{"NoMatchBehindTheBox",
                    [](CursorPanel& c)
                    {
                        c.Window().FindText = "three";
                        RunExpectingNoBox([&c] { c.Window().EditFindAgainMI->Click(); });
                        // The search before this one left the cursor after "three", at "3: 6". The
                        // failed search must leave both the cursor and the panel there.
                        c.Window().FindText = "nowhere";
                        RunExpectingBox([&c] { c.Window().EditFindAgainMI->Click(); });
                    },
                    "3: 6"},
        TCursorCase{"Load",
                    [](CursorPanel& c)
                    {
                        // Moves the panel off "1: 1" first, since the load must bring it back
                        // there. Position 10 is the end of "two ab": the editor counts the line
                        // break after "one" as one position, so 4 + 6.
                        c.PlaceCursor(10);
                        c.Window().UpdateCursorPosition();
                        ASSERT_EQ(c.Panel(2), "2: 7");
                        // The file has to exist while LoadFile reads it, so the directory is kept
                        // in a variable for the rest of the action.
                        const TTemporaryDirectory directory;
                        WriteFileBytes(directory.File("a.txt"), "loaded\nsecond\n");
                        ASSERT_EQ(c.Window().LoadFile(directory.File("a.txt"), false),
                                  TLoadOutcome::Loaded);
                    },
                    "1: 1"},
        TCursorCase{"SelectAll", [](CursorPanel& c)
                    { c.Window().EditSelectAllMI->Click(); },
                    "4: 1"}),
    [](const auto& info) { return std::string(info.param.Name); });
