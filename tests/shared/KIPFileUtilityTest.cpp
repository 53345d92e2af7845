/*
 * Checks the path and file helpers against real files: adding and removing slashes, telling
 * read-only files, searching a directory list held in an environment variable, and finding help
 * files by place and language. Tests that search build their directories in a temporary root, set
 * the current directory and the variables, then create files one after another and watch the
 * answer change. Some help file tests also put files into the running program's own directory,
 * which other runs share, so those names carry the process id.
 */
#include "KIPFileUtility.h"
#include "KIPUtility.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// A file in the test program's own directory, removed afterwards.
class TProgramDirectoryFile
{
public:
    // The name is joined on without a separator, so GetApplicationDir() has to bring its own
    // trailing slash.
    explicit TProgramDirectoryFile(const std::string& name)
        : FPath(GetApplicationDir() + name)
    {
        WriteFileBytes(FPath, "program directory");
    }
    // Runs also when a fatal assertion leaves the test early, so the file does not stay behind in
    // the shared directory.
    ~TProgramDirectoryFile() { unlink(FPath.c_str()); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

void Touch(const std::string& path)
{
    // The content is the path itself, so the file is not empty and tells which place it was made
    // for.
    WriteFileBytes(path, path);
}

// Unique per test run, so that files left in the program directory never meet another run.
std::string UniqueName(const std::string& stem)
{
    return stem + std::to_string(getpid());
}
} // namespace

// The last character decides: "a//" already ends in a slash and stays, while the empty text
// becomes the root.
TEST(AddTrailingSlash, AppendsOneUnlessPresent)
{
    EXPECT_EQ(AddTrailingSlash(""), "/");
    EXPECT_EQ(AddTrailingSlash("/usr"), "/usr/");
    EXPECT_EQ(AddTrailingSlash("/usr/"), "/usr/");
    EXPECT_EQ(AddTrailingSlash("a//"), "a//");
    EXPECT_EQ(AddTrailingSlash("/"), "/");
}

// One slash goes per call, so "a//" gives "a/". A lone "/" stays, because an empty path would no
// longer mean the root.
TEST(RemoveTrailingSlash, RemovesOneButKeepsTheRoot)
{
    EXPECT_EQ(RemoveTrailingSlash("/usr/"), "/usr");
    EXPECT_EQ(RemoveTrailingSlash("a//"), "a/");
    EXPECT_EQ(RemoveTrailingSlash("/usr"), "/usr");
    EXPECT_EQ(RemoveTrailingSlash("/"), "/");
    EXPECT_EQ(RemoveTrailingSlash("//"), "/");
    EXPECT_EQ(RemoveTrailingSlash(""), "");
}

TEST(FileIsReadOnly, IsTrueWhenTheModeHasNoWriteBit)
{
    TTemporaryDirectory dir;
    struct Case
    {
        mode_t Mode;
        bool Expected;
    };
    // One write bit of owner, group or others is enough to make the answer false: 0464 has the
    // group's, 0446 the others'. Mode 0 counts as read-only although it grants no reading either.
    for (const Case& c : {Case{0444, true}, Case{0400, true}, Case{0555, true}, Case{0, true},
                          Case{0644, false}, Case{0200, false}, Case{0464, false},
                          Case{0446, false}})
    {
        // A new file per mode, since one left at 0444 could not be written again by an ordinary
        // user. The number is decimal here: 0444 gives "f292".
        const std::string file = dir.File("f" + std::to_string(c.Mode));
        Touch(file);
        ASSERT_EQ(chmod(file.c_str(), c.Mode), 0);
        EXPECT_EQ(FileIsReadOnly(file), c.Expected) << std::oct << c.Mode;
    }
}

// No mode can be had for these names, and the answer is then a plain false, not an exception.
TEST(FileIsReadOnly, IsFalseWhenTheFileCannotBeExamined)
{
    TTemporaryDirectory dir;
    EXPECT_FALSE(FileIsReadOnly(dir.File("missing")));
    EXPECT_FALSE(FileIsReadOnly(dir.File("missing/below")));
    EXPECT_FALSE(FileIsReadOnly(""));
}

TEST(FileIsReadOnly, FollowsASymbolicLink)
{
    TTemporaryDirectory dir;
    Touch(dir.File("target"));
    chmod(dir.File("target").c_str(), 0444);
    // The link's text is relative to its own directory, so it reaches the target wherever the
    // temporary directory lies. On Linux the link itself has mode 0777, so examining it instead of
    // the target would give false.
    ASSERT_EQ(symlink("target", dir.File("link").c_str()), 0);
    EXPECT_TRUE(FileIsReadOnly(dir.File("link")));
}

class SearchEnvironmentPathTest : public ::testing::Test
{
protected:
    // Root has to be declared first, because the three paths below are made from it. The
    // directories themselves exist from SetUp on.
    TTemporaryDirectory Root;
    std::string Current = Root.File("current");
    std::string First = Root.File("first");
    std::string Second = Root.File("second");

    void SetUp() override
    {
        for (const std::string& dir : {Current, First, Second})
            mkdir(dir.c_str(), 0755);
    }
};

TEST_F(SearchEnvironmentPathTest, LooksInTheCurrentDirectoryFirst)
{
    TCurrentDirectory current(Current);
    TEnvironmentVariable path("QE_TEST_PATH", First + ":" + Second);
    Touch(Current + "/x.lng");
    Touch(First + "/x.lng");
    // A leftover value shows that the result is overwritten.
    std::string fullName = "stale";
    EXPECT_TRUE(SearchEnvironmentPath("QE_TEST_PATH", "x.lng", fullName));
    EXPECT_EQ(fullName, Current + "/x.lng");
}

TEST_F(SearchEnvironmentPathTest, ThenInTheListedDirectoriesInOrder)
{
    TCurrentDirectory current(Current);
    // The empty entries and the slash after the first directory must neither end the search nor
    // leave a double slash in the result.
    TEnvironmentVariable path("QE_TEST_PATH", "::" + First + "/:" + Second + ":");
    Touch(Second + "/x.lng");
    std::string fullName;
    EXPECT_TRUE(SearchEnvironmentPath("QE_TEST_PATH", "x.lng", fullName));
    EXPECT_EQ(fullName, Second + "/x.lng");
    // The same search now answers the earlier directory, so the first result was not remembered.
    Touch(First + "/x.lng");
    EXPECT_TRUE(SearchEnvironmentPath("QE_TEST_PATH", "x.lng", fullName));
    EXPECT_EQ(fullName, First + "/x.lng");
}

TEST_F(SearchEnvironmentPathTest, RelativeListEntriesCountFromTheCurrentDirectory)
{
    TCurrentDirectory current(Root.Path());
    TEnvironmentVariable path("QE_TEST_PATH", "second");
    Touch(Second + "/x.lng");
    std::string fullName;
    EXPECT_TRUE(SearchEnvironmentPath("QE_TEST_PATH", "x.lng", fullName));
    EXPECT_EQ(fullName, Root.Path() + "/second/x.lng");
}

TEST_F(SearchEnvironmentPathTest, DirectoriesOfTheNameDoNotMatch)
{
    TCurrentDirectory current(Current);
    TEnvironmentVariable path("QE_TEST_PATH", First + ":" + Second);
    // A directory called x.lng stands in both places searched before the second one; a check for
    // mere existence would stop there.
    mkdir((Current + "/x.lng").c_str(), 0755);
    mkdir((First + "/x.lng").c_str(), 0755);
    Touch(Second + "/x.lng");
    std::string fullName;
    EXPECT_TRUE(SearchEnvironmentPath("QE_TEST_PATH", "x.lng", fullName));
    EXPECT_EQ(fullName, Second + "/x.lng");
}

TEST_F(SearchEnvironmentPathTest, NotFoundGivesFalseAndAnEmptyName)
{
    TCurrentDirectory current(Current);
    TEnvironmentVariable path("QE_TEST_PATH", First);
    std::string fullName = "stale";
    EXPECT_FALSE(SearchEnvironmentPath("QE_TEST_PATH", "x.lng", fullName));
    EXPECT_EQ(fullName, "");
    // An empty name joined to a directory would name the directory itself, so it counts as not
    // found.
    EXPECT_FALSE(SearchEnvironmentPath("QE_TEST_PATH", "", fullName));
    EXPECT_EQ(fullName, "");
}

TEST_F(SearchEnvironmentPathTest, UnsetVariableStillSearchesTheCurrentDirectory)
{
    TCurrentDirectory current(Current);
    TEnvironmentVariable path("QE_TEST_PATH", std::nullopt);
    std::string fullName;
    EXPECT_FALSE(SearchEnvironmentPath("QE_TEST_PATH", "x.lng", fullName));
    Touch(Current + "/x.lng");
    EXPECT_TRUE(SearchEnvironmentPath("QE_TEST_PATH", "x.lng", fullName));
    EXPECT_EQ(fullName, Current + "/x.lng");
}

TEST(BootDrive, IsTheRootDirectory)
{
    EXPECT_EQ(GetBootDriveLetter(), 'C');
    EXPECT_EQ(GetBootDriveRoot(), "/");
}

class HelpFileTest : public ::testing::Test
{
protected:
    TTemporaryDirectory Root;
    std::string Current = Root.File("current");
    std::string Help = Root.File("help");
    std::string Bookshelf = Root.File("bookshelf");
    std::string App = UniqueName("qetest");

    void SetUp() override
    {
        for (const std::string& dir : {Current, Help, Bookshelf})
            mkdir(dir.c_str(), 0755);
    }
};

// The files are created from the last place searched to the first, so each new one takes over from
// those already there. The third argument of FindHelpFile decides whether the program directory is
// searched too.
TEST_F(HelpFileTest, FindHelpFileTriesHelpThenBookshelfThenTheProgramDirectory)
{
    TCurrentDirectory current(Current);
    TEnvironmentVariable help("HELP", Help);
    TEnvironmentVariable bookshelf("BOOKSHELF", Bookshelf);
    const std::string name = App + ".hlp";
    std::string fullName = "stale";

    EXPECT_FALSE(FindHelpFile(name, fullName, true));
    EXPECT_EQ(fullName, "");

    TProgramDirectoryFile inProgram(name);
    EXPECT_FALSE(FindHelpFile(name, fullName, false));
    EXPECT_EQ(fullName, "");
    EXPECT_TRUE(FindHelpFile(name, fullName, true));
    EXPECT_EQ(fullName, inProgram.Path());

    Touch(Bookshelf + "/" + name);
    EXPECT_TRUE(FindHelpFile(name, fullName, true));
    EXPECT_EQ(fullName, Bookshelf + "/" + name);

    Touch(Help + "/" + name);
    EXPECT_TRUE(FindHelpFile(name, fullName, true));
    EXPECT_EQ(fullName, Help + "/" + name);

    Touch(Current + "/" + name);
    EXPECT_TRUE(FindHelpFile(name, fullName, true));
    EXPECT_EQ(fullName, Current + "/" + name);
}

struct LanguageCase
{
    std::string Name;
    std::optional<std::string> Lang;
    std::vector<std::string> Present; // suffixes of App in the current directory
    std::string Found;                // suffix of App, or empty for none
};

// GoogleTest finds this by overload and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const LanguageCase& c, std::ostream* out)
{
    *out << c.Name;
}

class FindDefaultLanguageHelpFileTest : public HelpFileTest,
                                        public ::testing::WithParamInterface<LanguageCase>
{
};

TEST_P(FindDefaultLanguageHelpFileTest, TriesTheLanguageCandidatesInOrder)
{
    TCurrentDirectory current(Current);
    TEnvironmentVariable lang("LANG", GetParam().Lang);
    for (const std::string& suffix : GetParam().Present)
        Touch(Current + "/" + App + suffix);
    const std::string expected =
        GetParam().Found.empty() ? std::string() : Current + "/" + App + GetParam().Found;
    EXPECT_EQ(FindDefaultLanguageHelpFile(App), expected);
}

// The candidates are language with country, language alone, then the plain name, and an unset or
// empty LANG counts as EN_US. Codes are split at the underscore and trimmed of blanks and quotes,
// so " "de" _ "CH" " gives "_de_CH"; anything from the dot on is dropped. With "de" there is no
// country, and "_de_.hlp" must not be tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindDefaultLanguageHelpFileTest,
    ::testing::Values(
        LanguageCase{"UnsetMeansEnUsFirst", std::nullopt,
                     {"_EN_US.hlp", "_EN.hlp", ".hlp"}, "_EN_US.hlp"},
        LanguageCase{"UnsetThenMajorOnly", std::nullopt, {"_EN.hlp", ".hlp"}, "_EN.hlp"},
        LanguageCase{"UnsetThenPlainName", std::nullopt, {".hlp"}, ".hlp"},
        LanguageCase{"EmptyIsLikeUnset", "", {"_EN.hlp"}, "_EN.hlp"},
        LanguageCase{"NothingPresent", std::nullopt, {"_DE.hlp"}, ""},
        LanguageCase{"SingleCodeHasNoMinorCandidate", "de", {"_de_.hlp", ".hlp"}, ".hlp"},
        LanguageCase{"SingleCode", "de", {"_de.hlp", ".hlp"}, "_de.hlp"},
        LanguageCase{"CaseIsKept", "de_ch", {"_de_ch.hlp"}, "_de_ch.hlp"},
        LanguageCase{"BlanksAndQuotesAroundPartsGo", " \"de\" _ \"CH\" ", {"_de_CH.hlp"},
                     "_de_CH.hlp"},
        LanguageCase{"CodesetAndModifierAreNoPartOfTheLanguage", "de_CH.UTF-8@euro",
                     {"_de_CH.hlp"}, "_de_CH.hlp"}));

TEST_F(HelpFileTest, EveryPlaceIsTriedForOneCandidateBeforeTheNext)
{
    TCurrentDirectory current(Current);
    TEnvironmentVariable lang("LANG", std::nullopt);
    TEnvironmentVariable help("HELP", Help);
    TEnvironmentVariable bookshelf("BOOKSHELF", Bookshelf);
    // The current directory holds the second candidate and HELP the third, yet the first candidate
    // wins from the program directory, the last place searched.
    Touch(Current + "/" + App + "_EN.hlp");
    Touch(Help + "/" + App + ".hlp");
    TProgramDirectoryFile inProgram(App + "_EN_US.hlp");
    EXPECT_EQ(FindDefaultLanguageHelpFile(App), inProgram.Path());
    Touch(Bookshelf + "/" + App + "_EN_US.hlp");
    EXPECT_EQ(FindDefaultLanguageHelpFile(App), Bookshelf + "/" + App + "_EN_US.hlp");
}
