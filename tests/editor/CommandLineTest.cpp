// The command line: qe [/read] [<filename>], in every order and with the edge cases users
// meet, and the usage box.

#include "DocumentTestSupport.h"
#include "MainFormFixture.h"

#include "CustomMemo.h"
#include "LargeFileWarningFormUnit.h"
#include "Runtime.h"
#include "SaveQueryFormUnit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The words the program is started with, as the runtime hands them on.
void StartWith(const std::vector<std::string>& words)
{
    // Static, because the runtime is handed pointers into these strings and may read them after
    // this function has returned.
    static std::vector<std::string> storage;
    storage = words;
    // The program's own name comes first, as in any argument list. All strings must be in place
    // before pointers are taken, since an insertion can move them.
    storage.insert(storage.begin(), "qe");
    static std::vector<char*> argv;
    argv.clear();
    for (std::string& word : storage)
        argv.push_back(word.data());
    // The list ends with a null pointer that argc does not count: for /read and a.txt, argc is 3
    // and the list has 4 entries.
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    RuntimeStartup(argc, argv.data());
}
} // namespace

// Runs each test inside a temporary directory with three small files, because names on the command
// line are resolved against the current directory.
class CommandLine : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ASSERT_NE(SaveQueryForm, nullptr) << "made at start-up";
        ASSERT_NE(LargeFileWarningForm, nullptr) << "made at start-up";
        Window().ShowUsage = false;
        Window().WarnLargeFiles = true;
        // Names are used as given, so the tests run where their files are.
        FOldDirectory.resize(4096);
        ASSERT_NE(getcwd(FOldDirectory.data(), FOldDirectory.size()), nullptr);
        // getcwd fills only part of the buffer, so the string is cut at the terminating zero;
        // otherwise it would keep its length of 4096.
        FOldDirectory.resize(FOldDirectory.find('\0'));
        ASSERT_EQ(chdir(Directory.Path().c_str()), 0);
        // Relative names, so these must follow the chdir.
        WriteFileBytes("a.txt", "text of a");
        WriteFileBytes("b.txt", "text of b");
        WriteFileBytes("my file.txt", "blanks in the name");
    }

    void TearDown() override
    {
        // Leaves just the program's name, so that a later test does not meet this one's words.
        StartWith({});
        Window().ShowUsage = false;
        Window().WarnLargeFiles = true;
        Window().LastDirectory = "/";
        // Goes back before the temporary directory is destroyed along with the fixture.
        EXPECT_EQ(chdir(FOldDirectory.c_str()), 0);
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }

    TTemporaryDirectory Directory;

    // A name given relative to the directory the program runs in, as the document names it.
    static std::string Absolute(const std::string& name)
    {
        if (name.empty() || name.front() == '/')
            return name;
        std::string here(4096, '\0');
        if (!getcwd(here.data(), here.size()))
            return name;
        here.resize(here.find('\0'));
        return here + "/" + name;
    }

private:
    std::string FOldDirectory;
};

// One row of the table: the words after the program's name, and the state expected once they are
// handled.
struct TCommandCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    std::vector<std::string> Words;
    // The document's name afterwards, and the text loaded.
    std::string FileName;
    std::string Text;
    bool ReadOnly;
    bool ShowUsage;
};

// Tests are listed by the case's name.
void PrintTo(const TCommandCase& c, std::ostream* out)
{
    *out << c.Name;
}

class CommandLineWords : public CommandLine, public ::testing::WithParamInterface<TCommandCase>
{
};

// StartWith has to come first, as HandleCommandLine reads the words stored there. Only the wish
// for the usage box is checked; the box itself appears later, after the window is shown.
TEST_P(CommandLineWords, DecideTheDocumentAndTheUsageBox)
{
    const TCommandCase& c = GetParam();
    StartWith(c.Words);

    Window().HandleCommandLine();
    ProcessPendingEvents();

    const std::string fileName = Absolute(c.FileName);
    EXPECT_EQ(Window().FileName, fileName);
    EXPECT_EQ(Text(), c.Text);
    EXPECT_EQ(Window().ReadOnly, c.ReadOnly);
    EXPECT_EQ(Window().ShowUsage, c.ShowUsage);
    EXPECT_EQ(Window().GetCaption(),
              "Text Editor-" + (fileName.empty() ? std::string("(Untitled)") : fileName));
}

// Switches work with a slash or a hyphen and in mixed case. With two names the first is loaded and
// the second only asks for usage. /x is no known switch, so it is a name, and its slash already
// makes it absolute.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineWords,
    ::testing::Values(
        TCommandCase{"NoWords", {}, "", "", false, false},
        TCommandCase{"QuestionMark", {"/?"}, "", "", false, true},
        TCommandCase{"HyphenH", {"-h"}, "", "", false, true},
        TCommandCase{"SlashHelpInMixedCase", {"/Help"}, "", "", false, true},
        TCommandCase{"DoubleHyphenHelp", {"--help"}, "", "", false, true},
        TCommandCase{"TwoNamesLoadTheFirstAndAskForUsage", {"a.txt", "b.txt"}, "a.txt",
                     "text of a", false, true},
        TCommandCase{"ReadBeforeTheName", {"/read", "a.txt"}, "a.txt", "text of a", true, false},
        TCommandCase{"ReadAfterTheName", {"a.txt", "-READ"}, "a.txt", "text of a", true, false},
        TCommandCase{"ReadAloneHasNoEffect", {"/read"}, "", "", false, false},
        TCommandCase{"AMissingFileNamesTheEmptyDocument", {"new.txt"}, "new.txt", "", false,
                     false},
        TCommandCase{"ReadOnAMissingFile", {"/read", "new.txt"}, "new.txt", "", true, false},
        TCommandCase{"ANameWithBlanksIsOneWord", {"my file.txt"}, "my file.txt",
                     "blanks in the name", false, false},
        TCommandCase{"AnUnknownSwitchIsAName", {"/x"}, "/x", "", false, false},
        TCommandCase{"HelpAndAName", {"a.txt", "/?"}, "a.txt", "text of a", false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CommandLine, AMissingFileNamedSaysNothingAndItsFirstSaveCreatesIt)
{
    StartWith({"new.txt"});
    // A known value, so that the check below can tell that a missing file does not move the
    // directory.
    Window().LastDirectory = "/";
    Window().HandleCommandLine();
    ProcessPendingEvents();
    EXPECT_EQ(Panel(0), "New file");
    EXPECT_EQ(Window().LastDirectory, "/") << "unchanged";

    Window().Editor->SetFocus();
    SendKey(Window().Editor, "n");
    ProcessPendingEvents();
    // The document already has its name, so saving needs no dialog and creates the file.
    ASSERT_TRUE(Window().SaveFile());
    EXPECT_EQ(ReadFileBytes(Directory.File("new.txt")), "n");
}

TEST_F(CommandLine, ARelativeNameIsTheFileInTheStartDirectoryAndOpenStartsBesideIt)
{
    ASSERT_EQ(mkdir("sub", 0755), 0);
    WriteFileBytes("sub/notes.txt", "notes");
    WriteFileBytes("sub/other.txt", "other");
    StartWith({"sub/notes.txt"});
    Window().HandleCommandLine();
    ProcessPendingEvents();
    // Taken while the start directory is still current; after the chdir below the same call would
    // give another path.
    const std::string directory = Absolute("sub");
    EXPECT_EQ(Window().FileName, directory + "/notes.txt");

    // Leaving the start directory changes nothing about which file the document is.
    const TTemporaryDirectory elsewhere;
    ASSERT_EQ(chdir(elsewhere.Path().c_str()), 0);
    Window().Editor->SetFocus();
    SendKey(Window().Editor, "x");
    ProcessPendingEvents();
    ASSERT_TRUE(Window().SaveFile());
    EXPECT_EQ(ReadFileBytes(directory + "/notes.txt"), "xnotes");

    TFileDialogSeen seen;
    // Set up before the key press, since the dialog runs its own loop until it is answered.
    AnswerFileDialog("other.txt", &seen);
    SendKey(Window().Editor, "Ctrl+O");
    ProcessPendingEvents();
    EXPECT_EQ(seen.Directory, directory);
    EXPECT_EQ(Window().FileName, directory + "/other.txt");
    EXPECT_EQ(Text(), "other");
}

// Here the directory itself is missing. That is an error with a message, unlike a missing file in
// an existing directory, which simply names a new document.
TEST_F(CommandLine, AFileThatCannotBeLoadedLeavesTheDocumentUntitled)
{
    StartWith({"nodir/file.txt"});
    TMessageBoxSeen seen;
    AnswerMessageBox(seen);
    Window().HandleCommandLine();
    ProcessPendingEvents();
    EXPECT_EQ(seen.Caption, "Open File");
    EXPECT_EQ(seen.Text,
              "Error opening file: " + Absolute("nodir/file.txt") + " No such file or directory");
    EXPECT_EQ(Window().FileName, "");
    EXPECT_EQ(Window().GetCaption(), "Text Editor-(Untitled)");
}

TEST_F(CommandLine, ALargeFileDeclinedLeavesTheDocumentUntitledAndEmpty)
{
    // Large enough to bring up the warning, which SetUp has switched on.
    WriteFileBytes("big.txt", std::string(1000001, 'b'));
    StartWith({"/read", "big.txt"});
    PressButtonWhenShown("LargeFileWarningForm", "CancelButton");
    Window().HandleCommandLine();
    ProcessPendingEvents();
    EXPECT_EQ(Window().FileName, "");
    EXPECT_EQ(Text(), "");
    // A name was given with /read, so the switch counts even though the load was declined; /read
    // alone has no effect.
    EXPECT_TRUE(Window().ReadOnly) << "read-only whatever the load did";
}

TEST_F(CommandLine, TheUsageBoxComesAfterTheWindowIsVisibleAndTheEditorHasTheFocusAfter)
{
    StartWith({"/?"});
    Window().HandleCommandLine();
    ASSERT_TRUE(Window().ShowUsage);
    TMessageBoxSeen seen;
    bool windowVisible = false;
    // Notes whether the main window is showing at the moment the box appears, and only then
    // arranges the answer that closes it.
    WhenFormShows("MessageForm",
                  [&](TForm*)
                  {
                      windowVisible = Window().Showing();
                      AnswerMessageBox(seen);
                  });
    // HandleCommandLine has only set the flag; this message is what brings up the box. It is
    // posted by hand because the window is already on screen.
    Window().PostMsg(WM_AFTERSHOW);
    ProcessPendingEvents();
    // A second round handles events queued during the first, before the focus is checked.
    ProcessPendingEvents();

    EXPECT_TRUE(windowVisible);
    EXPECT_EQ(seen.Caption, "Usage");
    EXPECT_EQ(seen.Text, "Usage: qe [/read] [<filename>]\r\n"
                         "  /read: set read-only\r\n"
                         "\r\n"
                         "Displays or edits text files");
    EXPECT_EQ(seen.IconKind, 0) << "information";
    EXPECT_TRUE(Window().Editor->Focused());
}
