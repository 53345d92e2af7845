/*
 * Checks the string routines for quoted tokens, splitting, comparing, trimming and copying text
 * against tables of inputs and expected results. The larger tables pair a case struct with a
 * fixture class, a PrintTo overload that labels a failing case and an instantiated list of cases;
 * smaller tests loop over local cases or call the routine directly. Positions are 1-based, so a
 * text of n characters is used up at position n + 1. Routines that change their argument get a
 * copy, and the tests then check both the result and what is left in the variable.
 */
#include "KIPStringUtility.h"
#include "PChar.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// GetNextQuotedValue

struct TokenCase
{
    std::string Text;
    // Values below 1 read from the first character. A start beyond the end stays where it is: 9 on
    // the 7 characters of "abc def" gives an empty text and leaves 9.
    int Start;
    char Quote;
    // Each call's value and the position it leaves.
    std::vector<std::pair<std::string, int>> Calls;
};

// GoogleTest finds this overload through the type of its argument, so it must stay in the
// namespace of TokenCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const TokenCase& c, std::ostream* out)
{
    *out << Escaped(c.Text) << " from " << c.Start;
}

class GetNextQuotedValueTest : public ::testing::TestWithParam<TokenCase>
{
};

// The calls share one position, so each starts where the one before stopped. An error in a
// position therefore also shows in the tokens after it.
TEST_P(GetNextQuotedValueTest, ReadsTokensInTurn)
{
    const TokenCase& c = GetParam();
    int position = c.Start;
    for (size_t i = 0; i < c.Calls.size(); ++i)
    {
        // Filled beforehand so that a call finding no token must empty the variable itself;
        // leaving it alone would show up as "stale".
        std::string value = "stale";
        GetNextQuotedValue(c.Text, position, value, c.Quote);
        EXPECT_EQ(Escaped(value), Escaped(c.Calls[i].first)) << "call " << i + 1;
        EXPECT_EQ(position, c.Calls[i].second) << "call " << i + 1;
    }
}

// In the first case the quoted token fills characters 3 to 18 and a blank is 19, so the position
// becomes 20, the "r" of "rest". That token ends at 23, which leaves 24, one past the end, and a
// further call stays there. In the last case the value is cut to 255 characters, yet the position
// passes all 300 and the blank to reach "y" at 302.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetNextQuotedValueTest,
    ::testing::Values(
        // Doubled quotes stand for one; the position stops on the next token.
        TokenCase{"  \"Say \"\"hi\"\" now\" rest", 1, '"',
                  {{"Say \"hi\" now", 20}, {"rest", 24}, {"", 24}}},
        TokenCase{"\"open to the end", 1, '"', {{"open to the end", 17}}},
        TokenCase{"\"\" next", 1, '"', {{"", 4}, {"next", 8}}},
        // A closing quote directly followed by a character ends the token there.
        TokenCase{"\"ab\"cd", 1, '"', {{"ab", 5}, {"cd", 7}}},
        TokenCase{"\"a\"\"\"", 1, '"', {{"a\"", 6}}},
        TokenCase{"\"\"\"\"", 1, '"', {{"\"", 5}}},
        TokenCase{"ab\"c d", 1, '"', {{"ab\"c", 6}, {"d", 7}}},
        // Only the blank separates plain tokens.
        TokenCase{"a\tb  c", 1, '"', {{"a\tb", 6}, {"c", 7}}},
        TokenCase{"'it''s' x", 1, '\'', {{"it's", 9}, {"x", 10}}},
        TokenCase{"\"not quoted\"", 1, '\'', {{"\"not", 6}, {"quoted\"", 13}}},
        TokenCase{"   ", 1, '"', {{"", 4}}},
        TokenCase{"", 1, '"', {{"", 1}}},
        TokenCase{"abc def", 5, '"', {{"def", 8}}},
        TokenCase{"abc def", 9, '"', {{"", 9}}},
        TokenCase{"abc", 0, '"', {{"abc", 4}}},
        TokenCase{"abc", -3, '"', {{"abc", 4}}},
        TokenCase{std::string(300, 'x') + " y", 1, '"',
                  {{std::string(255, 'x'), 302}, {"y", 303}}}));

// Doubling the inner quotes and then wrapping the result is the inverse of reading a token. A
// single quote character becomes two, then four with the wrapping, and reads back as one.
TEST(QuotingRoutines, DoubledAndQuotedValuesReadBackUnchanged)
{
    // The list includes an empty text and texts with a blank at either end, which would be lost as
    // plain tokens and survive only because of the quotes.
    for (const std::string value :
         {"say \"hi\"", "\"", "\"\"", "", "a \"\" b", " lead", "trail ", "plain", "x\"y\"z"})
    {
        // Doubling has to come before quoting, because QuoteString does not touch quotes inside
        // the text. The other way round, the outer quotes would be doubled too.
        const std::string written =
            "Name " + QuoteString(DoubleCharOccurrences(value, '"')) + " ***";
        int position = 1;
        std::string token;
        GetNextQuotedValue(written, position, token, '"');
        ASSERT_EQ(token, "Name");
        GetNextQuotedValue(written, position, token, '"');
        EXPECT_EQ(token, value) << written;
        // Reading the token behind the value shows that the value ended at its own closing quote
        // and did not run on or stop early.
        GetNextQuotedValue(written, position, token, '"');
        EXPECT_EQ(token, "***") << written;
    }
}

// QuoteString only adds the outer pair, and DoubleCharOccurrences doubles whichever character it
// is given, not just quotes.
TEST(QuotingRoutines, DoubleAndQuoteChangeNothingElse)
{
    EXPECT_EQ(DoubleCharOccurrences("a\"b\"\"", '"'), "a\"\"b\"\"\"\"");
    EXPECT_EQ(DoubleCharOccurrences("a/b", '"'), "a/b");
    EXPECT_EQ(DoubleCharOccurrences("xax", 'x'), "xxaxx");
    EXPECT_EQ(QuoteString("a \"b\""), "\"a \"b\"\"");
    EXPECT_EQ(QuoteString(""), "\"\"");
}

// The cut applies to the finished result. 200 quotes double to 400 and keep 255; 254 letters plus
// two quotes make 256, so the closing quote is the one that goes.
TEST(QuotingRoutines, ResultsAreCutAt255Characters)
{
    EXPECT_EQ(DoubleCharOccurrences(std::string(200, '"'), '"'), std::string(255, '"'));
    EXPECT_EQ(QuoteString(std::string(254, 'a')), "\"" + std::string(254, 'a'));
}

// CutToShortString: 255 bytes, never inside a UTF-8 character.

namespace
{
// Builds the multi-byte texts below, because the fill constructor of std::string repeats just one
// char.
std::string Repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}
} // namespace

// A character that would cross byte 255 is dropped whole, so a result can be shorter than 255. 128
// two-byte characters are 256 bytes and keep 127, or 254 bytes. 86 three-byte ones are 258 bytes
// and keep 85, exactly 255. With "aa" in front, 63 four-byte ones end at 254 and the next would
// reach 258.
TEST(CutToShortString, KeepsWholeCharactersWithin255Bytes)
{
    const std::string cyrillic = "\xD0\x96"; // two bytes
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    const std::string emoji = "\xF0\x9F\x98\x80"; // four bytes
    const struct
    {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(300, 'a'), std::string(255, 'a')},
        {Repeat(cyrillic, 128), Repeat(cyrillic, 127)},
        {"a" + Repeat(cyrillic, 127), "a" + Repeat(cyrillic, 127)},
        {Repeat(euro, 86), Repeat(euro, 85)},
        {"a" + Repeat(euro, 85), "a" + Repeat(euro, 84)},
        {"aa" + Repeat(emoji, 64), "aa" + Repeat(emoji, 63)},
        {"aaa" + Repeat(emoji, 64), "aaa" + Repeat(emoji, 63)},
        {std::string(254, 'a') + emoji, std::string(254, 'a')},
        // Bytes that are no UTF-8 are cut where they fall.
        {std::string(300, '\x80'), std::string(255, '\x80')},
        {std::string(254, 'a') + "\xFF\xFF", std::string(254, 'a') + "\xFF"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ShortString(c.Text), c.Expected) << c.Text.size() << " bytes";
        // ShortString returns the cut text and CutToShortString changes its argument, so the
        // second needs a copy; both must agree on the same expected value.
        std::string inPlace = c.Text;
        CutToShortString(inPlace);
        EXPECT_EQ(inPlace, c.Expected);
    }
}

// The position stops on the first other character or one past the end: "xxx" from 2 gives 4. A
// start outside the text, such as 0 or 3 for "xx", is left unchanged.
TEST(SkipChar, StepsOverTheCharacterWithinTheText)
{
    struct Case
    {
        std::string Text;
        int Start;
        int End;
    };
    for (const Case& c : {Case{"xxa", 1, 3}, Case{"xxx", 2, 4}, Case{"axx", 1, 1},
                          Case{"xx", 3, 3}, Case{"xx", 0, 0}, Case{"", 1, 1}})
    {
        int position = c.Start;
        SkipChar(c.Text, position, 'x');
        EXPECT_EQ(position, c.End) << Escaped(c.Text) << " from " << c.Start;
    }
}

// Splitting

struct SplitCase
{
    std::string Text;
    std::string Separator;
    std::string Item;
    // What the routine leaves in the variable after taking the item and the separator away.
    std::string Rest;
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << Escaped(c.Text) << " at " << Escaped(c.Separator);
}

class SplitOffItemTest : public ::testing::TestWithParam<SplitCase>
{
};

// The item is returned and the text variable keeps the remainder, so calling again on the same
// variable walks through a list.
TEST_P(SplitOffItemTest, CutsThePartBeforeTheSeparator)
{
    std::string text = GetParam().Text;
    EXPECT_EQ(SplitOffItem(text, GetParam().Separator), GetParam().Item);
    EXPECT_EQ(text, GetParam().Rest);
}

// Only the first separator counts, and it must match as a whole: "a:b::c" splits at "::" and not
// at the single colon. If the separator is absent or empty, the whole text is the item and nothing
// remains. Blanks are kept on both sides.
INSTANTIATE_TEST_SUITE_P(Cases, SplitOffItemTest,
                         ::testing::Values(SplitCase{"EN_US", "_", "EN", "US"},
                                           SplitCase{"whole text", ",", "whole text", ""},
                                           SplitCase{"a,b,c", ",", "a", "b,c"},
                                           SplitCase{",x", ",", "", "x"},
                                           SplitCase{"x,", ",", "x", ""},
                                           SplitCase{"a::b", "::", "a", "b"},
                                           SplitCase{"a:b::c", "::", "a:b", "c"},
                                           SplitCase{" a , b", ",", " a ", " b"},
                                           SplitCase{"abc", "", "abc", ""},
                                           SplitCase{"", "_", "", ""}));

class SplitOffTrimmedItemTest : public ::testing::TestWithParam<SplitCase>
{
};

// Trimming applies to the item alone; the remainder keeps its blanks and quotes for the next call.
TEST_P(SplitOffTrimmedItemTest, TrimsAndUnquotesTheItem)
{
    std::string text = GetParam().Text;
    EXPECT_EQ(Escaped(SplitOffTrimmedItem(text, GetParam().Separator)), Escaped(GetParam().Item));
    EXPECT_EQ(Escaped(text), Escaped(GetParam().Rest));
}

// Bytes up to 0x20 go first, then at most one quote at each end, even if the other end has none.
// Three quotes thus leave one, and a lone quote leaves nothing. Blanks inside the quotes survive,
// as in " a ", because trimming does not run again after unquoting.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitOffTrimmedItemTest,
    ::testing::Values(SplitCase{"EN_US", "_", "EN", "US"}, SplitCase{"US", "_", "US", ""},
                      SplitCase{"", "_", "", ""},
                      SplitCase{"  \"de\" _ \"CH\" ", "_", "de", " \"CH\" "},
                      SplitCase{"\t\"x\"\r\n\tcell 2", "\t", "", "\"x\"\r\n\tcell 2"},
                      SplitCase{"\x01 \"x\" \x1F", ",", "x", ""},
                      SplitCase{"\"", ",", "", ""}, SplitCase{"\"\"", ",", "", ""},
                      SplitCase{"\"\"\"", ",", "\"", ""}, SplitCase{"\"a", ",", "a", ""},
                      SplitCase{"a\"", ",", "a", ""}, SplitCase{"\" a \"", ",", " a ", ""},
                      // Bytes above 0x20 stay, non-ASCII and DEL included.
                      SplitCase{" \xC3\xA4\x7F ", ",", "\xC3\xA4\x7F", ""}));

// Once the text is used up, a further call returns an empty item, so a caller can ask for more
// parts than there are.
TEST(SplitOffTrimmedItem, TakesALanguageCodeApartInTurn)
{
    std::string code = "EN_US";
    EXPECT_EQ(SplitOffTrimmedItem(code, "_"), "EN");
    EXPECT_EQ(SplitOffTrimmedItem(code, "_"), "US");
    EXPECT_EQ(code, "");
    EXPECT_EQ(SplitOffTrimmedItem(code, "_"), "");
}

// Comparing

struct CompareCase
{
    std::string First;
    std::string Second;
    bool Expected;
};

void PrintTo(const CompareCase& c, std::ostream* out)
{
    *out << Escaped(c.First) << " vs " << Escaped(c.Second);
}

class StrEqualIgnoringCaseTest : public ::testing::TestWithParam<CompareCase>
{
};

// Both argument orders are checked, since equality must not depend on which text comes first.
TEST_P(StrEqualIgnoringCaseTest, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(StrEqualIgnoringCase(GetParam().First, GetParam().Second), GetParam().Expected);
    EXPECT_EQ(StrEqualIgnoringCase(GetParam().Second, GetParam().First), GetParam().Expected);
}

// The bracket and "@" pairs differ in bit 0x20 alone, just as upper and lower case letters do, so
// folding by that bit without a range check would wrongly match them. The same bit separates the
// second bytes of the two UTF-8 letters, which stay different as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrEqualIgnoringCaseTest,
    ::testing::Values(CompareCase{"Timed", "TIMED", true}, CompareCase{"Timed", "Timed ", false},
                      CompareCase{"", "", true}, CompareCase{"a1-Z", "A1-z", true},
                      CompareCase{"[", "{", false}, CompareCase{"@", "`", false},
                      CompareCase{"]", "}", false}, CompareCase{"\xC3\xA4", "\xC3\x84", false},
                      CompareCase{"abc", "abd", false}, CompareCase{"", "a", false}));

class StartsWithIgnoringCaseTest : public ::testing::TestWithParam<CompareCase>
{
};

// The first argument is the prefix and the second the text searched, so the order matters: "BOLD"
// is longer than "Bol" and cannot match. An empty prefix matches every text, even an empty one.
TEST_P(StartsWithIgnoringCaseTest, NeedsTheWholePrefixAtTheStart)
{
    EXPECT_EQ(StartsWithIgnoringCase(GetParam().First, GetParam().Second), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartsWithIgnoringCaseTest,
    ::testing::Values(CompareCase{"Bold", "bold italic", true}, CompareCase{"BOLD", "Bol", false},
                      CompareCase{"", "x", true}, CompareCase{"", "", true},
                      CompareCase{"x", "", false}, CompareCase{"[a", "{a", false},
                      CompareCase{"italic", "bold italic", false},
                      CompareCase{"Same", "same", true}));

struct SwitchCase
{
    std::string Parameter;
    std::string Word;
    bool Expected;
};

void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << Escaped(c.Parameter) << " as " << Escaped(c.Word);
}

class IsCommandLineSwitchTest : public ::testing::TestWithParam<SwitchCase>
{
};

// Exactly one leading character is taken off and the rest must equal the word in full, so
// "--read", "/ read" and "/readx" all fail.
TEST_P(IsCommandLineSwitchTest, NeedsASlashOrHyphenAndTheWordInAnyCase)
{
    EXPECT_EQ(IsCommandLineSwitch(GetParam().Parameter, GetParam().Word), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsCommandLineSwitchTest,
    ::testing::Values(SwitchCase{"/read", "READ", true}, SwitchCase{"-ReAd", "READ", true},
                      SwitchCase{"/READ", "READ", true}, SwitchCase{"read", "READ", false},
                      SwitchCase{"/", "READ", false}, SwitchCase{"-", "READ", false},
                      SwitchCase{"", "READ", false}, SwitchCase{"/readx", "READ", false},
                      SwitchCase{"\\read", "READ", false}, SwitchCase{"--read", "READ", false},
                      SwitchCase{"/ read", "READ", false}, SwitchCase{"/?", "?", true},
                      SwitchCase{"-h", "H", true}, SwitchCase{"-help", "HELP", true}));

// Trimming, substrings, replacing

struct TrimCase
{
    std::string Text;
    std::string Expected;
};

void PrintTo(const TrimCase& c, std::ostream* out)
{
    *out << Escaped(c.Text);
}

class TrimCharsInSetTest : public ::testing::TestWithParam<TrimCase>
{
};

// A text made up wholly of set characters keeps its last one: "_- " gives a blank. Only an empty
// text gives an empty result.
TEST_P(TrimCharsInSetTest, TrimsBothEndsButKeepsTheLastCharacter)
{
    EXPECT_EQ(Escaped(TrimCharsInSet(GetParam().Text, " -_")), Escaped(GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimCharsInSetTest,
                         ::testing::Values(TrimCase{" -Bold_ ", "Bold"}, TrimCase{"--", "-"},
                                           TrimCase{"   ", " "}, TrimCase{"_- ", " "},
                                           TrimCase{"", ""}, TrimCase{"-", "-"},
                                           TrimCase{"a", "a"}, TrimCase{"_a_b_", "a_b"},
                                           TrimCase{"Bold", "Bold"}, TrimCase{"\tx\t", "\tx\t"}));

TEST(TrimCharsInSet, EmptySetTrimsNothing)
{
    EXPECT_EQ(TrimCharsInSet(" x ", ""), " x ");
}

TEST(TrimCharsInSet, SetMayHoldTheZeroByte)
{
    // Both lengths are given explicitly, because a plain literal would end at its first zero byte
    // and leave the text and the set empty.
    EXPECT_EQ(TrimCharsInSet(std::string("\0x\0", 3), std::string_view("\0", 1)), "x");
}

// A count beyond the length takes the whole text; zero and negative counts take nothing.
TEST(Substrings, StrLeftTakesAtMostCountCharacters)
{
    struct Case
    {
        std::string Text;
        int Count;
        std::string Expected;
    };
    for (const Case& c : {Case{"abc", 5, "abc"}, Case{"abc", 3, "abc"}, Case{"abc", 2, "ab"},
                          Case{"abc", 0, ""}, Case{"abc", -1, ""}, Case{"", 3, ""}})
        EXPECT_EQ(StrLeft(c.Text, c.Count), c.Expected) << c.Text << " " << c.Count;
}

// Positions are 1-based, but 0 also gives the whole text. One past the end or further, such as 4
// or 99 for "abc", gives an empty text.
TEST(Substrings, StrFromPositionTakesTheRest)
{
    struct Case
    {
        std::string Text;
        int Position;
        std::string Expected;
    };
    for (const Case& c : {Case{"abc", 1, "abc"}, Case{"abc", 3, "c"}, Case{"abc", 4, ""},
                          Case{"abc", 99, ""}, Case{"abc", 0, "abc"}, Case{"", 1, ""}})
        EXPECT_EQ(StrFromPosition(c.Text, c.Position), c.Expected) << c.Text << " " << c.Position;
}

TEST(ReplaceAllChars, ReplacesEveryOccurrence)
{
    EXPECT_EQ(ReplaceAllChars("a\\b\\\\c", '\\', '/'), "a/b//c");
    EXPECT_EQ(ReplaceAllChars("abc", 'x', 'y'), "abc");
    EXPECT_EQ(ReplaceAllChars("", 'x', 'y'), "");
}

// Zero-terminated texts

TEST(StringToNewPChar, CopiesTheTextWithATerminatingZero)
{
    // The zero inside the text shows that the copy goes by length: three characters and the
    // terminator make the four bytes compared below.
    const std::string text("a\0b", 3);
    char* copy = StringToNewPChar(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy, 4), std::string("a\0b\0", 4));
    // The caller owns the buffer and hands it back through StrDispose, the empty one included.
    StrDispose(copy);

    char* empty = StringToNewPChar("");
    EXPECT_EQ(empty[0], '\0');
    StrDispose(empty);

    // Message texts with file names in them are never cut.
    const std::string longText(1000, 'm');
    char* large = StringToNewPChar(longText);
    EXPECT_EQ(std::strlen(large), 1000u);
    StrDispose(large);
}

// The result is signed, so a first pointer lying before the second gives a negative distance: 1 -
// 7 is -6.
TEST(PCharDistance, IsTheFirstPositionMinusTheSecond)
{
    const char* text = "abcdefgh";
    EXPECT_EQ(PCharDistance(text + 5, text), 5);
    EXPECT_EQ(PCharDistance(text + 1, text + 7), -6);
    EXPECT_EQ(PCharDistance(text, text), 0);
}
