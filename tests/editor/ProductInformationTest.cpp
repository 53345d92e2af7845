// Help > Product Information and Options > Save/Update Translation through the real window:
// the dialog, its links started with a fake browser, and the translation file written.

#include "DocumentTestSupport.h"
#include "FakeBrowser.h"
#include "FormTestSupport.h"
#include "MainFormFixture.h"

#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "KIPUtility.h"
#include "ProductInformationFormUnit.h"
#include "TBevel.h"
#include "TButton.h"
#include "TEdit.h"
#include "TFont.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TScreen.h"
#include "TestSupport.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

// These tests drive the Product Information dialog and the Save/Update Translation command through
// the main window's own menu items. Each menu command opens a modal dialog, so a test first
// arranges what is to happen once the dialog appears, then clicks the menu item, and checks what
// was recorded after the click returns. The dialog tests work mostly on the global
// ProductInformationForm and put changed captions back afterwards. The translation tests share Run
// and Lines, which carry out one save and split the written file for checking. What reaches the
// outside is checked through files: the fake browser's log, the language file and its backup.
class ProductInformation : public MainFormFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up must come first: the next check reads a global form that several tests
        // use without checking it again.
        MainFormFixture::SetUp();
        ASSERT_NE(ProductInformationForm, nullptr) << "made at start-up";
    }
    void TearDown() override
    {
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }
};

TEST_F(ProductInformation, DialogIsLaidOutAsDesigned)
{
    // The layout is checked on a form of its own, not on the global ProductInformationForm, whose
    // texts other tests here change.
    const auto form = FreshForm<TProductInformationForm>("ProductInformationForm");
    EXPECT_EQ(form->GetCaption(), "Product Information");
    EXPECT_EQ(form->GetClientWidth(), 295);
    EXPECT_EQ(form->GetClientHeight(), 176);
    EXPECT_EQ(form->GetBorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(form->GetBorderIcons(), biSystemMenu);
    EXPECT_EQ(form->GetPosition(), TPosition::ScreenCenter);
    // "WarpSans" 9, or the desktop's font that stands in for it.
    const PFont designed = Screen->GetFontFromPointSize("WarpSans", 9);
    // Asserted, not just expected, because the face name is read through this font below and again
    // in the row loop.
    ASSERT_TRUE(designed);
    EXPECT_EQ(form->GetFont()->GetFaceName(), designed->GetFaceName());
    EXPECT_EQ(form->GetFont()->GetPointSize(), 9);

    EXPECT_EQ(GeometryOf(form->Bevel1), (TGeometry{5, 91, 286, 6}));
    EXPECT_EQ(form->Bevel1->GetShape(), TBevelShape::TopLine);
    EXPECT_EQ(GeometryOf(form->LogoImage), (TGeometry{5, 120, 40, 40}));
    EXPECT_EQ(form->LogoImage->PictureWidth(), 40);
    EXPECT_EQ(form->LogoImage->PictureHeight(), 40);
    const std::string& picture = form->LogoImage->GetPicture();
    // Keeps the reads below within the string: the two type bytes at the front and the byte at
    // index 28.
    ASSERT_GT(picture.size(), 30u);
    EXPECT_EQ(picture.substr(0, 2), "BM");
    // The bitmap's colour depth in bits per pixel: the file header takes 14 bytes and the depth
    // lies 14 bytes into the info header, 14 + 14 = 28. A depth of 4 gives 2^4 = 16 colours.
    EXPECT_EQ(picture[28], 4) << "16 colours";
    EXPECT_TRUE(form->LogoImage->GetCenter());
    EXPECT_FALSE(form->LogoImage->GetStretch());

    // Only what differs between the three edits is in a row; what they have in common is checked
    // with fixed values in the loop.
    struct TEditRow
    {
        TEdit* Edit;
        std::string Text;
        TGeometry Geometry;
        TColor TextColour;
        std::string Hint;
        int TabOrder;
    };
    for (const TEditRow& row :
         {TEditRow{form->NameAndVersionEdit, "QE v1.2.3", {60, 150, 226, 18}, clWindowText, "", 1},
          TEditRow{form->WebPageEdit,
                   ProductWebHost,
                   {60, 125, 226, 18},
                   0x0000FF,
                   "Click to visit web site",
                   2},
          TEditRow{form->EmailEdit,
                   ProductEmailAddress,
                   {60, 105, 226, 18},
                   0x0000FF,
                   "Click to send email",
                   3}})
    {
        // Added to each message, since a failure in the loop would otherwise not tell which edit
        // it concerns.
        const std::string name = row.Edit->GetName();
        EXPECT_EQ(row.Edit->GetText(), row.Text) << name;
        EXPECT_EQ(GeometryOf(row.Edit), row.Geometry) << name;
        // Read-only, without a border and in the dialog's own colour, the edits look like plain
        // text on the dialog.
        EXPECT_TRUE(row.Edit->GetReadOnly()) << name;
        EXPECT_EQ(row.Edit->GetBorderStyle(), TBorderStyle::None) << name;
        EXPECT_FALSE(row.Edit->GetAutoSize()) << name;
        EXPECT_FALSE(row.Edit->GetAutoScroll()) << name;
        EXPECT_EQ(row.Edit->GetColor(), clDlgWindow) << name;
        EXPECT_EQ(row.Edit->GetPenColor(), row.TextColour) << name;
        EXPECT_EQ(row.Edit->GetHint(), row.Hint) << name;
        EXPECT_EQ(row.Edit->GetTabOrder(), row.TabOrder) << name;
        EXPECT_EQ(row.Edit->GetFont()->GetFaceName(), designed->GetFaceName()) << name;
        EXPECT_EQ(row.Edit->GetFont()->GetPointSize(), 9) << name;
    }
    EXPECT_EQ(form->NameAndVersionEdit->GetFont()->GetAttributes(), faBold);
    EXPECT_EQ(form->WebPageEdit->GetFont()->GetAttributes(), faUnderScore);
    EXPECT_EQ(form->WebPageEdit->GetFont(), form->EmailEdit->GetFont()) << "one shared link font";
    // The bold and underlined fonts above must not have been made by changing the font the form
    // itself uses.
    EXPECT_EQ(form->GetFont()->GetAttributes(), 0u) << "the form's own font stays";
    EXPECT_EQ(form->WebPageEdit->GetCursor(), LinkPointerCursor());
    EXPECT_EQ(form->EmailEdit->GetCursor(), LinkPointerCursor());
    EXPECT_EQ(form->NameAndVersionEdit->GetCursor(), crDefault);

    EXPECT_EQ(form->CopyrightLabel->GetCaption(), ProductCredit);
    EXPECT_EQ(form->CopyrightLabel->GetLeft(), 5);
    EXPECT_EQ(form->CopyrightLabel->GetBottom(), 71);
    EXPECT_TRUE(form->CopyrightLabel->GetAutoSize());
    EXPECT_EQ(form->CopyrightLabel->GetColor(), clDlgWindow);
    // The translator's line is blank until a language file gives it a text; the translation test
    // below puts the same 21 spaces back.
    EXPECT_EQ(form->TranslationInfoLabel->GetCaption(), std::string(21, ' '));
    EXPECT_EQ(form->TranslationInfoLabel->GetLeft(), 5);
    EXPECT_EQ(form->TranslationInfoLabel->GetBottom(), 47);
    EXPECT_TRUE(form->TranslationInfoLabel->GetAutoSize());

    EXPECT_EQ(form->OKButton->GetCaption(), "~OK");
    EXPECT_EQ(form->OKButton->GetLeft(), 5);
    EXPECT_EQ(form->OKButton->GetBottom(), 7);
    EXPECT_EQ(form->OKButton->GetModalResult(), mrOK);
    EXPECT_EQ(form->OKButton->GetTabOrder(), 0);
    // One button is both default and cancel button, which is why Enter and Esc both close the
    // dialog with mrOK in the next test.
    EXPECT_EQ(form->GetDefaultButton(), form->OKButton);
    EXPECT_EQ(form->GetCancelButton(), form->OKButton);
}

TEST_F(ProductInformation, TheMenuShowsTheVersionEveryTimeAndEnterOrEscCloses)
{
    for (const char* key : {"Enter", "Esc"})
    {
        // Spoiled before each opening, so that the right text can only come from the menu command
        // and not from an earlier showing.
        ProductInformationForm->NameAndVersionEdit->SetText("something else");
        std::string shown;
        TModalResult result = mrNone;
        // Set up before the click, because the dialog is modal: Click returns only after the key
        // sent here has closed it.
        WhenFormShows("ProductInformationForm",
                      [&](TForm* form)
                      {
                          shown = ProductInformationForm->NameAndVersionEdit->GetText();
                          SendKey(form, key);
                          result = form->GetModalResult();
                      });
        Window().HelpProductInformationMI->Click();
        // The design-time text is "QE v1.2.3", so this value also shows that the command replaced
        // it.
        EXPECT_EQ(shown, "QE v1.9.8") << key;
        EXPECT_EQ(result, mrOK) << key;
        EXPECT_FALSE(ProductInformationForm->Showing()) << key;
    }
}

TEST_F(ProductInformation, EachLinkStartsTheBrowserAndTheDialogStaysOpen)
{
    TTemporaryDirectory directory;
    const std::string browser = directory.File("browser");
    WriteFileBytes(browser, FakeBrowserScript);
    // The script is started as a program, so it needs the execute bits.
    chmod(browser.c_str(), 0755);
    WriteFileBytes(GetUserConfigDir() + "user-profile.ini",
                   "[WPURLDEFAULTSETTINGS]\r\nDefaultBrowserExe=" + browser + "\r\n");
    struct TLink
    {
        // A pointer to member, since the dialog it is applied to is only at hand inside the
        // callback.
        TEdit* TProductInformationForm::*Edit;
        std::string URL;
    };
    for (const TLink& link :
         {TLink{&TProductInformationForm::WebPageEdit, std::string("http://") + ProductWebHost},
          TLink{&TProductInformationForm::EmailEdit, std::string("mailto:") + ProductEmailAddress}})
    {
        const std::string log = directory.File("browser.log");
        // Removes the log of the previous link, so that its run cannot pass for this one's.
        unlink(log.c_str());
        // Set before the click, so that the browser process inherits it and knows where to log.
        TEnvironmentVariable logVariable("FAKE_BROWSER_LOG", log);
        bool openAfterClick = false;
        WhenFormShows("ProductInformationForm",
                      [&](TForm* form)
                      {
                          auto* dialog = static_cast<TProductInformationForm*>(form);
                          QWidget* widget = (dialog->*link.Edit)->Widget();
                          // A real mouse event on the Qt widget, so the click takes the same path
                          // as a user's; (5, 5) lies well inside an edit of 226 by 18.
                          QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
                          // Lets anything the click has queued take effect first, so that a dialog
                          // about to close is not taken for an open one.
                          ProcessPendingEvents();
                          openAfterClick = dialog->InModalLoop() && dialog->Showing() &&
                                           dialog->GetModalResult() == mrNone;
                          // Ends the modal loop; without it the menu click below would not return.
                          SendKey(dialog, "Esc");
                      });
        Window().HelpProductInformationMI->Click();
        EXPECT_TRUE(openAfterClick) << link.URL;
        const std::optional<TBrowserRun> run = ReadRun(log);
        // Asserted because the run is dereferenced next.
        ASSERT_TRUE(run) << "the browser did not start for " << link.URL;
        // The whole argument list is compared, so an extra argument fails as well as a wrong
        // address.
        EXPECT_EQ(run->Arguments, std::vector<std::string>{link.URL});
    }
    // The profile is not in the temporary directory, and it names a browser that is gone once that
    // directory is removed.
    unlink((GetUserConfigDir() + "user-profile.ini").c_str());
}

TEST_F(ProductInformation, ATranslationSetsTheTranslatorsLineButNotTheCredit)
{
    TTemporaryDirectory directory;
    const std::string file = directory.File("qe_XX.lng");
    WriteFileBytes(file,
                   "ProductInformationForm.TranslationInfoLabel.Caption \"Translated by A\"\r\n"
                   "ProductInformationForm.CopyrightLabel.Caption \"Someone else\"\r\n"
                   "ProductInformationForm.OKButton.Caption \"~Gut\"\r\n");
    LoadLanguage(file);
    EXPECT_EQ(ProductInformationForm->TranslationInfoLabel->GetCaption(), "Translated by A");
    // The file does carry a line for this label, yet the credit keeps its built-in text.
    EXPECT_EQ(ProductInformationForm->CopyrightLabel->GetCaption(), ProductCredit);
    EXPECT_EQ(ProductInformationForm->OKButton->GetCaption(), "~Gut");
    LoadLanguage("");
    // Put back by hand, so that the translated captions do not stay on the global form.
    ProductInformationForm->TranslationInfoLabel->SetCaption(std::string(21, ' '));
    ProductInformationForm->OKButton->SetCaption("~OK");
}

// ---------------------------------------------------------------------------------------
// Options > Save/Update Translation.

class TranslationUpdate : public MainFormFixture
{
  protected:
    void TearDown() override
    {
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }

    // Runs the menu command with the save dialog answered by name (empty: cancelled) and,
    // when a box comes, the box answered; what both showed is kept.
    void Run(const std::string& name)
    {
        // Taken before the command runs, so that a test can tell whether the title came through
        // unchanged.
        CaptionBefore = Window().GetCaption();
        // The answers are set up before the click, which does not return while a dialog waits for
        // one.
        AnswerFileDialog(name, &Dialog);
        if (ExpectBox)
            AnswerMessageBox(Box);
        Window().SaveLanguageMI->Click();
        ProcessPendingEvents();
    }

    // The lines of a written file without their CR LF.
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size())
        {
            // For "a\r\nb" the first end is 1 and start moves to 3; no further CR LF is found, so
            // end becomes 4 and "b" is the last line. A final CR LF adds no empty line, a blank
            // line in between gives an empty string, and an empty text gives no lines.
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    TTemporaryDirectory Directory;
    TFileDialogSeen Dialog;
    TMessageBoxSeen Box;
    // Has to be set before Run, which reads it to decide whether to answer a box.
    bool ExpectBox = false;
    std::string CaptionBefore;
};

TEST_F(TranslationUpdate, ANewFileListsEveryTextMarkedAndTheFormsInCreationOrder)
{
    const std::string file = Directory.File("new.lng");
    // No file of this name exists yet, so there are no translations to carry over and every item
    // counts as untranslated.
    Run(file);
    EXPECT_TRUE(Dialog.Shown);
    EXPECT_EQ(Dialog.Title, "Save/Update Translation") << "the menu item's caption";
    EXPECT_EQ(Dialog.ProposedName, "new.lng");
    EXPECT_EQ(Panel(0), "Saved: " + file);
    EXPECT_EQ(Window().GetCaption(), CaptionBefore) << "the title is rebuilt";
    ASSERT_EQ(access((file).c_str(), F_OK), 0);
    const std::string text = ReadFileBytes(file);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_FALSE(lines.empty());
    // The mark is four characters with its space, and a line must be longer than that, so a bare
    // mark does not pass.
    for (const std::string& line : lines)
        EXPECT_TRUE(line.size() > 4 && line.compare(line.size() - 4, 4, " ***") == 0) << line;
    // An item whose text is empty is listed too.
    EXPECT_NE(text.find("MainForm.Caption \"\" ***\r\n"), std::string::npos);
    EXPECT_EQ(text.find("# *** The following items"), std::string::npos);
    std::size_t last = 0;
    for (const char* form :
         {"MainForm.", "ReplaceForm.", "LargeFileWarningForm.", "SaveQueryForm.", "QEPrintDialog.",
          "AutosaveForm.", "FindForm.", "ProductInformationForm."})
    {
        // The newline ties the match to the start of a line, so a form's name inside another item
        // does not count. The first line of the file cannot match, but a later line of the same
        // form does.
        const std::size_t at = text.find(std::string("\n") + form);
        ASSERT_NE(at, std::string::npos) << form;
        // Compares where each form first appears, so the list above must stay in creation order.
        EXPECT_GT(at, last) << form << " is out of order";
        last = at;
    }
    EXPECT_NE(text.find("ProductInformationForm.TranslationInfoLabel.Caption"), std::string::npos);
    EXPECT_EQ(Window().FileMenu->GetCaption(), "~File") << "the running texts stay";
}

TEST_F(TranslationUpdate, AnExistingFileIsBackedUpKeptAndItsUnusedItemsListedAtTheEnd)
{
    const std::string file = Directory.File("qe_de.lng");
    // One item the program still has and one it no longer has, to see both treatments in one save.
    const std::string old = "MainForm.FileMenu.Caption \"~Datei\"\r\nMainForm.OldMsg \"Alt\"\r\n";
    WriteFileBytes(file, old);
    Run(file);
    EXPECT_EQ(ReadFileBytes(Directory.File("qe_de.bak")), old);
    const std::string text = ReadFileBytes(file);
    // A translated item keeps its text and loses the mark; the space before the line end remains.
    EXPECT_NE(text.find("MainForm.FileMenu.Caption \"~Datei\" \r\n"), std::string::npos);
    const std::vector<std::string> lines = Lines(text);
    // Guards the indexing from the end, which reaches back three lines.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "# *** The following items are no longer needed.");
    EXPECT_EQ(lines[lines.size() - 2], "# You can delete them after checking they are of no use.");
    // The unused item becomes a comment with its name in upper case, while its text keeps its
    // case.
    EXPECT_EQ(lines.back(), "# MAINFORM.OLDMSG \"Alt\" ");
    EXPECT_EQ(Window().FileMenu->GetCaption(), "~File") << "the running texts stay";
    EXPECT_EQ(Panel(0), "Saved: " + file);
}

TEST_F(TranslationUpdate, TheTitleFollowsATranslatedMenuItem)
{
    const std::string file = Directory.File("qe_XX.lng");
    WriteFileBytes(file, "MainForm.SaveLanguageMI.Caption \"~Uebersetzung sichern...\"\r\n");
    LoadLanguage(file);
    // A cancelled dialog is enough here, as only its title is of interest.
    Run("");
    LoadLanguage("");
    Window().SaveLanguageMI->SetCaption("Save/Update ~Translation");
    // The title is the caption without its mnemonic sign and trailing dots: "~Uebersetzung
    // sichern..." becomes "Uebersetzung sichern".
    EXPECT_EQ(Dialog.Title, "Uebersetzung sichern");
}

TEST_F(TranslationUpdate, CancelWritesNothing)
{
    // A known message, so that the panel shows whether the cancelled command wrote one of its own.
    Window().SetStatusMessage("before");
    Run("");
    EXPECT_TRUE(Dialog.Shown);
    EXPECT_EQ(Panel(0), "before");
    EXPECT_EQ(Window().GetCaption(), CaptionBefore);
    EXPECT_NE(access(Directory.File("new.lng").c_str(), F_OK), 0);
}

TEST_F(TranslationUpdate, AFailureIsReportedUnderTheTitleAndLeavesTheWindowAsItWas)
{
    const std::string file = Directory.File("qe_fr.lng");
    WriteFileBytes(file, "MainForm.FileMenu.Caption \"~Fichier\"\r\n");
    // A backup name that is a directory with something in it cannot be deleted.
    const std::string backup = Directory.File("qe_fr.bak");
    ASSERT_EQ(mkdir(backup.c_str(), 0755), 0);
    // The content is what makes the deletion fail, even for root, whom permission bits alone would
    // not stop.
    WriteFileBytes(backup + "/keep", "x");
    Window().SetStatusMessage("before");
    ExpectBox = true;
    Run(file);
    EXPECT_TRUE(Box.Shown);
    EXPECT_EQ(Box.Caption, "Save/Update Translation");
    // The backup step's own message, after the window's text.
    EXPECT_EQ(Box.Text.rfind("Error saving language file Unable to ", 0), 0u) << Box.Text;
    EXPECT_NE(Box.Text.find("backup language file: " + backup), std::string::npos) << Box.Text;
    EXPECT_EQ(Window().GetCaption(), CaptionBefore) << "the title is intact";
    EXPECT_EQ(Panel(0), "before") << "no status message";
    // The backup comes before the writing, so its failure leaves the language file untouched.
    EXPECT_EQ(ReadFileBytes(file), "MainForm.FileMenu.Caption \"~Fichier\"\r\n");
    // The file goes first, since rmdir removes only an empty directory.
    unlink((backup + "/keep").c_str());
    rmdir(backup.c_str());
}
