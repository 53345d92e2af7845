// The stand-in for file systems without unnamed files is loaded and takes away what its kind
// says, and nothing more: otherwise the save tests run under it would prove nothing.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// 0, 1 or 2 (see the stand-in), or -1 when it is not loaded.
int ShimKind()
{
    const auto kind = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "QeShimKind"));
    return kind ? kind() : -1;
}

// 0 or the errno value.
int Result(int returned)
{
    // errno counts only after a failure, since a call that succeeds may leave an old value in it.
    return returned < 0 ? errno : 0;
}
} // namespace

TEST(NoUnnamedFilesShim, TakesAwayWhatItsKindSays)
{
    const int kind = ShimKind();
    ASSERT_GE(kind, 0) << "run without the stand-in preloaded";
    TTemporaryDirectory directory;
    const std::string name = directory.File("a.txt");

    // O_TMPFILE takes a directory, not a file name, so the temporary directory itself is opened.
    for (const int flags : {O_TMPFILE | O_WRONLY, O_TMPFILE | O_RDWR | O_CLOEXEC})
    {
        errno = 0;
        EXPECT_EQ(open(directory.Path().c_str(), flags, 0600), -1);
        EXPECT_EQ(errno, EOPNOTSUPP);
        EXPECT_EQ(openat(AT_FDCWD, directory.Path().c_str(), flags, 0600), -1);
        EXPECT_EQ(errno, EOPNOTSUPP);
    }
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0640);
    ASSERT_GE(fd, 0) << "named files are made as usual";
    struct stat made = {};
    ASSERT_EQ(fstat(fd, &made), 0);
    // The mask can only be read by setting it, so it is put back at once; a mask of 027 leaves
    // 0640 as it is, 077 makes it 0600.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(made.st_mode & 0777, 0640u & ~mask) << "with the mode given";

    const int noLinks = kind >= 1 ? EPERM : 0;
    EXPECT_EQ(Result(link(name.c_str(), directory.File("b").c_str())), noLinks);
    EXPECT_EQ(Result(linkat(AT_FDCWD, name.c_str(), AT_FDCWD, directory.File("c").c_str(), 0)),
              noLinks);
    EXPECT_EQ(Result(fchown(fd, made.st_uid, made.st_gid)), 0) << "the owner there is";
    if (geteuid() == 0)
    {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        EXPECT_EQ(Result(fchown(fd, nobody->pw_uid, static_cast<gid_t>(-1))), noLinks);
    }
    close(fd);

    EXPECT_EQ(Result(renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, directory.File("d").c_str(),
                               RENAME_NOREPLACE)),
              kind >= 2 ? EINVAL : 0);
    // A refused rename leaves the file under its first name, so the rename without flags starts
    // there for kind 2 and from d otherwise.
    const std::string now = kind >= 2 ? name : directory.File("d");
    EXPECT_EQ(Result(renameat2(AT_FDCWD, now.c_str(), AT_FDCWD, directory.File("e").c_str(), 0)),
              0);
    EXPECT_EQ(ReadFileBytes(directory.File("e")), "");
}
