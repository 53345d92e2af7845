/*
 * Checks TAsciiIniFile from the bytes it loads to the bytes it saves. Most tests write a small
 * file into a temporary directory, load it, perhaps change it in memory, and compare reads,
 * section lists, FileText or the saved file with expected text. Table-driven suites cover line
 * parsing, number and Boolean conversion, and the saved layout, while a plain line-by-line model
 * checks random files against the same answers. The last group looks at the file system around
 * UpdateFile: links, permissions, failures part-way, pipes and terminals. Tests that need another
 * user, a resource limit or a new session do that work in a child process, which reports back
 * through small result codes.
 */
#include "Exception.h"
#include "RunInChild.h"
#include "TAsciiIniFile.h"
#include "TStringList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Passed as the default to ReadString, so that a missing key can be told from a key with an empty
// value. It works because no test stores this text as a value.
const std::string Absent = "<absent>";


// Copies the list into a vector, which gtest can compare with == and print entry by entry on
// failure. Order and duplicates are kept, since several tests depend on both.
std::vector<std::string> Names(const TStrings& list)
{
    std::vector<std::string> result;
    for (int i = 0; i < list.Count(); ++i)
        result.push_back(list.Strings(i));
    return result;
}

std::vector<std::string> SectionNames(const TAsciiIniFile& ini)
{
    TStringList names;
    ini.ReadSections(names);
    return Names(names);
}

// Gives the keys as ReadSection lists them, so a key that occurs twice in a section occurs twice
// here too.
std::vector<std::string> Keys(const TAsciiIniFile& ini, const std::string& section)
{
    TStringList keys;
    ini.ReadSection(section, keys);
    return Names(keys);
}

// The names come in the order readdir gives, which is unspecified. Callers therefore expect at
// most one entry, or compare two listings of the same directory. A directory that cannot be opened
// gives an empty list, just like an empty one.
std::vector<std::string> DirectoryEntries(const std::string& path)
{
    std::vector<std::string> result;
    if (DIR* dir = opendir(path.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                result.push_back(name);
        }
        closedir(dir);
    }
    return result;
}

// Follows symbolic links, as stat does, and gives 0 when the file cannot be examined. Comparing
// two results shows whether two names lead to one file, or whether a save put a new file in place
// of the old.
ino_t Inode(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The mask drops the file type and keeps the permission bits with set-uid, set-gid and sticky, so
// the result can be compared with a plain octal mode. A failed stat gives 0, which looks the same
// as a file without any permissions.
mode_t Mode(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A scratch directory that a child running as nobody may use.
class TOpenDirectory : public TTemporaryDirectory
{
public:
    // The mode is set by chmod because, unlike a mode given at creation, it is not reduced by the
    // umask. Without write and search permission for others, the child could fail for lack of
    // access to the directory instead of for the reason under test.
    TOpenDirectory() { chmod(Path().c_str(), 0777); }
};
} // namespace

// Reading: what a file's lines become.

struct ReadCase
{
    // Also what gtest prints for a failing case, by way of PrintTo.
    std::string Name;
    std::string Bytes;
    std::string Section;
    std::string Key;
    std::string Expected; // Absent when the default must come back
};

// gtest finds this overload through the parameter's type, so it has to stay in the same namespace
// as ReadCase. Without it a failure would show the raw bytes of the struct instead of the case's
// name.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TAsciiIniFileRead : public ::testing::TestWithParam<ReadCase>
{
};

// Both sides go through Escaped so that zero bytes, tabs and line ends are visible in a failure
// message. The last check makes sure that loading and looking up do not count as changes, which
// would cause a needless rewrite on the next save.
TEST_P(TAsciiIniFileRead, FindsTheValueTheLineGives)
{
    TTemporaryDirectory dir;
    WriteFileBytes(dir.File("t.ini"), GetParam().Bytes);
    const TAsciiIniFile ini(dir.File("t.ini"));
    EXPECT_EQ(Escaped(ini.ReadString(GetParam().Section, GetParam().Key, Absent)),
              Escaped(GetParam().Expected));
    EXPECT_FALSE(ini.Modified());
}

// Longer than the 255 characters of a line that count. In the line "k=" plus this value, the key
// and the sign use up 2 of them, so 255 - 2 = 253 characters of the value remain.
const std::string LongValue(300, 'v');

// Cases about a default expect Absent, those about an empty value expect "". The case with a zero
// byte gives its length, 9, because a string built from a plain literal would stop at the zero: 4
// bytes for "[S]" and its line end, then "k=a", the zero and "b". In the case with a long line and
// "=x" at its end, the part past the limit must not turn up as a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Lines, TAsciiIniFileRead,
    ::testing::Values(
        ReadCase{"BlanksAroundTheSignAreTrimmed", "[General]\r\nWordWrap = True\r\n", "General",
                 "WordWrap", "True"},
        ReadCase{"OnlyBlanksAreTrimmedTabsStay", "[S]\nk=\t v \t\n", "S", "k", "\t v \t"},
        ReadCase{"TabBeforeTheKeyBelongsToIt", "[S]\n\tk=1\n", "S", "k", Absent},
        ReadCase{"SecondEqualsSignBelongsToTheValue", "[S]\nk=a=b\n", "S", "k", "a=b"},
        ReadCase{"LineWithoutEqualsIsAKeyWithEmptyValue", "[S]\nflag\n", "S", "flag", ""},
        ReadCase{"LineOfBlanksIsAnEntryWithEmptyKey", "[S]\n   \n", "S", "", ""},
        ReadCase{"EntriesBeforeTheFirstHeaderBelongToTheEmptyName", "k=1\n[S]\nk=2\n", "", "k",
                 "1"},
        ReadCase{"HeaderWithoutClosingBracketTakesTheRestOfTheLine", "[Open name\nk=1\n",
                 "Open name", "k", "1"},
        ReadCase{"TextAfterTheClosingBracketIsIgnored", "[S] ignored]\nk=1\n", "S", "k", "1"},
        ReadCase{"BlankInsideTheBracketsBelongsToTheName", "[ S]\nk=1\n", "S", "k", Absent},
        ReadCase{"NameWithTheBlankFindsIt", "[ S]\nk=1\n", " S", "k", "1"},
        ReadCase{"LoneBracketNamesTheEmptySection", "[\nk=1\n", "", "k", "1"},
        ReadCase{"LineStartingWithABlankIsAnEntry", " [X]\n", "", "[X]", ""},
        ReadCase{"HashCommentIsIgnored", "[S]\n#k=1\nk=2\n", "S", "k", "2"},
        ReadCase{"PercentCommentIsIgnored", "[S]\n%k=1\nk=2\n", "S", "k", "2"},
        ReadCase{"SemicolonCommentIsIgnored", "[S]\n;k=1\nk=2\n", "S", "k", "2"},
        ReadCase{"CommentMarkerLaterInTheLineIsText", "[S]\nk=1 ; note\n", "S", "k", "1 ; note"},
        ReadCase{"LoneCarriageReturnEndsALine", "[S]\rk=1\rj=2", "S", "j", "2"},
        ReadCase{"CarriageReturnLineFeedIsOneLineEnd", "[S]\r\n\r\nk=1\r\n", "S", "k", "1"},
        ReadCase{"LastLineNeedsNoLineEnd", "[S]\nk=1", "S", "k", "1"},
        ReadCase{"CtrlZEndsTheFile", "[S]\nk=1\x1A\nj=2\n", "S", "j", Absent},
        ReadCase{"TextBeforeCtrlZStillCounts", "[S]\nk=1\x1A\nj=2\n", "S", "k", "1"},
        ReadCase{"OnlyTheFirst255CharactersOfALineCount", "[S]\nk=" + LongValue + "\nj=2\n", "S",
                 "k", std::string(253, 'v')},
        ReadCase{"TheRestOfALongLineIsSkipped", "[S]\nk=" + LongValue + "=x\nj=2\n", "S", "j",
                 "2"},
        ReadCase{"SectionNamesIgnoreCase", "[General]\nk=1\n", "GENERAL", "k", "1"},
        ReadCase{"KeysIgnoreCase", "[S]\nWordWrap=1\n", "S", "WORDWRAP", "1"},
        ReadCase{"FirstOfKeysDifferingInCaseWins", "[S]\nKey=1\nKEY=2\n", "S", "key", "1"},
        ReadCase{"SecondHeaderInOtherCaseContinuesTheSection", "[S]\na=1\n[T]\nb=2\n[s]\nc=3\n",
                 "S", "c", "3"},
        ReadCase{"NonAsciiBytesMatchExactly", "[\xC3\x84]\nk=1\n", "\xC3\xA4", "k", Absent},
        ReadCase{"ZeroBytesAreText", std::string("[S]\nk=a\0b\n", 9), "S", "k",
                 std::string("a\0b", 3)},
        ReadCase{"MissingSectionGivesTheDefault", "[S]\nk=1\n", "T", "k", Absent},
        ReadCase{"EmptyFileGivesTheDefault", "", "", "", Absent}));

TEST(TAsciiIniFile, SectionsKeepFirstAppearanceOrderAndFirstHeadersName)
{
    TTemporaryDirectory dir;
    WriteFileBytes(dir.File("t.ini"), "[Beta]\nb1=1\n[Alpha]\na=1\n[BETA]\nb2=2\nb1=3\n");
    const TAsciiIniFile ini(dir.File("t.ini"));
    EXPECT_EQ(SectionNames(ini), (std::vector<std::string>{"Beta", "Alpha"}));
    // The second [BETA] header adds to the first section, so its keys follow b1 in file order. The
    // repeated b1 is listed again and not merged with the first.
    EXPECT_EQ(Keys(ini, "beta"), (std::vector<std::string>{"b1", "b2", "b1"}));
}

TEST(TAsciiIniFile, FileThatCannotBeOpenedGivesAnEmptyObject)
{
    TTemporaryDirectory dir;
    // No name, a missing file, a directory and a file in a missing directory. On Linux a directory
    // can be opened for reading and fails only when it is read, so it must be told apart from a
    // file whose reading fails, which raises an exception.
    for (const std::string& name : {std::string(), dir.File("missing.ini"), dir.Path(),
                                    dir.File("no/such/dir.ini")})
    {
        const TAsciiIniFile ini(name);
        EXPECT_TRUE(SectionNames(ini).empty()) << name;
        EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
        EXPECT_FALSE(ini.Modified());
    }
}

TEST(TAsciiIniFile, FileTheUserMayNotReadGivesAnEmptyObject)
{
    TOpenDirectory dir;
    WriteFileBytes(dir.File("t.ini"), "[S]\nk=1\n");
    // With no permission bits at all even the owner is refused, but root is not bound by them.
    // That is why the reading is done by an unprivileged child.
    chmod(dir.File("t.ini").c_str(), 0);
    const int result = RunInChild(TChildUser::Unprivileged, [&] {
        const TAsciiIniFile ini(dir.File("t.ini"));
        return ini.ReadString("S", "k", "default") == "default" ? 0 : 1;
    });
    // 125 stands for a child that could not be started as the other user, so the function run in
    // the child must keep to other results. The test is skipped then, because nothing was checked.
    if (result == 125)
        GTEST_SKIP() << "cannot run a child as an unprivileged user";
    EXPECT_EQ(result, 0);
}

TEST(TAsciiIniFile, ReadFailureAfterOpeningRaisesInOutError)
{
    // Reading this process's memory file from offset 0 fails with an I/O error.
    try
    {
        const TAsciiIniFile ini("/proc/self/mem");
        FAIL() << "no exception";
    }
    catch (const EInOutError& e)
    {
        // The code is the errno of the failed read, and the message must name the file, so that a
        // caller can show it without adding the path itself.
        EXPECT_EQ(e.ErrorCode(), EIO);
        EXPECT_NE(e.Message().find("/proc/self/mem"), std::string::npos);
    }
}

// Numbers and Boolean values.

struct IntegerCase
{
    std::string Value;
    std::optional<std::int32_t> Expected; // nothing: the default
};

void PrintTo(const IntegerCase& c, std::ostream* out)
{
    *out << Escaped(c.Value);
}

class TAsciiIniFileReadInteger : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(TAsciiIniFileReadInteger, ConvertsTheValueOrGivesTheDefault)
{
    // An object without a file name works in memory only. WriteString stores the text without
    // trimming it, so the blanks in the cases reach the conversion, which they would not if they
    // were loaded from a file.
    TAsciiIniFile ini("");
    ini.WriteString("S", "k", GetParam().Value);
    // Two different defaults show that a rejected value gives back the caller's default and not
    // some fixed number. Neither number is the result of any case, so a converted value cannot be
    // mistaken for a default.
    for (const std::int32_t defaultValue : {-77, 991})
        EXPECT_EQ(ini.ReadInteger("S", "k", defaultValue),
                  GetParam().Expected.value_or(defaultValue));
}

// Hexadecimal values are taken as 32-bit patterns: $80000008 is 2147483656, less 4294967296 gives
// -2147483640. The limit is on the value, not on the number of digits, so $000000010 is 16 while
// $100000000 gives the default. Decimal values outside the signed range give the default instead
// of wrapping round. Blanks around the number are accepted, but a tab is not, nor a sign together
// with "$".
INSTANTIATE_TEST_SUITE_P(
    Values, TAsciiIniFileReadInteger,
    ::testing::Values(IntegerCase{"42", 42}, IntegerCase{"  42  ", 42}, IntegerCase{"+7", 7},
                      IntegerCase{"-5", -5}, IntegerCase{"00042", 42}, IntegerCase{"$1F", 31},
                      IntegerCase{"$1f", 31}, IntegerCase{" $a ", 10},
                      IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"$80000008", -2147483640},
                      IntegerCase{"$000000010", 16}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"2147483648", {}},
                      IntegerCase{"-2147483649", {}}, IntegerCase{"$100000000", {}},
                      IntegerCase{"12abc", {}}, IntegerCase{"", {}}, IntegerCase{"   ", {}},
                      IntegerCase{"-", {}}, IntegerCase{"$", {}}, IntegerCase{"-$5", {}},
                      IntegerCase{"$-5", {}}, IntegerCase{"0x10", {}}, IntegerCase{"1 2", {}},
                      IntegerCase{"\t5", {}}, IntegerCase{"- 5", {}}, IntegerCase{"$G", {}},
                      IntegerCase{"99999999999999999999", {}}));

TEST(TAsciiIniFile, MissingIntegerGivesTheDefault)
{
    TAsciiIniFile ini("");
    EXPECT_EQ(ini.ReadInteger("S", "k", 12), 12);
}

struct BoolCase
{
    std::string Value;
    std::optional<bool> Expected;
};

void PrintTo(const BoolCase& c, std::ostream* out)
{
    *out << Escaped(c.Value);
}

class TAsciiIniFileReadBool : public ::testing::TestWithParam<BoolCase>
{
};

TEST_P(TAsciiIniFileReadBool, KnowsTrueAndFalseInAnyCase)
{
    TAsciiIniFile ini("");
    ini.WriteString("S", "k", GetParam().Value);
    // Trying both defaults separates a recognised word from a fallback: "yes" must give false once
    // and true once, while "True" gives true both times.
    for (const bool defaultValue : {false, true})
        EXPECT_EQ(ini.ReadBool("S", "k", defaultValue), GetParam().Expected.value_or(defaultValue));
}

// Unlike integers, the words are compared without trimming, so " True" gives the default. Digits
// are not Boolean values here either.
INSTANTIATE_TEST_SUITE_P(Values, TAsciiIniFileReadBool,
                         ::testing::Values(BoolCase{"True", true}, BoolCase{"TRUE", true},
                                           BoolCase{"true", true}, BoolCase{"tRuE", true},
                                           BoolCase{"False", false}, BoolCase{"FALSE", false},
                                           BoolCase{"false", false}, BoolCase{"yes", {}},
                                           BoolCase{"1", {}}, BoolCase{"0", {}},
                                           BoolCase{"", {}}, BoolCase{" True", {}},
                                           BoolCase{"Truth", {}}));

TEST(TAsciiIniFile, WritesIntegersAsDecimalAndBooleansAsWords)
{
    TAsciiIniFile ini("");
    // The cast turns the unsigned pattern into the negative number with the same 32 bits. It is
    // written as signed decimal and not in the "$" form that ReadInteger also accepts.
    ini.WriteInteger("Color", "Foreground", static_cast<std::int32_t>(0x80000008u));
    ini.WriteInteger("Color", "Zero", 0);
    ini.WriteBool("General", "WordWrap", true);
    ini.WriteBool("General", "ExitOnF3", false);
    EXPECT_EQ(ini.ReadString("Color", "Foreground", ""), "-2147483640");
    EXPECT_EQ(ini.ReadString("Color", "Zero", ""), "0");
    EXPECT_EQ(ini.ReadString("General", "WordWrap", ""), "True");
    EXPECT_EQ(ini.ReadString("General", "ExitOnF3", ""), "False");
}

// Writing and deleting in memory.

TEST(TAsciiIniFile, EveryWriteCountsAsAChangeEvenOfTheStoredValue)
{
    TTemporaryDirectory dir;
    WriteFileBytes(dir.File("t.ini"), "[S]\nk=v\n");
    TAsciiIniFile ini(dir.File("t.ini"));
    EXPECT_FALSE(ini.Modified());
    // The value is the one already stored. Other tests rely on this rule: they write an unchanged
    // value just to make UpdateFile save the file.
    ini.WriteString("S", "k", "v");
    EXPECT_TRUE(ini.Modified());
}

TEST(TAsciiIniFile, DeletingAMissingKeyChangesNothing)
{
    TTemporaryDirectory dir;
    WriteFileBytes(dir.File("t.ini"), "[S]\nk=v\n");
    TAsciiIniFile ini(dir.File("t.ini"));
    ini.DeleteKey("S", "other");
    ini.DeleteKey("T", "k");
    EXPECT_FALSE(ini.Modified());
    ini.DeleteKey("s", "K");
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.ReadString("S", "k", Absent), Absent);
    // The section stays in the list after its only key is deleted; DeleteKey removes entries and
    // leaves the header.
    EXPECT_EQ(SectionNames(ini), (std::vector<std::string>{"S"}));
}

TEST(TAsciiIniFile, DeleteRemovesOnlyTheFirstOfDuplicateKeys)
{
    TTemporaryDirectory dir;
    WriteFileBytes(dir.File("t.ini"), "[S]\nKey=1\nkey=2\n");
    TAsciiIniFile loaded(dir.File("t.ini"));
    // The key is given in a third spelling, so the match ignores case and still has to take the
    // entry that comes first in the file. The read afterwards then finds the second one.
    loaded.DeleteKey("S", "KEY");
    EXPECT_EQ(loaded.ReadString("S", "key", Absent), "2");
}

TEST(TAsciiIniFile, AmongManySectionsLookupsKeepTheFirstMatchAndTheOrder)
{
    TTemporaryDirectory dir;
    std::string text;
    // Enough sections to make lookups by anything but the first match show up, each with a value
    // equal to its number, so that a wrong section gives a visibly wrong answer.
    for (int i = 0; i < 3000; ++i)
        text += "[Section " + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    // Continues "Section 5" in another case, far from its first header. Its K is the second key of
    // that name and must stay hidden until the first is deleted, while new is reachable at once.
    text += "[SECTION 5]\nK=later\nnew=1\n";
    WriteFileBytes(dir.File("t.ini"), text);
    TAsciiIniFile ini(dir.File("t.ini"));

    const std::vector<std::string> names = SectionNames(ini);
    ASSERT_EQ(names.size(), 3000u) << "the later header continues its section";
    EXPECT_EQ(names[5], "Section 5") << "under its first header's name, in its place";
    EXPECT_EQ(names[2999], "Section 2999");
    EXPECT_EQ(ini.ReadString("section 5", "K", Absent), "5") << "the first of two keys";
    EXPECT_EQ(ini.ReadString("Section 5", "NEW", Absent), "1");
    EXPECT_EQ(ini.ReadString("Section 2999", "k", Absent), "2999");
    EXPECT_EQ(ini.ReadString("Section 3000", "k", Absent), Absent);

    ini.DeleteKey("SECTION 5", "k");
    EXPECT_EQ(ini.ReadString("Section 5", "k", Absent), "later") << "now the first";
    ini.WriteString("Section 5", "added", "a");
    // The second write differs only in case, so it replaces the value and keeps the spelling
    // "added". The key list below would show a fourth entry if it had been appended.
    ini.WriteString("Section 5", "ADDED", "b");
    EXPECT_EQ(ini.ReadString("Section 5", "added", Absent), "b") << "replaced, not appended";
    EXPECT_EQ(Keys(ini, "Section 5"), (std::vector<std::string>{"K", "new", "added"}));
    ini.WriteString("Fresh", "k", "f");
    EXPECT_EQ(ini.ReadString("FRESH", "K", Absent), "f");
    EXPECT_EQ(SectionNames(ini).back(), "Fresh");
}

TEST(TAsciiIniFile, ManyHeadersOfAFewNamesJoinInFileOrder)
{
    TTemporaryDirectory dir;
    const std::vector<std::string> spellings = {"Alpha", "BETA", "alpha", "Gamma", "beta", "ALPHA", "gamma"};
    std::string text;
    std::vector<std::vector<std::string>> expected(3); // the keys of alpha, beta, gamma
    for (int i = 0; i < 6000; ++i)
    {
        // As 5 and 7 have no common factor, seven steps in a row use each spelling once. The first
        // indexes are 0, 5, 3, 1, 6, 4 and 2, so the names appear as Alpha, ALPHA, Gamma, BETA,
        // gamma, beta, alpha. That is where the expected order Alpha, Gamma, BETA comes from.
        const std::string& name = spellings[static_cast<size_t>(i * 5 % 7)];
        text += "[" + name + "]\nk" + std::to_string(i) + "=" + std::to_string(i) + "\nfirst=" +
                std::to_string(i) + "\n";
        // Setting bit 0x20 turns an ASCII capital into its small letter, so the first letter alone
        // decides the group, whatever the spelling.
        const size_t which = (name[0] | 0x20) == 'a' ? 0 : ((name[0] | 0x20) == 'b' ? 1 : 2);
        expected[which].push_back("k" + std::to_string(i));
        expected[which].push_back("first");
    }
    WriteFileBytes(dir.File("t.ini"), text);
    const TAsciiIniFile ini(dir.File("t.ini"));

    EXPECT_EQ(SectionNames(ini), (std::vector<std::string>{"Alpha", "Gamma", "BETA"}))
        << "first appearances, under their first headers' names";
    const char* const names[] = {"ALPHA", "Beta", "gAMMA"};
    for (size_t which = 0; which < 3; ++which)
    {
        EXPECT_EQ(Keys(ini, names[which]), expected[which]) << names[which];
        // The first key of a group is "k" plus the number of the step that made it, and the same
        // step wrote that number as the first value of "first". Dropping the "k" therefore gives
        // the expected value: 0 for alpha, 3 for beta and 2 for gamma.
        EXPECT_EQ(ini.ReadString(names[which], "first", Absent), expected[which][0].substr(1))
            << names[which] << ": the first of the repeated key";
    }
}

// Files whose sections are spread, repeated, large or oddly ended: what reads and a save give.

struct TSpreadRead
{
    std::string Section;
    std::string Key;
    std::string Expected; // Absent when the default must come back
};

// One file taken through its whole life: Loaded is written to disk, Change is applied to the
// object, Reads are looked up, and Saved must equal both the object's text and, if it was changed,
// the file.
struct SpreadCase
{
    std::string Name;
    std::string Loaded;
    std::function<void(TAsciiIniFile&)> Change;
    std::vector<TSpreadRead> Reads; // after the change
    std::string Saved;
};

void PrintTo(const SpreadCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TAsciiIniFileSpread : public ::testing::TestWithParam<SpreadCase>
{
};

TEST_P(TAsciiIniFileSpread, ReadsAndSavesAsTheLinesSay)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    WriteFileBytes(file, GetParam().Loaded);
    TAsciiIniFile ini(file);
    GetParam().Change(ini);
    for (const TSpreadRead& read : GetParam().Reads)
        EXPECT_EQ(Escaped(ini.ReadString(read.Section, read.Key, Absent)), Escaped(read.Expected))
            << "[" << read.Section << "] " << read.Key;
    // FileText gives the normal layout even for an object that was not changed. Cases with an
    // empty Change use this to check how their lines were understood.
    EXPECT_EQ(Escaped(ini.FileText()), Escaped(GetParam().Saved));
    // Without a change UpdateFile writes nothing and the file still holds the loaded bytes, so
    // comparing it with Saved would fail for a case that only reads.
    if (ini.Modified())
    {
        ini.UpdateFile();
        EXPECT_EQ(Escaped(ReadFileBytes(file)), Escaped(GetParam().Saved));
    }
}

// Ends right after the last entry, without the empty line that closes a saved section, so that a
// case can append one more key to the same section.
const std::string ManyKeys = [] {
    std::string text = "[Big]\r\n\r\n";
    for (int i = 0; i < 40; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    return text;
}();

// In the case with very long lines, "[" counts among the 255 characters, so 254 of the name remain
// and its closing bracket is cut off, yet the header is still a header. In the case with mixed
// line ends, a line feed followed by a carriage return is two line ends, and the empty line
// between them is dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, TAsciiIniFileSpread,
    ::testing::Values(
        SpreadCase{"RepeatedHeadersJoinTheFirstInFileOrder",
                   "[A]\na=1\n[B]\nb=1\n[a]\na=2\n[b]\nb=2\n[A]\nc=3\n",
                   [](TAsciiIniFile& ini) { ini.DeleteKey("A", "a"); },
                   {{"A", "a", "2"}, {"B", "b", "1"}, {"a", "C", "3"}},
                   "[A]\r\n\r\na=2\r\nc=3\r\n\r\n[B]\r\n\r\nb=1\r\nb=2\r\n\r\n"},
        SpreadCase{"EmptyNameBeforeAndAfterHeadersIsOneSection", "k=1\n[S]\nx=2\n[]\nj=3\n",
                   [](TAsciiIniFile&) {},
                   {{"", "k", "1"}, {"", "j", "3"}, {"S", "j", Absent}},
                   "k=1\r\nj=3\r\n\r\n[S]\r\n\r\nx=2\r\n\r\n"},
        SpreadCase{"EmptyKeysAndValuesAreEntries", "[S]\n=v\nk=\n =  \n",
                   [](TAsciiIniFile&) {},
                   {{"S", "", "v"}, {"S", "k", ""}},
                   "[S]\r\n\r\n=v\r\nk=\r\n=\r\n\r\n"},
        SpreadCase{"DeletedThenWrittenAgainGoesToTheEnd", "[S]\na=1\nb=2\n",
                   [](TAsciiIniFile& ini) {
                       // The deleted entry leaves no place behind: the new one goes after b
                       // although a stood before it.
                       ini.DeleteKey("S", "A");
                       ini.WriteString("s", "a", "3");
                   },
                   {{"S", "a", "3"}},
                   "[S]\r\n\r\nb=2\r\na=3\r\n\r\n"},
        SpreadCase{"UntouchedSectionsComeBackByteForByte",
                   "[Keep]\r\n\r\nx=1\r\ny=spaced value\r\n\r\n[Change]\r\n\r\nz=1\r\n\r\n"
                   "[Also]\r\n\r\n [x]=kept\r\n\r\n",
                   [](TAsciiIniFile& ini) { ini.WriteString("Change", "z", "2"); },
                   {{"Keep", "y", "spaced value"}, {"Change", "z", "2"}, {"Also", "[x]", "kept"}},
                   "[Keep]\r\n\r\nx=1\r\ny=spaced value\r\n\r\n[Change]\r\n\r\nz=2\r\n\r\n"
                   "[Also]\r\n\r\n [x]=kept\r\n\r\n"},
        SpreadCase{"MixedLineEndsAndNoFinalLineEnd", "[S]\r\na=1\rb=2\n\rc=3\r\n[T]\rd=4",
                   [](TAsciiIniFile&) {},
                   {{"S", "b", "2"}, {"S", "c", "3"}, {"T", "d", "4"}},
                   "[S]\r\n\r\na=1\r\nb=2\r\nc=3\r\n\r\n[T]\r\n\r\nd=4\r\n\r\n"},
        SpreadCase{"VeryLongLinesAreCutAndTheNextLineStillCounts",
                   "[" + std::string(100000, 'h') + "]\nk=" + std::string(100000, 'v') + "\nj=2\n",
                   [](TAsciiIniFile&) {},
                   {{std::string(254, 'h'), "k", std::string(253, 'v')},
                    {std::string(254, 'h'), "j", "2"}},
                   "[" + std::string(254, 'h') + "]\r\n\r\nk=" + std::string(253, 'v') +
                       "\r\nj=2\r\n\r\n"},
        SpreadCase{"DeletingFirstMiddleAndLastEntriesOfARepeatedSection",
                   "[S]\na=1\nb=2\n[T]\nt=1\n[s]\nc=3\nd=4\n",
                   [](TAsciiIniFile& ini) {
                       // The entries come from two headers of one section: a starts the first
                       // part, while c and d are all of the second. The entry e must then follow
                       // b, in the place of the first header and before [T].
                       ini.DeleteKey("S", "a");
                       ini.DeleteKey("S", "c");
                       ini.DeleteKey("S", "d");
                       ini.WriteString("S", "e", "5");
                   },
                   {{"S", "a", Absent}, {"S", "b", "2"}, {"S", "c", Absent}, {"S", "e", "5"}},
                   "[S]\r\n\r\nb=2\r\ne=5\r\n\r\n[T]\r\n\r\nt=1\r\n\r\n"},
        SpreadCase{"EveryEntryDeletedThenOneWritten", "[S]\na=1\nb=2\n",
                   [](TAsciiIniFile& ini) {
                       // Both entries go, the later one first, and the section must still accept a
                       // new entry under its old header instead of being created a second time
                       // after it.
                       ini.DeleteKey("S", "b");
                       ini.DeleteKey("S", "a");
                       ini.WriteString("S", "c", "3");
                   },
                   {{"S", "a", Absent}, {"S", "c", "3"}},
                   "[S]\r\n\r\nc=3\r\n\r\n"},
        SpreadCase{"HeadersAfterLoneCarriageReturns", "[A]\ra=1\r[B]\rb=2\r[C]\rc=3",
                   [](TAsciiIniFile&) {},
                   {{"A", "a", "1"}, {"B", "b", "2"}, {"C", "c", "3"}},
                   "[A]\r\n\r\na=1\r\n\r\n[B]\r\n\r\nb=2\r\n\r\n[C]\r\n\r\nc=3\r\n\r\n"},
        SpreadCase{"SectionGrowingPastAFewEntriesAfterItWasSearched",
                   [] {
                       std::string text = "[S]\n";
                       for (int i = 0; i < 16; ++i)
                           text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
                       return text;
                   }(),
                   [](TAsciiIniFile& ini) {
                       (void)ini.ReadString("S", "k15", "");
                       // The section has just been searched with 16 entries and now grows to 20
                       // before it is searched again. Anything the object remembers from the first
                       // search must take in the added entries, or k19 would be missed or appended
                       // twice.
                       for (int i = 16; i < 20; ++i)
                           ini.WriteString("S", "k" + std::to_string(i), std::to_string(i));
                       (void)ini.ReadString("S", "k19", "");
                       ini.DeleteKey("S", "k0");
                       // The key was deleted just before, so this write appends it after k19. The
                       // next write does find its key and only replaces the value, leaving the
                       // spelling k19 as it was.
                       ini.WriteString("S", "k0", "again");
                       ini.WriteString("S", "K19", "last");
                   },
                   {{"S", "k0", "again"}, {"S", "k15", "15"}, {"S", "k19", "last"},
                    {"S", "k20", Absent}},
                   [] {
                       std::string text = "[S]\r\n\r\n";
                       // Starts at 1 because k0 was deleted and now stands at the end.
                       for (int i = 1; i < 20; ++i)
                           text += "k" + std::to_string(i) + "=" +
                                   (i == 19 ? std::string("last") : std::to_string(i)) + "\r\n";
                       return text + "k0=again\r\n\r\n";
                   }()},
        SpreadCase{"LargeSectionKeepsTheFirstOfKeysAlikeAndFindsLaterOnes",
                   ManyKeys + "KEY7=again\r\n\r\n",
                   [](TAsciiIniFile& ini) {
                       // Each call spells the section in another way, and all must reach the one
                       // section. Deleting Key7 removes the first of two keys alike, after which
                       // KEY7 from the end of the file answers for it.
                       ini.WriteString("big", "key3", "three");
                       ini.DeleteKey("BIG", "Key7");
                       ini.WriteString("Big", "New", "n");
                   },
                   {{"Big", "key7", "again"}, {"Big", "KEY3", "three"}, {"big", "key39", "39"},
                    {"Big", "new", "n"}, {"Big", "Key40", Absent}},
                   [] {
                       std::string text = "[Big]\r\n\r\n";
                       for (int i = 0; i < 40; ++i)
                           if (i != 7)
                               text += "Key" + std::to_string(i) + "=" +
                                       (i == 3 ? std::string("three") : std::to_string(i)) + "\r\n";
                       return text + "KEY7=again\r\nNew=n\r\n\r\n";
                   }()}));

TEST(TAsciiIniFile, WriteReplacesTheFirstMatchOrAppendsUnderTheCallersNames)
{
    TTemporaryDirectory dir;
    WriteFileBytes(dir.File("t.ini"), "[S]\nKey=1\nKEY=2\n");
    TAsciiIniFile ini(dir.File("t.ini"));
    // Replacing keeps the key's stored spelling, so the line stays "Key" although the caller wrote
    // "key". Only a new section or key takes the caller's spelling.
    ini.WriteString("s", "key", "3");
    ini.WriteString("New", "First", "a");
    ini.WriteString("s", "Other", "b");
    EXPECT_EQ(ini.FileText(), "[S]\r\n\r\nKey=3\r\nKEY=2\r\nOther=b\r\n\r\n"
                              "[New]\r\n\r\nFirst=a\r\n\r\n");
}

TEST(TAsciiIniFile, WrittenNamesAndValuesAreNeitherTrimmedNorChanged)
{
    TAsciiIniFile ini("");
    ini.WriteString(" S ", " k ", "  v=w ");
    // Trimming happens when lines are read from a file, not in lookups or writes, so the blanks
    // are part of the names here and the names without them find nothing.
    EXPECT_EQ(ini.ReadString(" S ", " k ", Absent), "  v=w ");
    EXPECT_EQ(ini.ReadString("S", "k", Absent), Absent);
}

TEST(TAsciiIniFile, ValuesLongerThan255CharactersAreCut)
{
    TAsciiIniFile ini("");
    // The limit here is on the value alone. For a loaded line the key and the equals sign count
    // towards the 255 as well.
    ini.WriteString("S", "k", std::string(300, 'x'));
    EXPECT_EQ(ini.ReadString("S", "k", ""), std::string(255, 'x'));
}

// The saved layout.

struct LayoutCase
{
    std::string Name;
    std::string Loaded;
    std::function<void(TAsciiIniFile&)> Change;
    std::string Saved;
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TAsciiIniFileLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(TAsciiIniFileLayout, SavesTheExpectedBytes)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    // An empty Loaded means that there is no file at all, so that the save has to create it.
    if (!GetParam().Loaded.empty())
        WriteFileBytes(file, GetParam().Loaded);
    TAsciiIniFile ini(file);
    GetParam().Change(ini);
    // Saves only if Change has changed something. This is why several cases write a value that is
    // already there: it brings about the rewrite without altering an entry.
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(Escaped(ReadFileBytes(file)), Escaped(GetParam().Saved));
}

// A section is its header, an empty line, its entries and another empty line, with a carriage
// return and line feed at each line end. The header is left out only for an empty name in first
// place. Each line end character or Ctrl-Z inside a text becomes one blank, so a value of "a", CR,
// LF, "b", Ctrl-Z is saved as "a", two blanks, "b" and a blank. A line of blanks was loaded as an
// entry with an empty key, hence the lone "=".
INSTANTIATE_TEST_SUITE_P(
    Files, TAsciiIniFileLayout,
    ::testing::Values(
        LayoutCase{"TwoSectionsMakeNineLines", "",
                   [](TAsciiIniFile& ini) {
                       ini.WriteBool("General", "WordWrap", true);
                       ini.WriteString("General", "FindText", "abc");
                       ini.WriteInteger("Font", "Size", 10);
                   },
                   "[General]\r\n\r\nWordWrap=True\r\nFindText=abc\r\n\r\n"
                   "[Font]\r\n\r\nSize=10\r\n\r\n"},
        LayoutCase{"EntriesBeforeAnyHeaderComeFirstWithoutHeader", "a=1\n[S]\nb=2\n",
                   [](TAsciiIniFile& ini) { ini.WriteString("S", "c", "3"); },
                   "a=1\r\n\r\n[S]\r\n\r\nb=2\r\nc=3\r\n\r\n"},
        LayoutCase{"ContinuedSectionIsWrittenOnceAtItsFirstPlace",
                   "[Beta]\nb=1\n[Alpha]\na=1\n[BETA]\nc=2\n",
                   [](TAsciiIniFile& ini) { ini.WriteString("Alpha", "a", "1"); },
                   "[Beta]\r\n\r\nb=1\r\nc=2\r\n\r\n[Alpha]\r\n\r\na=1\r\n\r\n"},
        LayoutCase{"DeletingTheOnlyEntryLeavesHeaderAndTwoEmptyLines", "[S]\nk=1\n",
                   [](TAsciiIniFile& ini) { ini.DeleteKey("S", "k"); }, "[S]\r\n\r\n\r\n"},
        LayoutCase{"CommentsBlankLinesAndSpacingAreNotKept",
                   "; top\n\n[S]  \n  k  =  1  \n# gone\n\n%also\nflag\n   \n",
                   [](TAsciiIniFile& ini) { ini.WriteString("S", "k", "1"); },
                   "[S]\r\n\r\nk=1\r\nflag=\r\n=\r\n\r\n"},
        LayoutCase{"DuplicateKeysAreAllSaved", "[S]\nKey=1\nKEY=2\n",
                   [](TAsciiIniFile& ini) { ini.WriteInteger("S", "key", 5); },
                   "[S]\r\n\r\nKey=5\r\nKEY=2\r\n\r\n"},
        LayoutCase{"LeadingBlanksOfAValueAreSaved", "",
                   [](TAsciiIniFile& ini) { ini.WriteString("S", "k", "  v"); },
                   "[S]\r\n\r\nk=  v\r\n\r\n"},
        LayoutCase{"EmptySectionNameElsewhereThanFirstGetsAHeader", "[S]\nk=1\n",
                   [](TAsciiIniFile& ini) { ini.WriteString("", "e", "2"); },
                   "[S]\r\n\r\nk=1\r\n\r\n[]\r\n\r\ne=2\r\n\r\n"},
        LayoutCase{"LineEndsAndCtrlZInsideTextsAreWrittenAsBlanks", "",
                   [](TAsciiIniFile& ini) { ini.WriteString("S\n", "k\r", "a\r\nb\x1A"); },
                   "[S ]\r\n\r\nk =a  b \r\n\r\n"},
        LayoutCase{"KeysThatWouldReadAsAHeaderOrACommentGoOutAfterABlank",
                   "[S]\n [x]=1\n #a=2\n %b\n ;c=3\nk=v\n",
                   [](TAsciiIniFile& ini) { ini.WriteString("S", "k", "v"); },
                   "[S]\r\n\r\n [x]=1\r\n #a=2\r\n %b=\r\n ;c=3\r\nk=v\r\n\r\n"}));

TEST(TAsciiIniFile, AKeyLikeAHeaderReadsBackAsAKeyAndKeepsTheEntriesAfterItInTheirSection)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    // The blank before "[x]" makes the line an entry. Saved without it, the line would read back
    // as a header, and WordWrap and FindText would move into a section of that name; "#note" would
    // be lost as a comment.
    WriteFileBytes(file, "[General]\n [x]=1\n #note=2\nWordWrap=False\n");
    {
        TAsciiIniFile ini(file);
        ini.WriteString("General", "FindText", "abc");
        ini.UpdateFile();
    }
    const TAsciiIniFile again(file);
    EXPECT_EQ(SectionNames(again), (std::vector<std::string>{"General"}));
    EXPECT_EQ(Keys(again, "General"),
              (std::vector<std::string>{"[x]", "#note", "WordWrap", "FindText"}));
    EXPECT_EQ(again.ReadString("General", "WordWrap", Absent), "False");
    EXPECT_EQ(again.ReadString("General", "[x]", Absent), "1");
}

TEST(TAsciiIniFile, SavedFileReadsBackToTheSameSectionsAndEntries)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    {
        TAsciiIniFile ini(file);
        // The first section written has an empty name, so it is saved at the top without a header.
        // The later write to "" joins it there, which is why reading back gives top and late
        // together, before General.
        ini.WriteString("", "top", "0");
        ini.WriteString("General", "FindText", "  padded  ");
        ini.WriteString("Other", "k", "v");
        ini.WriteString("", "late", "1");
        ini.UpdateFile();
    }
    const TAsciiIniFile again(file);
    EXPECT_EQ(SectionNames(again), (std::vector<std::string>{"", "General", "Other"}));
    EXPECT_EQ(Keys(again, ""), (std::vector<std::string>{"top", "late"}));
    // The blanks are written, but reading trims them.
    EXPECT_EQ(again.ReadString("General", "FindText", Absent), "padded");
}

TEST(TAsciiIniFile, UnmodifiedOrUnnamedObjectsWriteNothing)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    WriteFileBytes(file, "[S]\n; comment\nk=1\n");
    TAsciiIniFile ini(file);
    // Deletes nothing, so the object stays unmodified. The comment line in the file proves that no
    // save took place, because a save would have dropped it.
    ini.DeleteKey("S", "missing");
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(file), "[S]\n; comment\nk=1\n");

    // An object without a name has no directory of its own, so a stray file would most likely
    // appear in the current one. Comparing the listings needs that nothing else creates files
    // there in the meantime.
    const std::vector<std::string> before = DirectoryEntries(".");
    TAsciiIniFile unnamed("");
    unnamed.WriteString("S", "k", "v");
    unnamed.UpdateFile();
    // Still modified, since nothing was saved: the call returns without an error, but it does not
    // claim success.
    EXPECT_TRUE(unnamed.Modified());
    EXPECT_EQ(DirectoryEntries("."), before);
}

// Sections are read from the file's lines only when first looked up, and the headers are
// indexed only once lookups are many: whatever the order of lookups, writes and saves, an
// object must answer as one that had read every line at once. The model here reads the
// lines the plain way, one by one, and compares names by folding them.

struct TModelSection
{
    // The name as the first header spells it. The entries are in file order with duplicates kept,
    // so the first match in a plain search is the right answer.
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Entries;
};

// Folds only A to Z, whatever the locale, so bytes outside ASCII have to match exactly, as the
// object under test requires.
std::string Folded(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Only blanks are removed; tabs stay. For two blanks, "ab" and one blank, the first text is at 2
// and the last at 3, so 3 + 1 - 2 = 2 characters are taken. Text of nothing but blanks needs the
// separate case because there is no first position.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

std::vector<TModelSection> ModelOf(std::string text)
{
    // Ctrl-Z ends the text. Without one, find gives npos and substr keeps everything.
    text = text.substr(0, text.find('\x1A'));
    std::vector<TModelSection> sections;
    // Finds the section or appends it. Appending may move the vector's elements, so a reference
    // from an earlier call must not be used after a new one. The loop below keeps to this by
    // replacing current with the result of each call.
    const auto named = [&](const std::string& name) -> TModelSection&
    {
        for (TModelSection& section : sections)
            if (Folded(section.Name) == Folded(name))
                return section;
        sections.push_back(TModelSection{name, {}});
        return sections.back();
    };
    TModelSection* current = nullptr;
    for (size_t at = 0; at < text.size();)
    {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        // Only the first 255 characters are kept, but end is the real end of the line, so the step
        // that follows skips the rest instead of reading it as another line.
        const std::string line = text.substr(at, std::min<size_t>(end - at, 255));
        // Steps over two characters for a carriage return with a line feed and over one otherwise.
        // At the end of the text, end equals its size; the size test keeps the indexes in range,
        // and the step of one goes past the end and stops the loop.
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        if (line.empty() || line[0] == '#' || line[0] == '%' || line[0] == ';')
            continue;
        if (line[0] == '[')
        {
            // The search starts after "[", so "[S] x" finds the bracket at 2 and takes 2 - 1 = 1
            // character, and "[]" takes none. Without a bracket, npos - 1 is still far longer than
            // any line, so the rest of the line becomes the name.
            current = &named(line.substr(1, line.find(']', 1) - 1));
            continue;
        }
        // The section with the empty name is made only when an entry comes before any header. A
        // file that starts with a header does not get one.
        if (!current)
            current = &named("");
        // Splits at the first equals sign. Without one the whole line becomes the key and the
        // value is empty.
        const size_t equals = line.find('=');
        current->Entries.emplace_back(Trimmed(line.substr(0, equals)),
                                      equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1)));
    }
    return sections;
}

std::string ModelText(const std::vector<TModelSection>& sections)
{
    std::string text;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        // An empty name in first place is written without a header, since entries before any
        // header read back into it. Anywhere else it needs "[]", or its entries would join the
        // section before it.
        if (!sections[i].Name.empty() || i > 0)
            text += "[" + sections[i].Name + "]\r\n\r\n";
        // A key that starts with "[", "#", "%" or ";" gets a blank in front, which reading trims
        // off again. The test for an empty key comes first, because an empty key has no first
        // character to look at.
        for (const auto& [key, value] : sections[i].Entries)
            text += (key.empty() || std::string("[#%;").find(key[0]) == std::string::npos ? "" : " ") +
                    key + "=" + value + "\r\n";
        text += "\r\n";
    }
    return text;
}

// Returns the first match within the section. ModelOf joins headers that differ only in case, so
// at most one section matches and going on after it changes nothing.
std::string Lookup(const std::vector<TModelSection>& sections, const std::string& section,
                   const std::string& key)
{
    for (const TModelSection& s : sections)
        if (Folded(s.Name) == Folded(section))
            for (const auto& [k, value] : s.Entries)
                if (Folded(k) == Folded(key))
                    return value;
    return Absent;
}

// A file of headers of a few names in several spellings (some without "]", some followed by
// other text), entries, comments, blank lines, the three line ends, lines longer than 255
// bytes and now and then a Ctrl-Z.
std::string RandomFile(std::mt19937& random)
{
    const std::vector<std::string> names = {"A", "a", "B", "b", "", "Long name of a section", "LONG NAME OF A SECTION"};
    // These stand at the start of a line, so "[z" comes out as a header and "%p" as a comment,
    // while the blanks around y are trimmed on reading. An empty key without a value gives an
    // empty line.
    const std::vector<std::string> keys = {"k", "K", "x", " y ", "", "[z", "%p", "Key"};
    const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    // Returns a copy, which matters where the list is a temporary made for the call: a reference
    // into it would outlive it.
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    std::string text;
    const int lines = static_cast<int>(random() % 40);
    for (int i = 0; i < lines; ++i)
    {
        switch (random() % 10)
        {
        case 0:
        case 1:
            text += "[" + pick(names) + (random() % 4 ? "]" : "") + (random() % 5 ? "" : "] tail");
            break;
        case 2:
            text += pick({"; note", "#x=1", "%", ""});
            break;
        case 3:
            // 261 characters without a closing bracket. The limit of 255 leaves 254 for the name,
            // which is the length that the test's lookups use.
            text += "[" + std::string(260, 'n');
            break;
        case 4:
            text += pick(keys) + "=" + std::string(random() % 2 ? 300 : 3, 'v');
            break;
        default:
            text += pick(keys) + (random() % 6 ? "=" + std::to_string(i) : "");
            break;
        }
        // About one line in thirty ends with Ctrl-Z. The lines after it are still added, so that
        // the object has text it must ignore.
        text += random() % 30 ? pick(ends) : "\x1A";
    }
    return text;
}

TEST(TAsciiIniFile, HeaderNamesOfEveryLengthAreFoundInAnyCase)
{
    // Names are looked at eight and sixteen bytes at a time: every length up to a few steps,
    // ended by "]", by each line end and by the end of the file.
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    for (const std::string end : {"]\n", "\r\n", "\r", "] x\n", ""})
    {
        std::string text;
        std::vector<std::string> names;
        for (size_t length = 0; length <= 40; ++length)
        {
            std::string name;
            for (size_t i = 0; i < length; ++i)
                name += static_cast<char>((i % 2 ? 'a' : 'A') + (length + i) % 26);
            names.push_back(name);
            // The extra line feed completes or follows the ending. For the empty ending it is what
            // closes the header line; after an ending that is already complete it adds an empty
            // line, which is skipped.
            text += "[" + name + end + "\nk=" + std::to_string(length) + "\n";
        }
        // The last header ends the file, and with it its name.
        text += "[Last name";
        WriteFileBytes(file, text);
        const TAsciiIniFile ini(file);
        for (size_t length = 0; length < names.size(); ++length)
        {
            std::string upper = names[length];
            // toupper takes an int that must fit an unsigned char, hence the inner cast for a char
            // that may be signed.
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(ini.ReadString(upper, "K", Absent), std::to_string(length))
                << Escaped(end) << " length " << length;
        }
        EXPECT_EQ(SectionNames(ini).back(), "Last name") << Escaped(end);
    }
}

TEST(TAsciiIniFile, SectionsReadOnDemandAnswerAsTheWholeFileReadAtOnce)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    const std::vector<std::string> lookups = {"A", "b", "", "long name of a section", "C",
                                              std::string(254, 'n'), std::string(254, 'N')};
    // The fixed seed gives the same numbers in every run, so a failing round can be repeated. The
    // message also carries the file's bytes, which are enough to build a case from it.
    std::mt19937 random(14);
    for (int round = 0; round < 400; ++round)
    {
        const std::string bytes = RandomFile(random);
        WriteFileBytes(file, bytes);
        std::vector<TModelSection> model = ModelOf(bytes);
        TAsciiIniFile ini(file);
        const std::string where = "round " + std::to_string(round) + ": " + Escaped(bytes);
        // Some objects are looked up in many names before anything else, so that the
        // headers are indexed first; others see their first lookups in order.
        if (round % 3 == 1)
        {
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(ini.ReadString("Missing " + std::to_string(i), "k", Absent), Absent) << where;
        }
        // Asks for the whole text before any section has been looked up by name in this test. The
        // even rounds then also change the object, so writes have to work after the text has been
        // built.
        if (round % 4 == 0)
        {
            EXPECT_EQ(Escaped(ini.FileText()), Escaped(ModelText(model))) << where;
        }
        for (size_t i = 0; i < lookups.size(); ++i)
        {
            // Starts one name further on in each round, so that over seven rounds each name gets
            // its turn as the first lookup of a new object.
            const std::string& section = lookups[(i + static_cast<size_t>(round)) % lookups.size()];
            for (const char* key : {"k", "X", "y", "", "[z"})
                EXPECT_EQ(ini.ReadString(section, key, Absent), Lookup(model, section, key))
                    << where << " [" << section << "] " << key;
        }
        if (round % 2 == 0)
        {
            // A write to a section of the file, one to a new section and a delete.
            const std::string section = lookups[static_cast<size_t>(round / 2) % lookups.size()];
            ini.WriteString(section, "k", "w");
            ini.DeleteKey("b", "x");
            ini.WriteString("New", "n", "1");
            // Repeats the three changes on the model in the same order. If the written section is
            // not in the file, it has to be appended before New, or the order of the sections
            // would differ.
            std::vector<TModelSection>::iterator target = model.begin();
            while (target != model.end() && Folded(target->Name) != Folded(section))
                ++target;
            if (target == model.end())
                target = model.insert(model.end(), TModelSection{section, {}});
            // The first key alike is replaced in place and keeps its spelling. If there is none,
            // the new entry goes to the end of the section.
            const auto key = std::find_if(target->Entries.begin(), target->Entries.end(),
                                          [](const auto& e) { return Folded(e.first) == "k"; });
            if (key != target->Entries.end())
                key->second = "w";
            else
                target->Entries.emplace_back("k", "w");
            for (TModelSection& s : model)
                if (Folded(s.Name) == "b")
                {
                    const auto x = std::find_if(s.Entries.begin(), s.Entries.end(),
                                                [](const auto& e) { return Folded(e.first) == "x"; });
                    if (x != s.Entries.end())
                        s.Entries.erase(x);
                }
            // Appended without a search: neither the random files nor the lookups use this name,
            // so it cannot exist yet.
            model.push_back(TModelSection{"New", {{"n", "1"}}});
        }
        std::vector<std::string> names;
        for (const TModelSection& s : model)
            names.push_back(s.Name);
        EXPECT_EQ(SectionNames(ini), names) << where;
        for (const TModelSection& s : model)
        {
            std::vector<std::string> keys;
            for (const auto& entry : s.Entries)
                keys.push_back(entry.first);
            EXPECT_EQ(Keys(ini, s.Name), keys) << where << " [" << s.Name << "]";
        }
        // Compared after the lookups, changes and lists, so an entry lost or moved on the way
        // shows up even if no lookup asked for it.
        EXPECT_EQ(Escaped(ini.FileText()), Escaped(ModelText(model))) << where;
    }
}

// Saving safely.

TEST(TAsciiIniFileSave, ReplacesTheFileAndKeepsItsPermissionBits)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    WriteFileBytes(file, "[S]\nk=1\n");
    chmod(file.c_str(), 0640);
    // The old file still exists while the new one is being written, so the two cannot have the
    // same inode number. A different number afterwards therefore shows that the file was replaced
    // and not rewritten.
    const ino_t before = Inode(file);
    TAsciiIniFile ini(file);
    ini.WriteString("S", "k", "2");
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(file), "[S]\r\n\r\nk=2\r\n\r\n");
    EXPECT_EQ(Mode(file), 0640u);
    EXPECT_NE(Inode(file), before) << "expected a new file renamed over the old one";
    // The temporary file used for the save must not stay behind.
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"t.ini"}));
}

TEST(TAsciiIniFileSave, NewFileGetsTheUsualModeLessTheUmask)
{
    TTemporaryDirectory dir;
    // The umask belongs to the whole process, so it is put back right after the save. A new file
    // asks for 0666; 027 takes write from the group and everything from others, which leaves 0640.
    const mode_t mask = umask(027);
    TAsciiIniFile ini(dir.File("t.ini"));
    ini.WriteString("S", "k", "1");
    ini.UpdateFile();
    umask(mask);
    EXPECT_EQ(Mode(dir.File("t.ini")), 0640u);
}

TEST(TAsciiIniFileSave, KeepsOwnerAndGroupWhereAllowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user nobody";
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    WriteFileBytes(file, "[S]\nk=1\n");
    // The file now belongs to somebody else, while the save is done by root. A replacement file
    // would belong to root unless the owner and group were copied to it.
    ASSERT_EQ(chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    TAsciiIniFile ini(file);
    ini.WriteString("S", "k", "2");
    ini.UpdateFile();
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
    EXPECT_EQ(info.st_gid, nobody->pw_gid);
}

TEST(TAsciiIniFileSave, FollowsASymbolicLinkAndReplacesItsTarget)
{
    TTemporaryDirectory dir;
    mkdir(dir.File("real").c_str(), 0755);
    WriteFileBytes(dir.File("real/t.ini"), "[S]\nk=1\n");
    // The target is relative to the directory of the link, not to the current one. chain.ini leads
    // to link.ini and that to real/t.ini, so the save has to follow two links before it knows
    // which file to replace.
    ASSERT_EQ(symlink("real/t.ini", dir.File("link.ini").c_str()), 0);
    ASSERT_EQ(symlink("link.ini", dir.File("chain.ini").c_str()), 0);
    TAsciiIniFile ini(dir.File("chain.ini"));
    EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
    ini.WriteString("S", "k", "2");
    ini.UpdateFile();
    struct stat info;
    // lstat looks at the link itself. A rename over the opened name would have put a regular file
    // here and left the real file unchanged.
    ASSERT_EQ(lstat(dir.File("chain.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(lstat(dir.File("link.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFileBytes(dir.File("real/t.ini")), "[S]\r\n\r\nk=2\r\n\r\n");
    // The directory of the real file holds nothing else after the save, so no temporary file was
    // left next to the target.
    EXPECT_EQ(DirectoryEntries(dir.File("real")), (std::vector<std::string>{"t.ini"}));
}

TEST(TAsciiIniFileSave, DanglingLinkCreatesItsTarget)
{
    TTemporaryDirectory dir;
    ASSERT_EQ(symlink("target.ini", dir.File("link.ini").c_str()), 0);
    TAsciiIniFile ini(dir.File("link.ini"));
    ini.WriteString("S", "k", "1");
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(dir.File("target.ini")), "[S]\r\n\r\nk=1\r\n\r\n");
}

TEST(TAsciiIniFileSave, FileWithSeveralHardLinksIsRewrittenInPlace)
{
    TTemporaryDirectory dir;
    WriteFileBytes(dir.File("t.ini"), "[S]\nk=1\n");
    ASSERT_EQ(link(dir.File("t.ini").c_str(), dir.File("other.ini").c_str()), 0);
    TAsciiIniFile ini(dir.File("t.ini"));
    ini.WriteString("S", "k", "2");
    ini.UpdateFile();
    // Read through the other name: replacing t.ini by a rename would have left other.ini with the
    // old content, and the two names would no longer share a file.
    EXPECT_EQ(ReadFileBytes(dir.File("other.ini")), "[S]\r\n\r\nk=2\r\n\r\n");
    EXPECT_EQ(Inode(dir.File("t.ini")), Inode(dir.File("other.ini")));
}

TEST(TAsciiIniFileSave, FileTheUserMayNotWriteIsRefusedAndKept)
{
    TOpenDirectory dir;
    const std::string file = dir.File("t.ini");
    WriteFileBytes(file, "[S]\nk=1\n");
    // The directory lets everyone create and rename files, so the system alone would allow a
    // replacement of this read-only file. The refusal has to come from a check of the file itself.
    chmod(file.c_str(), 0444);
    const int result = RunInChild(TChildUser::Unprivileged, [&] {
        TAsciiIniFile ini(file);
        ini.WriteString("S", "k", "2");
        try
        {
            ini.UpdateFile();
        }
        catch (const EInOutError& e)
        {
            // The child's results: 0 for the expected refusal, 2 for an error with another code,
            // and 1 below if the save went through.
            return e.ErrorCode() == EACCES ? 0 : 2;
        }
        return 1;
    });
    if (result == 125)
        GTEST_SKIP() << "cannot run a child as an unprivileged user";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(file), "[S]\nk=1\n");
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"t.ini"}));
}

TEST(TAsciiIniFileSave, FileInADirectoryTheUserMayNotWriteIsRewrittenInPlace)
{
    TOpenDirectory dir;
    // Others may not create files in this directory, so a new file cannot be put next to t.ini and
    // renamed over it. The file itself is open to all, which leaves writing into it as the only
    // way.
    mkdir(dir.File("locked").c_str(), 0755);
    const std::string file = dir.File("locked/t.ini");
    WriteFileBytes(file, "[S]\nk=1\n");
    chmod(file.c_str(), 0666);
    // The copy that guards the rewrite goes to the user's cache directory.
    const std::string cache = dir.File("cache");
    mkdir(cache.c_str(), 0777);
    // The mode given to mkdir is reduced by the umask, so it is set again to let the unprivileged
    // child write here.
    chmod(cache.c_str(), 0777);
    const int result = RunInChild(TChildUser::Unprivileged, [&] {
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        TAsciiIniFile ini(file);
        ini.WriteString("S", "k", "2");
        ini.UpdateFile();
        return 0;
    });
    if (result == 125)
        GTEST_SKIP() << "cannot run a child as an unprivileged user";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(file), "[S]\r\n\r\nk=2\r\n\r\n");
    // is_empty throws if the directory does not exist, so this also shows that the cache directory
    // was used for the copy.
    EXPECT_TRUE(std::filesystem::is_empty(cache + "/qe")) << "the copy is gone again";
}

TEST(TAsciiIniFileSave, FailureWhileWritingLeavesTheOldFileAsItWas)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("t.ini");
    const std::string old = "[S]\nk=1\n";
    WriteFileBytes(file, old);
    // A file size limit makes the write of the new content fail part-way.
    const int result = RunInChild(TChildUser::Same, [&] {
        // By default this signal ends the process when a write goes past the limit. Ignored, it
        // lets the write fail with EFBIG, which the save can report.
        signal(SIGXFSZ, SIG_IGN);
        TAsciiIniFile ini(file);
        ini.WriteString("S", "k", std::string(200, 'x'));
        // The new content is 9 + 200 + 4 = 213 bytes and cannot fit into 64. The limit is set in
        // the child, after the file has been loaded, so it does not reach the other tests.
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        try
        {
            ini.UpdateFile();
        }
        catch (const EInOutError& e)
        {
            return e.ErrorCode() == EFBIG ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"t.ini"}));
}

TEST(TAsciiIniFileSave, MissingDirectoryRaisesInOutError)
{
    TTemporaryDirectory dir;
    TAsciiIniFile ini(dir.File("none/t.ini"));
    ini.WriteString("S", "k", "1");
    try
    {
        ini.UpdateFile();
        FAIL() << "no exception";
    }
    catch (const EInOutError& e)
    {
        EXPECT_EQ(e.ErrorCode(), ENOENT);
        EXPECT_NE(e.Message().find(dir.File("none/t.ini")), std::string::npos);
    }
    // A failed save leaves the changes marked as unsaved, so a later UpdateFile tries again
    // instead of doing nothing.
    EXPECT_TRUE(ini.Modified());
}

TEST(TAsciiIniFileSave, AFileThatExistsButCannotBeReadIsNeverWritten)
{
    // The user's own file, writable but not readable, in a directory the user may write:
    // a write would succeed and lose every section in it.
    TOpenDirectory dir;
    const std::string file = dir.File("t.ini");
    const std::string old = "[Mine]\nkept=1\n";
    WriteFileBytes(file, old);
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root to hand the file to an unprivileged user";
    ASSERT_EQ(chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    // Write permission for the owner only. The owner is the user the child runs as, so opening for
    // writing works and opening for reading does not.
    ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    const int result = RunInChild(TChildUser::Unprivileged, [&] {
        TAsciiIniFile ini(file);
        // Loading does not report the problem; the object just looks empty. The save must
        // therefore find out by itself that the file holds something that was not read.
        if (ini.ReadString("Mine", "kept", "default") != "default")
            return 2;
        ini.WriteString("S", "k", "new");
        try
        {
            ini.UpdateFile();
        }
        catch (const EInOutError& e)
        {
            return e.ErrorCode() == EACCES ? 0 : 3;
        }
        return 1;
    });
    // Not a skip as elsewhere: the test has already made sure that it runs as root and that the
    // user exists, so the child is expected to start.
    ASSERT_NE(result, 125) << "cannot run a child as an unprivileged user";
    EXPECT_EQ(result, 0) << "1: written; 2: read after all; 3: another error";
    chmod(file.c_str(), 0600);
    EXPECT_EQ(ReadFileBytes(file), old);
}

TEST(TAsciiIniFileSave, ANamedPipeIsNeitherReadNorWritten)
{
    TTemporaryDirectory dir;
    const std::string pipe = dir.File("pipe.ini");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits until somebody opens it for writing, so an object
    // that treated it as a plain file would hang here.
    TAsciiIniFile ini(pipe);
    EXPECT_TRUE(SectionNames(ini).empty());
    ini.WriteString("S", "k", "v");
    EXPECT_THROW(ini.UpdateFile(), EInOutError);
    struct stat info;
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "left as it was";
}

TEST(TAsciiIniFileSave, ATerminalIsNeitherReadNorWrittenNorMadeTheProgramsOwn)
{
    // A program without a terminal of its own (started from the desktop) would take the first
    // terminal it opens as its own, and its signals with it.
    const int code = RunInChild(TChildUser::Same,
                                [&]
                                {
                                    // Ends the child after a minute if an open or a read on the
                                    // terminal should block, so the test fails instead of hanging.
                                    alarm(60);
                                    const int master = posix_openpt(O_RDWR | O_NOCTTY);
                                    if (master < 0 || grantpt(master) != 0 ||
                                        unlockpt(master) != 0 || !ptsname(master))
                                        return 77;
                                    // Copied at once, because ptsname returns a buffer that a
                                    // later call may overwrite.
                                    const std::string terminal = ptsname(master);
                                    // Starts a session without a controlling terminal. Only the
                                    // leader of such a session can take one over by opening it, so
                                    // without this step the last check would prove nothing. The
                                    // result 77 marks a setup that is not possible here.
                                    if (setsid() < 0)
                                        return 77;
                                    TAsciiIniFile ini(terminal);
                                    if (!SectionNames(ini).empty())
                                        return 2;
                                    ini.WriteString("S", "k", "v");
                                    try
                                    {
                                        ini.UpdateFile();
                                        return 3;
                                    }
                                    catch (const EInOutError&)
                                    {
                                    }
                                    // /dev/tty stands for the controlling terminal of the process
                                    // and cannot be opened when there is none. Success here means
                                    // that loading or saving has taken the terminal over.
                                    const int own = open("/dev/tty", O_RDWR | O_NOCTTY);
                                    return own < 0 ? 0 : 4;
                                });
    if (code == 77)
        GTEST_SKIP() << "no pseudo-terminal or new session for this user";
    EXPECT_EQ(code, 0) << "2: read; 3: written; 4: the terminal became the program's own";
}
