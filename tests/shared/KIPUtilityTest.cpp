/*
 * Checks the utility routines that find the program and its configuration, read the user profile,
 * free lists of objects, trace events and read the clock. The tests use the real process
 * environment: variables, the working directory, file modes and files under /proc. Temporary
 * directories and scoped environment variables keep the profile tests away from the user's own
 * settings. A counting object class shows how often the list routines really destroy something.
 */
#include "KIPTraceUtility.h"
#include "KIPUtility.h"
#include "RunInChild.h"
#include "TList.h"
#include "TObject.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Counts destructions in a variable of the test, which can still be read once the object is gone.
// That variable must outlive every object that refers to it.
class TCounted : public TObject
{
public:
    explicit TCounted(int& destroyed) : FDestroyed(destroyed) {}
    ~TCounted() override { ++FDestroyed; }

private:
    int& FDestroyed;
};

// Leaves out the "." and ".." entries that a directory lists for itself, so an empty directory
// counts as 0. One that cannot be opened gives 0 too.
int EntryCount(const std::string& path)
{
    int count = 0;
    if (DIR* dir = opendir(path.c_str()))
    {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                ++count;
        closedir(dir);
    }
    return count;
}
} // namespace

// The expected path comes from the kernel's link to the running program. The test executable must
// be called shared_tests, or this test and the next fail.
TEST(GetApplicationFilename, IsTheResolvedExecutable)
{
    char resolved[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", resolved), nullptr);
    EXPECT_EQ(GetApplicationFilename(), resolved);
    const std::string name = GetApplicationFilename();
    EXPECT_EQ(name.substr(name.rfind('/') + 1), "shared_tests");
}

// The directory keeps its final slash, so a file name can be appended directly.
TEST(GetApplicationDir, RunsToTheLastSlash)
{
    const std::string name = GetApplicationFilename();
    const std::string dir = GetApplicationDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir + "shared_tests", name);
}

// A relative XDG_CONFIG_HOME is passed over like a missing one, and the result falls back to
// .config below HOME. Each block ends the life of its variable object before the next one sets the
// same variable.
TEST(GetUserConfigDir, PrefersAnAbsoluteXdgConfigHome)
{
    TEnvironmentVariable home("HOME", "/home/someone");
    {
        TEnvironmentVariable config("XDG_CONFIG_HOME", "/elsewhere/config");
        EXPECT_EQ(GetUserConfigDir(), "/elsewhere/config/");
    }
    {
        TEnvironmentVariable config("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(GetUserConfigDir(), "/home/someone/.config/");
    }
    {
        TEnvironmentVariable config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(GetUserConfigDir(), "/home/someone/.config/");
    }
}

class UserProfileTest : public ::testing::Test
{
protected:
    // Members are built in the order of declaration, and both Variable and Profile use Config, so
    // it must stay first. Destruction runs the other way, so the directory goes last.
    TTemporaryDirectory Config;
    TEnvironmentVariable Variable{"XDG_CONFIG_HOME", Config.Path()};
    std::string Profile = Config.File("user-profile.ini");
};

TEST_F(UserProfileTest, ProfileLivesInTheConfigurationDirectory)
{
    EXPECT_EQ(GetUserProfileFileName(), Profile);
}

// A key that is present with nothing after the "=" gives an empty text; the default is for keys
// that are not found.
TEST_F(UserProfileTest, GivesTheStoredValueOrTheDefault)
{
    WriteFileBytes(Profile, "[WPURLDEFAULTSETTINGS]\r\nDefaultBrowserExe=/usr/bin/firefox\r\n"
                            "DefaultWorkingDir=\r\n");
    EXPECT_EQ(GetUserProfileString("WPURLDEFAULTSETTINGS", "DefaultBrowserExe", "d"),
              "/usr/bin/firefox");
    EXPECT_EQ(GetUserProfileString("WPURLDEFAULTSETTINGS", "DefaultWorkingDir", "d"), "");
    EXPECT_EQ(GetUserProfileString("WPURLDEFAULTSETTINGS", "Missing", "d"), "d");
    EXPECT_EQ(GetUserProfileString("OtherApplication", "DefaultBrowserExe", ""), "");
}

TEST_F(UserProfileTest, MissingProfileGivesTheDefault)
{
    EXPECT_EQ(GetUserProfileString("WPURLDEFAULTSETTINGS", "DefaultBrowserExe", "fallback"),
              "fallback");
}

// The value is 5 + 300 + 8 = 313 characters. GetUserProfileName returns it whole, while
// GetUserProfileString sees 255 characters of the line, of which "DefaultBrowserExe=" takes 18,
// leaving 237 of the value.
TEST_F(UserProfileTest, NamesAreNeverCut)
{
    const std::string browser = "/opt/" + std::string(300, 'b') + "/browser";
    WriteFileBytes(Profile, "[WPURLDEFAULTSETTINGS]\r\nDefaultBrowserExe=" + browser +
                                "\r\nDefaultWorkingDir=/srv\r\n");
    EXPECT_EQ(GetUserProfileName("WPURLDEFAULTSETTINGS", "DefaultBrowserExe", ""), browser);
    EXPECT_EQ(GetUserProfileName("WPURLDEFAULTSETTINGS", "DefaultWorkingDir", ""), "/srv")
        << "the line after a long one is read as it stands";
    // A plain profile value is still read from a short line.
    EXPECT_EQ(GetUserProfileString("WPURLDEFAULTSETTINGS", "DefaultBrowserExe", ""),
              browser.substr(0, 255 - std::string("DefaultBrowserExe=").size()));
}

// The stored line has 242 characters and fits, so its value comes back whole; the default of 300
// is cut as well.
TEST_F(UserProfileTest, ResultsAreCutAt255Characters)
{
    WriteFileBytes(Profile, "[A]\nk=" + std::string(240, 'v') + "\n");
    EXPECT_EQ(GetUserProfileString("A", "k", ""), std::string(240, 'v'));
    EXPECT_EQ(GetUserProfileString("A", "missing", std::string(300, 'd')), std::string(255, 'd'));
}

// An unreadable profile is not treated like a missing one: the result is empty and the default is
// not used.
TEST_F(UserProfileTest, ProfileThatCannotBeReadGivesAnEmptyText)
{
    WriteFileBytes(Profile, "[A]\nk=v\n");
    chmod(Profile.c_str(), 0);
    // The other user must be able to pass through the directory, so that the mode of the file
    // alone causes the failure.
    chmod(Config.Path().c_str(), 0755);
    // Root may read a file whatever its mode, so the check runs in a child without those rights
    // and reports through its exit code. 125 means that no such child could be run.
    const int result = RunInChild(TChildUser::Unprivileged, [] {
        return GetUserProfileString("A", "k", "default") == "" ? 0 : 1;
    });
    if (result == 125)
        GTEST_SKIP() << "cannot run a child as an unprivileged user";
    EXPECT_EQ(result, 0);
}

// The list keeps its three entries, all null afterwards. That is why a second call finds nothing
// to destroy and the count stays at 2.
TEST(FreeListObjects, DestroysTheObjectsAndKeepsTheNullEntries)
{
    int destroyed = 0;
    TList list;
    list.Add(new TCounted(destroyed));
    list.Add(nullptr);
    list.Add(new TCounted(destroyed));
    FreeListObjects(list);
    EXPECT_EQ(destroyed, 2);
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.Items(i), nullptr);
    FreeListObjects(list);
    EXPECT_EQ(destroyed, 2);
}

// The variable itself is set to null, so a repeated call meets a null list, which it must accept.
TEST(DestroyListAndObjects, FreesListAndObjectsAndClearsTheVariable)
{
    int destroyed = 0;
    TList* list = new TList;
    list->Add(new TCounted(destroyed));
    list->Add(new TCounted(destroyed));
    DestroyListAndObjects(list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(destroyed, 2);
    DestroyListAndObjects(list);
    EXPECT_EQ(list, nullptr);
}

TEST(TraceEvent, SwitchedOffTraceWritesNothing)
{
    TTemporaryDirectory dir;
    char old[PATH_MAX];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // Tracing to a relative file name would create it in the working directory, so the test moves
    // to an empty one where any new entry counts.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    TraceEvent("start");
    TraceEvent("second");
    const int entries = EntryCount(dir.Path());
    // The working directory belongs to the whole process, so it is put back before the result is
    // judged.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(entries, 0);
}

namespace
{
// The system's own uptime, in milliseconds.
std::uint64_t UptimeMilliseconds()
{
    // The file starts with the seconds since boot as a decimal number; std::stod reads that number
    // and ignores what follows.
    const std::string text = ReadFileBytes("/proc/uptime");
    return static_cast<std::uint64_t>(std::stod(text) * 1000.0);
}
} // namespace

// The clock is read between two readings of the uptime. Unsigned subtraction stays right across a
// wrap: 4 - 4294967290 gives 10. A clock behind the first reading would give a huge difference and
// fail. The allowance of 20 covers a case such as 5000, 5007, 5000, where the coarse uptime has
// not moved yet.
TEST(ReadMillisecondClock, CountsFromTheSystemStart)
{
    const std::uint64_t before = UptimeMilliseconds();
    const std::uint32_t clock = ReadMillisecondClock();
    const std::uint64_t after = UptimeMilliseconds();
    // The uptime file has a resolution of 10 ms; the clock wraps at 32 bits.
    const std::uint32_t sinceBefore = clock - static_cast<std::uint32_t>(before);
    EXPECT_LE(sinceBefore, after - before + 20);
}
