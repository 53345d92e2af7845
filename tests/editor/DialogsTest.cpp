// The save query and the large-file warning as the program creates them: their designed
// layout, their answers to keys, buttons and the frame, and their translation.

#include "DocumentTestSupport.h"
#include "FormTestSupport.h"
#include "MainFormFixture.h"

#include "AutoSaveFormUnit.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "LargeFileWarningFormUnit.h"
#include "ProductInformationFormUnit.h"
#include "SaveQueryFormUnit.h"
#include "SystemIconUnit.h"
#include "TButton.h"
#include "TCanvas.h"
#include "TCheckBox.h"
#include "TLabel.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Drives the program's dialogs through their public properties and their modal results. The layout
// tests read a form obtained from FreshForm, while the other tests work on the global forms that
// must exist once the main form's fixture is set up. ShowModal returns only after the dialog has
// closed, so each modal test first registers what is to happen when the form shows, then calls
// ShowModal and compares its result. The translation tests go through language files instead, one
// loading texts into the global forms and one checking the file that is written.
class DocumentDialogs : public MainFormFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the forms are expected to exist only after it. A failed
        // ASSERT in SetUp makes GoogleTest skip the test body, so the tests below can use both
        // pointers without checking them again.
        MainFormFixture::SetUp();
        ASSERT_NE(SaveQueryForm, nullptr) << "made at start-up";
        ASSERT_NE(LargeFileWarningForm, nullptr) << "made at start-up";
    }
    void TearDown() override
    {
        // GoogleTest runs this even after SetUp failed an assertion, so nothing here may depend on
        // the two dialogs being there.
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }
};

TEST_F(DocumentDialogs, SaveQueryIsLaidOutAsDesigned)
{
    // The design sizes below hold for a form that has not been shown. The global SaveQueryForm may
    // already have been scaled to its font by an earlier ShowModal, and its client width need not
    // be 318 any more.
    const auto form = FreshForm<TSaveQueryForm>("SaveQueryForm");
    EXPECT_EQ(form->GetCaption(), "Warning: Unsaved Changes");
    EXPECT_EQ(form->GetClientWidth(), 318);
    EXPECT_EQ(form->GetClientHeight(), 96);
    EXPECT_EQ(form->GetBorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(form->GetBorderIcons(), biSystemMenu);
    EXPECT_EQ(form->GetPosition(), TPosition::ScreenCenter);

    EXPECT_EQ(form->Icon->GetID(), 13);
    EXPECT_EQ(GeometryOf(form->Icon), (TGeometry{5, 50, 46, 46}));
    EXPECT_EQ(form->MessageLabel->GetCaption(), "Do you want to save your changes?");
    EXPECT_EQ(GeometryOf(form->MessageLabel), (TGeometry{55, 45, 256, 40}));
    EXPECT_TRUE(form->MessageLabel->GetWordWrap());
    EXPECT_EQ(form->MessageLabel->GetColor(), clDlgWindow);

    // A button without a parent supplies the toolkit's default size, so the expected geometry
    // follows that default instead of repeating its numbers.
    const TButton defaults(nullptr);
    struct TButtonRow
    {
        TButton* Button;
        const char* Caption;
        TGeometry Geometry;
        TModalResult Result;
        int TabOrder;
    };
    // The buttons stand in one row with gaps of five pixels: Save covers 5 to 105, Discard starts
    // at 110 and ends at 210, Cancel starts at 215. Cancel alone takes the default width, and the
    // tab order follows the row.
    for (const TButtonRow& row :
         {TButtonRow{form->SaveButton, "~Save", {5, 5, 100, defaults.GetHeight()}, mrSave, 0},
          TButtonRow{form->DiscardButton,
                     "~Discard",
                     {110, 5, 100, defaults.GetHeight()},
                     mrDiscard,
                     1},
          TButtonRow{form->CancelButton,
                     "Cancel",
                     {215, 5, defaults.GetWidth(), defaults.GetHeight()},
                     mrCancel,
                     2}})
    {
        EXPECT_EQ(row.Button->GetCaption(), row.Caption);
        EXPECT_EQ(GeometryOf(row.Button), row.Geometry) << row.Caption;
        EXPECT_EQ(row.Button->GetModalResult(), row.Result) << row.Caption;
        EXPECT_EQ(row.Button->GetTabOrder(), row.TabOrder) << row.Caption;
    }
    EXPECT_EQ(form->GetDefaultButton(), form->SaveButton);
    EXPECT_EQ(form->GetCancelButton(), form->CancelButton);
}

TEST_F(DocumentDialogs, LargeFileWarningIsLaidOutAsDesigned)
{
    const auto form = FreshForm<TLargeFileWarningForm>("LargeFileWarningForm");
    EXPECT_EQ(form->GetCaption(), "Large File Warning");
    EXPECT_EQ(form->GetClientWidth(), 311);
    EXPECT_EQ(form->GetClientHeight(), 119);
    EXPECT_EQ(form->GetHelpContext(), 10);
    EXPECT_EQ(form->GetBorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(form->GetBorderIcons(), biSystemMenu);
    EXPECT_EQ(form->GetPosition(), TPosition::ScreenCenter);

    const TButton defaults(nullptr);
    const int h = defaults.GetHeight();
    const int w = defaults.GetWidth();
    // OK has a designed width of 81, while Cancel and Help keep the default one. All three take
    // the default height.
    EXPECT_EQ(GeometryOf(form->OKButton), (TGeometry{5, 5, 81, h}));
    EXPECT_EQ(GeometryOf(form->CancelButton), (TGeometry{90, 5, w, h}));
    EXPECT_EQ(GeometryOf(form->HelpButton), (TGeometry{175, 5, w, h}));
    EXPECT_EQ(form->OKButton->GetCaption(), "~OK");
    EXPECT_EQ(form->CancelButton->GetCaption(), "Cancel");
    EXPECT_EQ(form->HelpButton->GetCaption(), "~Help");
    EXPECT_EQ(form->OKButton->GetModalResult(), mrOK);
    EXPECT_EQ(form->CancelButton->GetModalResult(), mrCancel);
    // Help carries a command where the other two carry a closing result. The dialog has to stay
    // open after it, which HelpInTheLargeFileWarningLeavesTheDialogOpen checks.
    EXPECT_EQ(form->HelpButton->GetModalResult(), cmHelp);
    EXPECT_EQ(form->GetDefaultButton(), form->OKButton);
    EXPECT_EQ(form->GetCancelButton(), form->CancelButton);
    EXPECT_EQ(form->OKButton->GetTabOrder(), 0);
    EXPECT_EQ(form->CancelButton->GetTabOrder(), 1);
    EXPECT_EQ(form->HelpButton->GetTabOrder(), 2);
    EXPECT_EQ(form->NotAgainCheckBox->GetTabOrder(), 3);

    EXPECT_EQ(form->WarningLabel->GetCaption(),
              "This file is larger than 1MB. It may take a long time to load. Continue?");
    EXPECT_EQ(GeometryOf(form->WarningLabel), (TGeometry{5, 65, 301, 46}));
    EXPECT_TRUE(form->WarningLabel->GetWordWrap());
    EXPECT_EQ(form->WarningLabel->GetColor(), clDlgWindow);
    EXPECT_EQ(form->NotAgainCheckBox->GetCaption(), "~Don't warn me again");
    // Left, bottom and width are compared one at a time, which leaves the height of the check box
    // open; GeometryOf would pin it as well.
    EXPECT_EQ(form->NotAgainCheckBox->GetLeft(), 5);
    EXPECT_EQ(form->NotAgainCheckBox->GetBottom(), 45);
    EXPECT_EQ(form->NotAgainCheckBox->GetWidth(), 241);
    EXPECT_EQ(form->NotAgainCheckBox->GetColor(), clDlgWindow);
}

// Answers of the save query.
struct TAnswerCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* Name;
    // A key sent to the form, or empty.
    const char* Key;
    // A button clicked, or empty; neither: closed from the frame.
    const char* Button;
    TModalResult Result;
};

// Tests are listed by the case's name.
void PrintTo(const TAnswerCase& c, std::ostream* out)
{
    *out << c.Name;
}

class SaveQueryAnswers : public DocumentDialogs, public ::testing::WithParamInterface<TAnswerCase>
{
};

TEST_P(SaveQueryAnswers, GiveTheirResult)
{
    const TAnswerCase& c = GetParam();
    WhenFormShows("SaveQueryForm",
                  [&](TForm* form)
                  {
                      // Key is tried before Button, and both are dereferenced, so a row gives ""
                      // for what it does not use, never a null pointer. EscCancels sends "Esc";
                      // DiscardButton has an empty key and clicks the component of that name;
                      // FrameCloseCancels has neither and ends in Close().
                      if (*c.Key)
                          SendKey(form, c.Key);
                      else if (*c.Button)
                          static_cast<TButton*>(form->FindComponent(c.Button))->Click();
                      else
                          form->Close();
                  });
    EXPECT_EQ(SaveQueryForm->ShowModal(), c.Result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveQueryAnswers,
    ::testing::Values(TAnswerCase{"EnterSaves", "Enter", "", mrSave},
                      TAnswerCase{"EscCancels", "Esc", "", mrCancel},
                      TAnswerCase{"SaveButton", "", "SaveButton", mrSave},
                      TAnswerCase{"DiscardButton", "", "DiscardButton", mrDiscard},
                      TAnswerCase{"CancelButton", "", "CancelButton", mrCancel},
                      TAnswerCase{"FrameCloseCancels", "", "", mrCancel}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DocumentDialogs, SaveQueryGivesTheSaveButtonTheFocusEveryTime)
{
    // Starts as false, so the test also fails if the second handler never runs.
    bool focusedFirst = false;
    // Both rounds show the same form object. The first leaves the focus on Discard, which would
    // still have it in the second round if showing the form did not set it anew.
    WhenFormShows("SaveQueryForm",
                  [](TForm* form)
                  {
                      // The user moves on to Discard, then closes the question.
                      static_cast<TSaveQueryForm*>(form)->DiscardButton->SetFocus();
                      form->Close();
                  });
    SaveQueryForm->ShowModal();
    WhenFormShows("SaveQueryForm",
                  [&](TForm* form)
                  {
                      // The focus is read before Enter is sent, because Enter closes the dialog.
                      focusedFirst = static_cast<TSaveQueryForm*>(form)->SaveButton->Focused();
                      SendKey(form, "Enter");
                  });
    EXPECT_EQ(SaveQueryForm->ShowModal(), mrSave);
    EXPECT_TRUE(focusedFirst);
}

TEST_F(DocumentDialogs, LargeFileWarningAnswersOKCancelAndFrame)
{
    // The empty name is the row for closing from the frame, which must give the same result as
    // Cancel. Only the first pair is spelled out: the compiler deduces the list's element type
    // from it and converts the other rows.
    for (const auto& [button, result] :
         {std::pair<std::string, TModalResult>{"OKButton", mrOK}, {"CancelButton", mrCancel},
          {"", mrCancel}})
    {
        PressButtonWhenShown("LargeFileWarningForm", button);
        EXPECT_EQ(LargeFileWarningForm->ShowModal(), result) << "button '" << button << "'";
    }
}

TEST_F(DocumentDialogs, HelpInTheLargeFileWarningLeavesTheDialogOpen)
{
    bool openAfterHelp = false;
    WhenFormShows("LargeFileWarningForm",
                  [&](TForm* form)
                  {
                      auto* warning = static_cast<TLargeFileWarningForm*>(form);
                      warning->HelpButton->Click();
                      // Lets events queued by the click run first, so a close that was merely
                      // posted would show up in the check that follows.
                      ProcessPendingEvents();
                      openAfterHelp = warning->InModalLoop() && warning->Showing();
                      // Ends the modal loop; without it the ShowModal below would go on waiting.
                      warning->CancelButton->Click();
                  });
    EXPECT_EQ(LargeFileWarningForm->ShowModal(), mrCancel);
    EXPECT_TRUE(openAfterHelp);
}

TEST_F(DocumentDialogs, DialogsAreScaledToTheirFontOnceBeforeTheirFirstShow)
{
    struct TRow
    {
        TForm* Form;
        int DesignWidth;
        int DesignHeight;
        // The button that closes it.
        const char* Close;
    };
    for (const TRow& row : {TRow{SaveQueryForm, 318, 96, "CancelButton"},
                            TRow{LargeFileWarningForm, 311, 119, "CancelButton"},
                            TRow{AutosaveForm, 352, 165, "CancelButton"},
                            TRow{ProductInformationForm, 295, 176, "OKButton"}})
    {
        TForm* form = row.Form;
        PressButtonWhenShown(form->GetName(), row.Close);
        form->ShowModal();
        // Kept from the first show, as the reference for the second one.
        const int width = form->GetClientWidth();
        const int height = form->GetClientHeight();

        // The design cell is 11 x 16 pixels: the form grew or shrank by its font's "M".
        TCanvas canvas(1, 1);
        // Measures with the form's own font, since the expected factor depends on the size of its
        // "M".
        canvas.SetFont(form->GetFont());
        int mWidth = 0;
        int mHeight = 0;
        canvas.TextExtent("M", mWidth, mHeight);
        // Width and height have separate factors. The divisor is 11.0 so that the ratio keeps its
        // fraction: an "M" 13 pixels wide gives about 1.18 before damping, where whole numbers
        // would give 1. The tolerance of one pixel allows for rounding.
        EXPECT_NEAR(width, row.DesignWidth * DampScaleFactor(mWidth / 11.0), 1)
            << form->GetName();
        EXPECT_NEAR(height, row.DesignHeight * DampScaleFactor(mHeight / 16.0), 1)
            << form->GetName();

        // A second show must leave the size alone; scaling again would apply the factor to a size
        // that already contains it.
        PressButtonWhenShown(form->GetName(), row.Close);
        form->ShowModal();
        EXPECT_EQ(form->GetClientWidth(), width) << "not scaled again";
        EXPECT_EQ(form->GetClientHeight(), height) << "not scaled again";
    }
}

TEST_F(DocumentDialogs, TranslationReplacesTheTextsItHasAndKeepsTheOthers)
{
    TTemporaryDirectory directory;
    const std::string file = directory.File("qe_XX.lng");
    // Only two texts are translated. The second key is in capitals although the form's name is
    // not, so the lookup has to ignore case.
    WriteFileBytes(file, "SaveQueryForm.SaveButton.Caption \"~Speichern\"\r\n"
                         "LARGEFILEWARNINGFORM.CAPTION \"Grosse Datei\"\r\n");
    LoadLanguage(file);
    EXPECT_EQ(SaveQueryForm->SaveButton->GetCaption(), "~Speichern");
    // From here on, captions without an entry in the file must still have their English text, even
    // on a form that has another text translated.
    EXPECT_EQ(SaveQueryForm->DiscardButton->GetCaption(), "~Discard");
    EXPECT_EQ(SaveQueryForm->GetCaption(), "Warning: Unsaved Changes");
    EXPECT_EQ(LargeFileWarningForm->GetCaption(), "Grosse Datei");
    EXPECT_EQ(LargeFileWarningForm->NotAgainCheckBox->GetCaption(), "~Don't warn me again");
    LoadLanguage("");
    // The forms belong to the program and not to this test, so both replaced captions are put back
    // by hand for whatever uses the forms next.
    SaveQueryForm->SaveButton->SetCaption("~Save");
    LargeFileWarningForm->SetCaption("Large File Warning");
}

TEST_F(DocumentDialogs, AnUpdatedTranslationFileListsTheDialogTextsItLacked)
{
    TTemporaryDirectory directory;
    const std::string file = directory.File("qe_YY.lng");
    WriteFileBytes(file, "SaveQueryForm.Caption \"Achtung\"\r\n");
    {
        // The inner block ends the life of the language object before the file is read back.
        TLanguageFile language(file);
        UpdateLanguageFile(language);
    }
    const std::string written = ReadFileBytes(file);
    // The entry already in the file keeps its text and gets no mark, while each added one holds
    // the dialog's own text followed by ***. Every line is searched for separately, so their order
    // in the file does not matter.
    for (const char* line :
         {"SaveQueryForm.Caption \"Achtung\" \r\n",
          "SaveQueryForm.MessageLabel.Caption \"Do you want to save your changes?\" ***\r\n",
          "SaveQueryForm.SaveButton.Caption \"~Save\" ***\r\n",
          "SaveQueryForm.DiscardButton.Caption \"~Discard\" ***\r\n",
          "SaveQueryForm.CancelButton.Caption \"Cancel\" ***\r\n",
          "LargeFileWarningForm.Caption \"Large File Warning\" ***\r\n",
          "LargeFileWarningForm.OKButton.Caption \"~OK\" ***\r\n",
          "LargeFileWarningForm.HelpButton.Caption \"~Help\" ***\r\n",
          "LargeFileWarningForm.NotAgainCheckBox.Caption \"~Don't warn me again\" ***\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    EXPECT_EQ(written.find("SaveQueryForm.Icon."), std::string::npos) << "the icon has no texts";
}
