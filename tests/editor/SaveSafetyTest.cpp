// Saving never damages the file: a failed save leaves the old bytes and the document
// modified; a good one keeps the file what it was (mode, owner, links).

#include "DocumentTestSupport.h"
#include "MainFormFixture.h"

#include "LargeFileWarningFormUnit.h"
#include "RunInChild.h"
#include "SaveQueryFormUnit.h"
#include "TDocumentFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <ostream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct stat StatOf(const std::string& name)
{
    struct stat info = {};
    EXPECT_EQ(lstat(name.c_str(), &info), 0) << name;
    return info;
}

// What a save run in a child process saw.
struct TChildSave
{
    // The child's exit code (RunInChild's); 0 when the save ran.
    int ExitCode = -1;
    bool Saved = false;
    bool StillModified = false;
    std::string Message;
};

// Runs SaveToFile(name) in a child process, as user, after prepare (which runs in the
// child first, with the document already modified), answering any box with OK.
TChildSave SaveInChild(TChildUser user, const std::string& name,
                       const std::function<void()>& prepare = {})
{
    int report[2];
    if (pipe(report) != 0)
        return {};
    TChildSave result;
    ReadyForFork();
    result.ExitCode = RunInChild(user,
                                 [&]
                                 {
                                     // A child that hangs ends itself rather than the run.
                                     alarm(60);
                                     close(report[0]);
                                     if (prepare)
                                         prepare();
                                     TMessageBoxSeen seen;
                                     AnswerMessageBox(seen);
                                     const bool saved = MainForm->SaveToFile(name);
                                     const std::string line =
                                         std::string(saved ? "1" : "0") +
                                         (MainForm->IsModified() ? "1" : "0") + seen.Text;
                                     return write(report[1], line.data(), line.size()) ==
                                                    static_cast<ssize_t>(line.size())
                                                ? 0
                                                : 1;
                                 });
    close(report[1]);
    std::string line(65536, '\0');
    const ssize_t n = read(report[0], line.data(), line.size());
    close(report[0]);
    line.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (line.size() >= 2)
    {
        result.Saved = line[0] == '1';
        result.StillModified = line[1] == '1';
        result.Message = line.substr(2);
    }
    return result;
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}
} // namespace

class SaveSafety : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ASSERT_NE(SaveQueryForm, nullptr) << "made at start-up";
        ASSERT_NE(LargeFileWarningForm, nullptr) << "made at start-up";
        // Everyone may pass through the directory, so that an unprivileged child reaches
        // the files the test makes for it.
        ASSERT_EQ(chmod(Directory.Path().c_str(), 0755), 0);
    }

    void TearDown() override
    {
        MainFormFixture::TearDown();
        ReactivateMainWindow();
    }

    // A document with this text, modified, as after typing.
    void ModifiedText(const std::string& bytes)
    {
        PutText(bytes);
        Window().SetModified(true);
    }

    TTemporaryDirectory Directory;
};

TEST_F(SaveSafety, AFullFileSystemReportsTheErrorAndLeavesTheOldFile)
{
    const std::string name = Directory.File("full.txt");
    const std::string old = "the old text, short\n";
    WriteFileBytes(name, old);
    ModifiedText(std::string(64 * 1024, 'n'));

    // A file-size limit makes every write past it fail as a full disk does; the program must
    // survive the signal that comes with it.
    const TChildSave child = SaveInChild(TChildUser::Same, name,
                                         []
                                         {
                                             rlimit limit{};
                                             getrlimit(RLIMIT_FSIZE, &limit);
                                             limit.rlim_cur = 4096;
                                             setrlimit(RLIMIT_FSIZE, &limit);
                                         });

    ASSERT_EQ(child.ExitCode, 0) << "the child ended with " << child.ExitCode;
    EXPECT_FALSE(child.Saved);
    EXPECT_TRUE(child.StillModified);
    EXPECT_EQ(child.Message, "Error saving file: " + name + " File too large");
    EXPECT_EQ(ReadFileBytes(name), old);
    for (const auto& entry : std::filesystem::directory_iterator(Directory.Path()))
        EXPECT_EQ(entry.path().filename(), "full.txt") << "no temporary file left behind";
}

TEST_F(SaveSafety, AFullFileSystemWhileCreatingAFileLeavesNoFile)
{
    const std::string name = Directory.File("created.txt");
    ModifiedText(std::string(64 * 1024, 'n'));
    const TChildSave child = SaveInChild(TChildUser::Same, name,
                                         []
                                         {
                                             rlimit limit{};
                                             getrlimit(RLIMIT_FSIZE, &limit);
                                             limit.rlim_cur = 4096;
                                             setrlimit(RLIMIT_FSIZE, &limit);
                                         });
    ASSERT_EQ(child.ExitCode, 0);
    EXPECT_FALSE(child.Saved);
    EXPECT_EQ(child.Message, "Error saving file: " + name + " File too large");
    EXPECT_NE(access(name.c_str(), F_OK), 0) << "the half-made file is gone again";
}

TEST_F(SaveSafety, AFileAnotherProcessHoldsLockedIsInUseAndUntouched)
{
    const std::string name = Directory.File("locked.txt");
    WriteFileBytes(name, "locked text");
    ModifiedText("new text");

    std::optional<TLockHolder> holder(std::in_place, name);
    ASSERT_TRUE(holder->Locked()) << "the other process could not lock the file";

    TMessageBoxSeen seen;
    AnswerMessageBox(seen);
    EXPECT_FALSE(Window().SaveToFile(name));

    holder.reset();
    EXPECT_EQ(seen.Caption, "Save File");
    EXPECT_EQ(seen.Text, "File in use by another program: " + name);
    EXPECT_EQ(ReadFileBytes(name), "locked text");
    EXPECT_TRUE(Window().IsModified());
}

// Files the user may not write, each with its box.
struct TDeniedCase
{
    const char* Name;
    mode_t Mode;
    const char* Text;
};

// Tests are listed by the case's name.
void PrintTo(const TDeniedCase& c, std::ostream* out)
{
    *out << c.Name;
}

class SaveSafetyDenied : public SaveSafety, public ::testing::WithParamInterface<TDeniedCase>
{
};

TEST_P(SaveSafetyDenied, ReportTheirClassAndLeaveTheFile)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to hand the save to an unprivileged user";
    const TDeniedCase& c = GetParam();
    const std::string name = Directory.File("denied.txt");
    WriteFileBytes(name, "protected");
    ASSERT_EQ(chmod(name.c_str(), c.Mode), 0);
    ModifiedText("changed");

    const TChildSave child = SaveInChild(TChildUser::Unprivileged, name);

    ASSERT_EQ(child.ExitCode, 0) << "the child could not run as an unprivileged user";
    EXPECT_FALSE(child.Saved);
    EXPECT_TRUE(child.StillModified);
    EXPECT_EQ(child.Message, c.Text + name);
    EXPECT_EQ(ReadFileBytes(name), "protected");
    EXPECT_EQ(StatOf(name).st_mode & 07777, c.Mode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveSafetyDenied,
    ::testing::Values(
        TDeniedCase{"AReadOnlyFile", 0444, "Cannot save to read-only file: "},
        TDeniedCase{"AFileOfAnotherUser", 0644, "Access denied saving file: "}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SaveSafety, AFileInADirectoryTheUserCannotWriteIsWrittenInPlace)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to hand the save to an unprivileged user";
    const std::string name = Directory.File("shared.txt");
    WriteFileBytes(name, "a longer old text that the new one is shorter than");
    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
    const ino_t inode = StatOf(name).st_ino;
    ModifiedText("new");
    // The copy that guards the rewrite goes to the user's cache directory.
    const std::string cache = Directory.File("cache");
    ASSERT_EQ(mkdir(cache.c_str(), 0777), 0);
    ASSERT_EQ(chmod(cache.c_str(), 0777), 0);

    const TChildSave child = SaveInChild(TChildUser::Unprivileged, name,
                                         [&] { setenv("XDG_CACHE_HOME", cache.c_str(), 1); });

    ASSERT_EQ(child.ExitCode, 0) << "the child could not run as an unprivileged user";
    EXPECT_TRUE(child.Saved) << child.Message;
    EXPECT_FALSE(child.StillModified);
    EXPECT_EQ(ReadFileBytes(name), "new");
    EXPECT_TRUE(std::filesystem::is_empty(cache + "/qe")) << "the copy is gone again";
    EXPECT_EQ(StatOf(name).st_ino, inode) << "the same file, rewritten";
    EXPECT_EQ(StatOf(name).st_mode & 07777, 0666u);
}

TEST_F(SaveSafety, AnInPlaceWriteWithNowhereForItsCopyIsRefused)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to hand the save to an unprivileged user";
    // Neither the file's directory nor the user's cache or runtime directory takes a file:
    // an overwrite without a whole copy could leave nothing whole, so nothing is written.
    const std::string name = Directory.File("shared.txt");
    const std::string old = "the old text, kept whole";
    WriteFileBytes(name, old);
    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
    ModifiedText("new");

    const TChildSave child = SaveInChild(TChildUser::Unprivileged, name,
                                         [&]
                                         {
                                             setenv("XDG_CACHE_HOME", "/proc/no-cache", 1);
                                             setenv("XDG_RUNTIME_DIR", "/proc/no-runtime", 1);
                                         });

    ASSERT_EQ(child.ExitCode, 0) << "the child could not run as an unprivileged user";
    EXPECT_FALSE(child.Saved);
    EXPECT_TRUE(child.StillModified);
    EXPECT_EQ(child.Message.rfind("Error saving file: " + name + " ", 0), 0u) << child.Message;
    EXPECT_EQ(ReadFileBytes(name), old);
}

TEST_F(SaveSafety, ASymbolicLinkIsFollowedAndItsTargetReplaced)
{
    const std::string target = Directory.File("target.txt");
    const std::string link = Directory.File("link.txt");
    WriteFileBytes(target, "target");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink("target.txt", link.c_str()), 0);
    ModifiedText("through the link");

    ASSERT_TRUE(Window().SaveToFile(link));

    EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode)) << "the link stays a link";
    EXPECT_EQ(ReadFileBytes(target), "through the link");
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
}

TEST_F(SaveSafety, AFileWithSeveralHardLinksKeepsThemAll)
{
    const std::string first = Directory.File("first.txt");
    const std::string second = Directory.File("second.txt");
    WriteFileBytes(first, "shared by two names, longer than the new text");
    ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
    const ino_t inode = StatOf(first).st_ino;
    ModifiedText("one text");

    ASSERT_TRUE(Window().SaveToFile(first));

    EXPECT_EQ(ReadFileBytes(first), "one text");
    EXPECT_EQ(ReadFileBytes(second), "one text");
    EXPECT_EQ(StatOf(first).st_ino, inode);
    EXPECT_EQ(StatOf(first).st_nlink, 2u);
    EXPECT_FALSE(Window().IsModified());
}

TEST_F(SaveSafety, PermissionBitsAreKeptByTheReplacement)
{
    for (const mode_t mode : {mode_t(0640), mode_t(0755), mode_t(0600), mode_t(0444)})
    {
        const std::string name = Directory.File("mode.txt");
        WriteFileBytes(name, "old");
        ASSERT_EQ(chmod(name.c_str(), mode), 0);
        const ino_t inode = StatOf(name).st_ino;
        ModifiedText("new");
        if (!RunningAsRoot() && (mode & 0200) == 0)
            continue;

        ASSERT_TRUE(Window().SaveToFile(name)) << std::oct << mode;

        EXPECT_EQ(ReadFileBytes(name), "new");
        EXPECT_EQ(StatOf(name).st_mode & 07777, mode) << std::oct << mode;
        EXPECT_NE(StatOf(name).st_ino, inode) << "a new file renamed over the old one";
        std::remove(name.c_str());
    }
}

TEST_F(SaveSafety, OwnerAndGroupAreKeptWhenRootSaves)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "only root may save a file that another user owns as that user's";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user nobody";
    const std::string name = Directory.File("owned.txt");
    WriteFileBytes(name, "owned by nobody");
    ASSERT_EQ(chown(name.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(name.c_str(), 0640), 0);
    ModifiedText("saved by root");

    ASSERT_TRUE(Window().SaveToFile(name));

    const struct stat after = StatOf(name);
    EXPECT_EQ(after.st_uid, nobody->pw_uid);
    EXPECT_EQ(after.st_gid, nobody->pw_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(name), "saved by root");
}

TEST_F(SaveSafety, AFileOfAnotherOwnerThatTheUserMayWriteKeepsItsOwner)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to hand the save to an unprivileged user";
    // A group-writable file in a directory the user may write: a replacement would become
    // the user's own file, so it is rewritten in place instead.
    const std::string directory = Directory.File("open");
    ASSERT_EQ(mkdir(directory.c_str(), 0777), 0);
    ASSERT_EQ(chmod(directory.c_str(), 0777), 0);
    const std::string name = directory + "/rootfile.txt";
    WriteFileBytes(name, "root's text");
    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
    const ino_t inode = StatOf(name).st_ino;
    ModifiedText("nobody's text");

    const TChildSave child = SaveInChild(TChildUser::Unprivileged, name);

    ASSERT_EQ(child.ExitCode, 0);
    EXPECT_TRUE(child.Saved) << child.Message;
    EXPECT_EQ(ReadFileBytes(name), "nobody's text");
    EXPECT_EQ(StatOf(name).st_uid, 0u);
    EXPECT_EQ(StatOf(name).st_ino, inode);
}

// A save killed (SIGKILL) at one of its steps: whatever the step, the file is left whole
// (old or new), or damaged beside a whole copy of the new text; nothing else is left, but
// for the hidden new file of a save killed before it was named on a file system without
// unnamed files.

namespace
{
TSaveStep KillStep = TSaveStep::NewFilePiece;
int KillAt = 0;
int StepsSeen = 0;

void KillAtTheChosenStep(TSaveStep step)
{
    if (step == KillStep && ++StepsSeen == KillAt)
        raise(SIGKILL);
}

enum class TLayout
{
    // A file of its own in a directory the user may write: replaced by rename.
    Plain,
    // A file with a second name: rewritten in place, its copy beside it.
    HardLinks,
    // A file the user may write in a directory the user may not: rewritten in place, its
    // copy in the user's cache directory.
    LockedDirectory,
    // Another's file that the user may write, in a directory the user may write: a new file
    // could not keep its owner, so it is rewritten in place, its copy beside it.
    OtherOwner
};

enum class TLeft
{
    OldFile,
    OldFileAndCopy,
    DamagedFileAndCopy,
    NewFileAndCopy,
    NewFile
};

struct TKillCase
{
    const char* Name;
    TLayout Layout;
    // KillAt 0: the save runs to its end.
    TSaveStep Step;
    int KillAt;
    TLeft Left;
};

void PrintTo(const TKillCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Lines of one letter, size bytes in all.
std::string LinesOfLetter(char letter, size_t size)
{
    std::string line(63, letter);
    line += '\n';
    std::string text;
    text.reserve(size);
    while (text.size() + line.size() <= size)
        text += line;
    text.resize(size, letter);
    return text;
}

bool UnnamedFilesWork(const std::string& directory)
{
    const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
} // namespace

class SaveSafetyKilled : public SaveSafety, public ::testing::WithParamInterface<TKillCase>
{
};

TEST_P(SaveSafetyKilled, LeavesOneWholeText)
{
    const TKillCase& c = GetParam();
    const bool unprivileged =
        c.Layout == TLayout::LockedDirectory || c.Layout == TLayout::OtherOwner;
    if (unprivileged && !RunningAsRoot())
        GTEST_SKIP() << "needs root to hand the save to an unprivileged user";
    if (c.Layout == TLayout::HardLinks && !HardLinksWork(Directory.Path()))
        GTEST_SKIP() << "the file system has no hard links";
    // Without them the new file has a hidden name from the start, which a crash before the
    // rename leaves behind.
    const bool unnamedFiles = UnnamedFilesWork(Directory.Path());
    // Five megabytes: five pieces of the write, so that a kill can fall between them.
    const size_t size = 5u << 20;
    const std::string old = LinesOfLetter('o', size);
    const std::string fresh = LinesOfLetter('n', size);

    const std::string folder = c.Layout == TLayout::LockedDirectory ? Directory.File("locked")
                               : c.Layout == TLayout::OtherOwner    ? Directory.File("open")
                                                                    : Directory.Path();
    if (c.Layout == TLayout::LockedDirectory)
    {
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    if (c.Layout == TLayout::OtherOwner)
    {
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    }
    const std::string cache = Directory.File("cache");
    ASSERT_EQ(mkdir(cache.c_str(), 0777), 0);
    ASSERT_EQ(chmod(cache.c_str(), 0777), 0);
    const std::string name = folder + "/document.txt";
    const std::string second = folder + "/second name.txt";
    WriteFileBytes(name, old);
    ASSERT_EQ(chmod(name.c_str(), 0666), 0);
    if (c.Layout == TLayout::HardLinks)
    {
        ASSERT_EQ(link(name.c_str(), second.c_str()), 0);
    }
    ModifiedText(fresh);

    const TChildSave child =
        SaveInChild(unprivileged ? TChildUser::Unprivileged : TChildUser::Same, name,
                    [&]
                    {
                        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
                        KillStep = c.Step;
                        KillAt = c.KillAt;
                        StepsSeen = 0;
                        SetSaveStepObserver(KillAtTheChosenStep);
                    });
    if (c.KillAt > 0)
        ASSERT_EQ(child.ExitCode, 128 + SIGKILL) << "the save was to be killed";
    else
    {
        ASSERT_EQ(child.ExitCode, 0);
        EXPECT_TRUE(child.Saved) << child.Message;
    }

    const std::string left = ReadFileBytes(name);
    const bool damaged = c.Left == TLeft::DamagedFileAndCopy;
    const bool newText = c.Left == TLeft::NewFile || c.Left == TLeft::NewFileAndCopy;
    if (damaged)
    {
        EXPECT_EQ(left.size(), size);
        EXPECT_EQ(left.front(), 'n') << "the start overwritten";
        EXPECT_EQ(left[left.size() - 2], 'o') << "the old rest";
    }
    else
        EXPECT_TRUE(left == (newText ? fresh : old)) << "the whole " << (newText ? "new" : "old")
                                                     << " text, " << left.size() << " bytes";
    if (c.Layout == TLayout::HardLinks)
    {
        EXPECT_EQ(StatOf(second).st_ino, StatOf(name).st_ino) << "still one file";
    }
    if (c.Layout == TLayout::OtherOwner)
    {
        EXPECT_EQ(StatOf(name).st_uid, 0u) << "still root's file";
    }

    // The copy, where one is to be left, and nothing else.
    const bool copyLeft = c.Left == TLeft::OldFileAndCopy || damaged ||
                          c.Left == TLeft::NewFileAndCopy;
    const std::string copyPlace = c.Layout == TLayout::LockedDirectory ? cache + "/qe" : folder;
    // Killed while the new file (or the copy) was written or once it was flushed: before it
    // had a name of its own.
    const bool beforeItsName =
        c.KillAt > 0 && (c.Step == TSaveStep::NewFilePiece || c.Step == TSaveStep::NewFileFlushed);
    const std::string hiddenPrefix = ".document.txt.";
    int copies = 0;
    int hidden = 0;
    for (const std::string& place : {folder, cache + "/qe"})
    {
        if (!std::filesystem::exists(place))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(place))
        {
            const std::string file = entry.path().filename();
            if (entry.path() == name || entry.path() == second || entry.path() == cache ||
                file == "locked")
                continue;
            if (!unnamedFiles && beforeItsName && file.rfind(hiddenPrefix, 0) == 0 &&
                file.size() == hiddenPrefix.size() + 6)
            {
                // Left by the crash where only named files can be made; it holds no more
                // than the start of the new text, and the file is whole beside it.
                EXPECT_EQ(place, c.Layout == TLayout::Plain ? folder : copyPlace);
                const std::string part = ReadFileBytes(entry.path());
                EXPECT_TRUE(fresh.compare(0, part.size(), part) == 0)
                    << "a part of the new text, " << part.size() << " bytes";
                ++hidden;
                continue;
            }
            EXPECT_EQ(file, "document.txt.qe-new-copy") << "nothing but the copy is left";
            EXPECT_EQ(place, copyPlace);
            EXPECT_TRUE(ReadFileBytes(entry.path()) == fresh) << "the copy holds the new text";
            EXPECT_EQ(StatOf(entry.path()).st_mode & 0077, 0u) << "for the user's eyes only";
            ++copies;
        }
    }
    EXPECT_EQ(copies, copyLeft ? 1 : 0);
    EXPECT_LE(hidden, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveSafetyKilled,
    ::testing::Values(
        TKillCase{"RenameWhileTheNewFileIsWritten", TLayout::Plain, TSaveStep::NewFilePiece, 2,
                  TLeft::OldFile},
        TKillCase{"RenameOnceTheNewFileIsFlushed", TLayout::Plain, TSaveStep::NewFileFlushed, 1,
                  TLeft::OldFile},
        TKillCase{"RenameToTheEnd", TLayout::Plain, TSaveStep::NewFilePiece, 0, TLeft::NewFile},
        TKillCase{"InPlaceWhileTheCopyIsWritten", TLayout::HardLinks, TSaveStep::NewFilePiece, 3,
                  TLeft::OldFile},
        TKillCase{"InPlaceOnceTheCopyIsNamed", TLayout::HardLinks, TSaveStep::CopyNamed, 1,
                  TLeft::OldFileAndCopy},
        TKillCase{"InPlaceWhileTheFileIsOverwritten", TLayout::HardLinks,
                  TSaveStep::InPlacePiece, 2, TLeft::DamagedFileAndCopy},
        TKillCase{"InPlaceOnceTheFileIsFlushed", TLayout::HardLinks, TSaveStep::InPlaceFlushed,
                  1, TLeft::NewFileAndCopy},
        TKillCase{"InPlaceToTheEnd", TLayout::HardLinks, TSaveStep::NewFilePiece, 0,
                  TLeft::NewFile},
        TKillCase{"LockedDirectoryWhileTheFileIsOverwritten", TLayout::LockedDirectory,
                  TSaveStep::InPlacePiece, 4, TLeft::DamagedFileAndCopy},
        TKillCase{"LockedDirectoryToTheEnd", TLayout::LockedDirectory, TSaveStep::NewFilePiece,
                  0, TLeft::NewFile},
        TKillCase{"OtherOwnerWhileTheCopyIsWritten", TLayout::OtherOwner,
                  TSaveStep::NewFilePiece, 2, TLeft::OldFile},
        TKillCase{"OtherOwnerOnceTheCopyIsFlushed", TLayout::OtherOwner,
                  TSaveStep::NewFileFlushed, 1, TLeft::OldFile},
        TKillCase{"OtherOwnerOnceTheCopyIsNamed", TLayout::OtherOwner, TSaveStep::CopyNamed, 1,
                  TLeft::OldFileAndCopy},
        TKillCase{"OtherOwnerWhileTheFileIsOverwritten", TLayout::OtherOwner,
                  TSaveStep::InPlacePiece, 3, TLeft::DamagedFileAndCopy},
        TKillCase{"OtherOwnerToTheEnd", TLayout::OtherOwner, TSaveStep::NewFilePiece, 0,
                  TLeft::NewFile}),
    [](const auto& info) { return std::string(info.param.Name); });
