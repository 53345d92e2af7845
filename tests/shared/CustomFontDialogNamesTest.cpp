// The font dialog's naming rules: the family a font is grouped under and its style.

#include "CustomFontDialogNames.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Feeds tables of names through the font dialog's text rules and compares the results with
// expected strings. The first table goes by way of a TFont, and its rows check the family and the
// style derived from the face and family names. A second table drives the suffix cutter on plain
// strings, and the remaining tests try long names, character dropping and style words directly.
struct NamingCase
{
    std::string Face;
    std::string Family;
    std::string ExpectedFamily;
    std::string ExpectedStyle;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NamingCase. The names are escaped because some rows hold control characters and bytes such as
// 0xFF.
void PrintTo(const NamingCase& c, std::ostream* out)
{
    *out << "face " << Escaped(c.Face) << ", family " << Escaped(c.Family);
}

class FontNaming : public ::testing::TestWithParam<NamingCase>
{
};

TEST_P(FontNaming, GivesFamilyAndStyle)
{
    const NamingCase& c = GetParam();
    const TFont font(c.Face, c.Family, 10, true);
    EXPECT_EQ(GetFamilyName(font), c.ExpectedFamily);
    EXPECT_EQ(GetStyleName(font), c.ExpectedStyle);
}

// The style is what remains of the face once the family is taken off its front: "Helvetica Bold
// Italic" in "Helvetica" leaves "Bold Italic", and a face equal to its family gives "Normal".
INSTANTIATE_TEST_SUITE_P(
    Cases, FontNaming,
    ::testing::Values(
        NamingCase{"Helv", "Swiss", "Helv", "Normal"},
        NamingCase{"Tms Rmn", "Roman", "Tms Rmn", "Normal"},
        NamingCase{"tms rmn Bold", "Roman", "Tms Rmn", "Bold"},
        // The mappings need the exact family name.
        NamingCase{"Tms Rmn", "roman", "roman", "Tms Rmn"},
        NamingCase{"Swiss_721", "Swiss_721", "Swiss 721", "Normal"},
        NamingCase{"Helvetica Bold Italic", "Helvetica", "Helvetica", "Bold Italic"},
        // "Italic" was tried before "Bold" and stays.
        NamingCase{"Arial Italic Bold", "Arial Italic Bold", "Arial Italic", "Bold"},
        // The word need not stand alone.
        NamingCase{"Kobold", "Kobold", "Ko", "bold"},
        NamingCase{"Times New Roman", "Roman", "Roman", "Times New Roman"},
        // A rest made only of separators keeps one blank.
        NamingCase{"Courier-", "Courier", "Courier", " "},
        NamingCase{"Courier_-_", "Courier", "Courier", " "},
        NamingCase{"Courier", "Courier", "Courier", "Normal"},
        // Names installed here.
        NamingCase{"DejaVu Sans Mono Bold Oblique", "DejaVu Sans Mono", "DejaVu Sans Mono",
                   "Bold Oblique"},
        NamingCase{"URW Bookman [urw] Light", "URW Bookman [urw]", "URW Bookman [urw]", "Light"},
        NamingCase{"Z003 [urw] Medium Italic", "Z003 [urw]", "Z003 [urw]", "Medium Italic"},
        // Names that are only separators or style words.
        NamingCase{"--__", "--__", "", " "}, NamingCase{"Normal", "Normal", "", "Normal"},
        NamingCase{"Bold Italic", "Bold Italic", "", "Bold Italic"},
        // Each word is tried once, and "Normal" last.
        NamingCase{"ItalicObliqueBoldNormal", "ItalicObliqueBoldNormal", "ItalicObliqueBold",
                   "Normal"},
        NamingCase{"", "", "", "Normal"}, NamingCase{"Face", "", "", "Face"},
        NamingCase{"", "Family", "Family", ""},
        // Any bytes: blanks and control characters are trimmed, other bytes kept.
        NamingCase{"\xff\xfe Bold", "\t\xff\xfe Bold \r", "\xff\xfe", "Bold"},
        NamingCase{"X\x01", "X\x01", "X", "\x01"}));

// The table's rows run as suite Cases/FontNaming, so this plain test forms a suite of its own and
// does not use the fixture.
TEST(FontNaming, LongNamesStayInRange)
{
    // The face comes to 255 characters and the family to 254, from which the attached "Bold" still
    // has to be cut.
    const std::string family(250, 'a');
    const TFont font(family + " Bold", family + "Bold", 10, true);
    EXPECT_EQ(GetFamilyName(font), family);
    EXPECT_EQ(GetStyleName(font), "Bold");
}

struct SuffixCase
{
    std::string S;
    std::string Word;
    bool Cut;
    std::string Rest;
};

void PrintTo(const SuffixCase& c, std::ostream* out)
{
    *out << Escaped(c.S) << " without " << Escaped(c.Word);
}

class RemoveSuffix : public ::testing::TestWithParam<SuffixCase>
{
};

TEST_P(RemoveSuffix, CutsAndTrims)
{
    const SuffixCase& c = GetParam();
    std::string s = c.S;
    // Asked on c.S, not on s, because the next call edits s in place. The two functions take word
    // and text in opposite order.
    EXPECT_EQ(EndsWithIgnoringCase(c.Word, c.S), c.Cut);
    EXPECT_EQ(RemoveSuffixIgnoringCase(s, c.Word), c.Cut);
    EXPECT_EQ(s, c.Rest);
}

// A word longer than the text, "Bold" against "old", must count as no match, while an empty word
// matches even an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveSuffix,
    ::testing::Values(SuffixCase{"Arial Bold", "bold", true, "Arial"},
                      SuffixCase{" Arial  BOLD", "Bold", true, "Arial"},
                      // Untouched (not even trimmed) when it does not end so.
                      SuffixCase{" Arial Bold ", "Bold", false, " Arial Bold "},
                      SuffixCase{"old", "Bold", false, "old"}, SuffixCase{"Bold", "Bold", true, ""},
                      SuffixCase{"x", "", true, "x"}, SuffixCase{"", "", true, ""}));

// A count beyond the length is limited to it, so 4 of 3 empties the text, and a negative count
// drops nothing.
TEST(DropRightChars, CutsAtMostTheWholeText)
{
    EXPECT_EQ(DropRightChars("abc", 1), "ab");
    EXPECT_EQ(DropRightChars("abc", 3), "");
    EXPECT_EQ(DropRightChars("abc", 4), "");
    EXPECT_EQ(DropRightChars("abc", 0), "abc");
    EXPECT_EQ(DropRightChars("abc", -2), "abc");
    EXPECT_EQ(DropRightChars("", 1), "");
}

TEST(RemoveStyleWords, TriesEachWordOnceInOrder)
{
    // "Italic" is tried before "Bold" and not again. "Sans Bold Italic" loses "Italic", then
    // "Bold"; in "Sans Italic Bold" the "Italic" try fails, "Bold" goes, and "Italic" is left at
    // the end.
    for (const auto& [in, out] : {std::pair<std::string, std::string>{"Sans Bold Italic", "Sans"},
                                  {"Sans Italic Bold", "Sans Italic"},
                                  {"  Sans Normal  ", "Sans"},
                                  {"Sans Bold Bold", "Sans Bold"},
                                  {"Sans Oblique Italic", "Sans"}})
    {
        std::string name = in;
        RemoveStyleWords(name);
        EXPECT_EQ(name, out) << in;
    }
}
