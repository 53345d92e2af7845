/*
 * Checks the translation file class, the list of language callbacks, the choice of a language from
 * the environment, the component walker and the rewriting of a translation file. A TLanguageFile
 * is read into a sorted list of upper-case names with their texts. Callbacks receive it and look
 * up their texts, storing them when apply is true; between StartRewrite and FinishRewrite the same
 * lookups write lines to the file. The callback list and the current language are global, so a
 * fixture clears them around the tests that depend on them. Expected values are often exact bytes,
 * since length, quoting and order belong to the format.
 */
#include "KIPLanguageUnit.h"

#include "Exception.h"
#include "KIPUtility.h"
#include "RunInChild.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TFileDialogs.h"
#include "TForm.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TList.h"
#include "TListBox.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TNoteBook.h"
#include "TRadioButton.h"
#include "TRadioGroup.h"
#include "TTabSet.h"
#include "TTabbedNotebook.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace
{
// QE_SOURCE_DIR has to be defined by the build; the fixture file is read from the source tree, not
// from the temporary directories.
const std::string DataDir = std::string(QE_SOURCE_DIR) + "/tests/shared/data/lang/";

std::string Repeat(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// The item texts of a language, by name as stored.
std::vector<std::pair<std::string, std::string>> ItemsOf(const TLanguageFile& language)
{
    std::vector<std::pair<std::string, std::string>> items;
    // Strings and Objects run in parallel: the object at an index carries the text that belongs to
    // the name at that index.
    for (int i = 0; i < language.Items.Count(); ++i)
        items.emplace_back(language.Items.Strings(i),
                           static_cast<const TLanguageItem*>(language.Items.Objects(i))->Value);
    return items;
}

// The items that a translation file of these bytes gives.
std::vector<std::pair<std::string, std::string>> ItemsOfBytes(const std::string& bytes)
{
    // The directory lives until the return, and the items are copied out, so nothing in the result
    // refers to the file or the language.
    TTemporaryDirectory dir;
    const std::string file = dir.File("case.lng");
    WriteFileBytes(file, bytes);
    const TLanguageFile language(file);
    return ItemsOf(language);
}

// The name has to be given in upper case, as the list stores it, and has to be there: the index
// that Find gives is used in either case.
bool ItemUsed(const TLanguageFile& language, const std::string& upperCaseName)
{
    int index = 0;
    EXPECT_TRUE(language.Items.Find(upperCaseName, index)) << upperCaseName;
    return static_cast<const TLanguageItem*>(language.Items.Objects(index))->Used;
}

class TScopedCurrentDirectory
{
public:
    explicit TScopedCurrentDirectory(const std::string& directory)
        : FOld(std::filesystem::current_path())
    {
        // The old directory is saved before this change. If the change throws, the object is not
        // complete and its destructor does not run, which is right because nothing was changed.
        std::filesystem::current_path(directory);
    }
    ~TScopedCurrentDirectory() { std::filesystem::current_path(FOld); }

private:
    std::filesystem::path FOld;
};

// A file that exists for one test only.
class TScopedFile
{
public:
    TScopedFile(std::string path, const std::string& bytes) : FPath(std::move(path))
    {
        WriteFileBytes(FPath, bytes);
    }
    // std::filesystem::remove does not complain about a file that is already gone, so a test may
    // delete it itself.
    ~TScopedFile() { std::filesystem::remove(FPath); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// The translation machinery's state is global; every test starts without callbacks and
// without a current language, and leaves none behind.
class LanguageUnit : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The callbacks go first, then the language. The pointer has to be cleared after the delete,
    // because ApplyLanguage destroys the previous language and would otherwise delete the same one
    // twice. With nothing to clear, the delete of a null pointer does nothing.
    static void Reset()
    {
        DestroyLanguageCallbacks();
        delete CurrentLanguage;
        CurrentLanguage = nullptr;
    }
};

// What each call of a callback saw.
struct TCall
{
    std::string Who;
    // Compared by address and not followed, so a record may still be checked after its language
    // was destroyed.
    TLanguageFile* Language;
    bool Apply;
    bool operator==(const TCall&) const = default;
};
// Global because FirstProc and SecondProc are plain functions and cannot carry a place to record
// into. Tests clear it before the part they want to see.
std::vector<TCall> Calls;

void FirstProc(TLanguageFile* language, bool apply)
{
    Calls.push_back({"first proc", language, apply});
}

void SecondProc(TLanguageFile* language, bool apply)
{
    Calls.push_back({"second proc", language, apply});
}

// The name is captured by value, so the callback may outlive the argument it was made from.
TLanguageEvent Recorder(const std::string& who)
{
    return [who](TLanguageFile* language, bool apply) { Calls.push_back({who, language, apply}); };
}

// A language whose destruction can be seen.
class TWatchedLanguage : public TLanguageFile
{
public:
    TWatchedLanguage(const std::string& fileName, bool& destroyed)
        : TLanguageFile(fileName), FDestroyed(destroyed)
    {
    }
    // The base destructor is virtual, so the flag is also set when the object is deleted through a
    // TLanguageFile pointer, as ApplyLanguage does.
    ~TWatchedLanguage() override { FDestroyed = true; }

private:
    bool& FDestroyed;
};
} // namespace

// The translation file

TEST(TLanguageFile, FixtureGivesSortedUpperCaseItemsWithRepeats)
{
    const TLanguageFile language(DataDir + "sample.lng");
    // The two items with the same name stay in file order. LONG and WIDE show the limit of 255
    // bytes per line: name, blank and quote take 6, which leaves 249 bytes, or 124 whole
    // characters of two bytes. The literal for UMLAUT is split because "\x9F" followed directly by
    // "e" would be read as one longer hexadecimal number.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"DUP", "first"},
        {"DUP", "second"},
        {"EMPTY", ""},
        {"INDENTED.ITEM", "leading blanks"},
        {"LAST", "before Ctrl-Z"},
        {"LONG", Repeat("x", 249)},
        {"MAINFORM.CAPTION", "Text Editor"},
        {"MAINFORM.FILENEWMI.HINT", "Create a \"new\" document"},
        {"MAINFORM.SAVEDMSG", "Saved: "},
        {"NAMEONLY", ""},
        {"PLAIN", "two"},
        {"QUOTED NAME", "quoted name text"},
        {"UMLAUT", "Gr\xC3\xB6\xC3\x9F"
                   "e"},
        {"UNTERMINATED", "runs to the end of the line"},
        {"WIDE", Repeat("\xC3\xA9", 124)},
    };
    EXPECT_EQ(ItemsOf(language), expected);
    EXPECT_EQ(language.FileName, DataDir + "sample.lng");
    EXPECT_EQ(language.Prefix, "");
    EXPECT_FALSE(language.Writing);
    // Reading a file marks nothing; the marks come from lookups.
    for (int i = 0; i < language.Items.Count(); ++i)
        EXPECT_FALSE(static_cast<const TLanguageItem*>(language.Items.Objects(i))->Used);
}

// Names are matched without regard to case but otherwise exactly: a trailing blank or a mere
// beginning of a name finds nothing. "Dup" gives the first of its two texts, and "NameOnly" and
// "Empty" give their empty text, since the default is meant for names that are not there. "After"
// is not found, as the file is read up to its Ctrl-Z.
TEST(TLanguageFile, LookupsIgnoreCaseAndFallBackToTheDefault)
{
    TLanguageFile language(DataDir + "sample.lng");
    struct TCase
    {
        const char* Name;
        const char* Expected;
    };
    const TCase cases[] = {
        {"MainForm.Caption", "Text Editor"},
        {"MAINFORM.CAPTION", "Text Editor"},
        {"mainform.caption", "Text Editor"},
        {"MainForm.SavedMsg", "Saved: "},
        {"MainForm.FileNewMI.Hint", "Create a \"new\" document"},
        {"NameOnly", ""},
        {"Empty", ""},
        {"Plain", "two"},
        {"Dup", "first"},
        {"Quoted Name", "quoted name text"},
        {"umlaut", "Gr\xC3\xB6\xC3\x9F"
                   "e"},
        {"Last", "before Ctrl-Z"},
        {"After", "default"},
        {"MainForm.Hint", "default"},
        {"#MainForm.Caption", "default"},
        {"", "default"},
        {"MainForm.Caption ", "default"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(language.LookupString(c.Name, "default"), c.Expected) << c.Name;
}

// The prefix is put before the name as it stands, without a check whether the name already has it:
// the second lookup searches for "MainForm.MainForm.Caption" and falls back to the default.
TEST(TLanguageFile, PrefixGoesBeforeEveryLookedUpName)
{
    TLanguageFile language(DataDir + "sample.lng");
    language.Prefix = "MainForm.";
    EXPECT_EQ(language.LookupString("Caption", "x"), "Text Editor");
    EXPECT_EQ(language.LookupString("MainForm.Caption", "x"), "x");
}

// The mark is what a rewrite later goes by to tell needed items from the others, so a lookup has
// to set it even when apply is false and the target must not change.
TEST(TLanguageFile, LoadStringStoresOnlyWithApplyAndAlwaysMarksFoundItemsUsed)
{
    TLanguageFile language(DataDir + "sample.lng");
    std::string target = "kept";
    language.LoadString(false, target, "MainForm.Caption", "default");
    EXPECT_EQ(target, "kept");
    EXPECT_TRUE(ItemUsed(language, "MAINFORM.CAPTION"));
    EXPECT_FALSE(ItemUsed(language, "MAINFORM.SAVEDMSG"));

    language.LoadString(false, target, "Missing", "default");
    EXPECT_EQ(target, "kept");

    language.LoadString(true, target, "Missing", "default");
    EXPECT_EQ(target, "default");
    language.LoadString(true, target, "mainform.savedmsg", "default");
    EXPECT_EQ(target, "Saved: ");
    EXPECT_TRUE(ItemUsed(language, "MAINFORM.SAVEDMSG"));
    // An item without a text stores the empty text, not the default.
    language.LoadString(true, target, "NameOnly", "default");
    EXPECT_EQ(target, "");
}

TEST(TLanguageFile, TakeItemValueAnswersTheTextAndMarksTheItemUsed)
{
    TLanguageFile language(DataDir + "sample.lng");
    // The index has to come from a successful Find; the call works on the position in the list and
    // takes no name and no default.
    int index = 0;
    ASSERT_TRUE(language.Items.Find("PLAIN", index));
    std::string text;
    language.TakeItemValue(index, text);
    EXPECT_EQ(text, "two");
    EXPECT_TRUE(ItemUsed(language, "PLAIN"));
}

// An empty name, a file that does not exist and a directory all give a language without items
// instead of an exception. The name is kept as it was given, since a later rewrite creates the
// file under it.
TEST(TLanguageFile, MissingFileOrEmptyNameGivesAnEmptyLanguage)
{
    TTemporaryDirectory dir;
    for (const std::string& name : {std::string(), dir.File("absent.lng"), dir.Path()})
    {
        TLanguageFile language(name);
        EXPECT_EQ(language.Items.Count(), 0) << name;
        EXPECT_EQ(language.LookupString("MainForm.Caption", "built-in"), "built-in");
        EXPECT_EQ(language.FileName, name);
    }
}

TEST(TLanguageFile, FileLockedByAWriterCannotBeRead)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("locked.lng");
    WriteFileBytes(file, "A \"b\"\r\n");
    // Unlike a missing file, one that exists but is locked raises an exception. An empty language
    // here could lead a caller to write over translations that it never saw.
    const TLockHolder lock(file);
    ASSERT_TRUE(lock.Locked());
    EXPECT_THROW(TLanguageFile language(file), EInOutError);
}

// CR, LF and both together end a line, and blank lines give no items. Ctrl-Z ends the whole file
// even between quotes: A keeps the "1" before it, and B is not read. The first token after the
// name is the text, and the rest of the line is dropped. A tab is no separator, so that whole line
// becomes a name. For 300 times "y", the 3 bytes before the text leave 252 of the 255.
TEST(TLanguageFile, LineEndsOfEveryKindAndCtrlZ)
{
    struct TCase
    {
        std::string Bytes;
        std::vector<std::pair<std::string, std::string>> Items;
    };
    // The literals are split where the next character would be taken into the escape: "A" after
    // \x1A is a hexadecimal digit and "2" after \0 an octal one. The explicit lengths 9 and 3 are
    // needed because a string made from a plain literal would end at the zero byte.
    const TCase cases[] = {
        {"A \"1\"\r\nB \"2\"\r\n", {{"A", "1"}, {"B", "2"}}},
        {"A \"1\"\nB \"2\"", {{"A", "1"}, {"B", "2"}}},
        {"A \"1\"\rB \"2\"\r", {{"A", "1"}, {"B", "2"}}},
        {"A \"1\"\r\rB \"2\"", {{"A", "1"}, {"B", "2"}}},
        {"A \"1\"\n\rB \"2\"", {{"A", "1"}, {"B", "2"}}},
        {"A \"1\x1A\"\r\nB \"2\"", {{"A", "1"}}},
        {"\x1A"
         "A \"1\"",
         {}},
        {"A \"1\" ***\r\n", {{"A", "1"}}},
        {"A 1 2 3\r\n", {{"A", "1"}}},
        {"A \"1\" \"2\"\r\n", {{"A", "1"}}},
        {"A \"\"\"\"\r\n", {{"A", "\""}}},
        {"A \"x\"y\r\n", {{"A", "x"}}},
        {std::string("A \"1\0"
                     "2\"\r\n",
                     9),
         {{"A", std::string("1\0"
                            "2",
                            3)}}},
        {"A\t\"1\"\r\n", {{"A\t\"1\"", ""}}},
        {"A \"" + Repeat("y", 300) + "\r\nB \"2\"\r\n", {{"A", Repeat("y", 252)}, {"B", "2"}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ItemsOfBytes(c.Bytes), c.Items) << c.Bytes;
}

// A quoted token ends at a lone quote, and a doubled quote stands for one quote inside it. So
// "a""b"c is read as the name a"b followed directly by the text c, while x"" at the end of the
// line gives x" and is closed by the line's end. Whether a line is a comment is decided on the
// name after its quotes are gone: an empty name or one that begins with # is skipped, but x# is a
// name.
TEST(TLanguageFile, NamesAndTextsAreReadAsQuotedTokens)
{
    struct TCase
    {
        const char* What;
        std::string Bytes;
        std::vector<std::pair<std::string, std::string>> Items;
    };
    const TCase cases[] = {
        {"blanks before and between the tokens", "   a   \"1\"  \r\n", {{"A", "1"}}},
        {"a line of blanks", "    \r\nA \"1\"\r\n", {{"A", "1"}}},
        {"a quoted name left open takes the rest of the line", "\"ab cd\r\n", {{"AB CD", ""}}},
        {"a text right after a closing quote", "\"n\"text more\r\n", {{"N", "text"}}},
        {"a doubled quote in the name, the text right after it", "\"a\"\"b\"c \"t\"\r\n",
         {{"A\"B", "c"}}},
        {"a name of one doubled quote", "\"\"\"\" v\r\n", {{"\"", "v"}}},
        {"a doubled quote ending the line", "A \"x\"\"", {{"A", "x\""}}},
        {"an empty quoted name is a comment", "\"\" \"x\"\r\nB \"2\"\r\n", {{"B", "2"}}},
        {"a quoted name beginning with # is a comment", "\"#x\" \"1\"\r\n\"x#\" \"2\"\r\n",
         {{"X#", "2"}}},
        {"an empty quoted text", "A \"\" ***\r\n", {{"A", ""}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ItemsOfBytes(c.Bytes), c.Items) << c.What;
}

// Names are compared after their letters a to z were made upper case, byte by byte and unsigned.
// Comparing them as written would give A, B, a_, b_ instead of A, A_, B, B_. Bytes outside ASCII
// are not changed by this, so the small umlaut keeps its two bytes and sorts last.
TEST(TLanguageFile, ItemsAreInTheOrderOfTheirUpperCaseNamesWhateverTheirPlaceInTheFile)
{
    struct TCase
    {
        const char* What;
        std::string Bytes;
        std::vector<std::pair<std::string, std::string>> Items;
    };
    // Exactly sixteen bytes, so that the three names differ only behind them; the one that ends
    // right there has to come first.
    const std::string sixteen = "FORM1.ITEM12345.";
    const TCase cases[] = {
        {"lower case sorts as upper case (_ lies between Z and a)", "b_ \"1\"\nB \"2\"\na_ \"3\"\nA \"4\"\n",
         {{"A", "4"}, {"A_", "3"}, {"B", "2"}, {"B_", "1"}}},
        {"names alike in their first sixteen bytes", sixteen + "Hint \"h\"\n" + sixteen +
                                                         "Caption \"c\"\n" + sixteen + " \"e\"\n",
         {{sixteen, "e"}, {sixteen + "CAPTION", "c"}, {sixteen + "HINT", "h"}}},
        {"a name that begins another comes first", "AB \"2\"\nA \"1\"\nABC \"3\"\n",
         {{"A", "1"}, {"AB", "2"}, {"ABC", "3"}}},
        {"bytes above 127 sort after ASCII", "\xC3\xA4 \"u\"\nz \"a\"\n", {{"Z", "a"}, {"\xC3\xA4", "u"}}},
        {"repeated names keep the file's order", "x \"1\"\nY \"2\"\nX \"3\"\nx \"4\"\n",
         {{"X", "1"}, {"X", "3"}, {"X", "4"}, {"Y", "2"}}},
        {"quoted names and texts with doubled quotes", "\"b\"\"q\" \"t\"\"u\"\n\"a b\" plain\nb \"x\"\n",
         {{"A B", "plain"}, {"B", "x"}, {"B\"Q", "t\"u"}}},
        {"no line end after the last line", "b \"2\"\r\na \"1\"", {{"A", "1"}, {"B", "2"}}},
        {"a very long line keeps its first 255 bytes", "L \"" + Repeat("\xC3\xA4", 200) + "\"\nK \"k\"\n",
         {{"K", "k"}, {"L", Repeat("\xC3\xA4", 126)}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ItemsOfBytes(c.Bytes), c.Items) << c.What;
}

// Long runs of names alike in many bytes, in a scrambled order and with repeats: the order
// and the file's order of repeats must hold however far into the names they differ.
TEST(TLanguageFile, LongRunsOfAlikeNamesKeepTheListOrderAndTheFileOrderOfRepeats)
{
    struct TCase
    {
        const char* What;
        std::function<std::string(int)> Name;
    };
    const std::string sixteen = "Form1.Item12345.";
    // The names are built to repeat: the first case has 97 different names for 600 lines, the
    // second 8 once they are in upper case. In the last case the byte runs from 0x24 to 0xFE,
    // which keeps out the blank, the quote and the # that would make the line read differently.
    const TCase cases[] = {
        {"alike in their first sixteen bytes", [&](int i) { return sixteen + std::to_string(i % 97); }},
        {"alike but for the sixteenth byte",
         [&](int i) { return sixteen.substr(0, 15) + static_cast<char>("aBcDeFgH"[i % 8]); }},
        {"alike but for a byte after a long run, some ending early",
         [&](int i) { return std::string(30, 'q').substr(0, 20 + i % 11) + static_cast<char>('A' + i % 3); }},
        {"one name in mixed case", [&](int i) { return i % 2 ? "Same.Name" : "SAME.name"; }},
        {"first bytes of every kind, lengths 1 to 3",
         [&](int i) { return std::string(1 + i % 3, static_cast<char>(0x24 + i * 7 % 0xDB)); }},
    };
    for (const TCase& c : cases)
    {
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> expected;
        for (int line = 0; line < 600; ++line)
        {
            // 263 and 600 have no common factor, so the numbers 0 to 599 each come once, in the
            // order 0, 263, 526, 189 and so on.
            const int i = line * 263 % 600; // scrambled, every value once
            const std::string name = c.Name(i);
            bytes += name + " \"" + std::to_string(line) + "\"\n";
            std::string upper = name;
            // Changes a to z alone, whatever the locale, because bytes above 127 occur in these
            // names and are expected back unchanged.
            for (char& ch : upper)
                if (ch >= 'a' && ch <= 'z')
                    ch = static_cast<char>(ch - 'a' + 'A');
            expected.emplace_back(upper, std::to_string(line));
        }
        // Unsigned bytes, a text before a longer one that begins with it; repeats in file order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        EXPECT_EQ(ItemsOfBytes(bytes), expected) << c.What;
    }
}

// Lines that end with CR alone are more than the line feeds tell: the items still all come,
// each with its own text, however many there are.
TEST(TLanguageFile, ManyLinesEndedByCarriageReturnsAlone)
{
    // The single line feed, after the fourth line, is there so that counting line feeds gives 1
    // for 140000 lines. Space reserved from such a count has to grow without losing or mixing up
    // items.
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> expected;
    for (int line = 0; line < 140000; ++line)
    {
        const std::string name = "n" + std::to_string(line * 7919 % 140000);
        bytes += name + " \"t" + std::to_string(line) + "\"" + (line == 3 ? "\n" : "\r");
        expected.emplace_back("N" + name.substr(1), "t" + std::to_string(line));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ItemsOfBytes(bytes), expected);
}

// The added line repeats the name of item 5 in other letters, which makes 20001 items. Looking up
// item 5 must still give "5", the text that comes first in the file.
TEST(TLanguageFile, ManyItemsAreFoundUnderEachOfTheirNames)
{
    TTemporaryDirectory dir;
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "Form" + std::to_string(i % 37) + ".Item" + std::to_string(i) + ".Caption \"" +
                 std::to_string(i) + "\"\r\n";
    bytes += "FORM5.ITEM5.CAPTION \"later\"\r\n";
    WriteFileBytes(dir.File("many.lng"), bytes);
    TLanguageFile language(dir.File("many.lng"));
    ASSERT_EQ(language.Items.Count(), 20001);
    // Checks neighbours with the list's own comparison. A search by halves relies on this order,
    // so one wrong pair could hide items that are present.
    for (int i = 0; i < language.Items.Count() - 1; ++i)
        ASSERT_LE(TStringList::CompareStrings(language.Items.Strings(i), language.Items.Strings(i + 1)), 0)
            << i;
    for (const int i : {0, 5, 36, 999, 19999})
        EXPECT_EQ(language.LookupString("form" + std::to_string(i % 37) + ".item" +
                                            std::to_string(i) + ".caption",
                                        "none"),
                  std::to_string(i))
            << i;
    // The loop above ends at 19999, so this name was not written.
    EXPECT_EQ(language.LookupString("Form5.Item20000.Caption", "none"), "none");
}

// A line is the name, a blank, the quoted text, a blank and the marker; the last blank stays when
// the marker is empty. At most 255 bytes are kept: N with 247 letters needs 3 + 247 + 2 + 3 = 255
// and just fits, while with 248 the marker loses a star. In "Wide" one byte stays unused, as it
// would hold half a character. CR, LF and Ctrl-Z each become a blank, because inside a text they
// would end the line or the file when it is read back.
TEST(TLanguageFile, ItemLineFormat)
{
    struct TCase
    {
        std::string Name;
        std::string Text;
        std::string Marker;
        std::string Line;
    };
    const std::string longText = Repeat("z", 300);
    const TCase cases[] = {
        {"MainForm.SavedMsg", "Saved: ", "", "MainForm.SavedMsg \"Saved: \" "},
        {"MainForm.Caption", "Text Editor", "***", "MainForm.Caption \"Text Editor\" ***"},
        {"A", "say \"hi\"", "", "A \"say \"\"hi\"\"\" "},
        {"A", "", "***", "A \"\" ***"},
        {"A", "\"", "", "A \"\"\"\" "},
        {"M", "~File\tF1", "", "M \"~File\tF1\" "},
        // Cut at 255: the closing quote and the marker are lost.
        {"Long", longText, "***", "Long \"" + Repeat("z", 249)},
        {"N", Repeat("z", 247), "***", "N \"" + Repeat("z", 247) + "\" ***"},
        {"N", Repeat("z", 248), "***", "N \"" + Repeat("z", 248) + "\" **"},
        // A character of two bytes is not split by the cut.
        {"Wide", Repeat("\xC3\xA9", 200), "", "Wide \"" + Repeat("\xC3\xA9", 124)},
        {"Wide", "z" + Repeat("\xC3\xA9", 200), "", "Wide \"z" + Repeat("\xC3\xA9", 124)},
        {"Lines", "one\r\ntwo\x1A", "", "Lines \"one  two \" "},
    };
    for (const TCase& c : cases)
    {
        EXPECT_EQ(FormatItemLine(c.Name, c.Text, c.Marker), c.Line) << c.Name << " " << c.Text;
        EXPECT_LE(FormatItemLine(c.Name, c.Text, c.Marker).size(), 255u);
    }
}

// The longest text fills the line exactly: 9 bytes of name, a blank, a quote, 242 letters, a quote
// and a blank make 255. One letter more would cut off what follows the text. The texts "***" and
// "# not a comment" come back because they stand between quotes and after a name.
TEST(TLanguageFile, WrittenItemLinesReadBackUnchanged)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("roundtrip.lng");
    const std::vector<std::pair<std::string, std::string>> items = {
        {"A.Quotes", "\"quoted\" and \"\"doubled\"\""},
        {"B.Blanks", "  around  "},
        {"C.Empty", ""},
        {"D.Hash", "# not a comment"},
        {"E.Marker", "***"},
        {"F.Utf8", "\xC3\x84nderung \xE2\x82\xAC"},
        {"G.Longest", Repeat("w", 242)},
    };
    {
        // The block ends the writer's life before the file is read again.
        TLanguageFile writer(file);
        writer.StartRewrite();
        for (const auto& [name, text] : items)
            writer.WriteItemLine(name, text, "");
        writer.FinishRewrite();
    }
    const TLanguageFile reader(file);
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& [name, text] : items)
    {
        std::string upper = name;
        // std::toupper takes the value of an unsigned char, hence the cast; a negative char would
        // be outside its range.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        expected.emplace_back(upper, text);
    }
    EXPECT_EQ(ItemsOf(reader), expected);
}

// A written line takes its name from the lookup, with the prefix and the caller's letters, and its
// text from the language if the item is there, as "Editor" here and not the default. The marker
// *** goes on lines whose text is the default because the item was missing. Repeated lookups give
// repeated lines.
TEST(TLanguageFile, LookupsWriteOneLineEachOnlyWhileWriting)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("qe_XX.lng");
    WriteFileBytes(file, "MAINFORM.CAPTION \"Editor\"\r\n");
    TLanguageFile language(file);
    std::string target;
    // These two lookups come before StartRewrite and must leave no line in the file.
    language.LoadString(true, target, "MainForm.Caption", "d");
    EXPECT_EQ(language.LookupString("Other", "d"), "d");

    language.StartRewrite();
    EXPECT_TRUE(language.Writing);
    language.Prefix = "MainForm.";
    target = "unchanged";
    language.LoadString(false, target, "Caption", "Text Editor");
    language.LoadString(false, target, "Caption", "Text Editor");
    language.LoadString(false, target, "SavedMsg", "Saved: ");
    EXPECT_EQ(target, "unchanged");
    // The prefix stays until someone changes it, so it is emptied for a name that is complete in
    // itself.
    language.Prefix = "";
    EXPECT_EQ(language.LookupString("Dialog.Title", "Open \"it\""), "Open \"it\"");
    language.FinishRewrite();
    EXPECT_FALSE(language.Writing);

    EXPECT_EQ(ReadFileBytes(file), "MainForm.Caption \"Editor\" \r\n"
                                   "MainForm.Caption \"Editor\" \r\n"
                                   "MainForm.SavedMsg \"Saved: \" ***\r\n"
                                   "Dialog.Title \"Open \"\"it\"\"\" ***\r\n");
    // After the rewrite, lookups write nothing again.
    EXPECT_EQ(language.LookupString("Caption", "d"), "d");
    // With no rewrite going on there is no file to write to; writing a line directly then raises
    // instead of being ignored, as it is for lookups.
    EXPECT_THROW(language.WriteItemLine("A", "b", ""), EInOutError);
}

// Without a language, LoadLanguageString acts as if the item were missing: the default is stored
// when apply is true, and otherwise the target stays as it was. This lets a callback fill its
// texts before any language was chosen.
TEST(TLanguageFile, LoadLanguageStringWithoutALanguageStoresTheDefaultOnlyWithApply)
{
    TLanguageFile language(DataDir + "sample.lng");
    struct TCase
    {
        TLanguageFile* Language;
        bool Apply;
        const char* Name;
        const char* Expected;
    };
    const TCase cases[] = {
        {nullptr, true, "MainForm.Caption", "default"},
        {nullptr, false, "MainForm.Caption", "before"},
        {&language, true, "MainForm.Caption", "Text Editor"},
        {&language, true, "Missing", "default"},
        {&language, false, "MainForm.Caption", "before"},
    };
    for (const TCase& c : cases)
    {
        std::string target = "before";
        LoadLanguageString(c.Language, c.Apply, target, c.Name, "default");
        EXPECT_EQ(target, c.Expected) << c.Name << " " << c.Apply;
    }
}

// Callbacks

TEST_F(LanguageUnit, RegistrationCallsAtOnceOnlyWhenALanguageIsCurrent)
{
    Calls.clear();
    RegisterLanguageProc(FirstProc);
    RegisterLanguageEvent(Recorder("early method"));
    EXPECT_TRUE(Calls.empty());
    // The list is created by the first registration; the fixture left it null.
    ASSERT_NE(LanguageCallbacks, nullptr);
    EXPECT_EQ(LanguageCallbacks->Count(), 2);

    auto* language = new TLanguageFile("");
    ApplyLanguage(language);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"first proc", language, true},
                                         {"early method", language, true}}));

    // Now that a language is current, a new callback is called while it registers. The two
    // recorded calls belong to the new callbacks alone; the earlier ones are not run again.
    Calls.clear();
    RegisterLanguageEvent(Recorder("late method"));
    RegisterLanguageProc(SecondProc);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"late method", language, true},
                                         {"second proc", language, true}}));
    EXPECT_EQ(LanguageCallbacks->Count(), 4);
}

// Creating a callback object does not register it: the list is still null after both were made.
// AddLanguageCallback then creates the list and appends in the order of the calls. Whoever runs a
// callback has to check which of the two fields is filled.
TEST_F(LanguageUnit, CallbackObjectsHoldExactlyOneOfMethodAndProcedure)
{
    TLanguageCallback* method = TLanguageCallback::CreateMethod(Recorder("m"));
    TLanguageCallback* proc = TLanguageCallback::CreateProc(FirstProc);
    EXPECT_TRUE(method->FCallbackMethod);
    EXPECT_EQ(method->FCallbackProc, nullptr);
    EXPECT_FALSE(proc->FCallbackMethod);
    EXPECT_EQ(proc->FCallbackProc, &FirstProc);
    EXPECT_EQ(LanguageCallbacks, nullptr);
    AddLanguageCallback(method);
    AddLanguageCallback(proc);
    ASSERT_NE(LanguageCallbacks, nullptr);
    EXPECT_EQ(LanguageCallbacks->Items(0), method);
    EXPECT_EQ(LanguageCallbacks->Items(1), proc);
    DestroyLanguageCallbacks();
    EXPECT_EQ(LanguageCallbacks, nullptr);
}

TEST_F(LanguageUnit, ApplyLanguageDestroysThePreviousOneAndRunsCallbacksInOrder)
{
    Calls.clear();
    ApplyLanguage(new TLanguageFile(""));
    // Applying a language without a list of callbacks is allowed and does nothing more than make
    // it current.
    EXPECT_TRUE(Calls.empty());

    RegisterLanguageEvent(Recorder("method 1"));
    RegisterLanguageProc(FirstProc);
    RegisterLanguageEvent(Recorder("method 2"));
    // The registrations above were each answered with a call, since a language was already
    // current. Those records are dropped here.
    Calls.clear();

    bool firstDestroyed = false;
    bool secondDestroyed = false;
    auto* first = new TWatchedLanguage("", firstDestroyed);
    ApplyLanguage(first);
    auto* second = new TWatchedLanguage("", secondDestroyed);
    ApplyLanguage(second);
    // The first language is gone as soon as the second is applied, so pointers to a current
    // language must not be kept beyond the next ApplyLanguage.
    EXPECT_TRUE(firstDestroyed);
    EXPECT_FALSE(secondDestroyed);
    EXPECT_EQ(CurrentLanguage, second);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"method 1", first, true},
                                         {"first proc", first, true},
                                         {"method 2", first, true},
                                         {"method 1", second, true},
                                         {"first proc", second, true},
                                         {"method 2", second, true}}));
}

// The language becomes current before the callbacks run, so it stays current when one of them
// throws, although "after" was not called and keeps its former texts. The fourth registration is
// likewise added to the list before its call throws, which gives a count of 4.
TEST_F(LanguageUnit, ExceptionFromACallbackEndsTheApplicationAndPassesOn)
{
    Calls.clear();
    RegisterLanguageEvent(Recorder("before"));
    RegisterLanguageEvent([](TLanguageFile*, bool) { throw Exception("callback failed"); });
    RegisterLanguageEvent(Recorder("after"));
    auto* language = new TLanguageFile("");
    EXPECT_THROW(ApplyLanguage(language), Exception);
    EXPECT_EQ(CurrentLanguage, language);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"before", language, true}}));

    // A registration whose immediate call raises passes the exception on, registered.
    EXPECT_THROW(RegisterLanguageEvent([](TLanguageFile*, bool) { throw Exception("again"); }),
                 Exception);
    EXPECT_EQ(LanguageCallbacks->Count(), 4);
}

// While a language is being applied, it is already current. A callback registered in that time
// could be called twice, by its registration and by the loop that then reaches the end of the
// grown list; it has to be called once.
TEST_F(LanguageUnit, CallbackRegisteredWhileALanguageIsAppliedRunsOnce)
{
    Calls.clear();
    RegisterLanguageEvent(
        [](TLanguageFile* language, bool apply)
        {
            Calls.push_back({"creator", language, apply});
            // Holds for the first call only, when the creator is alone in the list, so a further
            // run would not register another callback.
            if (LanguageCallbacks->Count() == 1)
                RegisterLanguageEvent(Recorder("created"));
        });
    auto* language = new TLanguageFile("");
    ApplyLanguage(language);
    EXPECT_EQ(Calls,
              (std::vector<TCall>{{"creator", language, true}, {"created", language, true}}));
}

namespace
{
// A form whose translation callback records who was called.
class TRecordingForm : public TForm
{
public:
    TRecordingForm(const std::string& who) : TForm(nullptr), FWho(who)
    {
        // Registering with the object and a member function ties the callback to the form, so that
        // it leaves the list when the form is destroyed. A lambda registered on its own has no
        // such owner.
        RegisterLanguageEvent(this, &TRecordingForm::OnLanguageEvent);
    }
    void OnLanguageEvent(TLanguageFile* language, bool apply)
    {
        // Recorded before the delete, because the form to be destroyed may be this one and FWho is
        // gone afterwards.
        Calls.push_back({FWho, language, apply});
        if (DestroyOnApply)
            delete DestroyOnApply;
        // The pointer is static, so clearing it touches no member of a form that has just deleted
        // itself.
        DestroyOnApply = nullptr;
    }
    std::string FWho;
    static inline TForm* DestroyOnApply = nullptr;
};
} // namespace

TEST_F(LanguageUnit, FormsCallbackGoesWithTheForm)
{
    Calls.clear();
    auto* kept = new TRecordingForm("kept");
    delete new TRecordingForm("gone");
    // The destroyed form's entry is gone already, before a language is applied.
    ASSERT_EQ(LanguageCallbacks->Count(), 1);
    auto* language = new TLanguageFile("");
    ApplyLanguage(language);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"kept", language, true}}));
    delete kept;
    EXPECT_EQ(LanguageCallbacks->Count(), 0);
}

TEST_F(LanguageUnit, FormDestroyedByACallbackIsNotCalledAfterwards)
{
    // The first form's callback destroys the second, and then itself, while the language
    // is being applied; the third is called as usual.
    Calls.clear();
    auto* first = new TRecordingForm("first");
    auto* second = new TRecordingForm("second");
    const std::unique_ptr<TRecordingForm> third(new TRecordingForm("third"));
    TRecordingForm::DestroyOnApply = second;
    auto* language = new TLanguageFile("");
    ApplyLanguage(language);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"first", language, true}, {"third", language, true}}));
    // The entry of the destroyed form was taken out while the loop over the list was running. The
    // loop must neither call it nor skip the third form, which moved up.
    EXPECT_EQ(LanguageCallbacks->Count(), 2);

    TRecordingForm::DestroyOnApply = first;
    Calls.clear();
    // The same language is applied again, so ApplyLanguage must not destroy the one that it is
    // about to use.
    ApplyLanguage(language);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"first", language, true}, {"third", language, true}}));
    EXPECT_EQ(LanguageCallbacks->Count(), 1);
    Calls.clear();
    ApplyLanguage(language);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"third", language, true}}));
}

// Choosing the language

namespace
{
// Gives tests about choosing a language a working directory of their own and one recorded
// callback, so that they can tell which file became current and how often it was applied.
class LanguageChoice : public LanguageUnit
{
protected:
    void SetUp() override
    {
        LanguageUnit::SetUp();
        RegisterLanguageEvent(Recorder("form"));
        // The registration itself made no language current, but the global record may still hold
        // calls of an earlier test.
        Calls.clear();
    }

    // A name of its own, so that files left in the program's directory by one test cannot
    // be found by another.
    const std::string App = "qelangtest" + std::to_string(getpid());
    TTemporaryDirectory Work;
    TTemporaryDirectory Elsewhere;
    // Declared after Work and so destroyed before it: the old current directory is restored while
    // the temporary one still exists.
    TScopedCurrentDirectory InWork{Work.Path()};
    // The variables are unset at the start, so that the settings of the machine running the tests
    // do not decide which file is found.
    TEnvironmentVariable Lang{"LANG", std::nullopt};
    TEnvironmentVariable OsDir{"OSDIR", std::nullopt};
    TEnvironmentVariable UlsPath{"ULSPATH", std::nullopt};

    static std::string Content(const std::string& tag)
    {
        return "MessageForm.OKButtonCaption \"" + tag + "\"\r\n";
    }
    // Which file became current, by the text it holds; "" for the empty language.
    static std::string CurrentTag()
    {
        // Tells having no language at all apart from the empty language, which gives "".
        if (!CurrentLanguage)
            return "<none>";
        return CurrentLanguage->LookupString("MessageForm.OKButtonCaption", "");
    }
};
} // namespace

// Several files of the same name exist at a time, and each holds the name of its place as its
// text, so the text that comes back shows which place was searched first. The order is the lang
// directory below OSDIR, the current directory, the ULSPATH list and the program directory. An
// unset OSDIR drops its step without ending the search.
TEST_F(LanguageChoice, SearchOrderForTheFileOfOneCode)
{
    struct TCase
    {
        const char* Title;
        bool InOsDir;
        bool InCurrent;
        bool InUlsPath;
        bool InProgramDir;
        bool OsDirSet;
        const char* Expected;
    };
    const TCase cases[] = {
        {"OSDIR first", true, true, true, true, true, "osdir"},
        {"OSDIR unset", true, true, true, true, false, "current"},
        {"current directory", false, true, true, true, true, "current"},
        {"ULSPATH", false, false, true, true, true, "ulspath"},
        {"program directory", false, false, false, true, true, "program"},
        {"nowhere", false, false, false, false, true, "<none>"},
    };
    std::filesystem::create_directories(Elsewhere.Path() + "/os/lang");
    std::filesystem::create_directories(Elsewhere.Path() + "/uls");
    const std::string name = App + "_fr.lng";
    for (const TCase& c : cases)
    {
        // Reset destroys the callbacks too, so the recorder has to be registered again for every
        // case.
        Reset();
        RegisterLanguageEvent(Recorder("form"));
        Calls.clear();
        // The files go at the end of the pass, so one case cannot find those of another. The one
        // in the program directory would otherwise stay there.
        std::vector<std::unique_ptr<TScopedFile>> files;
        if (c.InOsDir)
            files.push_back(std::make_unique<TScopedFile>(Elsewhere.Path() + "/os/lang/" + name,
                                                          Content("osdir")));
        if (c.InCurrent)
            files.push_back(std::make_unique<TScopedFile>(Work.File(name), Content("current")));
        if (c.InUlsPath)
            files.push_back(std::make_unique<TScopedFile>(Elsewhere.Path() + "/uls/" + name,
                                                          Content("ulspath")));
        if (c.InProgramDir)
            files.push_back(
                std::make_unique<TScopedFile>(GetApplicationDir() + name, Content("program")));
        // OSDIR without a trailing slash; ULSPATH a list with a directory that does not exist.
        const TEnvironmentVariable osDir(
            "OSDIR",
            c.OsDirSet ? std::optional<std::string>(Elsewhere.Path() + "/os") : std::nullopt);
        const TEnvironmentVariable ulsPath("ULSPATH", "/nonexistent:" + Elsewhere.Path() + "/uls/");

        // Without a file LoadAppLanguage answers false and leaves things as they are: no language
        // is made current and no callback runs.
        const bool found = LoadAppLanguage(App, "fr");
        EXPECT_EQ(found, std::string(c.Expected) != "<none>") << c.Title;
        EXPECT_EQ(CurrentTag(), c.Expected) << c.Title;
        EXPECT_EQ(Calls.size(), found ? 1u : 0u) << c.Title;
    }
}

// The country's file is tried before that of the language alone, and nothing is guessed in the
// other direction: "de" does not find de_DE. What follows a dot is cut off, blanks and quotes
// around the value go, and a third part as in pt_BR_x is ignored. Letters have to match, since
// file names distinguish them. The code C is used like another one and does not turn into EN_US.
TEST_F(LanguageChoice, LanguageCodesFromLang)
{
    struct TCase
    {
        std::optional<std::string> Lang;
        std::vector<std::string> Codes;
        const char* Expected;
    };
    const TCase cases[] = {
        {std::nullopt, {"EN_US", "EN"}, "EN_US"},
        {std::nullopt, {"EN"}, "EN"},
        {"", {"EN_US", "EN"}, "EN_US"},
        {"de", {"de", "de_DE"}, "de"},
        {"de", {"de_DE"}, ""},
        {"de_DE", {"de_DE", "de"}, "de_DE"},
        {"de_DE", {"de"}, "de"},
        {"de_DE", {"DE", "de_de"}, ""},
        {"de_CH.UTF-8@euro", {"de_CH", "de"}, "de_CH"},
        {"de_CH.UTF-8", {"de"}, "de"},
        {" \"fr_CA\" ", {"fr_CA"}, "fr_CA"},
        {"pt_BR_x", {"pt_BR", "pt"}, "pt_BR"},
        {"C.UTF-8", {"C", "EN_US"}, "C"},
    };
    for (const TCase& c : cases)
    {
        Reset();
        RegisterLanguageEvent(Recorder("form"));
        Calls.clear();
        const TEnvironmentVariable lang("LANG", c.Lang);
        std::vector<std::unique_ptr<TScopedFile>> files;
        for (const std::string& code : c.Codes)
            files.push_back(
                std::make_unique<TScopedFile>(Work.File(App + "_" + code + ".lng"), Content(code)));
        LoadDefaultLanguage(App);
        const std::string title = c.Lang.value_or("<unset>");
        ASSERT_NE(CurrentLanguage, nullptr) << title;
        EXPECT_EQ(CurrentTag(), c.Expected) << title;
        // One call, however many names were tried, and with the empty language as well when
        // nothing was found.
        EXPECT_EQ(Calls, (std::vector<TCall>{{"form", CurrentLanguage, true}})) << title;
    }
}

// LoadDefaultLanguage differs here from LoadAppLanguage: it makes an empty language current when
// no file is found. Callbacks then run and set the default texts.
TEST_F(LanguageChoice, WithoutAFileTheEmptyLanguageIsApplied)
{
    const TEnvironmentVariable lang("LANG", "xx_YY");
    LoadDefaultLanguage(App);
    ASSERT_NE(CurrentLanguage, nullptr);
    EXPECT_EQ(CurrentLanguage->Items.Count(), 0);
    EXPECT_EQ(CurrentLanguage->FileName, "");
    EXPECT_EQ(Calls, (std::vector<TCall>{{"form", CurrentLanguage, true}}));
}

TEST_F(LanguageChoice, UnreadableFileAtStartGivesTheBuiltInTexts)
{
    const TEnvironmentVariable lang("LANG", "de_DE");
    // This file could be read and would fit as the second choice. It must not be used, as the
    // first choice exists.
    const TScopedFile major(Work.File(App + "_de.lng"), Content("major"));
    const TScopedFile both(Work.File(App + "_de_DE.lng"), Content("both"));
    const TLockHolder lock(both.Path());
    ASSERT_TRUE(lock.Locked());
    LoadDefaultLanguage(App);
    // The search stops at the file found; the built-in texts apply instead of none.
    ASSERT_NE(CurrentLanguage, nullptr);
    EXPECT_EQ(CurrentLanguage->FileName, "");
    EXPECT_EQ(Calls, (std::vector<TCall>{{"form", CurrentLanguage, true}}));
}

// At the start a failure gives the empty language, but once a language is current it is kept, and
// no callback runs. Both ways of loading, by file name and by LANG, behave alike, and the error
// does not reach the caller.
TEST_F(LanguageChoice, UnreadableFileLaterKeepsTheCurrentLanguage)
{
    const TScopedFile good(Work.File(App + "_de.lng"), Content("good"));
    LoadLanguage(good.Path());
    TLanguageFile* const before = CurrentLanguage;
    ASSERT_NE(before, nullptr);
    Calls.clear();

    const TScopedFile locked(Work.File(App + "_fr.lng"), Content("locked"));
    const TLockHolder lock(locked.Path());
    ASSERT_TRUE(lock.Locked());
    LoadLanguage(locked.Path());
    EXPECT_EQ(CurrentLanguage, before);
    const TEnvironmentVariable lang("LANG", "fr");
    LoadDefaultLanguage(App);
    EXPECT_EQ(CurrentLanguage, before);
    EXPECT_EQ(CurrentTag(), "good");
    EXPECT_TRUE(Calls.empty());
}

// The component walker

namespace
{
// A window with a component of every kind the walker knows, a few it does not, a
// component without a name, a dialog of its own, and a label that a group box owns.
class TSampleForm : public TForm
{
public:
    // The components are created in the order in which SampleItems lists them, and the walk
    // follows it. A component that is added or moved here changes the expected files, SampleItems
    // and the list of wanted texts.
    TSampleForm() : TForm(nullptr)
    {
        SetName("TestForm");
        SetCaption("Test window");
        Menu = new TMainMenu(this);
        Menu->SetName("MainMenu");
        FileMI = MenuItem("FileMI", "~File", "File commands");
        Menu->Items()->Add(FileMI);
        FileNewMI = MenuItem("FileNewMI", "~New\tCtrl+N", "Start a new document");
        FileMI->Add(FileNewMI);
        // A caption of "-" makes a separator, which the walker passes over; the hint is there to
        // show that it is not looked up either.
        Separator = MenuItem("FileSep", "-", "never looked up");
        FileMI->Add(Separator);
        OKButton = Control<TButton>("OKButton");
        OKButton->SetCaption("~OK");
        OKButton->SetHint("Accept");
        HelpButton = Control<TBitBtn>("HelpButton");
        HelpButton->SetCaption("~Help");
        NameLabel = Control<TLabel>("NameLabel");
        NameLabel->SetCaption("Name:");
        NameLabel->SetHint("Your name");
        StyleGroup = Control<TRadioGroup>("StyleGroup");
        StyleGroup->SetCaption("Style");
        for (const char* item : {"Plain", "Bold", "Italic"})
            StyleGroup->Items().Add(item);
        Tabs = Control<TTabSet>("Tabs");
        Tabs->Tabs().Add("One");
        Tabs->Tabs().Add("Two");
        Book = Control<TTabbedNotebook>("Book");
        Book->Pages().Add("General");
        Book->Pages().Add("Extra");
        Book->Page(0)->SetHint("Common settings");
        UpRadio = Control<TRadioButton>("UpRadio");
        UpRadio->SetCaption("~Up");
        UpRadio->SetHint("Search upwards");
        CaseCheck = Control<TCheckBox>("CaseCheck");
        CaseCheck->SetCaption("~Case");
        CaseCheck->SetHint("Match case");
        Frame = Control<TGroupBox>("Frame");
        Frame->SetCaption("Options");
        Frame->SetHint("Frame hint");
        // Owned by the frame, not by the form, and therefore not reached: the walker does not go
        // down into a group box.
        InFrame = new TLabel(Frame);
        InFrame->SetName("InFrameLabel");
        InFrame->SetCaption("owned by the frame");
        Edit = Control<TEdit>("NameEdit");
        Edit->SetText("typed");
        Edit->SetHint("an edit has no texts to translate");
        List = Control<TListBox>("Files");
        List->Items().Add("entry");
        // The empty name leaves two dots in a row in the item's name, "TestForm..Caption".
        Nameless = Control<TButton>("");
        Nameless->SetCaption("Nameless");
        OpenDialog = new TSystemOpenDialog(this);
        OpenDialog->SetName("OpenDialog");
        OpenDialog->SetOkName("~Open");
        OpenDialog->SetTitle("Open File");
        SaveDialog = new TSystemSaveDialog(this);
        SaveDialog->SetName("SaveDialog");
        FontDialog = new TDialog(this);
        FontDialog->SetName("FontDialog");
        FontDialog->SetCaption("Font");
        // Owned by the dialog, which is itself owned by the form. The walker does go down into a
        // form, and both names stand before the label's: "TestForm.FontDialog.SizeLabel.Caption".
        SizeLabel = new TLabel(FontDialog);
        SizeLabel->SetName("SizeLabel");
        SizeLabel->SetParent(FontDialog);
        SizeLabel->SetCaption("~Size:");
    }

    // Every text the walker may change, in walk order.
    std::vector<std::string> Texts() const
    {
        // Also holds texts that the walker has to leave alone, such as those of the separator, the
        // label in the frame, the edit and the list box, so that a change to them is noticed.
        std::vector<std::string> texts = {GetCaption(),          FileMI->GetCaption(),
                                          FileMI->GetHint(),     FileNewMI->GetCaption(),
                                          FileNewMI->GetHint(),  Separator->GetCaption(),
                                          Separator->GetHint(),  OKButton->GetCaption(),
                                          OKButton->GetHint(),   HelpButton->GetCaption(),
                                          HelpButton->GetHint(), NameLabel->GetCaption(),
                                          NameLabel->GetHint(),  StyleGroup->GetCaption()};
        for (int i = 0; i < StyleGroup->Items().Count(); ++i)
            texts.push_back(StyleGroup->Items().Strings(i));
        for (int i = 0; i < Tabs->Tabs().Count(); ++i)
            texts.push_back(Tabs->Tabs().Strings(i));
        for (int i = 0; i < Book->Pages().Count(); ++i)
        {
            // Caption and hint of a page follow each other, as the items of the notebook do.
            texts.push_back(Book->Pages().Strings(i));
            texts.push_back(Book->Page(i)->GetHint());
        }
        for (const std::string& text :
             {UpRadio->GetCaption(), UpRadio->GetHint(), CaseCheck->GetCaption(),
              CaseCheck->GetHint(), Frame->GetCaption(), Frame->GetHint(), InFrame->GetCaption(),
              Edit->GetText(), Edit->GetHint(), List->Items().Strings(0), Nameless->GetCaption(),
              Nameless->GetHint(), OpenDialog->GetOkName(), OpenDialog->GetTitle(),
              SaveDialog->GetOkName(), SaveDialog->GetTitle(), FontDialog->GetCaption(),
              SizeLabel->GetCaption(), SizeLabel->GetHint()})
            texts.push_back(text);
        return texts;
    }

    // None of these is deleted here. Each was created with an owner: the form, the frame for
    // InFrame, or the font dialog for SizeLabel.
    TMainMenu* Menu;
    TMenuItem* FileMI;
    TMenuItem* FileNewMI;
    TMenuItem* Separator;
    TButton* OKButton;
    TBitBtn* HelpButton;
    TLabel* NameLabel;
    TRadioGroup* StyleGroup;
    TTabSet* Tabs;
    TTabbedNotebook* Book;
    TRadioButton* UpRadio;
    TCheckBox* CaseCheck;
    TGroupBox* Frame;
    TLabel* InFrame;
    TEdit* Edit;
    TListBox* List;
    TButton* Nameless;
    TSystemOpenDialog* OpenDialog;
    TSystemSaveDialog* SaveDialog;
    TDialog* FontDialog;
    TLabel* SizeLabel;

private:
    // The item is owned by the form but not yet in a menu; the caller adds it to the place where
    // it belongs.
    TMenuItem* MenuItem(const char* name, const char* caption, const char* hint)
    {
        auto* item = new TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        item->SetHint(hint);
        return item;
    }

    // The form becomes both owner and parent. The walk needs the first, while the second puts the
    // control on the window.
    template <class T> T* Control(const char* name)
    {
        auto* control = new T(this);
        control->SetName(name);
        control->SetParent(this);
        return control;
    }
};

// The item names of the sample form in walk order, each with the text it has as designed.
const std::vector<std::pair<std::string, std::string>> SampleItems = {
    {"TestForm.Caption", "Test window"},
    {"TestForm.FileMI.Caption", "~File"},
    {"TestForm.FileMI.Hint", "File commands"},
    {"TestForm.FileNewMI.Caption", "~New\tCtrl+N"},
    {"TestForm.FileNewMI.Hint", "Start a new document"},
    {"TestForm.OKButton.Caption", "~OK"},
    {"TestForm.OKButton.Hint", "Accept"},
    {"TestForm.HelpButton.Caption", "~Help"},
    {"TestForm.HelpButton.Hint", ""},
    {"TestForm.NameLabel.Caption", "Name:"},
    {"TestForm.NameLabel.Hint", "Your name"},
    {"TestForm.StyleGroup.Caption", "Style"},
    {"TestForm.StyleGroup.Item0", "Plain"},
    {"TestForm.StyleGroup.Item1", "Bold"},
    {"TestForm.StyleGroup.Item2", "Italic"},
    {"TestForm.Tabs.Tab0", "One"},
    {"TestForm.Tabs.Tab1", "Two"},
    {"TestForm.Book.Tab0.Caption", "General"},
    {"TestForm.Book.Tab0.Hint", "Common settings"},
    {"TestForm.Book.Tab1.Caption", "Extra"},
    {"TestForm.Book.Tab1.Hint", ""},
    {"TestForm.UpRadio.Caption", "~Up"},
    {"TestForm.UpRadio.Hint", "Search upwards"},
    {"TestForm.CaseCheck.Caption", "~Case"},
    {"TestForm.CaseCheck.Hint", "Match case"},
    {"TestForm.Frame.Caption", "Options"},
    {"TestForm.Frame.Hint", "Frame hint"},
    {"TestForm..Caption", "Nameless"},
    {"TestForm..Hint", ""},
    {"TestForm.OpenDialog.OKName", "~Open"},
    {"TestForm.OpenDialog.Title", "Open File"},
    {"TestForm.SaveDialog.OKName", ""},
    {"TestForm.SaveDialog.Title", ""},
    {"TestForm.FontDialog.Caption", "Font"},
    {"TestForm.FontDialog.SizeLabel.Caption", "~Size:"},
    {"TestForm.FontDialog.SizeLabel.Hint", ""},
};

std::string Lines(const std::vector<std::pair<std::string, std::string>>& items,
                  const std::string& marker)
{
    std::string lines;
    // The same formatter that writes the file builds the expected lines, so quoting and cutting
    // are not under test here; they have their own test above.
    for (const auto& [name, text] : items)
        lines += FormatItemLine(name, text, marker) + "\r\n";
    return lines;
}
} // namespace

TEST(ComponentWalker, WritingGivesOneLinePerTextInWalkOrderAndChangesNothing)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("walk.lng");
    TSampleForm form;
    const std::vector<std::string> before = form.Texts();
    TLanguageFile language(file);
    language.StartRewrite();
    language.TranslateComponent(&form, false);
    // The prefix stays set after the walk. Callbacks rely on this when they load further texts
    // under the form's name.
    EXPECT_EQ(language.Prefix, "TestForm.");
    language.FinishRewrite();
    // The file did not exist, so no item was found and every line carries the marker with the text
    // as designed.
    EXPECT_EQ(ReadFileBytes(file), Lines(SampleItems, "***"));
    EXPECT_EQ(form.Texts(), before);
}

TEST(ComponentWalker, ApplyingSetsTheTextsTheLanguageHoldsAndKeepsTheOthers)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("walk.lng");
    // Every item translated but the label's hint, which is missing, and the tab 1 caption,
    // which is empty. Lines for the separator and the label inside the frame are never
    // looked up.
    std::string bytes;
    std::vector<std::string> expected;
    // Wrapping a text in angle brackets makes even an empty one visible: the hint "" turns into
    // "<>" when its item was applied.
    for (const auto& [name, text] : SampleItems)
    {
        if (name == "TestForm.NameLabel.Hint")
            continue;
        const std::string translated = name == "TestForm.Book.Tab1.Caption" ? "" : "<" + text + ">";
        bytes += FormatItemLine(name, translated, "") + "\r\n";
    }
    // Five more lines whose names resemble items but which the walk must not ask for. They count
    // as unused below, and the texts they name must not change.
    bytes += "TestForm.FileSep.Caption \"<->\"\r\nTestForm.FileSep.Hint \"<hint>\"\r\n"
             "TestForm.InFrameLabel.Caption \"<frame>\"\r\nTestForm.Frame.InFrameLabel.Caption "
             "\"<frame>\"\r\nTestForm.NameEdit.Text \"<edit>\"\r\n";
    WriteFileBytes(file, bytes);

    TSampleForm form;
    TLanguageFile language(file);
    language.TranslateComponent(&form, true);
    const std::vector<std::string> texts = form.Texts();
    // In the order of Texts(). The separator keeps "-", the label keeps "Your name" because its
    // item is missing, and the caption of the second page becomes empty because its item is there
    // without a text.
    const std::vector<std::string> wanted = {"<Test window>",
                                             "<~File>",
                                             "<File commands>",
                                             "<~New\tCtrl+N>",
                                             "<Start a new document>",
                                             "-",
                                             "never looked up",
                                             "<~OK>",
                                             "<Accept>",
                                             "<~Help>",
                                             "<>",
                                             "<Name:>",
                                             "Your name",
                                             "<Style>",
                                             "<Plain>",
                                             "<Bold>",
                                             "<Italic>",
                                             "<One>",
                                             "<Two>",
                                             "<General>",
                                             "<Common settings>",
                                             "",
                                             "<>",
                                             "<~Up>",
                                             "<Search upwards>",
                                             "<~Case>",
                                             "<Match case>",
                                             "<Options>",
                                             "<Frame hint>",
                                             "owned by the frame",
                                             "typed",
                                             "an edit has no texts to translate",
                                             "entry",
                                             "<Nameless>",
                                             "<>",
                                             "<~Open>",
                                             "<Open File>",
                                             "<>",
                                             "<>",
                                             "<Font>",
                                             "<~Size:>",
                                             "<>"};
    EXPECT_EQ(texts, wanted);

    int used = 0;
    for (int i = 0; i < language.Items.Count(); ++i)
        used += static_cast<const TLanguageItem*>(language.Items.Objects(i))->Used ? 1 : 0;
    // SampleItems has 36 entries, and the file left out the label's hint, so 35 of its 40 lines
    // are marked.
    EXPECT_EQ(used, static_cast<int>(SampleItems.size()) - 1);
}

// The file's lower-case name is stored in upper case and found from the component's own spelling.
// The caption stays, but the item is marked.
TEST(ComponentWalker, LookingUpWithoutApplyOnlyMarksItemsUsed)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("walk.lng");
    WriteFileBytes(file, "testform.okbutton.caption \"~Ja\"\r\n");
    TSampleForm form;
    TLanguageFile language(file);
    language.TranslateComponent(&form, false);
    EXPECT_EQ(form.OKButton->GetCaption(), "~OK");
    EXPECT_TRUE(ItemUsed(language, "TESTFORM.OKBUTTON.CAPTION"));
}

// WalkComponent takes the text to put before the component's name, while TranslateComponent builds
// the prefix from the component itself. The group box gives its two texts without the label it
// owns; the menu, the separator and the edit give none.
TEST(ComponentWalker, ComponentOutsideAFormIsWalkedByItsOwnClassOnly)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("walk.lng");
    TSampleForm form;
    TLanguageFile language(file);
    language.StartRewrite();
    language.WalkComponent(form.Frame, "Outer.", false);
    language.WalkComponent(form.Menu, "Outer.", false);
    language.WalkComponent(form.Separator, "Outer.", false);
    language.WalkComponent(form.Edit, "Outer.", false);
    language.TranslateComponent(form.StyleGroup, false);
    EXPECT_EQ(language.Prefix, "StyleGroup.");
    language.FinishRewrite();
    EXPECT_EQ(ReadFileBytes(file), "Outer.Frame.Caption \"Options\" ***\r\n"
                                   "Outer.Frame.Hint \"Frame hint\" ***\r\n"
                                   "StyleGroup.Caption \"Style\" ***\r\n"
                                   "StyleGroup.Item0 \"Plain\" ***\r\n"
                                   "StyleGroup.Item1 \"Bold\" ***\r\n"
                                   "StyleGroup.Item2 \"Italic\" ***\r\n");
}

// The callback runs during its registration because LoadLanguage came first. "ClosedMsg" is found
// as "TestForm.ClosedMsg", since TranslateComponent has just set that prefix, so the two calls
// must stay in this order.
TEST_F(LanguageUnit, FormRegisteredAfterTheLanguageIsTranslatedAtOnce)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("qe_de.lng");
    WriteFileBytes(file, "TestForm.Caption \"Testfenster\"\r\nTestForm.ClosedMsg \"Zu\"\r\n");
    LoadLanguage(file);
    TSampleForm form;
    std::string closedMsg;
    RegisterLanguageEvent(
        [&](TLanguageFile* language, bool apply)
        {
            language->TranslateComponent(&form, apply);
            language->LoadString(apply, closedMsg, "ClosedMsg", "Closed");
        });
    EXPECT_EQ(form.GetCaption(), "Testfenster");
    EXPECT_EQ(closedMsg, "Zu");
    // The callback refers to local variables of this test, so it has to go before they do.
    DestroyLanguageCallbacks();
}

// Rewriting a translation file

namespace
{
// Stand-ins for the program's callbacks, in its registration order: the message boxes'
// procedure, the text input's, the main window's method, then a dialog's.
std::string OKButtonCaption, CancelButtonCaption, HelpButtonCaption, YesButtonCaption,
    NoButtonCaption, InputOKCaption, InputCancelCaption;

void MessageFormLanguageProc(TLanguageFile* language, bool apply)
{
    // The language may be null, as when the defaults are set before one is chosen. Otherwise the
    // prefix has to be set on every call, because the callback before this one left its own.
    if (language)
        language->Prefix = "MessageForm.";
    LoadLanguageString(language, apply, OKButtonCaption, "OKButtonCaption", "~OK");
    LoadLanguageString(language, apply, CancelButtonCaption, "CancelButtonCaption", "~Cancel");
    LoadLanguageString(language, apply, HelpButtonCaption, "HelpButtonCaption", "~Help");
    LoadLanguageString(language, apply, YesButtonCaption, "YesButtonCaption", "~Yes");
    LoadLanguageString(language, apply, NoButtonCaption, "NoButtonCaption", "~No");
}

void TextInputFormLanguageProc(TLanguageFile* language, bool apply)
{
    if (language)
        language->Prefix = "TextInputForm.";
    // The same item names as for the message boxes; the prefix alone keeps the two apart in the
    // file.
    LoadLanguageString(language, apply, InputOKCaption, "OKButtonCaption", "~OK");
    LoadLanguageString(language, apply, InputCancelCaption, "CancelButtonCaption", "~Cancel");
}

class TMiniMainForm : public TForm
{
public:
    TMiniMainForm() : TForm(nullptr)
    {
        SetName("MainForm");
        SetCaption("Text Editor");
        auto* menu = new TMainMenu(this);
        menu->SetName("MainMenu");
        FileMenu = new TMenuItem(this);
        FileMenu->SetName("FileMenu");
        FileMenu->SetCaption("~File");
        menu->Items()->Add(FileMenu);
        // Has to leave no line in the file; AllNewLines has none for it.
        auto* separator = new TMenuItem(this);
        separator->SetName("FileSeparator");
        separator->SetCaption("-");
        FileMenu->Add(separator);
        auto* open = new TSystemOpenDialog(this);
        open->SetName("OpenDialog");
        open->SetTitle("Open File");
        // Comes last because the registration may call back at once, and the walk then needs the
        // finished components.
        RegisterLanguageEvent(this, &TMiniMainForm::OnLanguageEvent);
    }

    void OnLanguageEvent(TLanguageFile* language, bool apply)
    {
        // Sets the prefix "MainForm." that the two lookups below rely on.
        language->TranslateComponent(this, apply);
        language->LoadString(apply, SavedMsg, "SavedMsg", "Saved: ");
        language->LoadString(apply, AppTitle, "AppTitle", "Text Editor");
    }

    TMenuItem* FileMenu;
    std::string SavedMsg;
    std::string AppTitle;
};

class TMiniDialog : public TDialog
{
public:
    TMiniDialog() : TDialog(nullptr)
    {
        SetName("FindForm");
        SetCaption("Find");
        auto* button = new TButton(this);
        button->SetName("FindButton");
        button->SetParent(this);
        button->SetCaption("~Find");
        // The quotes in the text have to appear doubled in the written line.
        button->SetHint("Find \"it\"");
        // The fixture creates this dialog after a language was applied, so NoMatchMsg is filled by
        // the call that this registration makes.
        RegisterLanguageEvent(this, &TMiniDialog::OnLanguageEvent);
    }

    void OnLanguageEvent(TLanguageFile* language, bool apply)
    {
        language->TranslateComponent(this, apply);
        language->LoadString(apply, NoMatchMsg, "NoMatchMsg", "No match found");
    }

    std::string NoMatchMsg;
};

// The lines the stand-in program writes into a file that has none of its items.
const std::string AllNewLines = "MessageForm.OKButtonCaption \"~OK\" ***\r\n"
                                "MessageForm.CancelButtonCaption \"~Cancel\" ***\r\n"
                                "MessageForm.HelpButtonCaption \"~Help\" ***\r\n"
                                "MessageForm.YesButtonCaption \"~Yes\" ***\r\n"
                                "MessageForm.NoButtonCaption \"~No\" ***\r\n"
                                "TextInputForm.OKButtonCaption \"~OK\" ***\r\n"
                                "TextInputForm.CancelButtonCaption \"~Cancel\" ***\r\n"
                                "MainForm.Caption \"Text Editor\" ***\r\n"
                                "MainForm.FileMenu.Caption \"~File\" ***\r\n"
                                "MainForm.FileMenu.Hint \"\" ***\r\n"
                                "MainForm.OpenDialog.OKName \"\" ***\r\n"
                                "MainForm.OpenDialog.Title \"Open File\" ***\r\n"
                                "MainForm.SavedMsg \"Saved: \" ***\r\n"
                                "MainForm.AppTitle \"Text Editor\" ***\r\n"
                                "FindForm.Caption \"Find\" ***\r\n"
                                "FindForm.FindButton.Caption \"~Find\" ***\r\n"
                                "FindForm.FindButton.Hint \"Find \"\"it\"\"\" ***\r\n"
                                "FindForm.NoMatchMsg \"No match found\" ***\r\n";

// Registers the callbacks in the order in which AllNewLines expects their lines. The update runs
// them from the first to the last, so the order here decides the order in the file.
class LanguageUpdate : public LanguageUnit
{
protected:
    void SetUp() override
    {
        LanguageUnit::SetUp();
        RegisterLanguageProc(MessageFormLanguageProc);
        // No language is current yet, so registering did not call the procedure; this call with a
        // null language stores the default texts.
        MessageFormLanguageProc(nullptr, true);
        RegisterLanguageProc(TextInputFormLanguageProc);
        TextInputFormLanguageProc(nullptr, true);
        MainForm = std::make_unique<TMiniMainForm>();
        // Makes a language current, the empty one if there is no file of this name. The main form
        // gets its texts now, the dialog when it is created on the next line.
        LoadDefaultLanguage("qelangupdatetest");
        Dialog = std::make_unique<TMiniDialog>();
    }
    void TearDown() override
    {
        // The callbacks go while the forms they belong to still exist, and the forms are destroyed
        // after that.
        LanguageUnit::TearDown();
        Dialog.reset();
        MainForm.reset();
    }

    // Creates the language from the file, updates it and destroys it, as the menu command does.
    void Update(const std::string& fileName)
    {
        // A language of its own and not the current one, so the update does not touch the texts in
        // use.
        TLanguageFile language(fileName);
        UpdateLanguageFile(language);
    }

    TTemporaryDirectory Dir;
    std::unique_ptr<TMiniMainForm> MainForm;
    std::unique_ptr<TMiniDialog> Dialog;
};
} // namespace

TEST_F(LanguageUpdate, ExampleFileIsRewrittenLineForLine)
{
    const std::string file = Dir.File("qe_de.lng");
    const std::string old = "MessageForm.OKButtonCaption \"~Ja\"\r\nMainForm.OldMsg \"Alt\"\r\n";
    WriteFileBytes(file, old);
    Update(file);

    std::string expected = AllNewLines;
    // Replaces the first line with its line end: the one item that the old file translates keeps
    // its text and loses the marker.
    expected.replace(0, expected.find("\r\n") + 2, "MessageForm.OKButtonCaption \"~Ja\" \r\n");
    // The unused item is written with its name in upper case, as it was stored, behind a # that
    // turns it into a comment.
    expected += "# *** The following items are no longer needed.\r\n"
                "# You can delete them after checking they are of no use.\r\n"
                "# MAINFORM.OLDMSG \"Alt\" \r\n";
    EXPECT_EQ(ReadFileBytes(file), expected);
    EXPECT_EQ(ReadFileBytes(Dir.File("qe_de.bak")), old);
}

// The update calls every callback with apply false, so the German texts pass through the lookups
// into the file while captions and variables keep what they have.
TEST_F(LanguageUpdate, NothingChangesOnScreenAndTheCurrentLanguageStays)
{
    TLanguageFile* const current = CurrentLanguage;
    ASSERT_NE(current, nullptr);
    const std::string file = Dir.File("qe_de.lng");
    WriteFileBytes(file,
                   "MainForm.FileMenu.Caption \"~Datei\"\r\nMainForm.SavedMsg \"Gesichert: \"\r\n"
                   "MessageForm.OKButtonCaption \"~Ja\"\r\n");
    Update(file);
    EXPECT_EQ(CurrentLanguage, current);
    EXPECT_EQ(MainForm->FileMenu->GetCaption(), "~File");
    EXPECT_EQ(MainForm->SavedMsg, "Saved: ");
    EXPECT_EQ(OKButtonCaption, "~OK");
}

// An old backup is deleted even though there is no file to copy in its place. Left there, it would
// look like the backup of a file that it has nothing to do with.
TEST_F(LanguageUpdate, NewFileGetsEveryLineMarkedAndNoBackup)
{
    const std::string file = Dir.File("new.lng");
    WriteFileBytes(Dir.File("new.bak"), "an old backup\r\n");
    Update(file);
    EXPECT_EQ(ReadFileBytes(file), AllNewLines);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("new.bak")));
}

// A marker tells that an item was missing when the line was written, not that its text is
// untranslated. The second update therefore finds all 18 items and drops every marker, and the
// third changes nothing more. The name without an extension gets .bak added.
TEST_F(LanguageUpdate, FullyTranslatedFileKeepsItsTextsWithoutMarkers)
{
    const std::string file = Dir.File("qe_fr");
    Update(file);
    // The texts that the first update wrote now stand in the file as translations.
    const std::string first = ReadFileBytes(file);
    EXPECT_EQ(first, AllNewLines);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("qe_fr.bak")));

    Update(file);
    std::string unmarked = AllNewLines;
    // The pattern has 6 characters and shrinks to 3. The search goes on from the same place, where
    // the pattern no longer matches, so the loop ends.
    for (size_t at = unmarked.find(" ***\r\n"); at != std::string::npos;
         at = unmarked.find(" ***\r\n", at))
        unmarked.replace(at, 6, " \r\n");
    EXPECT_EQ(ReadFileBytes(file), unmarked);
    EXPECT_EQ(ReadFileBytes(Dir.File("qe_fr.bak")), first);

    Update(file);
    EXPECT_EQ(ReadFileBytes(file), unmarked);
    EXPECT_EQ(ReadFileBytes(Dir.File("qe_fr.bak")), unmarked);
}

// Unused items follow in the sorted order of their upper-case names, and both texts of a repeated
// name are kept. The user's own comment, the blank line and the old marker are not items and do
// not come back.
TEST_F(LanguageUpdate, UnusedItemsEndTheFileAsCommentsAndLoadNoMore)
{
    const std::string file = Dir.File("old.lng");
    WriteFileBytes(file, "# my own comment\r\n\r\nzz.Last \"z\"\r\nMainForm.Gone \"weg\" ***\r\n"
                         "MainForm.Gone \"zweimal\"\r\nAA.First \"a\"\r\n");
    Update(file);
    const std::string written = ReadFileBytes(file);
    EXPECT_EQ(written, AllNewLines + "# *** The following items are no longer needed.\r\n"
                                     "# You can delete them after checking they are of no use.\r\n"
                                     "# AA.FIRST \"a\" \r\n"
                                     "# MAINFORM.GONE \"weg\" \r\n"
                                     "# MAINFORM.GONE \"zweimal\" \r\n"
                                     "# ZZ.LAST \"z\" \r\n");
    TLanguageFile reread(file);
    EXPECT_EQ(reread.LookupString("MainForm.Gone", "none"), "none");
    // The 18 lines of AllNewLines; the comment lines at the end give no items.
    EXPECT_EQ(reread.Items.Count(), 18);
}

TEST_F(LanguageUpdate, FailingCallbackLeavesTheFileAsItWas)
{
    const std::string file = Dir.File("qe_de.lng");
    const std::string old = "MainForm.FileMenu.Caption \"~Datei\"\r\n";
    WriteFileBytes(file, old);
    RegisterLanguageEvent(
        [](TLanguageFile*, bool apply)
        {
            // A language is current, so the registration calls this once with apply true. The
            // condition lets that pass and throws during the update.
            if (!apply)
                throw Exception("callback failed");
        });
    TLanguageFile language(file);
    // The callback was registered last, so the others have already run by the time it throws. The
    // old bytes have to stand in the file nevertheless, and the backup made at the start stays.
    EXPECT_THROW(UpdateLanguageFile(language), Exception);
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(ReadFileBytes(Dir.File("qe_de.bak")), old);
}

// The last extension is replaced, so "qe.de.lng" keeps its first dot. A dot in a directory's name
// does not count, and a name that ends in a dot gets no second one.
TEST(LanguageBackup, BackupNameReplacesOrAddsTheExtension)
{
    struct TCase
    {
        const char* Name;
        const char* Backup;
    };
    const TCase cases[] = {
        {"qe_de.lng", "qe_de.bak"},           {"qe_de", "qe_de.bak"},
        {"my.dir/qe_de", "my.dir/qe_de.bak"}, {"qe.de.lng", "qe.de.bak"},
        {"trailing.", "trailing.bak"},
    };
    for (const TCase& c : cases)
    {
        TTemporaryDirectory dir;
        std::filesystem::create_directories(dir.File("my.dir"));
        WriteFileBytes(dir.File(c.Name), "A \"1\"\r\n");
        TLanguageFile language(dir.File(c.Name));
        // Starting makes the backup; no lookup is needed in between, since the file's new content
        // does not matter here.
        language.StartRewrite();
        language.FinishRewrite();
        EXPECT_EQ(ReadFileBytes(dir.File(c.Backup)), "A \"1\"\r\n") << c.Name;
    }
}

// For this name the backup has the path of the file itself. The step that removes an old backup
// must not run then, and the rewrite works from the items that were read by the constructor.
TEST(LanguageBackup, FileNamedLikeItsBackupIsNotDeletedAsTheOldBackup)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("qe_de.bak");
    WriteFileBytes(file, "A \"1\"\r\n");
    TLanguageFile language(file);
    language.StartRewrite();
    language.LookupString("A", "default");
    language.FinishRewrite();
    EXPECT_EQ(ReadFileBytes(file), "A \"1\" \r\n");
}

// An exception rather than an empty result: the file must not be replaced when nothing was
// collected for it.
TEST(LanguageBackup, FinishingWithoutStartingWritesNothing)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("qe_de.lng");
    WriteFileBytes(file, "A \"1\"\r\n");
    TLanguageFile language(file);
    EXPECT_THROW(language.FinishRewrite(), EInOutError);
    EXPECT_EQ(ReadFileBytes(file), "A \"1\"\r\n");
}

TEST(LanguageBackup, FailuresRaiseTheirMessagesAndLeaveTheFileUntouched)
{
    enum class TRaised
    {
        BackupMessage, // Exception with the message and the backup's name
        InOutError     // EInOutError whose message starts with the text and the file's name
    };
    struct TCase
    {
        const char* Title;
        bool BackupExists;
        std::filesystem::perms DirectoryMode;
        std::filesystem::perms FileMode;
        const char* Message;
        TRaised Raised;
    };
    using std::filesystem::perms;
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    const perms readWrite = readOnly | perms::owner_write;
    const perms openDir = perms::all;
    // Reading and entering are allowed but not writing, so files in the directory can be opened,
    // while none can be created or deleted.
    const perms closedDir = perms::owner_read | perms::owner_exec | perms::group_read |
                            perms::group_exec | perms::others_read | perms::others_exec;
    // The cases fail at the successive steps of StartRewrite: deleting the old backup, copying the
    // file to the backup, and creating the file anew.
    const TCase cases[] = {
        {"backup cannot be deleted", true, closedDir, readWrite,
         "Unable to delete backup language file: ", TRaised::BackupMessage},
        {"backup cannot be written", false, closedDir, readWrite,
         "Unable to copy to backup language file: ", TRaised::BackupMessage},
        {"file cannot be written", false, openDir, readOnly, "Cannot create file ",
         TRaised::InOutError},
    };
    for (const TCase& c : cases)
    {
        TTemporaryDirectory top;
        // The child runs as another user and has to get through this directory to reach the one
        // below it.
        std::filesystem::permissions(top.Path(), perms::all);
        const std::string dir = top.File("lang");
        std::filesystem::create_directory(dir);
        const std::string file = dir + "/qe_de.lng";
        const std::string backup = dir + "/qe_de.bak";
        const std::string old = "A \"1\"\r\n";
        WriteFileBytes(file, old);
        if (c.BackupExists)
            WriteFileBytes(backup, "old backup");
        // The modes are set after all files are written, since the closed directory would not take
        // new ones.
        std::filesystem::permissions(file, c.FileMode);
        std::filesystem::permissions(dir, c.DirectoryMode);
        TLanguageFile language(file);

        const std::string expectedStart =
            std::string(c.Message) + (c.Raised == TRaised::BackupMessage ? backup : file);
        // The child can answer with a number alone: 0 for the expected exception, 3 or 4 for the
        // right class of handler with a wrong kind or message, and 5 if nothing was thrown.
        // Permissions do not hold back a privileged user, so the call cannot be made in the test
        // process itself.
        const int code = RunInChild(
            TChildUser::Unprivileged,
            [&]
            {
                try
                {
                    language.StartRewrite();
                }
                catch (const EInOutError& error)
                {
                    // The message may go on after the file's name, so its beginning is compared;
                    // the backup messages have to match in full.
                    return c.Raised == TRaised::InOutError &&
                                   error.Message().rfind(expectedStart, 0) == 0
                               ? 0
                               : 3;
                }
                catch (const Exception& error)
                {
                    return c.Raised == TRaised::BackupMessage && error.Message() == expectedStart
                               ? 0
                               : 4;
                }
                return 5;
            });
        // Opened again before the skip and the checks, so that the files can be read and the
        // temporary directory can be removed.
        std::filesystem::permissions(dir, perms::all);
        if (code == 125)
            GTEST_SKIP() << "cannot drop privileges";
        EXPECT_EQ(code, 0) << c.Title;
        EXPECT_EQ(ReadFileBytes(file), old) << c.Title;
        if (c.BackupExists)
        {
            EXPECT_EQ(ReadFileBytes(backup), "old backup") << c.Title;
        }
    }
}

namespace
{
// Stand-ins for the controls library's classes: one derives from a class whose row comes
// before the cool bar's slot, one from a class whose row comes after it.
class TSlotCheckBox : public TCheckBox
{
public:
    using TCheckBox::TCheckBox;
};
class TSlotGroupBox : public TGroupBox
{
public:
    using TGroupBox::TGroupBox;
};

// Each class gives a plain function of its own, whose address can be put into a slot.
template <class T> bool IsSlotClass(const TComponent* component)
{
    return Is<T>(component);
}

void WalkSlotItems(TComponent* component, TComponentTexts& texts)
{
    // The cast relies on the test that goes with the slot: every class that it is used with here
    // is a control.
    auto* control = static_cast<TControl*>(component);
    // The walk hands over the name, the present text and a way to set a new one. The setter is for
    // applying; while writing, the text alone is used.
    texts.Text("Item0", control->GetHint(), [&](const std::string& text) { control->SetHint(text); });
}

// Empties the slots again whatever the test did.
struct TWalkerSlots
{
    ~TWalkerSlots()
    {
        SetWalkerSlot(TWalkerSlot::CoolBar, nullptr, nullptr);
        SetWalkerSlot(TWalkerSlot::MultiColumnListBox, nullptr, nullptr);
    }
};

std::string WalkLines(TComponent* component)
{
    TTemporaryDirectory dir;
    const std::string file = dir.File("slots.lng");
    TLanguageFile language(file);
    language.StartRewrite();
    // With an empty prefix the lines begin with the component's own name.
    language.WalkComponent(component, "", false);
    language.FinishRewrite();
    return ReadFileBytes(file);
}
} // namespace

// The walker takes the first row that fits a component and stops there. Each slot is therefore
// filled with a class that another row fits too, and the lines show which of the two came first:
// Caption and Hint for the built-in row, Item0 for the slot.
TEST(ComponentWalker, SlotRowsKeepTheirPlacesInTheOrder)
{
    // Declared first, so the slots are emptied after everything else in the test is gone, even if
    // an assertion leaves it early.
    TWalkerSlots slots;
    TForm form(nullptr);
    auto* check = new TSlotCheckBox(&form);
    check->SetName("Check");
    check->SetCaption("C");
    check->SetHint("H");
    auto* group = new TSlotGroupBox(&form);
    group->SetName("Group");
    group->SetCaption("G");
    group->SetHint("H");

    // Empty slots match nothing.
    EXPECT_EQ(WalkLines(group), "Group.Caption \"G\" ***\r\nGroup.Hint \"H\" ***\r\n");

    // The cool bar's row comes after the check box's and before the group box's.
    SetWalkerSlot(TWalkerSlot::CoolBar, &IsSlotClass<TSlotCheckBox>, &WalkSlotItems);
    // The check box's own row comes first, so the slot is not asked although its class fits.
    EXPECT_EQ(WalkLines(check), "Check.Caption \"C\" ***\r\nCheck.Hint \"H\" ***\r\n");
    SetWalkerSlot(TWalkerSlot::CoolBar, &IsSlotClass<TSlotGroupBox>, &WalkSlotItems);
    EXPECT_EQ(WalkLines(group), "Group.Item0 \"H\" ***\r\n");
    SetWalkerSlot(TWalkerSlot::CoolBar, nullptr, nullptr);

    // The list box's row comes after the group box's.
    SetWalkerSlot(TWalkerSlot::MultiColumnListBox, &IsSlotClass<TSlotGroupBox>, &WalkSlotItems);
    EXPECT_EQ(WalkLines(group), "Group.Caption \"G\" ***\r\nGroup.Hint \"H\" ***\r\n");
    // This slot fits every control, but the earlier rows have had their turn by then. The edit has
    // no row of its own, as the walker test above shows, and so gets as far as the slot.
    SetWalkerSlot(TWalkerSlot::MultiColumnListBox, &IsSlotClass<TControl>, &WalkSlotItems);
    auto* edit = new TEdit(&form);
    edit->SetName("Edit");
    edit->SetHint("E");
    EXPECT_EQ(WalkLines(edit), "Edit.Item0 \"E\" ***\r\n");

    // Applying sets the text through the slot's walk.
    TTemporaryDirectory dir;
    const std::string file = dir.File("apply.lng");
    WriteFileBytes(file, "edit.item0 \"Translated\"\r\n");
    TLanguageFile language(file);
    language.WalkComponent(edit, "", true);
    EXPECT_EQ(edit->GetHint(), "Translated");
}
