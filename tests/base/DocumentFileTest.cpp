// Document files read and written whole: the error classes, the locks, and a replacement
// that keeps the file what it was.

#include "RunInChild.h"
#include "TDocumentFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace
{
// Uses lstat, so a symbolic link is described itself and not its target. If the call fails, the
// test fails and the zeroed structure is returned.
struct stat StatOf(const std::string& name)
{
    struct stat info = {};
    EXPECT_EQ(lstat(name.c_str(), &info), 0) << name;
    return info;
}

#if defined(__x86_64__)
// The value a filter compares with the architecture of each call. With 0 the two helpers below
// return false and their tests are skipped.
constexpr unsigned NativeAudit = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned NativeAudit = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned NativeAudit = 0;
#endif

// From now on, in this process, every write() of exactly count bytes takes nothing and
// reports no error, as a misbehaving file system may. False where the system cannot filter
// system calls.
bool WritesOfThisSizeTakeNothing(unsigned count)
{
    if (NativeAudit == 0)
        return false;
    // Jump distances count from the next instruction. A call of another architecture is allowed at
    // once, as its call numbers mean something else. For any call but write the jump of 5 lands on
    // the last line, which allows it. The count is a 64-bit argument but a load takes 32 bits, so
    // the low half is compared with count and the high half with 0; a mismatch in either also
    // jumps to the last line. When adding a line, adjust the jumps that cross it.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NativeAudit, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, count, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2]) + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),
        // "Fails" with error 0: the call returns 0 without running.
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    // Without the no-new-privileges flag an ordinary user may not install a filter. A filter
    // cannot be taken off again, so call this in a child process.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// From now on, in this thread, fsync() of a directory fails with EIO, as on a failing disk;
// every other fsync() runs as usual. A thread started here answers for the kernel. False
// where the system cannot hand system calls to a thread.
bool DirectoryFlushesFail()
{
    if (NativeAudit == 0)
        return false;
    // Hands over every fsync, since a filter sees the descriptor's number but not what it refers
    // to. The thread below finds that out with fstat.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NativeAudit, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    // Carries the listener's descriptor number to the thread. The number is enough, as threads of
    // one process share their descriptors.
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    // Started before the filter, so that its own calls are not filtered. It shares the
    // descriptors, so it can look at the one given and flush it itself.
    std::thread(
        [in = channel[0]]
        {
            int listener = -1;
            // Blocks until the filter has been tried; -1 says there is none, and the thread ends.
            if (read(in, &listener, sizeof listener) != sizeof listener || listener < 0)
                return;
            for (;;)
            {
                // Zeroed anew for each round, because the kernel refuses a request structure that
                // is not.
                seccomp_notif request = {};
                if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0)
                {
                    // A signal only interrupts the wait; any other error ends the thread.
                    if (errno == EINTR)
                        continue;
                    return;
                }
                seccomp_notif_resp response = {};
                // The id ties the answer to the call that is waiting. With val and error left at 0
                // that fsync returns success.
                response.id = request.id;
                const int fd = static_cast<int>(request.data.args[0]);
                struct stat info;
                // Errors go back as negative errno values. For anything but a directory the flush
                // is really done, and its own error is passed on.
                if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
                    response.error = -EIO;
                else if (fsync(fd) != 0)
                    response.error = -errno;
                // The thread that called fsync stays stopped until this answer arrives.
                ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
            }
        })
        .detach();
    int listener = -1;
    // The raw system call is used because it can return a listener, which prctl cannot. The filter
    // covers the calling thread, so the writer under test must run on that one.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
        listener = static_cast<int>(syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER,
                                            SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
    // Sent even when it is -1, or the thread would wait on the pipe for ever.
    const bool sent = write(channel[1], &listener, sizeof listener) == sizeof listener;
    return sent && listener >= 0;
}
} // namespace

TEST(TFileError, ErrnoValuesFallIntoTheirClasses)
{
    struct TCase
    {
        int Code;
        TFileErrorKind Kind;
    };
    // EACCES, EPERM and EROFS share one class. A code without a class of its own, such as ENOSPC,
    // becomes Other, and Code still tells which it was.
    for (const TCase& c : {TCase{0, TFileErrorKind::None}, TCase{ENOENT, TFileErrorKind::NotFound},
                           TCase{EACCES, TFileErrorKind::AccessDenied},
                           TCase{EPERM, TFileErrorKind::AccessDenied},
                           TCase{EROFS, TFileErrorKind::AccessDenied},
                           TCase{ENOSPC, TFileErrorKind::Other},
                           TCase{EISDIR, TFileErrorKind::Other}})
    {
        const TFileError error = TFileError::FromErrno(c.Code);
        EXPECT_EQ(error.Kind, c.Kind) << c.Code;
        EXPECT_EQ(error.Code, c.Code);
    }
    EXPECT_EQ(TFileError::FromErrno(ENOSPC).Text, "No space left on device");
}

TEST(TDocumentReader, ReadsTheWholeFileAndTellsItsSize)
{
    TTemporaryDirectory directory;
    const std::string name = directory.File("a.txt");
    // The length is given because the literal holds a null byte, where the text would otherwise
    // end: 6 bytes for the line, 3 for nul, the null, 4 for byte, 0xFF and the line feed make 16.
    const std::string bytes("line\r\nnul\0byte\xff\n", 16);
    WriteFileBytes(name, bytes);
    TDocumentReader reader;
    ASSERT_FALSE(reader.Open(name).Failed());
    std::uint64_t size = 0;
    ASSERT_FALSE(reader.QuerySize(size).Failed());
    EXPECT_EQ(size, bytes.size());
    TByteBlock data;
    ASSERT_FALSE(reader.Read(size, data).Failed());
    EXPECT_EQ(data.View(), bytes);
    // The block is the file's size exactly: it becomes the text as it stands.
    EXPECT_EQ(data.Capacity(), bytes.size());
}

TEST(TDocumentReader, ReadsToTheEndAndRefusesMoreThanTheLimit)
{
    // A file larger than the read steps, one that grows after its size was taken, and one
    // whose size is not told (under /proc).
    TTemporaryDirectory directory;
    const std::string name = directory.File("a.txt");
    // 3 MiB, with a different last byte so that a lost or misplaced tail shows.
    std::string bytes(3 << 20, 'x');
    bytes[bytes.size() - 1] = 'z';
    WriteFileBytes(name, bytes);
    struct TCase
    {
        std::uint64_t Limit;
        bool Read;
    };
    // The limit is inclusive: a file of exactly that size is read, and one byte more than the
    // limit is refused.
    for (const TCase& c : {TCase{bytes.size(), true}, TCase{bytes.size() + 1, true},
                           TCase{bytes.size() - 1, false}, TCase{0, false}})
    {
        TDocumentReader reader;
        ASSERT_FALSE(reader.Open(name).Failed());
        // The block starts with old bytes in it. A refused read must leave it empty, so that no
        // caller takes stale content for the file's.
        TByteBlock data(3);
        std::memcpy(data.Data(), "old", 3);
        data.SetSize(3);
        const TFileError error = reader.Read(c.Limit, data);
        EXPECT_EQ(error.Failed(), !c.Read) << c.Limit;
        EXPECT_EQ(data.View(), c.Read ? bytes : std::string()) << c.Limit;
        if (!c.Read)
            EXPECT_EQ(error.Text, "File too large");
    }

    TDocumentReader growing;
    ASSERT_FALSE(growing.Open(name).Failed());
    // Rewrites the same file under the open reader, four bytes longer. The limit of size plus 4
    // then just fits, so all of it must be read and not just the size at opening.
    WriteFileBytes(name, bytes + "more");
    TByteBlock data;
    EXPECT_FALSE(growing.Read(bytes.size() + 4, data).Failed());
    EXPECT_EQ(data.View(), bytes + "more");

    TDocumentReader proc;
    // A stat of this file gives size 0, so a reader that trusted the size would return nothing.
    ASSERT_FALSE(proc.Open("/proc/self/maps").Failed());
    EXPECT_FALSE(proc.Read(1 << 30, data).Failed());
    EXPECT_FALSE(data.View().empty());
}

TEST(TDocumentReader, MissingFileIsNotFoundButAMissingDirectoryIsOther)
{
    TTemporaryDirectory directory;
    TDocumentReader reader;
    EXPECT_EQ(reader.Open(directory.File("none.txt")).Kind, TFileErrorKind::NotFound);
    // Both cases give ENOENT, so Kind and not Code must be used to tell a missing file from a
    // missing directory.
    const TFileError error = reader.Open(directory.File("nodir/none.txt"));
    EXPECT_EQ(error.Kind, TFileErrorKind::Other);
    EXPECT_EQ(error.Code, ENOENT);
    EXPECT_EQ(error.Text, "No such file or directory");
}

TEST(TDocumentReader, AnExclusiveLockOfAnotherProcessMeansInUse)
{
    TTemporaryDirectory directory;
    const std::string name = directory.File("locked.txt");
    WriteFileBytes(name, "x");
    // The lock is taken by a descriptor of another open file description, as another
    // process's would be.
    const int other = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    TDocumentReader reader;
    // The open has to report the conflict at once; waiting for the lock would hang here, since
    // this same thread releases it below.
    EXPECT_EQ(reader.Open(name).Kind, TFileErrorKind::InUse);
    flock(other, LOCK_UN);
    ASSERT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
    EXPECT_FALSE(reader.Open(name).Failed()) << "readers share";
    close(other);
}

TEST(TDocumentWriter, AReaderHoldingTheFileMakesItInUse)
{
    TTemporaryDirectory directory;
    const std::string name = directory.File("read.txt");
    WriteFileBytes(name, "x");
    TDocumentReader reader;
    ASSERT_FALSE(reader.Open(name).Failed());
    TDocumentWriter writer;
    // The reader keeps its lock for as long as it is open, not just while it reads, so it must be
    // closed before the same file can be saved.
    EXPECT_EQ(writer.Open(name).Kind, TFileErrorKind::InUse);
    reader.Close();
    EXPECT_FALSE(writer.Open(name).Failed());
}

TEST(TDocumentWriter, ReplacesByRenameKeepingTheMode)
{
    TTemporaryDirectory directory;
    const std::string name = directory.File("w.txt");
    WriteFileBytes(name, "a much longer old content");
    // A mode that a newly created file would not get by default, so finding it afterwards shows
    // that it was carried over.
    ASSERT_EQ(chmod(name.c_str(), 0751), 0);
    // The inode number tells the two ways of saving apart: writing in place keeps it, while a
    // rename brings in a new file.
    const ino_t inode = StatOf(name).st_ino;
    TDocumentWriter writer;
    ASSERT_FALSE(writer.Open(name).Failed());
    EXPECT_EQ(ReadFileBytes(name), "a much longer old content") << "opening empties nothing";
    ASSERT_FALSE(writer.Replace("new").Failed());
    writer.Close();
    EXPECT_EQ(ReadFileBytes(name), "new");
    EXPECT_EQ(StatOf(name).st_mode & 07777, 0751u);
    EXPECT_NE(StatOf(name).st_ino, inode);
}

namespace
{
// "doc.txt" holding "old" in the directory, with a second name "link.txt" when asked for
// (a file with two names is written in place).
std::string OldDocument(const TTemporaryDirectory& directory, bool secondLink)
{
    const std::string name = directory.File("doc.txt");
    WriteFileBytes(name, "old");
    if (secondLink)
    {
        EXPECT_EQ(link(name.c_str(), directory.File("link.txt").c_str()), 0);
    }
    return name;
}

// Bytes that come in small pieces of uneven size, and give out at GiveOutAt when that is
// before their end.
class TPieceSource : public TTextSource
{
public:
    // Hands out at most 70001 bytes a call and nothing beyond giveOutAt, while Size() still
    // promises the full length. That gap is what the writer has to notice.
    TPieceSource(std::string bytes, size_t giveOutAt)
        : FBytes(std::move(bytes)), FGiveOutAt(giveOutAt)
    {
    }
    size_t Size() const override { return FBytes.size(); }
    void Restart() override
    {
        // Called at the start of each pass, the first included, so Passes counts how often the
        // text was gone through.
        FDone = 0;
        ++Passes;
    }
    size_t Next(char* buffer, size_t room) override
    {
        // With 100000 bytes, giving out at 75000 and ample room, the calls return 70001, then
        // 4999, then 0. A 0 before Size() bytes have come means that the source failed.
        size_t n = std::min({room, FBytes.size() - FDone, size_t(70001)});
        if (FDone + n > FGiveOutAt)
            n = FGiveOutAt > FDone ? FGiveOutAt - FDone : 0;
        std::memcpy(buffer, FBytes.data() + FDone, n);
        FDone += n;
        return n;
    }
    int Passes = 0;

private:
    std::string FBytes;
    size_t FGiveOutAt;
    size_t FDone = 0;
};

} // namespace

TEST(TDocumentWriter, BytesThatComeInPiecesAreWrittenWholeOrNotAtAll)
{
    // Larger than a write step, so that the text goes through several buffers.
    std::string text;
    // Numbered lines make each stretch of the 5 MiB different, so buffers written twice or in the
    // wrong order would show in the comparison.
    for (int i = 0; text.size() < (size_t(5) << 20); ++i)
        text += "line " + std::to_string(i) + "\r\n";
    struct TCase
    {
        const char* What;
        bool SecondLink; // the file is written in place, through a copy: two passes
        size_t GiveOutAt;
    };
    // A source that gives out at text.size() is complete; at half of it, it fails in the middle of
    // a pass.
    for (const TCase& c : {TCase{"by rename", false, text.size()},
                           TCase{"in place", true, text.size()},
                           TCase{"by rename, giving out", false, text.size() / 2},
                           TCase{"in place, giving out", true, text.size() / 2}})
    {
        TTemporaryDirectory directory;
        const std::string name = OldDocument(directory, c.SecondLink);
        TDocumentWriter writer;
        ASSERT_FALSE(writer.Open(name).Failed()) << c.What;
        TPieceSource source(text, c.GiveOutAt);
        const TFileError error = writer.Replace(source);
        writer.Close();
        const bool whole = c.GiveOutAt == text.size();
        EXPECT_EQ(error.Failed(), !whole) << c.What;
        // A source that ends too early is reported as EIO, although no system call failed.
        EXPECT_EQ(error.Code, whole ? 0 : EIO) << c.What;
        // The old text must survive even when writing in place, so the file may not be touched
        // before the copy is complete.
        EXPECT_EQ(ReadFileBytes(name), whole ? text : "old") << c.What;
        if (whole)
        {
            EXPECT_EQ(source.Passes, c.SecondLink ? 2 : 1) << c.What << ": the copy, then the file";
        }
        std::set<std::string> left;
        // Lists the directory itself, so a forgotten temporary file shows under whatever name it
        // has.
        for (const auto& entry : std::filesystem::directory_iterator(directory.Path()))
            left.insert(entry.path().filename());
        const std::set<std::string> expected =
            c.SecondLink ? std::set<std::string>{"doc.txt", "link.txt"}
                         : std::set<std::string>{"doc.txt"};
        EXPECT_EQ(left, expected) << c.What << ": nothing is left behind";
    }
}

TEST(TDocumentWriter, ExtendedAttributesGoWithTheReplacement)
{
    TTemporaryDirectory directory;
    const std::string name = directory.File("tagged.txt");
    WriteFileBytes(name, "old");
    // Set before the save. As the replacement is a new file, the attribute is there afterwards
    // only if the writer copied it.
    if (setxattr(name.c_str(), "user.qe.test", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the temporary directory's file system takes no user attributes";
    TDocumentWriter writer;
    ASSERT_FALSE(writer.Open(name).Failed());
    ASSERT_FALSE(writer.Replace("new").Failed());
    writer.Close();
    char value[16] = {};
    ASSERT_EQ(getxattr(name.c_str(), "user.qe.test", value, sizeof value), 4);
    EXPECT_EQ(std::string(value, 4), "kept");
    EXPECT_EQ(ReadFileBytes(name), "new");
}

TEST(TDocumentWriter, AFileOpenCreatedGoesAgainWhenNothingWasWritten)
{
    TTemporaryDirectory directory;
    const std::string name = directory.File("fresh.txt");
    {
        // The block ends the writer without a Replace, and its destructor must then remove the
        // empty file that Open made.
        TDocumentWriter writer;
        ASSERT_FALSE(writer.Open(name).Failed());
        EXPECT_EQ(access(name.c_str(), F_OK), 0);
    }
    EXPECT_NE(access(name.c_str(), F_OK), 0);
    {
        TDocumentWriter writer;
        ASSERT_FALSE(writer.Open(name).Failed());
        // After a successful Replace the file has to stay, here too with no call of Close before
        // the destructor.
        ASSERT_FALSE(writer.Replace("kept").Failed());
    }
    EXPECT_EQ(ReadFileBytes(name), "kept");
}

TEST(TDocumentWriter, ADanglingLinkGetsItsTargetCreated)
{
    TTemporaryDirectory directory;
    const std::string link = directory.File("link.txt");
    // The target is relative and so is looked up in the link's own directory, not in the current
    // one.
    ASSERT_EQ(symlink("target.txt", link.c_str()), 0);
    TDocumentWriter writer;
    ASSERT_FALSE(writer.Open(link).Failed());
    ASSERT_FALSE(writer.Replace("through").Failed());
    writer.Close();
    // StatOf does not follow links, so this shows that the link is still there. A rename onto the
    // link's name would have replaced it by a regular file.
    EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
    EXPECT_EQ(ReadFileBytes(directory.File("target.txt")), "through");
}

TEST(TDocumentWriter, WhatIsNotARegularFileIsRefusedBeforeAnythingIsWritten)
{
    TTemporaryDirectory directory;
    const std::string pipe = directory.File("pipe");
    // Nobody reads this pipe, so a plain blocking open for writing would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(symlink("pipe", directory.File("link").c_str()), 0);
    struct TCase
    {
        std::string Name;
        const char* Reason;
    };
    // The link to the pipe gives the pipe's reason: what counts is the file behind the link.
    for (const TCase& c :
         {TCase{"/dev/null", "Is a device"}, TCase{"/dev/zero", "Is a device"},
          TCase{pipe, "Is a named pipe"}, TCase{directory.File("link"), "Is a named pipe"},
          TCase{directory.Path(), "Is a directory"}})
    {
        TDocumentWriter writer;
        const TFileError error = writer.Open(c.Name);
        EXPECT_EQ(error.Kind, TFileErrorKind::Other) << c.Name;
        EXPECT_EQ(error.Text, c.Reason) << c.Name;
        // After a refused Open the writer has no file, and Replace must fail instead of making
        // one.
        EXPECT_TRUE(writer.Replace("text").Failed()) << c.Name << ": nothing is held to write";
    }
    // With enough rights, a save by rename could have put a regular file in the device's place.
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode)) << "still the device";
    EXPECT_TRUE(S_ISFIFO(StatOf(pipe).st_mode));
}

TEST(TDocumentWriter, AFileSizeLimitFailsTheWriteWithoutEndingTheProgram)
{
    TTemporaryDirectory directory;
    const std::string name = directory.File("limited.txt");
    WriteFileBytes(name, "old");
    // Run in a child because the size limit, the alarm and the signal's disposition belong to the
    // whole process. Each return value names the step that failed; 0 is success.
    const int code = RunInChild(TChildUser::Same,
                                [&]
                                {
                                    alarm(60);
                                    rlimit limit{};
                                    getrlimit(RLIMIT_FSIZE, &limit);
                                    // Lowers the soft limit alone, to 1024 bytes against a text of
                                    // 8192. Crossing it raises SIGXFSZ, which by default ends the
                                    // process, so the writer has to hold that signal off to see
                                    // EFBIG.
                                    limit.rlim_cur = 1024;
                                    setrlimit(RLIMIT_FSIZE, &limit);
                                    TDocumentWriter writer;
                                    if (writer.Open(name).Failed())
                                        return 2;
                                    const TFileError error =
                                        writer.Replace(std::string(8192, 'x'));
                                    if (error.Code != EFBIG)
                                        return 3;
                                    // The signal's own disposition is back as it was.
                                    struct sigaction now = {};
                                    sigaction(SIGXFSZ, nullptr, &now);
                                    // The writer must also undo what it did about the signal, or
                                    // the rest of the program would run with a changed
                                    // disposition.
                                    return now.sa_handler == SIG_DFL ? 0 : 4;
                                });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileBytes(name), "old");
}

TEST(TDocumentWriter, AWriteThatTakesNothingFailsTheSaveInsteadOfTryingForEver)
{
    TTemporaryDirectory directory;
    const std::string name = directory.File("doc.txt");
    WriteFileBytes(name, "old");
    // The filter matches the byte count alone, so this is an odd figure that other writes are
    // unlikely to have. The text must reach write() in one piece of this size.
    constexpr unsigned Size = 12345;
    const int code = RunInChild(TChildUser::Same,
                                [&]
                                {
                                    // Only a loop that never ends meets this.
                                    alarm(60);
                                    // 77 stands for a system that cannot run the test, and is
                                    // turned into a skip below.
                                    if (!WritesOfThisSizeTakeNothing(Size))
                                        return 77;
                                    TDocumentWriter writer;
                                    if (writer.Open(name).Failed())
                                        return 2;
                                    const TFileError error =
                                        writer.Replace(std::string(Size, 'x'));
                                    // A write that returns 0 sets no errno, so the writer must
                                    // supply an error of its own, EIO.
                                    return error.Code == EIO ? 0 : 3;
                                });
    if (code == 77)
        GTEST_SKIP() << "system calls cannot be filtered here";
    // A child ended by a signal gives 128 plus its number; SIGALRM is 14, hence 142 for an endless
    // loop.
    EXPECT_EQ(code, 0) << "128 + " << SIGALRM << ": the write was tried for ever";
    EXPECT_EQ(ReadFileBytes(name), "old");
}

TEST(TDocumentWriter, ADirectoryThatCannotBeFlushedAfterTheRenameFailsTheSave)
{
    // The text is in the file, but its name might not survive a crash: the save is not done.
    TTemporaryDirectory directory;
    const std::string name = directory.File("doc.txt");
    WriteFileBytes(name, "old");
    const int code = RunInChild(TChildUser::Same,
                                [&]
                                {
                                    alarm(60);
                                    // Called on the thread that saves, and before the writer is
                                    // opened, so each of its flushes passes the filter.
                                    if (!DirectoryFlushesFail())
                                        return 77;
                                    TDocumentWriter writer;
                                    if (writer.Open(name).Failed())
                                        return 2;
                                    const TFileError error = writer.Replace("new text");
                                    writer.Close();
                                    if (!error.Failed())
                                        return 3;
                                    // The error text must begin with the system's message and an
                                    // opening parenthesis; rfind with position 0 tests just the
                                    // beginning.
                                    if (error.Kind != TFileErrorKind::Other || error.Code != EIO ||
                                        error.Text.rfind("Input/output error (", 0) != 0)
                                        return 4;
                                    // The rename came before the failed flush, so the new text is
                                    // there although the save reports failure.
                                    return ReadFileBytes(name) == "new text" ? 0 : 5;
                                });
    if (code == 77)
        GTEST_SKIP() << "system calls cannot be handed to a thread here";
    EXPECT_EQ(code, 0) << "3: reported saved; 4: another error; 5: the text is not in the file";
}

TEST(TDocumentWriter, AFileMovedReplacedOrRemovedAfterTheOpenIsNotReportedSaved)
{
    // What another program does to the file between the save's open and its write.
    struct TCase
    {
        // Act runs between Open and Replace, and Left lists the names that must remain. Act is a
        // plain function pointer, which works as long as the lambdas below capture nothing.
        const char* What;
        bool SecondLink;
        void (*Act)(const TTemporaryDirectory&);
        std::set<std::string> Left;
    };
    const auto removed = [](const TTemporaryDirectory& d) { unlink(d.File("doc.txt").c_str()); };
    const auto replaced = [](const TTemporaryDirectory& d)
    {
        // Writes another file and renames it over the name, so the name leads to a different inode
        // than the one the writer opened.
        WriteFileBytes(d.File("theirs"), "theirs");
        rename(d.File("theirs").c_str(), d.File("doc.txt").c_str());
    };
    const auto moved = [](const TTemporaryDirectory& d)
    { rename(d.File("doc.txt").c_str(), d.File("moved.txt").c_str()); };
    // In the removed case nothing is to be left: Replace may not bring the file back. The second
    // link selects the in-place way of saving, which must notice the change just the same.
    for (const TCase& c : {TCase{"removed", false, removed, {}},
                           TCase{"replaced", false, replaced, {"doc.txt"}},
                           TCase{"moved", false, moved, {"moved.txt"}},
                           TCase{"removed, second link", true, removed, {"link.txt"}},
                           TCase{"replaced, second link", true, replaced, {"doc.txt", "link.txt"}},
                           TCase{"moved, second link", true, moved, {"moved.txt", "link.txt"}}})
    {
        TTemporaryDirectory directory;
        const std::string name = OldDocument(directory, c.SecondLink);
        TDocumentWriter writer;
        ASSERT_FALSE(writer.Open(name).Failed()) << c.What;
        c.Act(directory);
        const TFileError error = writer.Replace("new text");
        writer.Close();
        EXPECT_EQ(error.Kind, TFileErrorKind::Other) << c.What;
        std::set<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(directory.Path()))
        {
            left.insert(entry.path().filename());
            // Looks into every file left, since the text could also have gone into the moved file
            // or the second link through the open descriptor.
            EXPECT_NE(ReadFileBytes(entry.path()), "new text") << c.What << ": " << entry.path();
        }
        EXPECT_EQ(left, c.Left) << c.What << ": nothing else is made or removed";
    }
}

TEST(TDocumentWriter, AFileMountedOverItsNameIsWrittenInPlace)
{
    TTemporaryDirectory directory;
    const std::string name = directory.File("mounted.txt");
    const std::string source = directory.File("source.txt");
    WriteFileBytes(name, "under the mount");
    WriteFileBytes(source, "old");
    // The mount lives in the child's own mount namespace and goes with it.
    const int code = RunInChild(TChildUser::Same,
                                [&]
                                {
                                    alarm(60);
                                    // The order matters: first a mount namespace of its own, then
                                    // all mounts made private, then the bind mount. Without the
                                    // private step the mount could spread to the rest of the
                                    // system. A user without the rights gets 77.
                                    if (unshare(CLONE_NEWNS) != 0 ||
                                        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE,
                                              nullptr) != 0 ||
                                        mount(source.c_str(), name.c_str(), nullptr, MS_BIND,
                                              nullptr) != 0)
                                        return 77;
                                    TDocumentWriter writer;
                                    if (writer.Open(name).Failed())
                                        return 2;
                                    // A rename onto a mount point fails with EBUSY, so the save
                                    // can succeed only by writing into the mounted file.
                                    if (writer.Replace("new text").Failed())
                                        return 3;
                                    writer.Close();
                                    return ReadFileBytes(name) == "new text" ? 0 : 4;
                                });
    if (code == 77)
        GTEST_SKIP() << "no mount namespace with bind mounts for this user";
    EXPECT_EQ(code, 0);
    // Read by the parent, which does not see the mount: each name shows its own file again.
    EXPECT_EQ(ReadFileBytes(source), "new text") << "the mounted file took the text";
    EXPECT_EQ(ReadFileBytes(name), "under the mount") << "the file under the mount is left alone";
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory.Path()))
        left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"mounted.txt", "source.txt"})) << "no copy left";
}

TEST(TDocumentWriter, AHardLinkedFileOnAFullDiskIsSavedThroughACopyInTheCache)
{
    // The copy that an in-place write makes first does not fit beside the file; the user's
    // cache directory, on another file system, has room for it.
    TTemporaryDirectory directory;
    const std::string small = directory.File("small");
    const std::string cache = directory.File("cache");
    ASSERT_EQ(mkdir(small.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(cache.c_str(), 0700), 0);
    const std::string name = small + "/doc.txt";
    // 100 KiB, a tenth of the 1 MiB file system mounted below.
    const std::string text(100 << 10, 'x');
    // The small file system lives in the child's own mount namespace and goes with it.
    const int code = RunInChild(
        TChildUser::Same,
        [&]
        {
            alarm(60);
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0)
                return 77;
            // Written after the mount, as a file made earlier would be hidden beneath it.
            WriteFileBytes(name, "old");
            if (link(name.c_str(), (small + "/link.txt").c_str()) != 0)
                return 2;
            // Everything but room for the text once, and a little more.
            const int filler = open((small + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
            const std::string block(4096, 'f');
            off_t filled = 0;
            // Fills the disk until a block no longer fits; filled counts whole blocks. If the open
            // failed, the first write fails as well and the check below reports it.
            while (write(filler, block.data(), block.size()) == ssize_t(block.size()))
                filled += off_t(block.size());
            // Gives back 102400 + 49152 = 151552 bytes, or 148 KiB. That holds the text once, but
            // not the 200 KiB of a copy and the rewritten file together.
            if (filler < 0 || ftruncate(filler, filled - off_t(text.size() + (48 << 10))) != 0)
                return 3;
            close(filler);
            // Set in the child, so the parent's environment stays as it is.
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            TDocumentWriter writer;
            if (writer.Open(name).Failed())
                return 4;
            if (writer.Replace(text).Failed())
                return 5;
            writer.Close();
            // Both names must show the text, which proves that the shared file was written and not
            // replaced under one name.
            if (ReadFileBytes(name) != text || ReadFileBytes(small + "/link.txt") != text)
                return 6;
            std::set<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(small))
                left.insert(entry.path().filename());
            return left == std::set<std::string>{"doc.txt", "filler", "link.txt"} ? 0 : 7;
        });
    if (code == 77)
        GTEST_SKIP() << "no mount namespace with a small file system for this user";
    EXPECT_EQ(code, 0) << "5: the save failed; 6: the text is not in the file; 7: a file left "
                          "beside it";
    // is_empty throws for a path that does not exist, so this also shows that the writer did make
    // its directory in the cache.
    EXPECT_TRUE(std::filesystem::is_empty(cache + "/qe")) << "the copy is removed";
}

TEST(TDocumentWriter, APipeWithAReaderIsRefusedWithoutWaitingOrEndingTheProgram)
{
    // A reader that never reads would stop a write larger than the pipe holds for ever; one
    // that goes before the write would end the program with SIGPIPE.
    TTemporaryDirectory directory;
    const std::string name = directory.File("pipe");
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    const int code = RunInChild(TChildUser::Same,
                                [&]
                                {
                                    alarm(60);
                                    // Non-blocking, because a plain open for reading would wait
                                    // for a writer. With a reader present, opening the pipe for
                                    // writing would succeed at once, so the refusal must come from
                                    // the file's type.
                                    const int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK);
                                    if (reader < 0)
                                        return 2;
                                    TDocumentWriter writer;
                                    const TFileError error = writer.Open(name);
                                    if (!error.Failed())
                                    {
                                        // Reached when the pipe was wrongly opened. With the
                                        // reader gone the large write raises SIGPIPE, and the exit
                                        // code then shows whether the program would have been
                                        // ended.
                                        close(reader);
                                        writer.Replace(std::string(1 << 20, 'x'));
                                        return 3;
                                    }
                                    char byte = 0;
                                    // No data gives 0 or, on a non-blocking descriptor, -1; more
                                    // than 0 means that something was written.
                                    if (read(reader, &byte, 1) > 0)
                                        return 4;
                                    return error.Text == "Is a named pipe" ? 0 : 5;
                                });
    EXPECT_EQ(code, 0) << "3: opened for the write; 4: written into; 5: another error; 128 + n: "
                          "ended by signal n";
}

TEST(PathExists, SeesFilesAndDirectoriesButNotDanglingLinks)
{
    TTemporaryDirectory directory;
    WriteFileBytes(directory.File("f"), "");
    ASSERT_EQ(symlink("nothing", directory.File("dangling").c_str()), 0);
    EXPECT_TRUE(PathExists(directory.File("f")));
    EXPECT_TRUE(PathExists(directory.Path()));
    // The link itself exists, but the check follows it to a target that does not.
    EXPECT_FALSE(PathExists(directory.File("dangling")));
    EXPECT_FALSE(PathExists(directory.File("none")));
}
