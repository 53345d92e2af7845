// The main window through its real form: start-up state, menus, layout, panels, keys and
// the text transfer.

#include "MainFormFixture.h"

#include "CustomMemo.h"
#include "DocumentTestSupport.h"
#include "KIPLanguageUnit.h"
#include "RunInChild.h"
#include "TApplication.h"
#include "TCanvas.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TStatusBar.h"
#include "TestSupport.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Tests the main window by working its real controls: keys go to the editing control, commands to
// the menu items, and results are read from the status panels, the menu state and the exported
// text. The window is one shared object, so tests that close it show it again and those that
// translate it put the texts back. Tables of cases cover the menu items, the detection of line
// ends and the passage of bytes through the control. The last test deletes the window and
// therefore does so in a child process.
TMenuItem* FindItem(TMainForm& form, const std::string& name)
{
    return dynamic_cast<TMenuItem*>(form.FindComponent(name));
}
} // namespace

using MainWindow = MainFormFixture;

TEST_F(MainWindow, StartsWithAnEmptyUntitledDocumentAndBuiltInTexts)
{
    EXPECT_EQ(Window().GetCaption(), "Text Editor-(Untitled)");
    EXPECT_EQ(Panel(0), "New file");
    // Either insert mode is accepted, since the test does not set one.
    EXPECT_TRUE(Panel(1) == "INS" || Panel(1) == "OVR");
    EXPECT_EQ(Panel(3), "");
    ASSERT_NE(Window().Editor, nullptr);
    EXPECT_EQ(Window().Editor->QueryTextLength(), 0);
    EXPECT_FALSE(Window().IsModified());
    // CRLF is the style of a text that has no line end to go by.
    EXPECT_EQ(Window().LineEndStyle, LineEndCRLF);
    EXPECT_TRUE(Window().PrintHeader);
}

// One menu item as the form should define it. Caption and ShortCut are separate because they can
// differ: Undo shows Alt+BkSp in its caption while its key reads Alt+Backspace, and Contents shows
// F1 but has no shortcut of its own.
struct TMenuCase
{
    const char* Name;
    const char* Caption;
    const char* ShortCut;
    const char* Hint;
    int HelpContext;
};

class MainWindowMenus : public MainFormFixture, public ::testing::WithParamInterface<TMenuCase>
{
};

TEST_P(MainWindowMenus, ItemHasItsCaptionShortcutHintAndHelpContext)
{
    const TMenuCase& c = GetParam();
    TMenuItem* item = FindItem(Window(), c.Name);
    // Stops at a name that is missing or belongs to another kind of component; the lines below
    // would use a null pointer.
    ASSERT_NE(item, nullptr) << c.Name;
    EXPECT_EQ(item->GetCaption(), c.Caption);
    EXPECT_EQ(ShortCutToText(item->GetShortCut()), c.ShortCut);
    EXPECT_EQ(item->GetHint(), c.Hint);
    EXPECT_EQ(item->GetHelpContext(), c.HelpContext);
}

// The last argument names each test after its item, so the names must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowMenus,
    ::testing::Values(
        TMenuCase{"FileNewMI", "~New\tCtrl+N", "Ctrl+N", "Clear the editor ready for a new file", 0},
        TMenuCase{"FileOpenMI", "~Open...\tCtrl+O", "Ctrl+O", "Open a file", 0},
        TMenuCase{"FileSaveMI", "~Save\tCtrl+S", "Ctrl+S", "Save text to a file", 0},
        TMenuCase{"FileSaveAsMI", "Save ~As...\tCtrl+D", "Ctrl+D", "Save to a different name", 0},
        TMenuCase{"FileAutosaveMI", "A~utosave...", "", "Turn automatic saving on or off", 4},
        TMenuCase{"FilePrintMI", "~Print...\tCtrl+P", "Ctrl+P", "Print text", 5},
        TMenuCase{"FileExitMI", "E~xit\tAlt+F4", "Alt+F4", "Exit the program", 0},
        TMenuCase{"EditUndoMI", "~Undo\tAlt+BkSp", "Alt+Backspace", "Undo last change", 0},
        TMenuCase{"EditCutMI", "Cu~t\tShift+Del", "Shift+Del", "Cut selected text to clipboard", 0},
        TMenuCase{"EditCopyMI", "~Copy\tCtrl+Ins", "Ctrl+Ins", "Copy selected text to clipboard", 0},
        TMenuCase{"EditPasteMI", "~Paste\tShift+Ins", "Shift+Ins", "Paste text from the clipboard", 0},
        TMenuCase{"EditSelectAllMI", "Select ~All\tCtrl+A", "Ctrl+A", "Select all text", 0},
        TMenuCase{"EditFindMI", "~Find...\tCtrl+F", "Ctrl+F", "Search for a piece of text", 2},
        TMenuCase{"EditFindAgainMI", "Find A~gain\tCtrl+G", "Ctrl+G", "Repeat last search", 2},
        TMenuCase{"EditReplaceMI", "~Replace...\tCtrl+R", "Ctrl+R",
                  "Replace one piece of text with another", 3},
        TMenuCase{"OptionsWrapMI", "~Wrap\tCtrl+W", "Ctrl+W", "Turn word wrapping on or off", 0},
        TMenuCase{"OptionsReadOnlyMI", "~Read-only", "",
                  "Allow or prevent the text from being changed", 8},
        TMenuCase{"OptionsFontMI", "~Font...", "", "Select editor font", 9},
        TMenuCase{"OptionsColorsMI", "~Colors...", "", "Select editor colors", 9},
        TMenuCase{"OptionsF3KeyActionMI", "F3 ~key action", "", "Set behaviour of F3 key", 0},
        TMenuCase{"OptionsF3ExitMI", "E~xit", "", "Set F3 key to exit the program", 0},
        TMenuCase{"OptionsF3FindAgainMI", "Find A~gain", "", "Set F3 key to repeat last find", 0},
        TMenuCase{"SaveLanguageMI", "Save/Update ~Translation", "",
                  "Save or update a translation file for this program", 0},
        TMenuCase{"HelpContentsMI", "~Contents\tF1", "", "Display help", 0},
        TMenuCase{"HelpKeysMI", "Keys help", "", "Keyboard shortcuts", 0},
        TMenuCase{"HelpProductInformationMI", "~Product Information", "",
                  "Display version information", 0},
        TMenuCase{"EditCutPMI", "Cu~t", "", "", 0}, TMenuCase{"EditCopyPMI", "~Copy", "", "", 0},
        TMenuCase{"EditPastePMI", "~Paste", "", "", 0},
        TMenuCase{"EditSelectAllPMI", "Select ~All", "", "", 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainWindow, HintsGoToTheMessagePanelAndAreEmptiedWhenTheMenuCloses)
{
    // Gives the panel a message first, so that the empty hint has something it could wrongly bring
    // back.
    Window().SetStatusMessage("Saved: x");
    Application->SetHint("Open a file");
    EXPECT_EQ(Panel(0), "Open a file");
    Application->SetHint("");
    EXPECT_EQ(Panel(0), "") << "the message shown before is not restored";
}

TEST_F(MainWindow, LayoutPutsTheEditorAboveTheStatusBarAndSizesPanelZero)
{
    Window().SetClientWidth(400);
    ProcessPendingEvents();
    // Called directly, so the layout is worked out even if the width was 400 already and no resize
    // followed.
    Window().MainFormOnResize(&Window());
    TCanvas canvas;
    canvas.SetFont(Window().GetFont());
    // The height follows the window's font, so it is measured here and not written as a number.
    const int statusHeight = canvas.TextHeight("S") + 4;
    EXPECT_EQ(Window().StatusBar->GetHeight(), statusHeight);
    // The cursor panel holds a seven-digit line and a five-digit column inside its margins.
    TCanvas panelCanvas;
    panelCanvas.SetFont(Window().StatusBar->GetFont());
    const int cursorWidth = Window().StatusBar->Panels(2)->GetWidth();
    EXPECT_GE(cursorWidth, panelCanvas.TextWidth("1234567: 12345") + 6);
    // Panel 0 takes what the rest leaves: with a cursor panel 90 wide that is 400 - (50 + 90 + 80
    // + 9) = 171.
    EXPECT_EQ(Window().StatusBar->Panels(0)->GetWidth(), 400 - (50 + cursorWidth + 80 + 3 * 3));
    EXPECT_EQ(Window().Editor->GetWidth(), 400);
    // Bottom is counted from the lower edge. With a status bar of 20 the editor starts at 22 and
    // its height is the client height less 22, so the two never overlap.
    EXPECT_EQ(Window().Editor->GetBottom(), statusHeight + 2);
    EXPECT_EQ(Window().Editor->GetHeight(), Window().GetClientHeight() - (statusHeight + 2));
}

TEST_F(MainWindow, TypingMarksTheDocumentAndEmptiesTheMessagePanel)
{
    Window().Editor->SetFocus();
    SendKey(Window().Editor, "a");
    SendKey(Window().Editor, "b");
    ProcessPendingEvents();
    EXPECT_EQ(Text(), "ab");
    EXPECT_TRUE(Window().IsModified());
    EXPECT_EQ(Panel(3), "New") << "modified and untitled";
    EXPECT_EQ(Panel(0), "");
    // The name is a plain field and assigning it updates nothing, hence the call that follows.
    // With a name, the panel changes from New to Modified.
    Window().FileName = "named.txt";
    Window().UpdateDocumentStatus();
    EXPECT_EQ(Panel(3), "Modified");
    Window().FileName.clear();
}

TEST_F(MainWindow, CursorPanelShowsLineAndColumnAfterTheKeyWhenNotWrapping)
{
    Window().SetWordWrap(false);
    ProcessPendingEvents();
    PutText("one\r\ntwo\r\n");
    Window().Editor->SetFocus();
    SendKey(Window().Editor, "Down");
    SendKey(Window().Editor, "Right");
    ProcessPendingEvents();
    EXPECT_EQ(Panel(2), "2: 2");
    Window().SetWordWrap(true);
    ProcessPendingEvents();
    EXPECT_EQ(Panel(2), "") << "empty while lines wrap";
}

TEST_F(MainWindow, WrapShortcutReloadsTheTextKeepingSelectionAndModifiedFlag)
{
    PutText("first line\r\nsecond line\r\n");
    // An uneven selection inside the text, so that anchor and cursor can be told apart when they
    // are read back from the new control.
    Window().Editor->SetSel(2, 8);
    // Set by hand, because PutText clears it; a reload that lost the flag would otherwise go
    // unnoticed.
    Window().SetModified(true);
    // The control cannot be the same one afterwards, so text, selection, flag and focus all have
    // to be carried over, while the undo history is not.
    SendKey(Window().Editor, "Ctrl+W");
    ProcessPendingEvents();
    EXPECT_FALSE(Window().Editor->GetWordWrap()) << "a new control without wrapping";
    EXPECT_FALSE(Window().WordWrap);
    EXPECT_FALSE(Window().OptionsWrapMI->GetChecked());
    EXPECT_EQ(Text(), "first line\r\nsecond line\r\n");
    EXPECT_TRUE(Window().IsModified());
    EXPECT_EQ(Window().Editor->QuerySel(MLFQS_ANCHORSEL), 2);
    EXPECT_EQ(Window().Editor->QuerySel(MLFQS_CURSORSEL), 8);
    EXPECT_FALSE(Window().Editor->Undo()) << "the undo history starts empty";
    EXPECT_TRUE(Window().Editor->Focused());
}

TEST_F(MainWindow, SetWordWrapWithTheCurrentValueOnlySetsTheCheckMark)
{
    TCustomMemo* before = Window().Editor;
    // The mark is made wrong first. Setting the current value must correct it, yet keep the same
    // control, as the pointer shows.
    Window().OptionsWrapMI->SetChecked(false);
    Window().SetWordWrap(Window().WordWrap);
    EXPECT_EQ(Window().Editor, before);
    EXPECT_EQ(Window().OptionsWrapMI->GetChecked(), Window().WordWrap);
}

TEST_F(MainWindow, ReadOnlyDisablesTheChangingCommandsAndRefusesTyping)
{
    PutText("text");
    // Modified and untitled would show New in the panel, so this proves that read-only takes
    // precedence.
    Window().SetModified(true);
    Window().SetReadOnly(true);
    EXPECT_EQ(Panel(3), "Read-only") << "not New, though modified and untitled";
    // The items come from two menus that offer the same commands, and both must be switched off.
    for (const char* name : {"EditReplaceMI", "EditCutMI", "EditPasteMI", "EditCutPMI",
                             "EditPastePMI"})
        EXPECT_FALSE(FindItem(Window(), name)->GetEnabled()) << name;
    for (const char* name : {"EditUndoMI", "EditCopyMI", "EditSelectAllMI"})
        EXPECT_TRUE(FindItem(Window(), name)->GetEnabled()) << name;
    EXPECT_TRUE(Window().OptionsReadOnlyMI->GetChecked());
    Window().Editor->SetFocus();
    SendKey(Window().Editor, "x");
    // Undo stays enabled in the menu, so its key is tried as well as typing; neither may alter the
    // text.
    SendKey(Window().Editor, "Ctrl+Z");
    ProcessPendingEvents();
    EXPECT_EQ(Text(), "text");
    Window().SetReadOnly(false);
    EXPECT_TRUE(Window().EditCutMI->GetEnabled());
}

TEST_F(MainWindow, CtrlZUndoesOnce)
{
    Window().SetWordWrap(false);
    Window().Editor->SetFocus();
    SendKey(Window().Editor, "a");
    // Moving the cursor between the two letters makes them separate undo steps. One undo turns
    // "ba" into "a"; a key handled twice would leave nothing.
    SendKey(Window().Editor, "Left");
    SendKey(Window().Editor, "b");
    ProcessPendingEvents();
    ASSERT_EQ(Text(), "ba");
    SendKey(Window().Editor, "Ctrl+Z");
    ProcessPendingEvents();
    EXPECT_EQ(Text(), "a") << "one undo for one key";
}

TEST_F(MainWindow, F3AsExitClosesTheWindowAfterTheKeyEvent)
{
    Window().SetF3Exits(true);
    Window().Editor->SetFocus();
    SendKey(Window().Editor, "F3");
    // The close is put off until pending events run, so that the window does not go while its
    // control is still handling the key.
    EXPECT_TRUE(Window().Showing()) << "not from inside the key event";
    ProcessPendingEvents();
    EXPECT_FALSE(Window().Showing());
    Window().Show();
    ProcessPendingEvents();
}

TEST_F(MainWindow, CloseWithAnUnmodifiedTextReplacesTheDocument)
{
    // PutText also clears the modified flag, so the close meets an unmodified text.
    PutText("kept until the close");
    Window().FileName = "somefile.txt";
    // Closing hides the window and empties the document but does not delete the form, which is why
    // its fields can still be read.
    Window().Close();
    EXPECT_FALSE(Window().Showing());
    EXPECT_EQ(Window().FileName, "");
    EXPECT_EQ(Text(), "");
    Window().Show();
    ProcessPendingEvents();
}

TEST_F(MainWindow, ATranslationFileChangesTheTitleAndMenuTexts)
{
    TTemporaryDirectory directory;
    const std::string file = directory.File("qe_XX.lng");
    // Both item names are written in a different case from the components', and both still have to
    // be found.
    WriteFileBytes(file, "MAINFORM.APPTITLE \"Editor\"\r\n"
                         "mainform.FileNewMI.Caption \"~Neu\"\r\n");
    // Kept because the empty language below does not bring a component's caption back.
    const std::string caption = Window().FileNewMI->GetCaption();
    LoadLanguage(file);
    // The title is put together from the program's title and the untitled text, so it has to be
    // built again after either changes.
    Window().UpdateTitle();
    EXPECT_EQ(Window().GetCaption(), "Editor-(Untitled)");
    EXPECT_EQ(Window().FileNewMI->GetCaption(), "~Neu");
    EXPECT_EQ(Window().UntitledTitle, "(Untitled)") << "items the file lacks keep their text";
    // The empty language gives every message text its built-in text again; component texts
    // that it lacks stay as they are.
    LoadLanguage("");
    Window().FileNewMI->SetCaption(caption);
    Window().UpdateTitle();
    EXPECT_EQ(Window().GetCaption(), "Text Editor-(Untitled)");
}

// The bytes of a document and the line-end style they should be taken for.
struct TDetectCase
{
    const char* Name;
    std::string Bytes;
    std::int32_t Style;
};

class LineEndDetection : public MainFormFixture, public ::testing::WithParamInterface<TDetectCase>
{
};

TEST_P(LineEndDetection, TheFirstLineFeedDecides)
{
    // Detection is called by itself, without loading the text, so a case can be large without
    // passing through the control.
    Window().DetectLineEnd(GetParam().Bytes.data(),
                           static_cast<std::uint32_t>(GetParam().Bytes.size()));
    EXPECT_EQ(Window().LineEndStyle, GetParam().Style);
}

// A text of x's with one line feed at the given offset. The index must lie below size, and above 0
// when a carriage return goes in front of it.
std::string WithLineFeedAt(size_t index, size_t size, bool carriageReturnBefore)
{
    std::string bytes(size, 'x');
    bytes[index] = '\n';
    if (carriageReturnBefore)
        bytes[index - 1] = '\r';
    return bytes;
}

// Detection looks at the first 65536 bytes. A line feed at offset 65535 is the last one seen and
// gives LF; at 65536 it is not seen and the style stays CRLF. A line feed at offset 0 is expected
// to give CRLF too, whereas the one after "a" in "a\nb\r\nc" gives LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEndDetection,
    ::testing::Values(TDetectCase{"Empty", "", LineEndCRLF},
                      TDetectCase{"OnlyLineFeedFirst", "\nabc", LineEndCRLF},
                      TDetectCase{"LineFeedFirst", "a\nb\r\nc", LineEndLF},
                      TDetectCase{"CarriageReturnLineFeedFirst", "a\r\nb\nc", LineEndCRLF},
                      TDetectCase{"BeyondTheWindow", WithLineFeedAt(65536, 70000, false),
                                  LineEndCRLF},
                      TDetectCase{"LastInTheWindow", WithLineFeedAt(65535, 70000, false),
                                  LineEndLF}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TTransferCase
{
    const char* Name;
    std::string Bytes;
};

class TextTransfer : public MainFormFixture, public ::testing::WithParamInterface<TTransferCase>
{
};

TEST_P(TextTransfer, BytesComeBackOutExactly)
{
    // PutText detects the line-end style from the same bytes, and Text writes line ends back in
    // that style, so the round trip covers both.
    PutText(GetParam().Bytes);
    EXPECT_EQ(Text(), GetParam().Bytes);
    Window().ReloadEditorText();
    EXPECT_EQ(Text(), GetParam().Bytes) << "after a re-creation too";
}

// Puts the given bytes at an exact offset, with 'a's before and 100 'b's after. Every 81st byte,
// at 80, 161 and so on, becomes a line feed, which keeps the lines short. The check for 'a' or 'b'
// leaves the given bytes alone, so they must contain neither letter.
std::string PieceBoundary(const std::string& at, size_t index)
{
    std::string bytes(index, 'a');
    bytes += at;
    bytes += std::string(100, 'b');
    for (size_t i = 80; i < bytes.size(); i += 81)
        if (bytes[i] == 'a' || bytes[i] == 'b')
            bytes[i] = '\n';
    return bytes;
}

// All byte values but the carriage return, 255 in total, with NUL at the end. The counter is an
// int, as a char could not reach the limit of 256.
std::string EveryByte()
{
    std::string bytes;
    for (int i = 1; i < 256; ++i)
        if (i != '\r')
            bytes.push_back(static_cast<char>(i));
    bytes.push_back('\0');
    return bytes;
}

// The text passes in pieces that meet at offset 65280. The three-byte character at 65279 has one
// byte before that point and two after it; the line end at 65279 is split between CR and LF, and
// the one at 65280 starts right on it. Line feeds come earlier in these texts, so the pair must
// survive in a document of LF style. The length 7 given for the NUL case keeps the string from
// ending at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextTransfer,
    ::testing::Values(
        TTransferCase{"CarriageReturnLineFeed", "one\r\ntwo\r\nthree"},
        TTransferCase{"LineFeed", "one\ntwo\nthree\n"},
        TTransferCase{"Empty", ""},
        TTransferCase{"Utf8", "gr\xC3\xBC\xC3\x9F dich\n\xE2\x82\xAC 5\n"},
        TTransferCase{"InvalidUtf8AndNul", std::string("a\xFF\xFE\0b\xC3\n", 7)},
        TTransferCase{"EveryByte", EveryByte()},
        TTransferCase{"ThreeByteCharacterAcrossThePiece", PieceBoundary("\xE2\x82\xAC", 65279)},
        TTransferCase{"LineEndAcrossThePiece", PieceBoundary("\r\n", 65279)},
        TTransferCase{"LineEndAtThePiece", PieceBoundary("\r\n", 65280)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainWindow, SelectionExportCountsEachLineEndInTheDocumentsStyle)
{
    PutText("ab\r\ncd\r\nef");
    // In the control a line end counts as one position: b is at 1, c at 3 and e at 6. The range 1
    // to 7 is thus six positions but eight bytes once exported with CRLF.
    Window().Editor->SetSel(1, 7);
    EXPECT_EQ(Window().GetEditorText(true), "b\r\ncd\r\ne");
}

TEST_F(MainWindow, WhenItGoesTheApplicationKeepsNoneOfItsHandlersButKeepsOthers)
{
    // The window goes in a child process, so that the other tests keep it. A box shown
    // after it has gone (as the program ends) ends a modal state and may change the hint.
    struct TCase
    {
        const char* What;
        bool OtherHint;
    };
    for (const TCase& c : {TCase{"the window's own handlers", false},
                           TCase{"a hint handler set after the window's", true}})
    {
        // The handlers must be there beforehand, or finding them gone in the child would mean
        // nothing.
        ASSERT_TRUE(Application->OnHint) << "the window has set its own";
        ASSERT_TRUE(Application->OnModalEnd);
        ReadyForFork();
        const int code = RunInChild(TChildUser::Same,
                                    [&]
                                    {
                                        // Ends a child that hangs: SIGALRM is signal 14, so the
                                        // code would be 142.
                                        alarm(60);
                                        int hints = 0;
                                        // Replaces the window's handler before the window goes;
                                        // its destructor must then leave this one in place.
                                        if (c.OtherHint)
                                            Application->OnHint = [&](TObject*) { ++hints; };
                                        delete MainForm;
                                        // Deleting the form has to clear the global pointer as
                                        // well; code 2 says that it did not.
                                        if (MainForm)
                                            return 2;
                                        if (Application->OnModalEnd)
                                            return 3;
                                        // The two sides agree when the window's own handler is
                                        // gone or the other one is still set.
                                        if (bool(Application->OnHint) != c.OtherHint)
                                            return 4;
                                        // Goes through the calls that use both handlers. One still
                                        // bound to the deleted window would run here, and might
                                        // end the child by a signal.
                                        Application->EnterModal();
                                        Application->LeaveModal();
                                        Application->SetHint("after the window");
                                        Application->ProcessMessages();
                                        // The other handler must have been called exactly once;
                                        // without it the count stays 0.
                                        return hints == (c.OtherHint ? 1 : 0) ? 0 : 5;
                                    });
        EXPECT_EQ(code, 0) << c.What
                           << ": 3, 4: a handler left or taken wrongly; 5: the "
                              "other hint handler not called; 128 + n: signal n";
    }
}
