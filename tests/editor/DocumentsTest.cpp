// Documents through the real window: new, open, save, save as and drop, with the questions
// and error boxes a user sees.

#include "DocumentTestSupport.h"
#include "MainFormFixture.h"

#include "CustomMemo.h"
#include "LargeFileWarningFormUnit.h"
#include "RunInChild.h"
#include "SaveQueryFormUnit.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TDragDrop.h"
#include "TFileDialogs.h"
#include "TMenuItem.h"
#include "TScreen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Fixture for the tests that work on documents through the main window. It supplies a temporary
// directory and puts the window settings that these tests change back to known values.
class Documents : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // forms without checking them for null.
        ASSERT_NE(SaveQueryForm, nullptr) << "made at start-up";
        ASSERT_NE(LargeFileWarningForm, nullptr) << "made at start-up";
        Window().WarnLargeFiles = true;
        // The file dialogs start reading a directory only when it holds something.
        WriteFileBytes(Directory.File("present.txt"), "present\n");
    }

    void TearDown() override
    {
        // Reset on the way out because tests set both to values of their own. The main window is
        // activated last, after the base fixture has finished.
        Window().WarnLargeFiles = true;
        Window().LastDirectory = "/";
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }

    // A document as a user leaves it after typing into a loaded file.
    void ModifiedDocument(const std::string& bytes)
    {
        // The x is typed through the editor so that the change counts as a user's edit. Callers
        // read Text() afterwards instead of assuming where the x went.
        PutText(bytes);
        Type("x");
        ASSERT_TRUE(Window().IsModified());
    }

    // gtest builds a new fixture object for each test, so no two tests share this member.
    TTemporaryDirectory Directory;
};

// The save query's answers on File > New with a modified, untitled document.
struct TQueryCase
{
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* Name;
    // The button pressed; empty: the dialog is closed from its frame.
    const char* Button;
    // For Save: the name typed into the save dialog; empty cancels it.
    const char* SaveAsName;
    // True when the command goes through and leaves an empty, untitled document; false when the
    // old text must still be there, still modified.
    bool NewDocumentStands;
    bool FileWritten;
};

// Tests are listed by the case's name.
void PrintTo(const TQueryCase& c, std::ostream* out)
{
    *out << c.Name;
}

class DocumentsSaveQuery : public Documents, public ::testing::WithParamInterface<TQueryCase>
{
};

// Runs File > New on unsaved text and checks the outcome that belongs to each answer.
TEST_P(DocumentsSaveQuery, NewOnAModifiedDocumentActsOnTheAnswer)
{
    const TQueryCase& c = GetParam();
    ModifiedDocument("text");
    const std::string before = Text();
    // Both answers are armed before the menu handler blocks. The file dialog's poller passes over
    // the save question, because that form is not a QFileDialog, and goes on waiting for its own
    // window.
    PressButtonWhenShown("SaveQueryForm", c.Button);
    if (std::string(c.Button) == "SaveButton")
        AnswerFileDialog(*c.SaveAsName ? Directory.File(c.SaveAsName) : "");

    Window().FileNewMIOnClick(&Window());
    ProcessPendingEvents();

    if (c.NewDocumentStands)
    {
        EXPECT_EQ(Text(), "");
        EXPECT_FALSE(Window().IsModified());
        EXPECT_EQ(Window().FileName, "");
        EXPECT_EQ(Panel(0), "New file");
    }
    else
    {
        EXPECT_EQ(Text(), before);
        EXPECT_TRUE(Window().IsModified());
    }
    if (c.FileWritten)
    {
        // The text has no line ends, so the bytes on disk equal the editor's text exactly.
        EXPECT_EQ(ReadFileBytes(Directory.File(c.SaveAsName)), before);
    }
}

// Cancelling the name dialog cancels the whole command: the second case expects the same result as
// the Cancel button.
INSTANTIATE_TEST_SUITE_P(
    Table, DocumentsSaveQuery,
    ::testing::Values(TQueryCase{"SaveAsksForANameAndWrites", "SaveButton", "saved.txt", true, true},
                      TQueryCase{"SaveWithTheNameDialogCancelledKeepsEverything", "SaveButton",
                                 "", false, false},
                      TQueryCase{"DiscardDropsTheChanges", "DiscardButton", "", true, false},
                      TQueryCase{"CancelKeepsEverything", "CancelButton", "", false, false},
                      TQueryCase{"ClosingTheQuestionKeepsEverything", "", "", false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Follows one file through load, edit and save, checking what the window shows at each stage.
TEST_F(Documents, LoadingAFileNamesTheDocumentAndKeepsItsLineEnds)
{
    const std::string name = Directory.File("lf.txt");
    WriteFileBytes(name, "one\ntwo\n");
    // Set to another directory first, so that the load visibly changes it. The stored form ends in
    // a slash.
    Window().LastDirectory = "/";

    EXPECT_EQ(Window().LoadFile(name, true), TLoadOutcome::Loaded);
    ProcessPendingEvents();

    EXPECT_EQ(Window().FileName, name);
    EXPECT_EQ(Window().LastDirectory, Directory.Path() + "/");
    EXPECT_EQ(Window().GetCaption(), "Text Editor-" + name);
    EXPECT_EQ(Panel(0), "Opened: " + name);
    EXPECT_FALSE(Window().IsModified());
    EXPECT_FALSE(Window().ReadOnly);
    EXPECT_EQ(Window().LineEndStyle, LineEndLF);
    EXPECT_EQ(Text(), "one\ntwo\n");
    EXPECT_FALSE(Window().Editor->Undo()) << "the undo history starts at the loaded text";
    EXPECT_EQ(Screen->GetCursor(), crDefault);

    // The caret stands at the start after a load, so the z goes before "one" and the file begins
    // with "zone".
    Type("z");
    ASSERT_TRUE(Window().SaveFile());
    EXPECT_EQ(ReadFileBytes(name), "zone\ntwo\n") << "saved with LF line ends";
    EXPECT_EQ(Panel(0), "Saved: " + name);
    EXPECT_FALSE(Window().IsModified());
}

// Text typed into a new document has no file to take its line ends from and gets CR LF: a, Enter,
// b is written as the four bytes a, CR, LF, b.
TEST_F(Documents, ANewDocumentIsSavedWithCrLf)
{
    Type("a");
    SendKey(Window().Editor, "Enter");
    Type("b");
    ASSERT_TRUE(Window().SaveToFile(Directory.File("new.txt")));
    EXPECT_EQ(ReadFileBytes(Directory.File("new.txt")), "a\r\nb");
    EXPECT_EQ(Window().FileName, "") << "SaveToFile names nothing";
}

// The load errors, each with its box.
struct TLoadErrorCase
{
    const char* Name;
    // The file to load, relative to the test directory.
    const char* File;
    // Passed to LoadFile as its second argument. False suppresses only the box for a missing file:
    // the outcome is still DoesNotExist, and other errors are still shown.
    bool ReportMissing;
    TLoadOutcome Outcome;
    // The expected box text before the full name; empty: no box.
    const char* Text;
    // What follows the name.
    const char* After;
};

// Tests are listed by the case's name.
void PrintTo(const TLoadErrorCase& c, std::ostream* out)
{
    *out << c.Name;
}

class DocumentsLoadErrors : public Documents, public ::testing::WithParamInterface<TLoadErrorCase>
{
};

// A failed load does not bring the old text back. Once the changes are discarded the window is
// left with a new document, whichever error came up.
TEST_P(DocumentsLoadErrors, ReportTheirClassAndLeaveANewDocument)
{
    const TLoadErrorCase& c = GetParam();
    ModifiedDocument("old");
    // A made-up value that shows whether a failed load touches the last directory.
    Window().LastDirectory = "/kept/";
    const std::string name = Directory.File(c.File);
    TMessageBoxSeen seen;
    // LoadFile asks about the modified document before it goes on, so this answer is needed in
    // each case, even where no error box follows.
    PressButtonWhenShown("SaveQueryForm", "DiscardButton");
    // Armed only where a box is expected. An unused answer would go on polling after the test and
    // could write to a seen that no longer exists.
    if (*c.Text)
        AnswerMessageBox(seen);

    EXPECT_EQ(Window().LoadFile(name, c.ReportMissing), c.Outcome);
    ProcessPendingEvents();

    EXPECT_EQ(seen.Shown, *c.Text != '\0');
    if (*c.Text)
    {
        EXPECT_EQ(seen.Caption, "Open File");
        // The name stands between the two parts. For the missing directory this gives "Error
        // opening file: ", the full name, then " No such file or directory".
        EXPECT_EQ(seen.Text, c.Text + name + c.After);
        EXPECT_EQ(seen.IconKind, 2);
    }
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Window().FileName, "");
    EXPECT_EQ(Window().LineEndStyle, LineEndCRLF);
    EXPECT_EQ(Panel(0), "New file");
    EXPECT_EQ(Window().LastDirectory, "/kept/");
    EXPECT_EQ(Screen->GetCursor(), crDefault);
}

// A missing file in an existing directory is DoesNotExist, but a missing directory on the way to
// it is NotLoaded and gets a box even with ReportMissing false.
INSTANTIATE_TEST_SUITE_P(
    Table, DocumentsLoadErrors,
    ::testing::Values(
        TLoadErrorCase{"MissingFileReported", "missing.txt", true, TLoadOutcome::DoesNotExist,
                       "File does not exist: ", ""},
        TLoadErrorCase{"MissingFileQuietForTheCommandLine", "missing.txt", false,
                       TLoadOutcome::DoesNotExist, "", ""},
        TLoadErrorCase{"MissingDirectoryIsAnotherError", "nodir/file.txt", false,
                       TLoadOutcome::NotLoaded, "Error opening file: ",
                       " No such file or directory"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A directory's name exists, so the outcome is NotLoaded and not DoesNotExist, and the box gives
// the system's reason after the name.
TEST_F(Documents, ADirectoryIsRefusedWhenOpenedWithItsName)
{
    const std::string name = Directory.File("adirectory");
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
    TMessageBoxSeen seen;
    AnswerMessageBox(seen);
    EXPECT_EQ(Window().LoadFile(name, true), TLoadOutcome::NotLoaded);
    EXPECT_EQ(seen.Text, "Error opening file: " + name + " Is a directory");
    EXPECT_EQ(Window().FileName, "");
}

TEST_F(Documents, AFileAnotherProcessHoldsLockedIsInUse)
{
    const std::string name = Directory.File("locked.txt");
    WriteFileBytes(name, "locked");
    TLockHolder holder(name);
    // The lock has to be in place before the load. Checking it here keeps a failed lock from
    // showing up as a wrong load result.
    ASSERT_TRUE(holder.Locked());
    TMessageBoxSeen seen;
    AnswerMessageBox(seen);

    EXPECT_EQ(Window().LoadFile(name, true), TLoadOutcome::NotLoaded);

    EXPECT_EQ(seen.Text, "File in use by another program: " + name);
    EXPECT_EQ(Text(), "") << "a new empty document";
    EXPECT_EQ(Window().FileName, "");
}

TEST_F(Documents, AFileTheUserMayNotReadIsAccessDenied)
{
    // Root may read any file whatever its mode, so the load has to run as another user, and only
    // root can switch to one.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the file to another user";
    const std::string name = Directory.File("secret.txt");
    WriteFileBytes(name, "secret");
    ASSERT_EQ(chmod(name.c_str(), 0600), 0);
    // Others may pass through the directory while the file stays at 0600. The refusal then comes
    // from the file and not from the path to it.
    ASSERT_EQ(chmod(Directory.Path().c_str(), 0755), 0);
    // What the child records stays in its own memory, so the result comes back through a pipe.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ReadyForFork();
    const int code = RunInChild(TChildUser::Unprivileged,
                                [&]
                                {
                                    // A child that hangs ends itself rather than the run.
                                    alarm(60);
                                    close(pipeEnds[0]);
                                    TMessageBoxSeen seen;
                                    AnswerMessageBox(seen);
                                    const TLoadOutcome outcome = MainForm->LoadFile(name, true);
                                    // One character for the outcome, then the box's text. The
                                    // parent expects "1Access denied: " and the name, so a wrong
                                    // outcome shows as a leading 0.
                                    const std::string report =
                                        (outcome == TLoadOutcome::NotLoaded ? "1" : "0") +
                                        seen.Text;
                                    return write(pipeEnds[1], report.data(), report.size()) ==
                                                   static_cast<ssize_t>(report.size())
                                               ? 0
                                               : 1;
                                });
    // With the parent's write end closed, read reports end of file if the child wrote nothing,
    // instead of waiting forever.
    close(pipeEnds[1]);
    std::string report(4096, '\0');
    const ssize_t n = read(pipeEnds[0], report.data(), report.size());
    close(pipeEnds[0]);
    // A failed read returns -1 and is treated like an empty report.
    report.resize(n > 0 ? static_cast<size_t>(n) : 0);
    ASSERT_EQ(code, 0) << "the child could not run as an unprivileged user";
    EXPECT_EQ(report, "1Access denied: " + name);
}

TEST_F(Documents, AFileWithoutWritePermissionLoadsReadOnly)
{
    const std::string name = Directory.File("readonly.txt");
    WriteFileBytes(name, "fixed");
    // Readable by everyone and writable by no one, so the load succeeds and only the mode differs.
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);

    ASSERT_EQ(Window().LoadFile(name, true), TLoadOutcome::Loaded);
    ProcessPendingEvents();

    EXPECT_TRUE(Window().ReadOnly);
    EXPECT_EQ(Panel(3), "Read-only");
    // Read-only mode shows in three places: the status panel, the disabled editing items and the
    // tick in the options menu.
    EXPECT_FALSE(Window().EditCutMI->GetEnabled());
    EXPECT_FALSE(Window().EditPasteMI->GetEnabled());
    EXPECT_TRUE(Window().OptionsReadOnlyMI->GetChecked());
}

TEST_F(Documents, SavingInReadOnlyModeStillWritesTheFile)
{
    const std::string name = Directory.File("mode.txt");
    WriteFileBytes(name, "before");
    ASSERT_EQ(Window().LoadFile(name, true), TLoadOutcome::Loaded);
    Type("x");
    // Switched on after the edit. The mode does not stop a save, so the x typed earlier still
    // reaches the file.
    Window().SetReadOnly(true);
    EXPECT_TRUE(Window().SaveFile());
    EXPECT_EQ(ReadFileBytes(name), "xbefore");
}

TEST_F(Documents, ShorterTextOverALongerFileLeavesExactlyTheNewText)
{
    const std::string name = Directory.File("long.txt");
    WriteFileBytes(name, std::string(5000, 'a'));
    ASSERT_EQ(Window().LoadFile(name, true), TLoadOutcome::Loaded);
    Window().Editor->SelectAll();
    // Typing over the selection leaves one character where the file had 5000. A save that did not
    // cut the file would leave 4999 old bytes behind the b.
    Type("b");
    ASSERT_TRUE(Window().SaveFile());
    EXPECT_EQ(ReadFileBytes(name), "b");
}

// The large-file warning.
struct TLargeCase
{
    const char* Name;
    // Length of the file in bytes; the test fills it with a single repeated letter.
    std::uint64_t Size;
    bool WarningOn;
    // Empty: no warning expected; else the button pressed in it.
    const char* Button;
    bool TickNotAgain;
    bool Loaded;
    // The setting expected after the load, which differs from WarningOn only where the box was
    // ticked.
    bool WarningOnAfter;
};

// Tests are listed by the case's name.
void PrintTo(const TLargeCase& c, std::ostream* out)
{
    *out << c.Name;
}

class DocumentsLargeFiles : public Documents, public ::testing::WithParamInterface<TLargeCase>
{
};

// Checks when the warning comes up, what its buttons do and whether its tick box changes the
// setting.
TEST_P(DocumentsLargeFiles, WarnAboveOneMillionBytes)
{
    const TLargeCase& c = GetParam();
    const std::string name = Directory.File("large.txt");
    WriteFileBytes(name, std::string(c.Size, 'L'));
    Window().WarnLargeFiles = c.WarningOn;
    bool warned = false;
    bool notAgainClearedBeforeShow = false;
    // Ticked beforehand so that the check inside the form proves the load clears it before showing
    // the warning.
    LargeFileWarningForm->NotAgainCheckBox->SetChecked(true);
    // Armed only for the cases that expect the warning; in the others warned has to stay false.
    if (*c.Button)
        WhenFormShows(
            "LargeFileWarningForm",
            [&](TForm* form)
            {
                warned = true;
                notAgainClearedBeforeShow = !LargeFileWarningForm->NotAgainCheckBox->GetChecked();
                LargeFileWarningForm->NotAgainCheckBox->SetChecked(c.TickNotAgain);
                static_cast<TButton*>(form->FindComponent(c.Button))->Click();
            });

    const TLoadOutcome outcome = Window().LoadFile(name, true);
    ProcessPendingEvents();

    EXPECT_EQ(warned, *c.Button != '\0');
    if (*c.Button)
    {
        EXPECT_TRUE(notAgainClearedBeforeShow);
    }
    EXPECT_EQ(outcome == TLoadOutcome::Loaded, c.Loaded);
    EXPECT_EQ(Window().FileName, c.Loaded ? name : "");
    // The text has no line ends, so its length in the editor equals the file's size. After Cancel
    // the editor is empty.
    EXPECT_EQ(Window().Editor->QueryTextLength(), c.Loaded ? static_cast<int>(c.Size) : 0);
    EXPECT_EQ(Window().WarnLargeFiles, c.WarningOnAfter);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
}

// The limit itself is still allowed: 1000000 bytes load silently and 1000001 ask. The tick counts
// whichever button is pressed, so Cancel with it loads nothing but still turns the warning off.
INSTANTIATE_TEST_SUITE_P(
    Table, DocumentsLargeFiles,
    ::testing::Values(
        TLargeCase{"ExactlyOneMillionLoadsWithoutWarning", 1000000, true, "", false, true, true},
        TLargeCase{"OneMoreAsksAndOKLoads", 1000001, true, "OKButton", false, true, true},
        TLargeCase{"CancelLoadsNothing", 1000001, true, "CancelButton", false, false, true},
        TLargeCase{"NotAgainWithCancelStillSwitchesTheWarningOff", 1000001, true,
                   "CancelButton", true, false, false},
        TLargeCase{"NotAgainWithOKLoadsAndSwitchesItOff", 1000001, true, "OKButton", true, true,
                   false},
        TLargeCase{"SwitchedOffLoadsWithoutWarning", 1000001, false, "", false, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Documents, OpenStartsInTheLastDirectoryWithEveryFileShown)
{
    const std::string name = Directory.File("chosen.txt");
    WriteFileBytes(name, "chosen");
    // Given without a closing slash. Only the bare name is typed below, so the full name found
    // afterwards shows that the dialog started here.
    Window().LastDirectory = Directory.Path();
    TFileDialogSeen seen;
    AnswerFileDialog("chosen.txt", &seen);

    Window().FileOpenMIOnClick(&Window());
    ProcessPendingEvents();

    EXPECT_EQ(Window().OpenDialog->GetFileName(), name);
    EXPECT_EQ(seen.Directory, Directory.Path());
    EXPECT_EQ(seen.Filter, "All Files (*)");
    EXPECT_EQ(seen.Title, "Open File");
    EXPECT_EQ(Window().FileName, name);
    EXPECT_EQ(Text(), "chosen");
}

TEST_F(Documents, ATypedNameThatDoesNotExistIsReportedInTheProgramsOwnBox)
{
    const std::string document = Text();
    Window().LastDirectory = Directory.Path();
    AnswerFileDialog("missing.txt");
    TMessageBoxSeen seen;
    // This poller already ticks while the file dialog is up, but it waits for a message form. Its
    // ten seconds include the time the file dialog takes.
    AnswerMessageBox(seen);

    Window().FileOpenMIOnClick(&Window());
    ProcessPendingEvents();

    EXPECT_EQ(seen.Caption, "Open File");
    EXPECT_EQ(seen.Text, "File does not exist: " + Directory.File("missing.txt"));
    EXPECT_EQ(seen.IconKind, 2) << "an error";
    EXPECT_EQ(Window().FileName, "");
    EXPECT_EQ(Text(), document);
}

TEST_F(Documents, OpenPresetsTheLastDirectoryWithOneSlashAndThePattern)
{
    for (const auto& [last, preset] :
         {std::pair<std::string, std::string>{"", "/*.*"}, {"/tmp", "/tmp/*.*"},
          {"/tmp/", "/tmp/*.*"}})
    {
        Window().LastDirectory = last;
        AnswerFileDialog("");
        Window().FileOpenMIOnClick(&Window());
        ProcessPendingEvents();
        // Cancelling leaves the preset in the dialog object, which is where the test reads it.
        EXPECT_EQ(Window().OpenDialog->GetFileName(), preset) << "LastDirectory '" << last << "'";
        EXPECT_EQ(Window().FileName, "") << "a cancelled dialog loads nothing";
    }
}

// Goes through the same replacement twice, first refused and then confirmed.
TEST_F(Documents, SaveAsOntoAnExistingFileAsksFirst)
{
    const std::string oldName = Directory.File("old.txt");
    const std::string target = Directory.File("target.txt");
    WriteFileBytes(oldName, "old");
    WriteFileBytes(target, "target");
    ASSERT_EQ(Window().LoadFile(oldName, true), TLoadOutcome::Loaded);
    Type("n");

    TFileDialogSeen dialog;
    TMessageBoxSeen question;
    AnswerFileDialog("target.txt", &dialog);
    // Answers with Cancel. SaveAs must then return false and leave the target, the document's name
    // and its modified state as they were.
    AnswerMessageBox(question, false);
    EXPECT_FALSE(Window().SaveAs());
    ProcessPendingEvents();

    EXPECT_EQ(dialog.Title, "Save File");
    EXPECT_EQ(dialog.ProposedName, "old.txt");
    EXPECT_EQ(dialog.Directory, Directory.Path());
    EXPECT_EQ(question.Caption, "Save File");
    EXPECT_EQ(question.Text, "Are you sure you want to replace this file?\r\n" + target);
    EXPECT_EQ(ReadFileBytes(target), "target") << "Cancel writes nothing";
    EXPECT_EQ(Window().FileName, oldName);
    EXPECT_TRUE(Window().IsModified());

    // Moved away to show two things: the bare name still lands beside the current file, and a
    // successful save under another name sets the last directory again.
    Window().LastDirectory = "/";
    AnswerFileDialog("target.txt");
    AnswerMessageBox(question, true);
    EXPECT_TRUE(Window().SaveAs());
    ProcessPendingEvents();
    // The n typed before "old" is now in the target, which has lost its former content.
    EXPECT_EQ(ReadFileBytes(target), "nold");
    EXPECT_EQ(Window().FileName, target);
    EXPECT_EQ(Window().LastDirectory, Directory.Path() + "/");
    EXPECT_EQ(Window().GetCaption(), "Text Editor-" + target);
    EXPECT_FALSE(Window().IsModified());
}

TEST_F(Documents, SaveUnderTheCurrentNameLeavesTheLastDirectory)
{
    const std::string name = Directory.File("here.txt");
    WriteFileBytes(name, "here");
    ASSERT_EQ(Window().LoadFile(name, true), TLoadOutcome::Loaded);
    // Differs from the file's own directory on purpose. A plain save must not change it, unlike a
    // save under a new name.
    Window().LastDirectory = "/elsewhere/";
    Type("x");
    ASSERT_TRUE(Window().SaveFile());
    EXPECT_EQ(Window().LastDirectory, "/elsewhere/");
}

TEST_F(Documents, SaveOfAnUntitledDocumentAsksForAName)
{
    Type("fresh");
    TFileDialogSeen dialog;
    // Typed as a full path, so the result does not depend on the directory in which the dialog
    // starts.
    AnswerFileDialog(Directory.File("fresh.txt"), &dialog);
    Window().FileSaveMIOnClick(&Window());
    ProcessPendingEvents();
    EXPECT_TRUE(dialog.Shown);
    EXPECT_EQ(dialog.ProposedName, "");
    EXPECT_EQ(ReadFileBytes(Directory.File("fresh.txt")), "fresh");
    EXPECT_EQ(Window().FileName, Directory.File("fresh.txt"));
    EXPECT_EQ(Panel(0), "Saved: " + Directory.File("fresh.txt"));
}

TEST_F(Documents, ADroppedFileOpensAfterTheDropHasEnded)
{
    const std::string name = Directory.File("dropped.txt");
    WriteFileBytes(name, "dropped");
    TExternalDragDropObject dragged(name);
    bool accept = false;
    // The handler answers through accept, which starts as false and must be set for a file.
    Window().Editor->OnDragOver(Window().Editor, &dragged, 5, 5, TDragState::DragEnter, accept);
    EXPECT_TRUE(accept);

    // The drop only notes the name in DroppedFileName. The load runs later, when the pending
    // events are processed, so FileName is still empty on the next line.
    Window().Editor->OnDragDrop(Window().Editor, &dragged, 5, 5);
    EXPECT_EQ(Window().FileName, "") << "not from inside the drop";
    EXPECT_EQ(DroppedFileName, name);
    ProcessPendingEvents();

    EXPECT_EQ(Window().FileName, name);
    EXPECT_EQ(Text(), "dropped");
}

TEST_F(Documents, AFileDroppedFromTheRootDirectoryGetsOneSlash)
{
    // An empty directory part stands for the root. The file need not exist, since the joined name
    // can be read from DroppedFileName and from the error box.
    TExternalDragDropObject dragged("", "qe-no-such-file-in-root");
    TMessageBoxSeen seen;
    AnswerMessageBox(seen);
    Window().Editor->OnDragDrop(Window().Editor, &dragged, 1, 1);
    ProcessPendingEvents();
    EXPECT_EQ(DroppedFileName, "/qe-no-such-file-in-root");
    EXPECT_EQ(seen.Text, "File does not exist: /qe-no-such-file-in-root");
}

TEST_F(Documents, ADropOntoAModifiedDocumentAsksAndCancelKeepsIt)
{
    const std::string name = Directory.File("dropped.txt");
    WriteFileBytes(name, "dropped");
    ModifiedDocument("mine");
    const std::string before = Text();
    TExternalDragDropObject dragged(name);
    bool asked = false;
    // The question comes up while the pending events are processed and not inside OnDragDrop, so
    // asked and its answer must stay valid until then.
    WhenFormShows("SaveQueryForm",
                  [&](TForm* form)
                  {
                      asked = true;
                      static_cast<TSaveQueryForm*>(form)->CancelButton->Click();
                  });

    Window().Editor->OnDragDrop(Window().Editor, &dragged, 5, 5);
    ProcessPendingEvents();

    EXPECT_TRUE(asked);
    EXPECT_EQ(Text(), before);
    EXPECT_TRUE(Window().IsModified());
    EXPECT_EQ(Window().FileName, "");
}

TEST_F(Documents, SomethingThatIsNoFileIsRefusedAndDropsNothing)
{
    TObject notAFile;
    // Starts as true, so the handler has to clear it itself for the refusal to show.
    bool accept = true;
    Window().Editor->OnDragOver(Window().Editor, &notAFile, 5, 5, TDragState::DragMove, accept);
    EXPECT_FALSE(accept);
    // A marker value: a drop that is ignored must not overwrite the name left by an earlier one.
    DroppedFileName = "unchanged";
    Window().Editor->OnDragDrop(Window().Editor, &notAFile, 5, 5);
    ProcessPendingEvents();
    EXPECT_EQ(DroppedFileName, "unchanged");
    EXPECT_EQ(Window().FileName, "");
}

// File > Exit asks the same question as File > New, and Cancel must leave both the window and the
// unsaved text in place.
TEST_F(Documents, ExitClosesTheWindowThroughTheQuestion)
{
    ModifiedDocument("unsaved");
    PressButtonWhenShown("SaveQueryForm", "CancelButton");
    Window().FileExitMIOnClick(&Window());
    ProcessPendingEvents();
    EXPECT_TRUE(Window().Showing()) << "Cancel keeps the program running";
    EXPECT_TRUE(Window().IsModified());
}
