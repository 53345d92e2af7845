// Options > Font through the main window: the dialog run inside its own modal loop, the
// font the editing control then shows, what qe.ini keeps of it, and the dialog's texts in a
// translation file.

#include "DocumentTestSupport.h"
#include "MainFormFixture.h"

#include "CustomFontDialog.h"
#include "CustomMemo.h"
#include "KIPLanguageUnit.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TMenuItem.h"
#include "TScreen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs the font dialog from the main window's menu and follows its result to the editing control,
// the settings file and a translation file. ChooseFont clicks the menu item, which returns when
// the dialog's modal loop has ended; the action passed in runs inside that loop and a key then
// leaves it. SetUp points the settings at a temporary directory, so WriteSettings and ReadSettings
// work on a qe.ini of the test's own. The window and its dialog outlive a test, so TearDown puts
// the saved font back and makes the editing control again.
std::string IniLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

class FontOptions : public MainFormFixture
{
  protected:
    void SetUp() override
    {
        // The base goes first: it gives the window a copy of the start font, and that copy is what
        // SavedFont then holds. It also restores the settings file by the path noted at program
        // start, which the variable set below does not alter.
        MainFormFixture::SetUp();
        SavedFont = Window().EditorFont;
        UserIni = std::make_unique<TEnvironmentVariable>("USER_INI", Directory.File("user.ini"));
    }

    void TearDown() override
    {
        // The base closes a dialog that a failed test left open, so nothing can choose another
        // font after the saved one is put back.
        MainFormFixture::TearDown();
        Window().EditorFont = SavedFont;
        // Assigning EditorFont changes the window's field and not the control already on screen,
        // so the control is made again to match it.
        Window().CreateEditor();
        // The variable's object ends here, while Directory still exists; Directory goes later,
        // with the fixture object.
        UserIni.reset();
        ReactivateMainWindow();
    }

    TCustomFontDialog& Dialog() { return *Window().FontDialog; }

    // Options > Font with action run inside the dialog's loop; the dialog is then left with
    // the key given (Enter: OK, Esc: Cancel) unless the action closed it.
    void ChooseFont(const std::function<void()>& action, const std::string& key)
    {
        // Stays false when the click opens no dialog. Without this check the action would be
        // skipped and the expectations inside it would pass unseen.
        bool shown = false;
        WhenModalFormShows(
            [&](TForm* form)
            {
                shown = true;
                EXPECT_EQ(form, &Dialog());
                action();
                // An action may close the dialog or set its result itself. A second key would then
                // go to a form that is already leaving its loop.
                if (form->InModalLoop() && form->GetModalResult() == mrNone)
                    SendKey(Dialog().NameList, key);
            });
        // The click returns after the dialog has closed, so the lambda above may hold references
        // to this method's locals and parameters.
        Window().OptionsFontMI->Click();
        ProcessPendingEvents();
        EXPECT_TRUE(shown);
    }

    // Picks a family, a style and a size as a user's clicks and typing would.
    void Pick(const std::string& family, const std::string& style, const std::string& size)
    {
        TCustomFontDialog& dialog = Dialog();
        dialog.NameList->SetItemIndex(dialog.NameList->Items().IndexOf(family));
        // An absent name gives a negative index and stops here. The ASSERT leaves Pick alone:
        // ChooseFont still sends its key afterwards, so the dialog does not stay open.
        ASSERT_GE(dialog.NameList->GetItemIndex(), 0) << family;
        dialog.StyleListBox->SetItemIndex(dialog.StyleListBox->Items().IndexOf(style));
        ASSERT_GE(dialog.StyleListBox->GetItemIndex(), 0) << style;
        // The size goes in as text, so it need not be one of the sizes the list offers.
        dialog.SizeCombo->SetText(size);
    }

    // The settings file lies beside the user.ini that USER_INI names; the tests both write it
    // beforehand and read it afterwards.
    std::string IniName() const { return Directory.File("qe.ini"); }

    TTemporaryDirectory Directory;
    PFont SavedFont;
    // Held by pointer because its life is shorter than the fixture's: made after the base SetUp,
    // ended in TearDown.
    std::unique_ptr<TEnvironmentVariable> UserIni;
};

// Asks for the bold face by its full name, since bold is a face of its own here and not an
// attribute. The result is null where the face is not installed, and the tests that pick it are
// then skipped.
bool HasMonoStyles()
{
    return Screen->GetFontFromPointSize("DejaVu Sans Mono Bold", 10) != nullptr;
}
} // namespace

TEST_F(FontOptions, CancelKeepsTheEditorFont)
{
    // A handle to the font and not a copy of it. Comparing handles alone would miss a change made
    // to the same font in place, so the face name is kept as a string and the underline bit is
    // looked at as well.
    const PFont before = Window().EditorFont;
    const std::string face = before->GetFaceName();
    ChooseFont(
        [this]
        {
            EXPECT_FALSE(Dialog().AllowSimulations);
            EXPECT_FALSE(Dialog().BoldCheck->GetEnabled());
            // The dialog opens on the editor's font.
            EXPECT_EQ(Dialog().EditFont->GetFaceName(), Window().EditorFont->GetFaceName());
            // The size and the underline are both changed before Esc, so that Cancel has something
            // to drop.
            Dialog().SizeCombo->SetText("31");
            SendKey(Dialog().UnderscoreCheck, " ");
        },
        "Esc");
    EXPECT_EQ(Window().EditorFont, before);
    EXPECT_EQ(Window().EditorFont->GetFaceName(), face);
    EXPECT_EQ(Window().Editor->GetFont(), before);
    EXPECT_EQ(Window().EditorFont->GetAttributes() & faUnderScore, 0u);
}

TEST_F(FontOptions, OKShowsSizeAndStyleInTheEditorAlsoAfterItIsMadeAgain)
{
    if (!HasMonoStyles())
        GTEST_SKIP() << "DejaVu Sans Mono Bold is not installed";
    ChooseFont([this] { Pick("DejaVu Sans Mono", "Bold", "14"); }, "Enter");
    const PFont chosen = Window().EditorFont;
    EXPECT_EQ(chosen, Dialog().EditFont) << "the dialog's font itself";
    EXPECT_EQ(chosen->GetFaceName(), "DejaVu Sans Mono Bold");
    EXPECT_EQ(chosen->GetPointSize(), 14);
    EXPECT_EQ(chosen->GetAttributes() & faBold, 0u) << "the face is bold, not a simulation";
    EXPECT_EQ(Window().Editor->GetFont(), chosen);

    // The height is taken before the control is replaced, to show that the new one also measures
    // the same and does not merely hold the same font.
    const int height = Window().Editor->FontHeight();
    // Ctrl+W makes a new editing control, so Window().Editor has to be asked for again after it; a
    // pointer kept from before would be stale.
    SendKey(Window().Editor, "Ctrl+W");
    ProcessPendingEvents();
    EXPECT_EQ(Window().Editor->GetFont(), chosen) << "after a change of word wrap";
    EXPECT_EQ(Window().Editor->FontHeight(), height);
    Window().FileNewMI->Click();
    ProcessPendingEvents();
    EXPECT_EQ(Window().Editor->GetFont(), chosen) << "after New";
    // The second Ctrl+W turns wrapping back to what it was before the first.
    SendKey(Window().Editor, "Ctrl+W");
    ProcessPendingEvents();

    // The next showing starts from the font chosen.
    ChooseFont(
        [this]
        {
            // The font knows just its full face name. For Bold to be selected, the dialog has to
            // take "DejaVu Sans Mono Bold" apart into family and style again.
            EXPECT_EQ(Dialog().StyleListBox->Items().Strings(Dialog().StyleListBox->GetItemIndex()),
                      "Bold");
            EXPECT_EQ(Dialog().SizeCombo->GetText(), "14");
        },
        "Esc");
}

TEST_F(FontOptions, UnderlineAndStrikeoutShowUntilTheProgramEnds)
{
    ChooseFont(
        [this]
        {
            // A space sent to a check box toggles it as a user's key would, so the dialog's own
            // click handling runs.
            SendKey(Dialog().UnderscoreCheck, " ");
            SendKey(Dialog().StrikeOutCheck, " ");
        },
        "Enter");
    // Compares the whole attribute word, so an extra bit such as bold would fail too.
    EXPECT_EQ(Window().Editor->GetFont()->GetAttributes(), faUnderScore | faStrikeOut);
    Window().FileNewMI->Click();
    ProcessPendingEvents();
    EXPECT_EQ(Window().Editor->GetFont()->GetAttributes(), faUnderScore | faStrikeOut);

    // Only the face and the size are kept.
    Window().WriteSettings();
    // Reading builds the font from the face and size in the file, so the two attributes set above
    // are gone.
    Window().ReadSettings();
    EXPECT_EQ(Window().EditorFont->GetAttributes(), 0u);
}

TEST_F(FontOptions, QeIniKeepsFaceAndSizeWithoutBoldAndTheNextStartReadsThem)
{
    if (!HasMonoStyles())
        GTEST_SKIP() << "DejaVu Sans Mono Bold is not installed";
    // The file starts with a Bold entry so that its absence later shows that writing removes it,
    // not just that it was never there.
    WriteFileBytes(IniName(), IniLines({"[Font]", "Face=Courier", "Size=10", "Bold=True"}));
    ChooseFont([this] { Pick("DejaVu Sans Mono", "Bold", "13"); }, "Enter");
    Window().WriteSettings();
    const std::string written = ReadFileBytes(IniName());
    // The text pins the layout as well: a blank line after the section name, then Face directly
    // followed by Size.
    EXPECT_NE(written.find("[Font]\r\n\r\nFace=DejaVu Sans Mono Bold\r\nSize=13\r\n"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("Bold="), std::string::npos) << written;

    // With the old font back in place, the face and size expected below can come from the file
    // alone.
    Window().EditorFont = SavedFont;
    Window().ReadSettings();
    EXPECT_EQ(Window().EditorFont->GetFaceName(), "DejaVu Sans Mono Bold");
    EXPECT_EQ(Window().EditorFont->GetPointSize(), 13);
    // Reading the settings sets the window's font; the new document brings it to the editing
    // control.
    Window().NewDocument();
    ProcessPendingEvents();
    EXPECT_EQ(Window().Editor->GetFont()->GetFaceName(), "DejaVu Sans Mono Bold");
}

TEST_F(FontOptions, BadFontSettingsGiveAUsableEditorAndTheDialogOpensOnThem)
{
    // An installed face, so that the cases using it are bad in their size and nothing else.
    const std::string known = Screen->Fonts().front()->GetFaceName();
    // Four bad faces with a good size, then four bad sizes with a good face: empty, unknown, not
    // UTF-8 and 255 characters long; zero, negative, the largest 32-bit value and no number at
    // all.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "12"},
        {"No Such Face Anywhere", "12"},
        {"\xff\xfe\x80 Sans", "12"},
        {std::string(255, 'F'), "12"},
        {known, "0"},
        {known, "-5"},
        {known, "2147483647"},
        {known, "abc"},
    };
    for (const auto& [face, size] : cases)
    {
        SCOPED_TRACE(Escaped(face) + " at " + size);
        WriteFileBytes(IniName(), IniLines({"[Font]", "Face=" + face, "Size=" + size}));
        // Each case starts from the same font; otherwise one that changed nothing would pass on
        // the result of the case before.
        Window().EditorFont = SavedFont;
        Window().ReadSettings();
        ASSERT_NE(Window().EditorFont, nullptr);
        Window().NewDocument();
        ProcessPendingEvents();
        ASSERT_NE(Window().Editor, nullptr);
        EXPECT_EQ(Window().Editor->GetFont(), Window().EditorFont);
        EXPECT_GT(Window().Editor->FontHeight(), 0);
        EXPECT_LT(Window().Editor->FontHeight(), Window().GetClientHeight()) << "a usable size";
        PutText("typed text\n");
        EXPECT_EQ(Text(), "typed text\n");
        ChooseFont(
            [this]
            {
                // Even for a face that does not exist, some family has to be selected and some
                // size shown.
                EXPECT_GE(Dialog().NameList->GetItemIndex(), 0);
                EXPECT_FALSE(Dialog().SizeCombo->GetText().empty());
            },
            "Esc");
    }
}

TEST_F(FontOptions, TheDialogIsTheMainWindowsAndAWindowOfItsOwn)
{
    TCustomFontDialog& dialog = Dialog();
    EXPECT_EQ(dialog.GetOwner(), &Window());
    EXPECT_EQ(dialog.GetParent(), nullptr);
    EXPECT_EQ(dialog.GetName(), "FontDialog");
    ChooseFont(
        [&dialog]
        {
            EXPECT_TRUE(dialog.Showing());
            // Bottom counts upwards from the lower edge, but a centre comes out the same way on
            // both axes. The tolerance of 2 takes up the integer halves: a dialog 301 wide at left
            // 361 has its centre at 361 + 150 = 511, against 512 on a screen 1024 wide.
            const int centreX = dialog.GetLeft() + dialog.GetWidth() / 2;
            const int centreY = dialog.GetBottom() + dialog.GetHeight() / 2;
            EXPECT_NEAR(centreX, Screen->GetWidth() / 2, 2);
            EXPECT_NEAR(centreY, Screen->GetHeight() / 2, 2);
        },
        "Esc");
}

TEST_F(FontOptions, ATranslationFileHoldsTheDialogsTextsInCreationOrder)
{
    const std::string name = Directory.File("fonts.lng");
    {
        // The language object ends with this block, before the file is read back.
        TLanguageFile language(name);
        UpdateLanguageFile(language);
    }
    const std::string written = ReadFileBytes(name);
    const std::vector<std::string> items = {
        "MainForm.FontDialog.Caption",
        "MainForm.FontDialog.NameLabel.Caption",
        "MainForm.FontDialog.NameLabel.Hint",
        "MainForm.FontDialog.StyleLabel.Caption",
        "MainForm.FontDialog.StyleLabel.Hint",
        "MainForm.FontDialog.BoldCheck.Caption",
        "MainForm.FontDialog.BoldCheck.Hint",
        "MainForm.FontDialog.ItalicCheck.Caption",
        "MainForm.FontDialog.ItalicCheck.Hint",
        "MainForm.FontDialog.UnderscoreCheck.Caption",
        "MainForm.FontDialog.UnderscoreCheck.Hint",
        "MainForm.FontDialog.OutlineCheck.Caption",
        "MainForm.FontDialog.OutlineCheck.Hint",
        "MainForm.FontDialog.StrikeOutCheck.Caption",
        "MainForm.FontDialog.StrikeOutCheck.Hint",
        "MainForm.FontDialog.SizeLabel.Caption",
        "MainForm.FontDialog.SizeLabel.Hint",
        "MainForm.FontDialog.ActualFaceLabel.Caption",
        "MainForm.FontDialog.ActualFaceLabel.Hint",
        "MainForm.FontDialog.OKButton.Caption",
        "MainForm.FontDialog.OKButton.Hint",
        "MainForm.FontDialog.CancelButton.Caption",
        "MainForm.FontDialog.CancelButton.Hint",
    };
    size_t at = 0;
    for (const std::string& item : items)
    {
        // The line feed in front and the space behind make the match a whole item name at the
        // start of a line, not part of a longer one.
        const size_t found = written.find("\n" + item + " ", at);
        ASSERT_NE(found, std::string::npos) << item << " after offset " << at << " in\n" << written;
        // The next search starts past this match, which is what checks the order: after a match at
        // 120 the next item must be found at 121 or later. Other items may stand between them.
        at = found + 1;
    }
    EXPECT_NE(written.find("MainForm.FontDialog.Caption \"Select a font\""), std::string::npos)
        << written;
}

TEST_F(FontOptions, ATranslationReachesTheDialogThroughTheMainWindow)
{
    const std::string file = Directory.File("qe_XX.lng");
    // The second item is written in capitals on purpose: item names match whatever their case.
    WriteFileBytes(file, "MainForm.FontDialog.Caption \"Schrift w\xc3\xa4hlen\"\r\n"
                         "MAINFORM.FONTDIALOG.NAMELABEL.CAPTION \"~Name der Schrift:\"\r\n"
                         "MainForm.FontDialog.StrikeOutCheck.Caption \"~Durchgestrichen\"\r\n"
                         "MainForm.FontDialog.OKButton.Hint \"Schrift nehmen\"\r\n");
    LoadLanguage(file);
    TCustomFontDialog& dialog = Dialog();
    EXPECT_EQ(dialog.GetCaption(), "Schrift w\xc3\xa4hlen");
    EXPECT_EQ(dialog.NameLabel->GetCaption(), "~Name der Schrift:");
    EXPECT_EQ(dialog.StrikeOutCheck->GetCaption(), "~Durchgestrichen");
    EXPECT_EQ(dialog.OKButton->GetHint(), "Schrift nehmen");
    EXPECT_EQ(dialog.CancelButton->GetCaption(), "Cancel") << "a text the file lacks stays";
    // The empty language leaves component texts as they are, and the dialog lives on for later
    // tests, so the four changed texts are put back by hand.
    LoadLanguage("");
    dialog.SetCaption("Select a font");
    dialog.NameLabel->SetCaption("~Name:");
    dialog.StrikeOutCheck->SetCaption("St~rikeout");
    dialog.OKButton->SetHint("");
}
