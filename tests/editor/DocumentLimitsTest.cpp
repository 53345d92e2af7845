// Texts the editing control cannot hold: a file too long is refused when it is opened, and
// no save writes a text that did not come out of the control whole, whichever command
// saves.

#include "DocumentTestSupport.h"
#include "MainFormFixture.h"

#include "CustomMemo.h"
#include "LargeFileWarningFormUnit.h"
#include "SaveQueryFormUnit.h"
#include "TMenuItem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// Lines of text, exactly size bytes long, ending in LF.
std::string LinesOf(size_t size)
{
    std::string text;
    while (text.size() < size)
        text += text.size() % 40 == 39 ? '\n' : static_cast<char>('a' + text.size() % 26);
    text.back() = '\n';
    return text;
}

const std::string TooLong = " File too large";
} // namespace

class DocumentLimits : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ASSERT_NE(SaveQueryForm, nullptr) << "made at start-up";
        Window().WarnLargeFiles = true;
    }

    void TearDown() override
    {
        TMemo::SetTextLimit(0);
        Window().WarnLargeFiles = true;
        Window().AutosaveType = AutosaveNone;
        Window().LastDirectory = "/";
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }

    // A save of a modified document into name fails with this reason in its box, and the
    // document stays as it was.
    void ExpectSaveRefused(const std::string& name, const std::string& reason)
    {
        PutText("the text\n");
        Window().SetModified(true);
        TMessageBoxSeen seen;
        AnswerMessageBox(seen);

        EXPECT_FALSE(Window().SaveToFile(name));
        ProcessPendingEvents();

        EXPECT_EQ(seen.Caption, "Save File");
        EXPECT_EQ(seen.Text, "Error saving file: " + name + " " + reason);
        EXPECT_TRUE(Window().IsModified());
        EXPECT_EQ(Text(), "the text\n");
    }

    void ExpectUntitledEmptyDocument()
    {
        EXPECT_EQ(Text(), "");
        EXPECT_EQ(Window().FileName, "");
        EXPECT_EQ(Panel(0), "New file");
    }

    TTemporaryDirectory Directory;
};

// Files around a limit of the control, each opened from the dialog's road (LoadFile).
struct TLimitCase
{
    const char* Name;
    size_t Limit;
    size_t Size;
    bool Loaded;
};

void PrintTo(const TLimitCase& c, std::ostream* out)
{
    *out << c.Name;
}

class DocumentLimitsAtTheBoundary : public DocumentLimits,
                                    public ::testing::WithParamInterface<TLimitCase>
{
};

TEST_P(DocumentLimitsAtTheBoundary, LoadWhatFitsAndRefuseTheRest)
{
    const TLimitCase& c = GetParam();
    const TTextLimitFor limit(c.Limit);
    const std::string name = Directory.File("limit.txt");
    const std::string text = LinesOf(c.Size);
    WriteFileBytes(name, text);
    TMessageBoxSeen seen;
    if (!c.Loaded)
        AnswerMessageBox(seen);

    EXPECT_EQ(Window().LoadFile(name, true),
              c.Loaded ? TLoadOutcome::Loaded : TLoadOutcome::NotLoaded);
    ProcessPendingEvents();

    if (c.Loaded)
    {
        EXPECT_FALSE(seen.Shown);
        EXPECT_EQ(Text(), text);
        EXPECT_EQ(Window().FileName, name);
        return;
    }
    EXPECT_EQ(seen.Caption, "Open File");
    EXPECT_EQ(seen.Text, "Error opening file: " + name + TooLong);
    EXPECT_EQ(seen.IconKind, 2);
    ExpectUntitledEmptyDocument();
    EXPECT_EQ(ReadFileBytes(name), text) << "the file is left alone";
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentLimitsAtTheBoundary,
    ::testing::Values(TLimitCase{"OneByteBelowTheLimit", 4096, 4095, true},
                      TLimitCase{"ExactlyTheLimit", 4096, 4096, true},
                      TLimitCase{"OneByteOverTheLimit", 4096, 4097, false},
                      TLimitCase{"FarOverTheLimit", 4096, 100000, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Files past the control's own limit, made sparse so that they take no room: refused from
// their size, before anything is read and before the large-file warning.
struct THugeCase
{
    const char* Name;
    std::uint64_t Size;
};

void PrintTo(const THugeCase& c, std::ostream* out)
{
    *out << c.Name;
}

class DocumentLimitsHuge : public DocumentLimits, public ::testing::WithParamInterface<THugeCase>
{
};

TEST_P(DocumentLimitsHuge, AreRefusedBeforeTheWarning)
{
    const THugeCase& c = GetParam();
    const std::string name = Directory.File("huge.txt");
    WriteFileBytes(name, "the start of a long file\n");
    if (truncate(name.c_str(), static_cast<off_t>(c.Size)) != 0)
        GTEST_SKIP() << "the file system takes no file of " << c.Size << " bytes";
    TMessageBoxSeen seen;
    AnswerMessageBox(seen);

    EXPECT_EQ(Window().LoadFile(name, true), TLoadOutcome::NotLoaded);
    ProcessPendingEvents();

    EXPECT_EQ(seen.Caption, "Open File") << "the box comes first, not the warning";
    EXPECT_EQ(seen.Text, "Error opening file: " + name + TooLong);
    ExpectUntitledEmptyDocument();
    EXPECT_EQ(std::filesystem::file_size(name), c.Size);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentLimitsHuge,
    ::testing::Values(THugeCase{"OneByteOverTheControlsPositions",
                                static_cast<std::uint64_t>(INT_MAX) + 1},
                      THugeCase{"TwoAndAHalfGigabytes", 2500000000ull},
                      THugeCase{"OverFourGigabytes", (1ull << 32) + 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DocumentLimits, TheControlsOwnLimitIsItsPositionRange)
{
    EXPECT_EQ(TMemo::TextLimit(), static_cast<size_t>(INT_MAX));
    {
        const TTextLimitFor limit(10);
        EXPECT_EQ(TMemo::TextLimit(), 10u);
    }
    EXPECT_EQ(TMemo::TextLimit(), static_cast<size_t>(INT_MAX));
}

// Every command that saves, with a text longer than the control can hold: nothing is
// written, the error is shown, and the document stays modified.
struct TSaveRoadCase
{
    const char* Name;
    // Runs the save as the user starts it; target is where it would write.
    std::function<void(TMainForm& window, const std::string& target)> Save;
    // The save writes to a new name (Save As) rather than the document's file.
    bool NewName;
};

void PrintTo(const TSaveRoadCase& c, std::ostream* out)
{
    *out << c.Name;
}

class DocumentLimitsEverySave : public DocumentLimits,
                                public ::testing::WithParamInterface<TSaveRoadCase>
{
};

TEST_P(DocumentLimitsEverySave, WritesNothingForATextTooLong)
{
    const TSaveRoadCase& c = GetParam();
    const std::string name = Directory.File("document.txt");
    const std::string newName = Directory.File("new name.txt");
    const std::string old = LinesOf(200);
    WriteFileBytes(name, old);
    ASSERT_EQ(Window().LoadFile(name, true), TLoadOutcome::Loaded);
    Type("typed");
    ASSERT_TRUE(Window().IsModified());
    const std::string target = c.NewName ? newName : name;

    // The control now holds more than it says it can: whatever it would give is not the text.
    const TTextLimitFor limit(100);
    TMessageBoxSeen seen;
    AnswerMessageBox(seen);
    c.Save(Window(), target);
    ProcessPendingEvents();

    EXPECT_EQ(seen.Caption, "Save File");
    EXPECT_EQ(seen.Text,
              "Error saving file: " + target + " The text is too long for the editing control");
    EXPECT_EQ(ReadFileBytes(name), old) << "the file is left as it was";
    EXPECT_FALSE(std::filesystem::exists(newName));
    EXPECT_TRUE(Window().IsModified());
    EXPECT_EQ(Window().FileName, name);
    EXPECT_NE(Panel(0).rfind("Saved: ", 0), 0u) << Panel(0);
    for (const auto& entry : std::filesystem::directory_iterator(Directory.Path()))
        EXPECT_EQ(entry.path().filename(), "document.txt") << "nothing else is made";
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentLimitsEverySave,
    ::testing::Values(
        TSaveRoadCase{"TheF2Key",
                      [](TMainForm& window, const std::string&)
                      { SendKey(window.Editor, "F2"); },
                      false},
        TSaveRoadCase{"FileSave",
                      [](TMainForm& window, const std::string&)
                      { window.FileSaveMI->Click(); },
                      false},
        TSaveRoadCase{"FileSaveAs",
                      [](TMainForm& window, const std::string& target)
                      {
                          AnswerFileDialog(target);
                          window.FileSaveAsMI->Click();
                      },
                      true},
        TSaveRoadCase{"TheQuestionAtTheClose",
                      [](TMainForm& window, const std::string&)
                      {
                          PressButtonWhenShown("SaveQueryForm", "SaveButton");
                          bool canClose = true;
                          window.MainFormOnCloseQuery(&window, canClose);
                          EXPECT_FALSE(canClose) << "a failed save keeps the program running";
                      },
                      false},
        TSaveRoadCase{"AutomaticSave",
                      [](TMainForm& window, const std::string&)
                      {
                          window.AutosaveType = AutosaveChangesType;
                          window.AutosaveChanges = 0;
                          window.Editor->SetFocus();
                          // An edit that does not grow the text: one that would is refused
                          // by a control already past its limit.
                          SendKey(window.Editor, "Backspace");
                      },
                      false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DocumentLimits, ATextThatFitsAgainSaves)
{
    const std::string name = Directory.File("fits.txt");
    WriteFileBytes(name, "short\n");
    ASSERT_EQ(Window().LoadFile(name, true), TLoadOutcome::Loaded);
    Type("x");
    const TTextLimitFor limit(7);
    EXPECT_TRUE(Window().SaveFile()) << "seven bytes fit a limit of seven";
    EXPECT_EQ(ReadFileBytes(name), "xshort\n");
}

// What is not a regular file is refused at once, without waiting for a writer and without
// being read: each kind with what it is.
struct TNotRegularCase
{
    const char* Name;
    // Makes the thing at path (inside the test directory), or names one that exists.
    std::function<std::string(const std::string& path)> Make;
    const char* Reason;
};

void PrintTo(const TNotRegularCase& c, std::ostream* out)
{
    *out << c.Name;
}

class DocumentLimitsNotRegular : public DocumentLimits,
                                 public ::testing::WithParamInterface<TNotRegularCase>
{
};

TEST_P(DocumentLimitsNotRegular, IsRefusedWithoutWaiting)
{
    const TNotRegularCase& c = GetParam();
    const std::string name = c.Make(Directory.File("thing"));
    ASSERT_FALSE(name.empty()) << "could not make it";
    TMessageBoxSeen seen;
    AnswerMessageBox(seen);

    EXPECT_EQ(Window().LoadFile(name, true), TLoadOutcome::NotLoaded);
    ProcessPendingEvents();

    EXPECT_EQ(seen.Caption, "Open File");
    EXPECT_EQ(seen.Text, "Error opening file: " + name + " " + c.Reason);
    ExpectUntitledEmptyDocument();
}

TEST_P(DocumentLimitsNotRegular, IsNotSavedInto)
{
    const TNotRegularCase& c = GetParam();
    const std::string name = c.Make(Directory.File("thing"));
    ASSERT_FALSE(name.empty()) << "could not make it";
    ExpectSaveRefused(name, c.Reason);
}

std::string MakePipe(const std::string& path)
{
    return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocumentLimitsNotRegular,
    ::testing::Values(
        TNotRegularCase{"ANamedPipeWithoutAWriter", MakePipe, "Is a named pipe"},
        TNotRegularCase{"ALinkToANamedPipe",
                        [](const std::string& path)
                        {
                            const std::string pipe = path + ".pipe";
                            return MakePipe(pipe).empty() ||
                                           symlink(pipe.c_str(), path.c_str()) != 0
                                       ? std::string()
                                       : path;
                        },
                        "Is a named pipe"},
        TNotRegularCase{"ADeviceWithoutEnd", [](const std::string&) { return "/dev/zero"; },
                        "Is a device"},
        TNotRegularCase{"TheNullDevice", [](const std::string&) { return "/dev/null"; },
                        "Is a device"},
        TNotRegularCase{"ADirectory",
                        [](const std::string& path)
                        { return mkdir(path.c_str(), 0755) == 0 ? path : std::string(); },
                        "Is a directory"},
        TNotRegularCase{"ASocket",
                        [](const std::string& path)
                        {
                            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                            sockaddr_un address{};
                            address.sun_family = AF_UNIX;
                            if (fd < 0 || path.size() >= sizeof address.sun_path)
                                return std::string();
                            std::strcpy(address.sun_path, path.c_str());
                            const bool made =
                                bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                            close(fd);
                            return made ? path : std::string();
                        },
                        "Is a socket"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DocumentLimits, APipeWithAReaderIsNotSavedInto)
{
    // A reader that never reads: a text larger than the pipe holds would stop the save for
    // ever, a smaller one would vanish into the pipe as though it had been saved.
    const std::string name = Directory.File("pipe");
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    const int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ExpectSaveRefused(name, "Is a named pipe");
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing was written into the pipe";
    close(reader);
}

TEST_F(DocumentLimits, AFileThatReportsNoSizeIsReadToItsEnd)
{
    // Files under /proc report a size of 0 and have a text all the same.
    const std::string name = "/proc/self/status";
    struct stat info;
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    ASSERT_EQ(info.st_size, 0) << "the case needs a file that reports no size";

    EXPECT_EQ(Window().LoadFile(name, true), TLoadOutcome::Loaded);
    ProcessPendingEvents();

    EXPECT_EQ(Text().rfind("Name:", 0), 0u) << Text().substr(0, 80);
    EXPECT_NE(Text().find("\nPid:"), std::string::npos);
    EXPECT_EQ(Panel(0), "Opened: " + name);
}

TEST_F(DocumentLimits, AFileThatReportsNoSizeIsStillRefusedWhenTooLong)
{
    const TTextLimitFor limit(64);
    const std::string name = "/proc/self/status";
    TMessageBoxSeen seen;
    AnswerMessageBox(seen);
    EXPECT_EQ(Window().LoadFile(name, true), TLoadOutcome::NotLoaded);
    ProcessPendingEvents();
    EXPECT_EQ(seen.Text, "Error opening file: " + name + TooLong);
    ExpectUntitledEmptyDocument();
}
