// Automatic saving through the real window: the settings dialog behind File > Autosave, the
// change count, the timer, untitled documents, failed saves, and no save while a dialog of
// the program is open.

#include "DocumentTestSupport.h"
#include "FormTestSupport.h"
#include "MainFormFixture.h"

#include "AutoSaveFormUnit.h"
#include "CustomMemo.h"
#include "KIPLanguageUnit.h"
#include "SaveQueryFormUnit.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TRadioButton.h"
#include "TTimer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <ostream>
#include <string>

namespace
{
// The national long time of now, as the status message shows it.
std::string LongTimeNow()
{
    // The locale's %X format has no date and normally resolves to one second, so a caller
    // comparing it with a message must take the time before and after the action.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%X", &local);
    return text;
}

// Watches for any modal window while it lives: records that one came up and closes it, so
// that a test of "nothing is asked" fails instead of waiting forever.
class TModalWatch
{
  public:
    // The application is the timer's parent, but the destructor deletes the timer itself. It has
    // to, because the timeout handler holds this object's address and must not run after the
    // object has gone.
    TModalWatch() : FPoll(new QTimer(qApp))
    {
        QObject::connect(FPoll, &QTimer::timeout, qApp,
                         [this]
                         {
                             // The timer also fires inside the nested event loop of a modal
                             // window, which is how a blocked test gets control back.
                             if (QWidget* modal = QApplication::activeModalWidget())
                             {
                                 FSeen = true;
                                 modal->close();
                             }
                         });
        FPoll->start(2);
    }
    ~TModalWatch() { delete FPoll; }
    // A copy would delete the same timer a second time, and the handler would still report to the
    // first object.
    TModalWatch(const TModalWatch&) = delete;
    TModalWatch& operator=(const TModalWatch&) = delete;
    bool Seen() const { return FSeen; }

  private:
    QTimer* FPoll;
    bool FSeen = false;
};

// Lets the running automatic-save timer fire now instead of minutes from now, and waits
// until it has.
void FireAutosaveTimer()
{
    // Reached through the global MainForm, since a free function has no access to the fixture's
    // Window().
    TTimer* timer = MainForm->AutosaveTimer;
    // A failed ASSERT here leaves this function only; the calling test goes on to its own checks.
    ASSERT_TRUE(timer->GetEnabled()) << "the timer is not running";
    // The timer is already running, so the new interval makes it due in a millisecond. The handler
    // switches the timer off when it runs, and the loop takes that as the sign that it has fired.
    // The bound on the loop turns a timer that never fires into a failure instead of a hang.
    timer->SetInterval(1);
    for (int i = 0; i < 1000000 && timer->GetEnabled(); ++i)
        ProcessPendingEvents();
    ASSERT_FALSE(timer->GetEnabled()) << "the timer did not fire";
}
} // namespace

// Base of the automatic-save tests. The settings live in the main window and the dialogs are
// global forms made at start-up, so a test sets what it needs through Configure and TearDown
// switches automatic saving off again.
class Autosave : public MainFormFixture
{
  protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ASSERT_NE(AutosaveForm, nullptr) << "made at start-up";
        ASSERT_NE(SaveQueryForm, nullptr) << "made at start-up";
    }

    void TearDown() override
    {
        // Comes before the base class takes the window down, so that no count or running timer is
        // left to start a save during it.
        Configure(AutosaveNone, 10, 100, true);
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }

    // The window's settings, as qe.ini or the dialog's OK leaves them.
    void Configure(std::int32_t type, std::int32_t minutes, std::int32_t changes,
                   bool requireManualSave = true)
    {
        Window().AutosaveType = type;
        Window().AutosaveMinutes = minutes;
        Window().AutosaveChanges = changes;
        Window().RequireManualSave = requireManualSave;
        // Has to come last: it sets the change count to zero, stops the timer and gives it the
        // interval for the minutes just written. Without it the count and timer of the earlier
        // settings would carry over.
        Window().ResetAutosave();
    }

    // A file loaded into the editor, as File > Open leaves it.
    std::string Loaded(const std::string& bytes, const std::string& name = "doc.txt")
    {
        const std::string file = Directory.File(name);
        WriteFileBytes(file, bytes);
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(Window().LoadFile(file, true), TLoadOutcome::Loaded);
        // Lets messages from the load be handled now, so that they are not counted as changes once
        // the test has called Configure.
        ProcessPendingEvents();
        return file;
    }

    TTemporaryDirectory Directory;
};

// ---------------------------------------------------------------------------------------
// The dialog.

TEST_F(Autosave, DialogIsLaidOutAsDesigned)
{
    // A form of its own, not the shared AutosaveForm, whose settings and texts other tests alter.
    const auto form = FreshForm<TAutosaveForm>("AutosaveForm");
    EXPECT_EQ(form->GetCaption(), "Automatic Save Settings");
    EXPECT_EQ(form->GetClientWidth(), 352);
    EXPECT_EQ(form->GetClientHeight(), 165);
    EXPECT_EQ(form->GetHelpContext(), 4);
    EXPECT_EQ(form->GetBorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(form->GetBorderIcons(), biSystemMenu);
    EXPECT_EQ(form->GetPosition(), TPosition::ScreenCenter);

    // Controls without a parent, made just to read their default sizes. Rows that use them, such
    // as {5, 5, bw, bh}, check the position and that the default size was left alone, without
    // fixing a number here.
    const TButton button(nullptr);
    const TRadioButton radio(nullptr);
    const TLabel label(nullptr);
    const TCheckBox check(nullptr);
    const int bw = button.GetWidth();
    const int bh = button.GetHeight();
    // One control of the dialog and what it must show. Text is compared with the caption, or with
    // the content in the case of an edit.
    struct TRow
    {
        TControl* Control;
        std::string Text;
        std::string Hint;
        TGeometry Geometry;
        // -1: not in the tab order.
        int TabOrder;
        bool DialogColour;
    };
    const TRow rows[] = {
        {form->OKButton, "~OK", "", {5, 5, bw, bh}, 0, false},
        {form->CancelButton, "Cancel", "", {90, 5, bw, bh}, 1, false},
        {form->HelpButton, "~Help", "", {175, 5, bw, bh}, 2, false},
        {form->NoAutoSaveRadioButton,
         "No automatic save",
         "No automatic save will occur.",
         {10, 135, 281, radio.GetHeight()},
         3,
         true},
        {form->TimedAutosaveRadioButton,
         "Save every",
         "File will be saved after specified minutes",
         {10, 105, 141, radio.GetHeight()},
         4,
         true},
        {form->MinutesEdit, "", "", {160, 105, 56, 22}, 7, false},
        {form->MinutesLabel,
         "minutes",
         "",
         {225, 105, label.GetWidth(), label.GetHeight()},
         -1,
         true},
        {form->ChangesAutosaveRadioButton,
         "Save every",
         "File will be saved after specified number of changes",
         {10, 75, 141, radio.GetHeight()},
         5,
         true},
        {form->ChangesEdit, "", "", {160, 75, 56, 22}, 8, false},
        {form->ChangesLabel,
         "changes",
         "",
         {225, 75, label.GetWidth(), label.GetHeight()},
         -1,
         true},
        {form->RequireManualSaveCheckBox,
         "Require manual save to start",
         "Autosave will not start until a manual save is performed.",
         {30, 45, 316, check.GetHeight()},
         6,
         true},
    };
    for (const TRow& row : rows)
    {
        ASSERT_NE(row.Control, nullptr);
        const std::string name = row.Control->GetName();
        std::string text;
        // Caption and text are read through the concrete type. A control of a type not listed
        // leaves the text empty and so fails a row that expects one.
        if (auto* b = dynamic_cast<TButton*>(row.Control))
            text = b->GetCaption();
        else if (auto* r = dynamic_cast<TRadioButton*>(row.Control))
            text = r->GetCaption();
        else if (auto* l = dynamic_cast<TLabel*>(row.Control))
            text = l->GetCaption();
        else if (auto* c = dynamic_cast<TCheckBox*>(row.Control))
            text = c->GetCaption();
        else if (auto* e = dynamic_cast<TEdit*>(row.Control))
            text = e->GetText();
        EXPECT_EQ(text, row.Text) << name;
        EXPECT_EQ(row.Control->GetHint(), row.Hint) << name;
        EXPECT_EQ(GeometryOf(row.Control), row.Geometry) << name;
        if (row.TabOrder >= 0)
        {
            EXPECT_EQ(row.Control->GetTabOrder(), row.TabOrder) << name;
        }
        if (row.DialogColour)
        {
            EXPECT_EQ(row.Control->GetColor(), clDlgWindow) << name;
        }
    }
    EXPECT_EQ(form->GetDefaultButton(), form->OKButton);
    EXPECT_EQ(form->OKButton->GetModalResult(), mrNone) << "OK closes only when the numbers fit";
    EXPECT_EQ(form->GetCancelButton(), form->CancelButton);
    EXPECT_EQ(form->CancelButton->GetModalResult(), mrCancel);
    EXPECT_EQ(form->HelpButton->GetModalResult(), cmHelp);
    EXPECT_TRUE(form->MinutesEdit->GetNumbersOnly());
    EXPECT_TRUE(form->ChangesEdit->GetNumbersOnly());
    EXPECT_EQ(form->ErrorTitle, "Error");
    EXPECT_EQ(form->MinutesError, "Number of minutes must be 1 to 600");
    EXPECT_EQ(form->NumberChangesError, "Number of changes must be 10 to 1000");
}

// What the dialog shows when the menu opens it, for each automatic-save type.
TEST_F(Autosave, FileAutosaveShowsTheWindowsSettings)
{
    // The settings given to the window and the texts expected in the two edits. Zero, negative and
    // very large numbers must appear as they are: the dialog checks ranges on OK, not on opening.
    struct TRow
    {
        std::int32_t Type;
        std::int32_t Minutes;
        std::int32_t Changes;
        bool RequireManualSave;
        const char* MinutesText;
        const char* ChangesText;
    };
    for (const TRow& row :
         {TRow{AutosaveNone, 10, 100, true, "10", "100"},
          TRow{AutosaveTimed, 0, -5, false, "0", "-5"},
          TRow{AutosaveChangesType, 2147483647, 1000, true, "2147483647", "1000"}})
    {
        Configure(row.Type, row.Minutes, row.Changes, row.RequireManualSave);
        bool ticked[3] = {};
        std::string minutes;
        std::string changes;
        // Starts as the opposite of the expected value, so the test fails if the dialog never
        // appears and the callback never runs.
        bool checkBox = !row.RequireManualSave;
        bool okIsDefault = false;
        // Registered before the menu click, because the click runs the dialog and returns only
        // after the Esc sent at the end of this callback.
        WhenFormShows("AutosaveForm",
                      [&](TForm* form)
                      {
                          auto* dialog = static_cast<TAutosaveForm*>(form);
                          ticked[0] = dialog->NoAutoSaveRadioButton->GetChecked();
                          ticked[1] = dialog->TimedAutosaveRadioButton->GetChecked();
                          ticked[2] = dialog->ChangesAutosaveRadioButton->GetChecked();
                          minutes = dialog->MinutesEdit->GetText();
                          changes = dialog->ChangesEdit->GetText();
                          checkBox = dialog->RequireManualSaveCheckBox->GetChecked();
                          okIsDefault = dialog->OKButton->GetDefault();
                          SendKey(dialog, "Esc");
                      });
        Window().FileAutosaveMI->Click();
        // Uses the type number as the index into ticked, so the three constants must be 0, 1 and 2
        // in the order none, timed, changes. One button is expected to be ticked and the other two
        // not.
        for (int type = 0; type < 3; ++type)
            EXPECT_EQ(ticked[type], type == row.Type) << "type " << row.Type << ", button " << type;
        EXPECT_EQ(minutes, row.MinutesText);
        EXPECT_EQ(changes, row.ChangesText);
        EXPECT_EQ(checkBox, row.RequireManualSave);
        EXPECT_TRUE(okIsDefault);
    }
}

TEST_F(Autosave, EachRadioButtonSetsItsTypeAndTicksOnlyItself)
{
    struct TStep
    {
        // A pointer to member names the button without needing a form; dialog->*step.Button finds
        // the actual control once the dialog is open.
        TRadioButton* TAutosaveForm::*Button;
        std::int32_t Type;
    };
    // The changes button comes twice, so a return to a type chosen earlier is covered as well.
    const TStep steps[] = {{&TAutosaveForm::TimedAutosaveRadioButton, AutosaveTimed},
                           {&TAutosaveForm::ChangesAutosaveRadioButton, AutosaveChangesType},
                           {&TAutosaveForm::NoAutoSaveRadioButton, AutosaveNone},
                           {&TAutosaveForm::ChangesAutosaveRadioButton, AutosaveChangesType}};
    // Problems are collected as text while the dialog is open and checked once after it has
    // closed, so a wrong button does not cut the remaining steps short.
    std::vector<std::string> failures;
    AutosaveForm->AutosaveType = AutosaveNone;
    WhenFormShows("AutosaveForm",
                  [&](TForm* form)
                  {
                      auto* dialog = static_cast<TAutosaveForm*>(form);
                      TRadioButton* all[] = {dialog->NoAutoSaveRadioButton,
                                             dialog->TimedAutosaveRadioButton,
                                             dialog->ChangesAutosaveRadioButton};
                      for (const TStep& step : steps)
                      {
                          TRadioButton* button = dialog->*step.Button;
                          SendKey(button, "Space");
                          if (dialog->AutosaveType != step.Type)
                              failures.push_back(button->GetName() + " gave type " +
                                                 std::to_string(dialog->AutosaveType));
                          // After each key press all three buttons are compared: the one pressed
                          // must be ticked and the others clear.
                          for (TRadioButton* other : all)
                              if (other->GetChecked() != (other == button))
                                  failures.push_back("after " + button->GetName() + ", " +
                                                     other->GetName() + " is wrong");
                      }
                      SendKey(dialog, "Esc");
                  });
    EXPECT_EQ(AutosaveForm->ShowModal(), mrCancel);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// The OK button against the type chosen and the texts in the two edits.
struct TOKCase
{
    // Also becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* Name;
    std::int32_t Type;
    const char* MinutesText;
    const char* ChangesText;
    // "ok", "minutes" (the minutes box), "changes" (the changes box), "conversion".
    const char* Outcome;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes. It
// must stay in the same namespace as TOKCase.
void PrintTo(const TOKCase& c, std::ostream* out)
{
    *out << c.Name;
}

class AutosaveOK : public Autosave, public ::testing::WithParamInterface<TOKCase>
{
};

TEST_P(AutosaveOK, ClosesOrSaysWhatIsWrong)
{
    const TOKCase& c = GetParam();
    const std::string outcome = c.Outcome;
    TMessageBoxSeen box;
    bool exceptionShown = false;
    std::string exceptionText;
    bool openAfterOK = false;
    AutosaveForm->AutosaveType = c.Type;
    // Neither 7 nor 70 occurs as a number in the table, so a matching value after OK must have
    // come from the typed text and not from these starting values.
    AutosaveForm->Minutes = 7;
    AutosaveForm->Changes = 70;
    WhenFormShows("AutosaveForm",
                  [&](TForm* form)
                  {
                      auto* dialog = static_cast<TAutosaveForm*>(form);
                      // The texts are typed key by key, not set directly, so they pass through the
                      // numbers-only edits as a user's typing would. The cases with "+", "-" and
                      // "." need those characters to get through. An empty text leaves the edit
                      // cleared.
                      for (auto [edit, text] : {std::pair{dialog->MinutesEdit, c.MinutesText},
                                                std::pair{dialog->ChangesEdit, c.ChangesText}})
                      {
                          edit->SetFocus();
                          edit->SelectAll();
                          SendKey(edit, "Delete");
                          for (const char* p = text; *p; ++p)
                              SendKey(edit, std::string(1, *p));
                      }
                      // The answer to the coming box must be arranged before Enter is sent,
                      // because the box holds up this callback until it is closed. The "ok" cases
                      // arrange nothing, as no box is expected.
                      if (outcome == "conversion")
                          AnswerExceptionBox(exceptionShown, exceptionText);
                      else if (outcome != "ok")
                          AnswerMessageBox(box);
                      // Enter reaches OK as the dialog's default button.
                      SendKey(dialog, "Enter");
                      ProcessPendingEvents();
                      // Closing sets the result; the loop ends once this action returns.
                      openAfterOK = dialog->InModalLoop() && dialog->GetModalResult() == mrNone;
                      // A rejected OK leaves the dialog running. Esc ends it, so that ShowModal
                      // returns, and that is why those cases expect mrCancel.
                      if (openAfterOK)
                          SendKey(dialog, "Esc");
                  });
    const TModalResult result = AutosaveForm->ShowModal();

    if (outcome == "ok")
    {
        EXPECT_EQ(result, mrOK);
        EXPECT_FALSE(openAfterOK);
        // Both numbers are taken over on OK, including the one that the chosen type does not use.
        EXPECT_EQ(AutosaveForm->Minutes, StrToInt(c.MinutesText));
        EXPECT_EQ(AutosaveForm->Changes, StrToInt(c.ChangesText));
        EXPECT_EQ(AutosaveForm->AutosaveType, c.Type);
        return;
    }
    EXPECT_TRUE(openAfterOK) << "the dialog stays open";
    EXPECT_EQ(result, mrCancel);
    // The text could not be turned into a number at all. The exception box appears and the range
    // message does not, because conversion comes before the range check.
    if (outcome == "conversion")
    {
        EXPECT_TRUE(exceptionShown);
        EXPECT_NE(exceptionText.find("is not a valid integer value"), std::string::npos)
            << exceptionText;
        EXPECT_FALSE(box.Shown);
        return;
    }
    EXPECT_TRUE(box.Shown);
    EXPECT_EQ(box.Caption, "Error");
    EXPECT_EQ(box.Text, outcome == "minutes" ? "Number of minutes must be 1 to 600"
                                             : "Number of changes must be 10 to 1000");
    EXPECT_EQ(box.IconKind, 2);
}

// Minutes must lie in 1 to 600 and changes in 10 to 1000, but only for the type that uses them:
// timed with "600" and "0" passes, although 0 would be refused as a number of changes. Both texts
// are converted whatever the type, so an empty minutes edit fails even under the changes type.
// 4294967296 is 2 to the power 32 and does not fit a 32-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Table, AutosaveOK,
    ::testing::Values(
        TOKCase{"NoneTakesAnyNumbers", AutosaveNone, "0", "5", "ok"},
        TOKCase{"NoneTakesNegativeAndLargeNumbers", AutosaveNone, "-3", "99999", "ok"},
        TOKCase{"NoneStillConvertsAnEmptyEdit", AutosaveNone, "", "100", "conversion"},
        TOKCase{"TimedOneMinute", AutosaveTimed, "1", "100", "ok"},
        TOKCase{"TimedSixHundredMinutesLeavesChangesUnchecked", AutosaveTimed, "600", "0", "ok"},
        TOKCase{"TimedZeroMinutes", AutosaveTimed, "0", "100", "minutes"},
        TOKCase{"TimedSixHundredAndOneMinutes", AutosaveTimed, "601", "100", "minutes"},
        TOKCase{"TimedNegativeMinutes", AutosaveTimed, "-1", "100", "minutes"},
        TOKCase{"TimedPlusAlone", AutosaveTimed, "+", "100", "conversion"},
        TOKCase{"TimedMinusAlone", AutosaveTimed, "-", "100", "conversion"},
        TOKCase{"TimedPointAlone", AutosaveTimed, ".", "100", "conversion"},
        TOKCase{"TimedMoreThanThirtyTwoBits", AutosaveTimed, "4294967296", "100", "conversion"},
        TOKCase{"ChangesNine", AutosaveChangesType, "10", "9", "changes"},
        TOKCase{"ChangesThousandAndOne", AutosaveChangesType, "10", "1001", "changes"},
        TOKCase{"ChangesTenLeavesMinutesUnchecked", AutosaveChangesType, "0", "10", "ok"},
        TOKCase{"ChangesThousand", AutosaveChangesType, "5", "1000", "ok"},
        TOKCase{"ChangesStillConvertsTheMinutes", AutosaveChangesType, "", "10", "conversion"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Autosave, CancelKeepsEverythingAlsoAfterRadioClicks)
{
    // The window starts with values that differ from what the callback enters. A radio button
    // changes the dialog's own AutosaveType at once, so Cancel must leave the window's copy of the
    // settings untouched.
    Configure(AutosaveTimed, 5, 50, true);
    WhenFormShows("AutosaveForm",
                  [](TForm* form)
                  {
                      auto* dialog = static_cast<TAutosaveForm*>(form);
                      SendKey(dialog->ChangesAutosaveRadioButton, "Space");
                      SendKey(dialog->NoAutoSaveRadioButton, "Space");
                      SendKey(dialog->RequireManualSaveCheckBox, "Space");
                      dialog->MinutesEdit->SetText("20");
                      dialog->CancelButton->Click();
                  });
    Window().FileAutosaveMI->Click();
    EXPECT_EQ(Window().AutosaveType, AutosaveTimed);
    EXPECT_EQ(Window().AutosaveMinutes, 5);
    EXPECT_EQ(Window().AutosaveChanges, 50);
    EXPECT_TRUE(Window().RequireManualSave);
}

TEST_F(Autosave, OKAppliesTheSettingsAndResets)
{
    Configure(AutosaveChangesType, 10, 100, true);
    // Gives a count of 3, still below the limit of 100, so that the reset to zero after OK can be
    // seen.
    Type("abc");
    EXPECT_EQ(Window().ChangeCount, 3);
    WhenFormShows("AutosaveForm",
                  [](TForm* form)
                  {
                      auto* dialog = static_cast<TAutosaveForm*>(form);
                      SendKey(dialog->TimedAutosaveRadioButton, "Space");
                      SendKey(dialog->RequireManualSaveCheckBox, "Space");
                      dialog->MinutesEdit->SetText("2");
                      dialog->ChangesEdit->SetText("50");
                      SendKey(dialog, "Enter");
                  });
    Window().FileAutosaveMI->Click();
    EXPECT_EQ(Window().AutosaveType, AutosaveTimed);
    EXPECT_EQ(Window().AutosaveMinutes, 2);
    EXPECT_EQ(Window().AutosaveChanges, 50);
    EXPECT_FALSE(Window().RequireManualSave);
    EXPECT_EQ(Window().ChangeCount, 0);
    // OK prepares the interval, 2 * 60000 = 120000 ms, but does not start the timer. The next
    // change does, as the "d" typed below shows.
    EXPECT_FALSE(Window().AutosaveTimer->GetEnabled());
    EXPECT_EQ(Window().AutosaveTimer->GetInterval(), 2 * 60000) << "the new minutes at once";
    Type("d");
    EXPECT_TRUE(Window().AutosaveTimer->GetEnabled());
    EXPECT_EQ(Window().AutosaveTimer->GetInterval(), 2 * 60000);
}

TEST_F(Autosave, HelpLeavesTheDialogOpen)
{
    bool openAfterHelp = false;
    WhenFormShows("AutosaveForm",
                  [&](TForm* form)
                  {
                      auto* dialog = static_cast<TAutosaveForm*>(form);
                      dialog->HelpButton->Click();
                      ProcessPendingEvents();
                      // The button has a modal result of its own, cmHelp, yet pressing it must not
                      // end the modal loop. This is recorded before Cancel closes the dialog.
                      openAfterHelp = dialog->InModalLoop() && dialog->Showing();
                      dialog->CancelButton->Click();
                  });
    EXPECT_EQ(AutosaveForm->ShowModal(), mrCancel);
    EXPECT_TRUE(openAfterHelp);
}

TEST_F(Autosave, TranslationSetsTheDialogsTextsAndItsBoxes)
{
    TTemporaryDirectory languages;
    const std::string file = languages.File("qe_XX.lng");
    // The upper-case key shows that names are matched without regard to case. The file gives a
    // hint but no caption for the timed button, so its caption must stay as it was.
    WriteFileBytes(file, "AutosaveForm.Caption \"Automatisch speichern\"\r\n"
                         "AutosaveForm.TimedAutosaveRadioButton.Hint \"Nach Minuten\"\r\n"
                         "AUTOSAVEFORM.ERRORTITLE \"Fehler\"\r\n"
                         "AutosaveForm.MinutesError \"1 bis 600 Minuten\"\r\n");
    LoadLanguage(file);
    EXPECT_EQ(AutosaveForm->GetCaption(), "Automatisch speichern");
    EXPECT_EQ(AutosaveForm->TimedAutosaveRadioButton->GetHint(), "Nach Minuten");
    EXPECT_EQ(AutosaveForm->TimedAutosaveRadioButton->GetCaption(), "Save every");

    TMessageBoxSeen box;
    AutosaveForm->AutosaveType = AutosaveTimed;
    // Zero minutes under the timed type makes OK fail, which brings up the box with the translated
    // title and text.
    AutosaveForm->Minutes = 0;
    AutosaveForm->Changes = 100;
    WhenFormShows("AutosaveForm",
                  [&](TForm* form)
                  {
                      // The order matters: the answer to the box first, then Enter to bring the
                      // box up, and Esc to close the dialog that stays open behind it.
                      AnswerMessageBox(box);
                      SendKey(form, "Enter");
                      SendKey(form, "Esc");
                  });
    AutosaveForm->ShowModal();
    EXPECT_EQ(box.Caption, "Fehler");
    EXPECT_EQ(box.Text, "1 bis 600 Minuten");
    EXPECT_EQ(AutosaveForm->NumberChangesError, "Number of changes must be 10 to 1000");

    LoadLanguage("");
    // The form is shared and outlives this test, so the translated caption and hint are put back
    // by hand for the tests that follow.
    AutosaveForm->SetCaption("Automatic Save Settings");
    AutosaveForm->TimedAutosaveRadioButton->SetHint("File will be saved after specified minutes");
    EXPECT_EQ(AutosaveForm->ErrorTitle, "Error");
}

TEST_F(Autosave, AnUpdatedTranslationFileListsTheDialogsTextsInOrder)
{
    TTemporaryDirectory languages;
    const std::string file = languages.File("qe_YY.lng");
    WriteFileBytes(file, "AutosaveForm.Caption \"Automatisch\"\r\n");
    {
        // The block ends the object's life before the file is read back.
        TLanguageFile language(file);
        UpdateLanguageFile(language);
    }
    const std::string written = ReadFileBytes(file);
    std::size_t last = 0;
    // The entry the file already had keeps its translation; those it lacked are added with the
    // built-in text and marked with ***.
    for (const char* line :
         {"AutosaveForm.Caption \"Automatisch\" \r\n",
          "AutosaveForm.OKButton.Caption \"~OK\" ***\r\n",
          "AutosaveForm.NoAutoSaveRadioButton.Hint \"No automatic save will occur.\" ***\r\n",
          "AutosaveForm.RequireManualSaveCheckBox.Caption \"Require manual save to start\" ***\r\n",
          "AutosaveForm.ErrorTitle \"Error\" ***\r\n",
          "AutosaveForm.MinutesError \"Number of minutes must be 1 to 600\" ***\r\n",
          "AutosaveForm.NumberChangesError \"Number of changes must be 10 to 1000\" ***\r\n"})
    {
        const std::size_t at = written.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        if (at != std::string::npos)
        {
            // Each line must start no earlier than the last one found. A missing line fails above
            // and does not move the mark, so it causes no false order errors in the lines after
            // it.
            EXPECT_GE(at, last) << line << " is out of order";
            last = at;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Counting changes.

struct TCountCase
{
    // A save is due when the number typed is greater than Changes, not when it is equal: with 10,
    // ten characters leave the file alone and the eleventh saves. With 0 or -5 the first character
    // already saves.
    std::int32_t Changes;
    int Typed;
    bool Saved;
};

void PrintTo(const TCountCase& c, std::ostream* out)
{
    *out << c.Typed << " typed with Changes=" << c.Changes;
}

class AutosaveCount : public Autosave, public ::testing::WithParamInterface<TCountCase>
{
};

TEST_P(AutosaveCount, SavesOnlyOnceTheConfiguredNumberIsExceeded)
{
    const TCountCase& c = GetParam();
    const std::string file = Loaded("old\n");
    Configure(AutosaveChangesType, 10, c.Changes);
    // Each character counts as one change. The caret is at the start of the loaded text, so the
    // new characters stand before "old".
    Type(std::string(static_cast<std::size_t>(c.Typed), 'x'));
    const std::string typed = std::string(static_cast<std::size_t>(c.Typed), 'x') + "old\n";
    EXPECT_EQ(Text(), typed);
    if (c.Saved)
    {
        EXPECT_EQ(ReadFileBytes(file), typed);
        EXPECT_FALSE(Window().IsModified());
        EXPECT_EQ(Window().ChangeCount, 0);
        // rfind with position 0 tests for a prefix; the time that follows the bracket is left out
        // of the comparison.
        EXPECT_EQ(Panel(0).rfind("Auto-saved " + file + " (", 0), 0u) << Panel(0);
    }
    else
    {
        // Without a save the file keeps its old bytes, the document stays modified and the count
        // stands at the number typed.
        EXPECT_EQ(ReadFileBytes(file), "old\n");
        EXPECT_TRUE(Window().IsModified());
        EXPECT_EQ(Window().ChangeCount, c.Typed);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AutosaveCount,
                         ::testing::Values(TCountCase{10, 10, false}, TCountCase{10, 11, true},
                                           TCountCase{1, 1, false}, TCountCase{1, 2, true},
                                           TCountCase{0, 1, true}, TCountCase{-5, 1, true},
                                           TCountCase{100, 100, false},
                                           TCountCase{100, 101, true}));

TEST_F(Autosave, TheCountStartsAgainAfterEachSave)
{
    const std::string file = Loaded("old\n");
    Configure(AutosaveChangesType, 10, 10);
    // The eleventh "a" saves and sets the count back to zero. Ten more characters then reach 10,
    // which is not above the limit, and the "c" makes 11 and saves again.
    Type(std::string(11, 'a'));
    ASSERT_EQ(ReadFileBytes(file), std::string(11, 'a') + "old\n");
    Type(std::string(10, 'b'));
    EXPECT_EQ(ReadFileBytes(file), std::string(11, 'a') + "old\n") << "ten since the save";
    Type("c");
    EXPECT_EQ(ReadFileBytes(file), std::string(11, 'a') + std::string(10, 'b') + "cold\n");
}

TEST_F(Autosave, AManualSaveOrALoadRestartsTheCount)
{
    const std::string file = Loaded("old\n");
    Configure(AutosaveChangesType, 10, 10);
    Type(std::string(6, 'a'));
    Window().FileSaveMI->Click();
    ProcessPendingEvents();
    ASSERT_EQ(ReadFileBytes(file), std::string(6, 'a') + "old\n");
    // Twelve characters have been typed by now, more than the limit of 10, but only six since the
    // manual save. A save here would mean that FileSave had not reset the count.
    Type(std::string(6, 'b'));
    EXPECT_EQ(ReadFileBytes(file), std::string(6, 'a') + "old\n") << "counted from the save";

    // The six unsaved characters make the next load ask about them, so the answer has to be ready
    // beforehand.
    PressButtonWhenShown("SaveQueryForm", "DiscardButton");
    const std::string other = Loaded("other\n", "other.txt");
    EXPECT_EQ(Window().ChangeCount, 0);
    // Six before the load and ten after it would make 16. No save happens because the load set the
    // count to zero.
    Type(std::string(10, 'c'));
    EXPECT_EQ(ReadFileBytes(other), "other\n") << "counted from the load";
    Type("d");
    EXPECT_EQ(ReadFileBytes(other), std::string(10, 'c') + "dother\n");
}

TEST_F(Autosave, NoneNeverSaves)
{
    const std::string file = Loaded("old\n");
    // A limit of 0 would save at the first character under the changes type, so an unchanged file
    // shows that the type is what decides.
    Configure(AutosaveNone, 1, 0);
    Type("abc");
    EXPECT_EQ(ReadFileBytes(file), "old\n");
    EXPECT_FALSE(Window().AutosaveTimer->GetEnabled());
    EXPECT_TRUE(Window().IsModified());
}

// ---------------------------------------------------------------------------------------
// The timer.

struct TMinutesCase
{
    // The minutes set and the timer interval in milliseconds expected from them.
    std::int32_t Minutes;
    int Interval;
};

void PrintTo(const TMinutesCase& c, std::ostream* out)
{
    *out << "Minutes=" << c.Minutes;
}

class AutosaveMinutes : public Autosave, public ::testing::WithParamInterface<TMinutesCase>
{
};

// The interval is the minutes times 60000, kept between one minute and INT_MAX. 35791 minutes give
// 2147460000, which still fits; 35792 would give 2147520000, above 2147483647, and so get INT_MAX.
// Zero and negative settings run as one minute. Only the interval is limited; AutosaveMinutes
// keeps the number it was given.
TEST_P(AutosaveMinutes, AChangeStartsTheTimerWithTheIntervalInRange)
{
    const TMinutesCase& c = GetParam();
    Loaded("old\n");
    Configure(AutosaveTimed, c.Minutes, 100);
    EXPECT_FALSE(Window().AutosaveTimer->GetEnabled()) << "nothing runs before a change";
    Type("x");
    EXPECT_TRUE(Window().AutosaveTimer->GetEnabled());
    EXPECT_EQ(Window().AutosaveTimer->GetInterval(), c.Interval);
    EXPECT_EQ(Window().AutosaveMinutes, c.Minutes) << "the setting stays as read";
}

INSTANTIATE_TEST_SUITE_P(Table, AutosaveMinutes,
                         ::testing::Values(TMinutesCase{1, 60000}, TMinutesCase{10, 600000},
                                           TMinutesCase{600, 36000000},
                                           TMinutesCase{35791, 2147460000},
                                           TMinutesCase{35792, INT_MAX},
                                           TMinutesCase{40000, INT_MAX},
                                           TMinutesCase{INT_MAX, INT_MAX}, TMinutesCase{0, 60000},
                                           TMinutesCase{-1, 60000}, TMinutesCase{INT_MIN, 60000}));

TEST_F(Autosave, TheTimerSavesOnceAfterTheFirstChangeThenWaitsForTheNext)
{
    const std::string file = Loaded("old\n");
    Configure(AutosaveTimed, 1, 100);
    Type("a");
    // A value unlike the configured 60000, so that a restart by the next change would show. Only
    // the first change after a save starts the timer; later ones must not push the save further
    // away.
    Window().AutosaveTimer->SetInterval(600000);
    Type("b");
    EXPECT_EQ(Window().AutosaveTimer->GetInterval(), 600000) << "a running timer is left alone";

    // Taken on both sides of the save, because the second may turn in between; the message has to
    // match one of the two times.
    const std::string before = LongTimeNow();
    FireAutosaveTimer();
    const std::string after = LongTimeNow();
    EXPECT_EQ(ReadFileBytes(file), "abold\n");
    EXPECT_FALSE(Window().IsModified());
    const std::string message = Panel(0);
    EXPECT_TRUE(message == "Auto-saved " + file + " (" + before + ")" ||
                message == "Auto-saved " + file + " (" + after + ")")
        << message;
    // FireAutosaveTimer had set the interval to 1, so 60000 shows that it was set afresh after the
    // save.
    EXPECT_EQ(Window().AutosaveTimer->GetInterval(), 60000) << "reset to the configured minutes";
    EXPECT_FALSE(Window().AutosaveTimer->GetEnabled()) << "no second save without a change";

    Type("c");
    EXPECT_TRUE(Window().AutosaveTimer->GetEnabled());
    FireAutosaveTimer();
    EXPECT_EQ(ReadFileBytes(file), "abcold\n");
}

TEST_F(Autosave, ATickUnderAnotherTypeStopsTheTimer)
{
    const std::string file = Loaded("old\n");
    Configure(AutosaveTimed, 1, 100);
    Type("a");
    // Written directly, without ResetAutosave, so that the timer started by the "a" is still
    // running under a type that no longer uses it. The tick must then save nothing and still
    // switch the timer off, which FireAutosaveTimer checks.
    Window().AutosaveType = AutosaveChangesType;
    FireAutosaveTimer();
    EXPECT_EQ(ReadFileBytes(file), "old\n");
    EXPECT_TRUE(Window().IsModified());
}

// ---------------------------------------------------------------------------------------
// Untitled documents.

TEST_F(Autosave, AnUntitledDocumentWaitsForAManualSaveWhenRequired)
{
    Configure(AutosaveChangesType, 10, 10, true);
    // Watching starts before the typing, because an unexpected dialog would open inside Type and
    // block it.
    TModalWatch watch;
    // The eleventh character makes a save due, but with RequireManualSave set and no file name yet
    // it is dropped without a question.
    Type(std::string(11, 'x'));
    EXPECT_FALSE(watch.Seen()) << "nothing is asked";
    EXPECT_TRUE(Window().IsModified());
    EXPECT_EQ(Window().FileName, "");
    EXPECT_EQ(Panel(0), "");
    EXPECT_EQ(Window().ChangeCount, 0) << "the count restarts all the same";
}

TEST_F(Autosave, AnUntitledDocumentGetsTheSaveDialogWhenNotRequired)
{
    Configure(AutosaveChangesType, 10, 10, false);
    TFileDialogSeen seen;
    // The first save dialog is cancelled: the document must stay untitled and modified, with no
    // message in the status bar.
    AnswerFileDialog("", &seen);
    Type(std::string(11, 'x'));
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Title, "Save File");
    EXPECT_TRUE(Window().IsModified());
    EXPECT_EQ(Window().FileName, "");
    EXPECT_EQ(Panel(0), "") << "no message for a cancelled save";

    const std::string file = Directory.File("named.txt");
    AnswerFileDialog(file);
    // The cancelled attempt set the count back to zero, so the dialog returns only at the eleventh
    // "y". That is why the file holds all eleven of them after the eleven "x".
    Type(std::string(11, 'y'));
    EXPECT_EQ(ReadFileBytes(file), std::string(11, 'x') + std::string(11, 'y'));
    EXPECT_EQ(Window().FileName, file);
    EXPECT_EQ(Panel(0).rfind("Auto-saved " + file + " (", 0), 0u) << Panel(0);
}

// ---------------------------------------------------------------------------------------
// No automatic save while a dialog of the program is open.

struct TModalCase
{
    // Used as the test's name in the suite, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* Name;
    std::int32_t Type;
    // The answer in the unsaved-changes question.
    const char* Button;
};

void PrintTo(const TModalCase& c, std::ostream* out)
{
    *out << c.Name;
}

class AutosaveWhileModal : public Autosave, public ::testing::WithParamInterface<TModalCase>
{
};

// Makes an automatic save fall due while the unsaved-changes question is open, and checks that it
// is held back in AutosavePending. After the answer the save must happen only if the same document
// is still there and still modified, which is the case for Cancel alone.
TEST_P(AutosaveWhileModal, WaitsForTheQuestionAndSavesOnlyIfStillDue)
{
    const TModalCase& c = GetParam();
    const std::string file = Loaded("old\n");
    const std::string button = c.Button;
    if (c.Type == AutosaveChangesType)
    {
        Configure(AutosaveChangesType, 10, 10);
        // Ten changes only reach the limit, so nothing is saved yet. The eleventh is sent as a
        // bare key without processing events, which leaves its message waiting until the question
        // is open.
        Type(std::string(10, 'x'));
        // The eleventh change: its text-changed message is handled inside the open question.
        SendKey(Window().Editor, "x");
    }
    else
    {
        Configure(AutosaveTimed, 1, 100);
        // The first of these changes starts the timer. It would not be due for a minute, so the
        // callback below fires it by hand.
        Type(std::string(11, 'x'));
    }
    const std::string modified = Text();
    // Confirms that no save took place before the question, since that would leave nothing to hold
    // back.
    ASSERT_EQ(ReadFileBytes(file), "old\n");

    bool pendingInside = false;
    std::string fileInside;
    WhenFormShows("SaveQueryForm",
                  [&](TForm* form)
                  {
                      // Handles the eleventh change inside the question, which makes the save due
                      // in the changes cases.
                      ProcessPendingEvents();
                      if (c.Type == AutosaveTimed)
                          FireAutosaveTimer();
                      pendingInside = Window().AutosavePending;
                      fileInside = ReadFileBytes(file);
                      // The button is looked up by its name, so one test body serves all three
                      // answers. The click closes the question, so the values above have to be
                      // read first.
                      static_cast<TButton*>(form->FindComponent(button))->Click();
                  });
    Window().FileNewMI->Click();
    // Gives a held-back save its chance to run now that no dialog is open.
    ProcessPendingEvents();

    EXPECT_TRUE(pendingInside) << "the save fell due inside the question";
    EXPECT_EQ(fileInside, "old\n") << "nothing is saved while the question is open";
    EXPECT_FALSE(Window().AutosavePending);
    EXPECT_FALSE(Window().AutosaveTimer->GetEnabled());
    if (button == "DiscardButton")
    {
        // The changes were thrown away and a new document has begun, so the held-back save must
        // neither write the old file nor touch the new document.
        EXPECT_EQ(ReadFileBytes(file), "old\n");
        EXPECT_EQ(Window().FileName, "");
        // Any later run of the timer finds nothing due.
        Window().AutosaveTimer->SetInterval(1);
        ProcessPendingEvents();
        EXPECT_EQ(ReadFileBytes(file), "old\n");
    }
    else if (button == "CancelButton")
    {
        // Cancel keeps the modified document open, so the save is still due and writes all eleven
        // characters.
        EXPECT_EQ(ReadFileBytes(file), modified) << "saved once the question had closed";
        EXPECT_EQ(Window().FileName, file);
        EXPECT_FALSE(Window().IsModified());
        EXPECT_EQ(Panel(0).rfind("Auto-saved " + file + " (", 0), 0u) << Panel(0);
    }
    else
    {
        // The manual save has already written the file. A late automatic save would show up as an
        // "Auto-saved" message in place of "New file".
        EXPECT_EQ(ReadFileBytes(file), modified);
        EXPECT_EQ(Window().FileName, "") << "the new document stands";
        EXPECT_EQ(Panel(0), "New file") << "no automatic save after the manual one";
    }
}

// Both ways of becoming due, by count and by timer, are paired with each of the three answers.
INSTANTIATE_TEST_SUITE_P(
    Table, AutosaveWhileModal,
    ::testing::Values(TModalCase{"ChangesDiscard", AutosaveChangesType, "DiscardButton"},
                      TModalCase{"ChangesCancel", AutosaveChangesType, "CancelButton"},
                      TModalCase{"ChangesSave", AutosaveChangesType, "SaveButton"},
                      TModalCase{"TimedDiscard", AutosaveTimed, "DiscardButton"},
                      TModalCase{"TimedCancel", AutosaveTimed, "CancelButton"},
                      TModalCase{"TimedSave", AutosaveTimed, "SaveButton"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------
// A failed automatic save.

TEST_F(Autosave, AFailedSaveShowsTheSaveBoxAndKeepsEverything)
{
    const std::string file = Loaded("old\n");
    Configure(AutosaveChangesType, 10, 10);
    {
        // Holds the lock on the file until the end of this block; the saves after the block run
        // without it.
        TLockHolder holder(file);
        ASSERT_TRUE(holder.Locked());
        TMessageBoxSeen box;
        // Arranged before the typing, because the eleventh character opens the box inside Type.
        AnswerMessageBox(box);
        Type(std::string(11, 'a'));
        EXPECT_TRUE(box.Shown);
        EXPECT_EQ(box.Caption, "Save File");
        EXPECT_EQ(box.Text, "File in use by another program: " + file);
        EXPECT_EQ(ReadFileBytes(file), "old\n");
        EXPECT_TRUE(Window().IsModified());
        EXPECT_EQ(Text(), std::string(11, 'a') + "old\n");
        // A failed attempt restarts the count like a successful one, so the box does not come back
        // with every further key.
        EXPECT_EQ(Window().ChangeCount, 0);
    }
    // The lock is gone, yet ten more characters save nothing, because they are counted from the
    // failed attempt. The "c" is the eleventh, and its save writes the earlier characters along
    // with the new ones.
    Type(std::string(10, 'b'));
    EXPECT_EQ(ReadFileBytes(file), "old\n");
    Type("c");
    EXPECT_EQ(ReadFileBytes(file), std::string(11, 'a') + std::string(10, 'b') + "cold\n");
    EXPECT_FALSE(Window().IsModified());
}
