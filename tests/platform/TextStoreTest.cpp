// The memo's text store on its own: bytes kept exactly, counts and conversions against a
// plain model, undo, search, Change All, import and export in both formats.

#include "memo/TextStore.h"

#include <QChar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace std::string_literals;

// The plain model: the text as one string, every answer walked from its start.
struct TModel
{
    // The bytes may be no valid UTF-8 at all. The store must keep them as they are, so nothing
    // here tidies them.
    std::string Text;

    // The first byte of each character, and the end.
    std::vector<size_t> Starts() const
    {
        // There is one entry more than there are characters, so starts[k + 1] - starts[k] is the
        // width of character k. "a\xC3\xA9" gives 0, 1, 3, and the empty text gives just 0.
        std::vector<size_t> starts;
        const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
        for (size_t i = 0; i < Text.size();)
        {
            starts.push_back(i);
            // The number of bytes left goes along, so a character cut off by the end of the text
            // is not read past it. The step must be at least 1, or the loop would not end.
            i += TextCharacterBytes(s + i, Text.size() - i);
        }
        starts.push_back(Text.size());
        return starts;
    }
    // The first byte of each line that ends at LF, CR LF or a lone CR.
    std::vector<size_t> BreakLineStarts() const
    {
        std::vector<size_t> starts{0};
        for (size_t i = 0; i < Text.size(); ++i)
            if (Text[i] == '\n' || (Text[i] == '\r' && (i + 1 == Text.size() || Text[i + 1] != '\n')))
                starts.push_back(i + 1);
        return starts;
    }

    // UTF-16 units before each character of Starts().
    static std::vector<size_t> Units(const std::vector<size_t>& starts)
    {
        // A four-byte character takes two units, a surrogate pair, and anything shorter takes one,
        // a single invalid byte included. The letter a followed by a four-byte character gives 0,
        // 1, 3, so the last entry is the total.
        std::vector<size_t> units(starts.size(), 0);
        for (size_t k = 0; k + 1 < starts.size(); ++k)
            units[k + 1] = units[k] + (starts[k + 1] - starts[k] == 4 ? 2 : 1);
        return units;
    }
};

// Change All done on the model: characters decoded from the start, matches compared
// character by character.
struct TTextNeedleModel
{
    std::string Bytes;
    bool CaseSensitive;
};

// The value used to compare without case. A single byte from 0x80 up is an invalid byte, not a
// character, so it gets a number past the last code point: \xC3 becomes 0x1100C3. It then equals
// only the same byte, and not U+00C3.
char32_t ModelFolded(const unsigned char* s, size_t w)
{
    if (w == 1 && s[0] >= 0x80)
        return 0x110000 + s[0];
    return TextCaseFold(TextCodePoint(s, w));
}

size_t ReplaceAllInModel(std::string& text, const TTextNeedleModel& needle, size_t from,
                         const std::string& with)
{
    // Without this, an empty needle would count as found at each position without moving on, and
    // the loop below would not end.
    if (needle.Bytes.empty())
        return 0;
    // The model takes a copy. The pointers below go into the caller's string, which therefore
    // stays unchanged until the result is assigned at the end.
    TModel model{text};
    const auto starts = model.Starts();
    TModel n{needle.Bytes};
    const auto needleStarts = n.Starts();
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(needle.Bytes.data());
    std::string out;
    size_t copied = 0;
    size_t count = 0;
    // An offset inside a character moves on to the next character's start, so a match cannot begin
    // with half a character.
    size_t k = std::lower_bound(starts.begin(), starts.end(), from) - starts.begin();
    while (k + 1 < starts.size())
    {
        size_t j = 0;
        size_t kk = k;
        while (j + 1 < needleStarts.size() && kk + 1 < starts.size())
        {
            const size_t tw = starts[kk + 1] - starts[kk];
            const size_t nw = needleStarts[j + 1] - needleStarts[j];
            // With case, the widths and bytes must agree. Without it only the folded values count,
            // so the widths may differ: the one-byte k matches the three-byte Kelvin sign. That is
            // why text and needle advance by their own widths.
            const bool same = needle.CaseSensitive
                                  ? tw == nw && std::memcmp(t + starts[kk], p + needleStarts[j], tw) == 0
                                  : ModelFolded(t + starts[kk], tw) == ModelFolded(p + needleStarts[j], nw);
            if (!same)
                break;
            ++j;
            ++kk;
        }
        // The whole needle was used up. Running out of text first leaves j short and counts as no
        // match.
        if (j + 1 == needleStarts.size())
        {
            out.append(text, copied, starts[k] - copied);
            out += with;
            copied = starts[kk];
            ++count;
            // Going on after the match keeps matches from overlapping, and the replacement is not
            // searched because it only goes into the output. "aaaa" with "aa" replaced by "a"
            // gives two replacements and "aa".
            k = kk;
        }
        else
            ++k;
    }
    // The rest after the last match, or the whole text if there was none.
    out.append(text, copied, std::string::npos);
    text = out;
    return count;
}

// The lines that also end at CRs, against the model.
void ExpectSameBreakLines(const TTextStore& store, const TModel& model)
{
    const auto starts = model.BreakLineStarts();
    // A failed ASSERT in a helper like this one leaves only the helper. The calling test goes on.
    ASSERT_EQ(store.Breaks(), starts.size() - 1);
    for (size_t line = 0; line < starts.size(); ++line)
    {
        ASSERT_EQ(store.BreakLineStart(line), starts[line]) << "line " << line;
        size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : model.Text.size();
        if (line + 1 < starts.size() && end > 0 && model.Text[end] == '\n' && model.Text[end - 1] == '\r')
            --end;
        ASSERT_EQ(store.BreakLineEnd(line), end) << "line " << line;
    }
    // A line number one past the last answers the end of the text.
    ASSERT_EQ(store.BreakLineStart(starts.size()), model.Text.size());
    // The line of a byte: the breaks that end before it (a CR LF ends at its LF, so a byte
    // between the two belongs to the line the pair ends).
    for (size_t i = 0; i <= model.Text.size(); ++i)
    {
        const auto line = static_cast<size_t>(std::upper_bound(starts.begin() + 1, starts.end(), i) - (starts.begin() + 1));
        ASSERT_EQ(store.BreakLineOfByte(i), line) << "byte " << i;
    }
}

// Every answer of the store against the model.
void ExpectSame(const TTextStore& store, const TModel& model)
{
    ASSERT_EQ(store.Bytes(), model.Text.size());
    ASSERT_EQ(store.Text(), model.Text);
    const auto starts = model.Starts();
    const size_t characters = starts.size() - 1;
    ASSERT_EQ(store.Characters(), characters);
    ASSERT_EQ(store.LineEnds(), static_cast<size_t>(std::count(model.Text.begin(), model.Text.end(), '\n')));
    const auto units = TModel::Units(starts);
    ASSERT_EQ(store.Utf16Units(), units.back());
    // Every character's first byte, and a few bytes inside characters.
    for (size_t k = 0; k < starts.size(); ++k)
    {
        // The last entry is the end of the text, so the end position is converted in all four
        // directions too.
        ASSERT_EQ(store.ByteOfCharacter(k), starts[k]) << "character " << k;
        ASSERT_EQ(store.CharacterOfByte(starts[k]), k) << "byte " << starts[k];
        ASSERT_EQ(store.Utf16OfByte(starts[k]), units[k]);
        ASSERT_EQ(store.ByteOfUtf16(units[k]), starts[k]);
        if (k + 1 < starts.size() && starts[k + 1] - starts[k] > 1)
        {
            // The lookups treat a byte inside a character differently: counting characters rounds
            // up to the next one, while CharacterStart and CharacterEnd give the bounds of the one
            // around it.
            ASSERT_EQ(store.CharacterOfByte(starts[k] + 1), k + 1) << "inside character " << k;
            ASSERT_EQ(store.CharacterStart(starts[k] + 1), starts[k]);
            ASSERT_EQ(store.CharacterEnd(starts[k] + 1), starts[k + 1]);
        }
    }
    // A character number beyond the end is clamped to the end of the text.
    ASSERT_EQ(store.ByteOfCharacter(characters + 5), model.Text.size());
    size_t line = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i <= model.Text.size(); ++i)
    {
        // These lines end at LF alone, so a CR before the LF belongs to the line's text, unlike in
        // the break lines checked at the end.
        if (i == lineStart)
        {
            ASSERT_EQ(store.LineStart(line), lineStart) << "line " << line;
            const size_t lf = model.Text.find('\n', lineStart);
            ASSERT_EQ(store.LineEnd(line), lf == std::string::npos ? model.Text.size() : lf);
        }
        ASSERT_EQ(store.LineOfByte(i), line) << "byte " << i;
        // The line number goes up only after the LF's own byte was checked, because the LF belongs
        // to the line it ends.
        if (i < model.Text.size() && model.Text[i] == '\n')
        {
            ++line;
            lineStart = i + 1;
        }
    }
    ASSERT_EQ(store.LineStart(line + 1), model.Text.size());
    ExpectSameBreakLines(store, model);
}

// Appends the bytes as one import. Import answers the offset just after what it stored. That may
// be fewer bytes than were passed, so the check is against the store's size and not against the
// input's.
void Load(TTextStore& store, const std::string& bytes, TTextFormat format)
{
    size_t at = store.Bytes();
    at = store.Import(at, bytes.data(), bytes.size(), format);
    EXPECT_EQ(at, store.Bytes());
}

std::string Save(const TTextStore& store, TTextFormat format, size_t piece = 65280)
{
    // The length is asked for first and counts bytes as they go out, so the buffer fits exactly,
    // with the added CRs included.
    const size_t length = store.FormatLength(0, store.Bytes(), format);
    std::string out(length, '\0');
    size_t done = 0;
    size_t at = 0;
    while (done < length)
    {
        // Two positions move at different speeds: Export advances at by the stored bytes it used
        // and returns the bytes it wrote. One LF moves at by 1 and done by 2 in CFText.
        const size_t n = store.Export(at, out.data() + done, std::min(piece, length - done), format);
        // Zero means that the next character or CR LF does not fit into the piece. Without the
        // break this would loop for good, and the check below reports the shortfall.
        if (n == 0)
            break;
        done += n;
    }
    EXPECT_EQ(done, length) << "the export stopped short";
    return out;
}

// The model's answer to an import: CR LF becomes LF in CFText, each import on its own.
std::string Imported(const std::string& bytes, TTextFormat format)
{
    if (format == TTextFormat::NoTrans)
        return bytes;
    std::string out;
    // Only a CR directly before an LF is left out, so "a\r\r\nb" becomes "a\r\nb". A CR as the
    // last byte stays, even if the next import begins with an LF.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            out += bytes[i];
    return out;
}

TEST(TTextStore, AnEmptyStoreHasOneEmptyLine)
{
    TTextStore store;
    ExpectSame(store, TModel{});
    EXPECT_EQ(store.Lines(), 1u);
    EXPECT_FALSE(store.CanUndo());
    EXPECT_FALSE(store.Undo());
}

TEST(TTextStore, ATableOfEditsMatchesThePlainModel)
{
    struct TEdit
    {
        const char* Name;
        size_t Start;
        size_t End;
        std::string Bytes;
    };
    // The edits build on one another, so the offsets in each row refer to the text the rows above
    // have left. Several of them join or tear characters, which changes the character count by
    // something other than the bytes added.
    const TEdit edits[] = {
        {"into the empty text", 0, 0, "hello\nworld"},
        {"at the end", 11, 11, "\n\xC3\xA9t\xC3\xA9\n"},
        {"at the start", 0, 0, "\xF0\x9F\x98\x80 "},
        {"a lead byte before a trail byte joins them", 5, 5, "\xC3"},
        {"a trail byte after a lead byte", 5, 6, "\xE2\x82"},
        {"the missing trail byte", 7, 7, "\xAC"},
        {"erasing a character's middle", 6, 7, ""},
        {"NUL and lone CR", 2, 2, "\0\r"s},
        {"erasing across lines", 8, 14, ""},
        {"replacing everything", 0, 100, "\xFF\xFE\n\n\xED\xA0\x80\xEF\xBF\xBF\xF4\x90\x80\x80"},
    };
    TTextStore store;
    TModel model;
    for (const TEdit& edit : edits)
    {
        SCOPED_TRACE(edit.Name);
        // The 100 in the last row means up to the end, so it is cut to the text's size before both
        // sides get it.
        const size_t end = std::min(edit.End, model.Text.size());
        store.Replace(edit.Start, end, edit.Bytes);
        model.Text.replace(edit.Start, end - edit.Start, edit.Bytes);
        ExpectSame(store, model);
    }
}

TEST(TTextStore, ImportAndExportKeepEveryByteOnlyLineEndsFollowTheFormat)
{
    std::string everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += static_cast<char>(i);
    struct TCase
    {
        const char* Name;
        std::string In;
        TTextFormat Format;
        std::string Stored;
        std::string Out;
    };
    // Stored is what the store holds and Out what it exports. In CFText each stored LF goes out as
    // CR LF, whatever stands before it, so a text with lone LFs does not come back as it went in.
    const TCase cases[] = {
        {"CR LF becomes LF and back", "a\r\nb\r\n", TTextFormat::CFText, "a\nb\n", "a\r\nb\r\n"},
        {"a lone LF goes out as CR LF", "a\nb", TTextFormat::CFText, "a\nb", "a\r\nb"},
        {"lone CRs stay", "a\rb\r", TTextFormat::CFText, "a\rb\r", "a\rb\r"},
        {"CR before CR LF", "a\r\r\nb", TTextFormat::CFText, "a\r\nb", "a\r\r\nb"},
        {"no translation", "a\r\nb", TTextFormat::NoTrans, "a\r\nb", "a\r\nb"},
        {"every byte", everyByte, TTextFormat::NoTrans, everyByte, everyByte},
        {"NUL bytes", "a\0b\0\0"s, TTextFormat::CFText, "a\0b\0\0"s, "a\0b\0\0"s},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TTextStore store;
        Load(store, c.In, c.Format);
        EXPECT_EQ(store.Text(), c.Stored);
        EXPECT_EQ(Save(store, c.Format), c.Out);
        // Seven bytes at a time make the longer texts go out in several calls, so places where an
        // export stops and resumes are met.
        EXPECT_EQ(Save(store, c.Format, 7), c.Out) << "in small pieces";
        EXPECT_FALSE(store.CanUndo()) << "an import into a fresh store is its first state";
    }
}

TEST(TTextStore, NoiseComesBackByteForByteInBothFormats)
{
    std::string noise;
    // A fixed start value gives the same noise in each run. The arithmetic is unsigned, so it
    // wraps around instead of overflowing. The byte is taken from the high bits because the low
    // bits of such a generator repeat after a few steps.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i)
    {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 23);
    }
    for (const TTextFormat format : {TTextFormat::NoTrans, TTextFormat::CFText})
    {
        SCOPED_TRACE(format == TTextFormat::CFText ? "CR LF" : "LF");
        TTextStore store;
        // In pieces as the editor reads a file: none ends inside a CR LF.
        size_t at = 0;
        for (size_t p = 0; p < noise.size();)
        {
            size_t q = std::min(noise.size(), p + 65280);
            // Each import is translated on its own. A CR ending one piece and an LF starting the
            // next would therefore stay a CR LF in the store. Stepping back by one puts both into
            // the next piece.
            if (q < noise.size() && noise[q - 1] == '\r' && noise[q] == '\n')
                --q;
            at = store.Import(at, noise.data() + p, q - p, format);
            p = q;
        }
        const std::string stored = Imported(noise, format);
        ASSERT_EQ(store.Text(), stored);
        std::string expected;
        // Each stored LF gets a CR in front, also where one is there already: an original CR CR LF
        // is stored as CR LF and goes out as CR CR LF.
        for (char c : stored)
            expected += c == '\n' && format == TTextFormat::CFText ? "\r\n" : std::string(1, c);
        // The result must not depend on the piece size. The odd sizes make the cuts fall at
        // changing places.
        for (size_t piece : {size_t(65280), size_t(4097), size_t(61)})
            EXPECT_EQ(Save(store, format, piece), expected) << "pieces of " << piece;
        // And once more: what went out comes back in unchanged.
        TTextStore again;
        // The exported text has a CR before each LF in CFText, so importing it drops exactly the
        // CRs that were added.
        Load(again, expected, format);
        EXPECT_EQ(Save(again, format), expected);
    }
}

TEST(TTextStore, PositionsDeepInALongLineOfMixedCharacters)
{
    // Some 80 pieces of one line: every lookup walks the tree and scans one piece. Text
    // that is well-formed UTF-8 is counted another way than text that is not, so each
    // flaw gets a line of its own.
    const std::string wellFormed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\xE0\xA0\x80\xED\x9F\xBF"
                                   "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xC2\x80\n";
    struct TCase
    {
        const char* Name;
        std::string Flaw;
    };
    const TCase cases[] = {
        {"well-formed", ""},
        {"an invalid byte", "\xFF"},
        {"a lone trail byte", "\x80"},
        {"an overlong form", "\xE0\x9F\xBF"},
        {"a surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"a non-character beyond U+10FFFF, taken whole", "\xF4\x9F\xBF\xBF"},
        {"a two-byte overlong", "\xC0\x80"},
        {"a lead without its trail bytes", "\xE2\x82"},
        {"a lead byte too high", "\xF5\x80\x80\x80"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TModel model;
        // The flaw follows the line's LF, so it stands at the start of the next line. Without a
        // flaw the line is 28 bytes long, and 11786 of them make 330008 bytes.
        while (model.Text.size() < 330000)
            model.Text += wellFormed + c.Flaw;
        TTextStore store;
        Load(store, model.Text, TTextFormat::NoTrans);
        // The two bytes begin a three-byte character and lack its last byte, so even the
        // well-formed case gets one flawed place among sound pieces.
        store.Insert(165001, "\xE2\x82"); // a character torn open in the middle
        model.Text.insert(165001, "\xE2\x82");
        const auto starts = model.Starts();
        const auto units = TModel::Units(starts);
        ASSERT_EQ(store.Characters(), starts.size() - 1);
        ASSERT_EQ(store.Utf16Units(), units.back());
        ASSERT_EQ(store.LineEnds(), static_cast<size_t>(std::count(model.Text.begin(), model.Text.end(), '\n')));
        // A fixed seed keeps a failure repeatable. Comparing all positions of a text this long
        // would take far more lookups, so 500 are drawn for each case.
        std::mt19937 random(7);
        for (int i = 0; i < 500; ++i)
        {
            const size_t k = random() % starts.size();
            ASSERT_EQ(store.ByteOfCharacter(k), starts[k]);
            ASSERT_EQ(store.CharacterOfByte(starts[k]), k);
            ASSERT_EQ(store.ByteOfUtf16(units[k]), starts[k]);
            ASSERT_EQ(store.Utf16OfByte(starts[k]), units[k]);
            // The last entry is the end of the text and has no character after it.
            if (k + 1 < starts.size())
            {
                ASSERT_EQ(store.CharacterEnd(starts[k]), starts[k + 1]);
            }
        }
    }
}

TEST(TTextStore, ExportNeverSplitsACharacterOrACrLf)
{
    TTextStore store;
    // The text is six bytes: a at 0, the euro sign at 1 to 3, the LF at 4 and b at 5.
    Load(store, "a\xE2\x82\xAC\nb", TTextFormat::NoTrans);
    char buffer[8] = {};
    size_t at = 0;
    // With room for three bytes, the a goes out and two are left. The euro sign needs three, so
    // the export stops after one byte.
    EXPECT_EQ(store.Export(at, buffer, 3, TTextFormat::NoTrans), 1u);
    EXPECT_EQ(at, 1u);
    // Nothing fits, so the answer is 0 and the position stays. A caller that repeats with the same
    // room would get no further.
    EXPECT_EQ(store.Export(at, buffer, 2, TTextFormat::NoTrans), 0u);
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(store.Export(at, buffer, 3, TTextFormat::NoTrans), 3u);
    EXPECT_EQ(at, 4u);
    EXPECT_EQ(store.Export(at, buffer, 1, TTextFormat::CFText), 0u) << "half a CR LF";
    // The LF and the b are two stored bytes but three written ones, so the position goes from 4 to
    // 6.
    EXPECT_EQ(store.Export(at, buffer, 8, TTextFormat::CFText), 3u);
    EXPECT_EQ(std::string(buffer, 3), "\r\nb");
    EXPECT_EQ(at, 6u);
    // Six stored bytes hold one LF, so one CR is added.
    EXPECT_EQ(store.FormatLength(0, 6, TTextFormat::CFText), 7u);
    EXPECT_EQ(store.FormatLength(1, 5, TTextFormat::NoTrans), 4u);
}

TEST(TTextStore, SearchFindsWholeCharactersForwardWithoutWrapAround)
{
    struct TCase
    {
        const char* Needle;
        bool CaseSensitive;
        size_t From;
        // A range from the first byte to the one after the last, or nothing if there is no match.
        std::optional<TTextRange> Found;
    };
    // Bytes:            0     6     12    18        21
    const std::string text = "Hello hello HELLO \xC3\xBC. \xE2\x84\xAA \xC3";
    // Needles match whole characters only. The lone \xC3 is found at 26 and not at 18, where the
    // same byte leads the u-umlaut, and \xBC is not found at all because it only occurs inside
    // that character. Without case, k finds the Kelvin sign at 22, three bytes for one. From 13
    // there is no hello left, and the search does not start over at the top.
    const TCase cases[] = {
        {"hello", false, 0, TTextRange{0, 5}},
        {"hello", true, 0, TTextRange{6, 11}},
        {"HELLO", true, 0, TTextRange{12, 17}},
        {"hello", false, 1, TTextRange{6, 11}},
        {"hello", false, 12, TTextRange{12, 17}},
        {"hello", false, 13, std::nullopt},
        {"\xC3\xBC", false, 0, TTextRange{18, 20}},
        {"\xC3\x9C", false, 0, TTextRange{18, 20}},
        {"\xC3\x9C", true, 0, std::nullopt},
        {"\xC3", true, 0, TTextRange{26, 27}},
        {"\xC3", false, 0, TTextRange{26, 27}},
        {"\xBC", true, 0, std::nullopt},
        {"k", false, 0, TTextRange{22, 25}},
        {"K", true, 0, std::nullopt},
        {"", false, 0, std::nullopt},
    };
    TTextStore store;
    Load(store, text, TTextFormat::NoTrans);
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.Needle + "\" from " + std::to_string(c.From));
        EXPECT_EQ(store.Search(c.Needle, c.CaseSensitive, c.From), c.Found);
    }
}

TEST(TTextStore, ReplaceAllIsOneChangeAndOneUndo)
{
    TTextStore store;
    Load(store, "a-b-\xC3\xA4-A-c", TTextFormat::NoTrans);
    int changes = 0;
    // Set after the load, so only what ReplaceAll does is counted.
    store.SetChangeListener([&](const TTextChange&) { ++changes; });
    // The two matches are at 0 and 7, the a-umlaut at 4 being another letter. Each replacement
    // adds two bytes, so the second one now lies at 9 to 12, which is the end reported below.
    const TReplaceAllResult result = store.ReplaceAll("A", false, 0, "xyz");
    EXPECT_EQ(result.Count, 2u);
    EXPECT_EQ(store.Text(), "xyz-b-\xC3\xA4-xyz-c");
    EXPECT_EQ(result.End, 12u) << "after the last replacement";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.ReplaceAll("\xC3\x84", false, 0, "a").Count, 1u);
    EXPECT_EQ(store.Text(), "xyz-b-a-xyz-c");
    // The z at byte 2 lies before the offset and stays, and the one at 10 is replaced.
    EXPECT_EQ(store.ReplaceAll("z", true, 3, "zz").Count, 1u) << "from a later offset";
    // A call that replaces nothing must leave no undo step. The three undos below belong to the
    // three calls that did find something, and a fourth finds nothing.
    EXPECT_EQ(store.ReplaceAll("q", true, 0, "r").Count, 0u);
    EXPECT_EQ(store.ReplaceAll("", true, 0, "r").Count, 0u) << "an empty text replaces nothing";
    ASSERT_TRUE(store.Undo());
    EXPECT_EQ(store.Text(), "xyz-b-a-xyz-c");
    ASSERT_TRUE(store.Undo());
    EXPECT_EQ(store.Text(), "xyz-b-\xC3\xA4-xyz-c");
    const auto back = store.Undo();
    ASSERT_TRUE(back);
    EXPECT_EQ(store.Text(), "a-b-\xC3\xA4-A-c");
    // The range is counted in the restored text, where the last match is the A from 7 to 8.
    EXPECT_EQ(*back, (TTextRange{0, 8})) << "from the first match to the last one's end";
    EXPECT_FALSE(store.Undo());
}

TEST(TTextStore, ReplaceAllResumesAfterWhatItPutIn)
{
    struct TCase
    {
        const char* Text;
        const char* Needle;
        bool CaseSensitive;
        const char* With;
        size_t Count;
        const char* Result;
    };
    // The inserted text is not searched again, or the first case would not end. Matches are taken
    // from the left without overlap, so "aaaa" holds two of "aa". The needle \xC3 does not match
    // the first half of a character. An LF is found after a CR too, and the CR stays.
    const TCase cases[] = {
        {"aaa", "a", true, "aa", 3, "aaaaaa"},
        {"aaaa", "aa", true, "a", 2, "aa"},
        {"abAB", "ab", false, "", 2, ""},
        {"x\xC3\xA9x\xC3\x89", "\xC3\xA9", false, "e", 2, "xexe"},
        {"\xC3\xA9", "\xC3", true, "?", 0, "\xC3\xA9"},
        {"a\r\nb", "\n", true, "|", 1, "a\r|b"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Text);
        TTextStore store;
        Load(store, c.Text, TTextFormat::NoTrans);
        EXPECT_EQ(store.ReplaceAll(c.Needle, c.CaseSensitive, 0, c.With).Count, c.Count);
        EXPECT_EQ(store.Text(), c.Result);
    }
}

TEST(TTextStore, TypingJoinsOneUndoGroupAndGroupsNest)
{
    TTextStore store;
    // Each letter goes in where the one before ended, so the three join into one group and a
    // single undo below takes them all out.
    for (char c : "abc"s)
        store.Insert(store.Bytes(), std::string(1, c), TUndoMerge::Typing);
    store.Insert(0, "X", TUndoMerge::Typing); // elsewhere: a new group
    store.BeginUndoGroup();
    store.Insert(0, "1");
    // Only the outermost end closes the group. If the inner end did, the two changes would need
    // two undos.
    store.BeginUndoGroup();
    // The text is "1Xabc" here, so bytes 2 to 3 are the a.
    store.Erase(2, 3);
    store.EndUndoGroup();
    store.EndUndoGroup();
    EXPECT_EQ(store.Text(), "1Xbc");
    // The range says where the restored text lies after the undo: "Xa" at 0 to 2.
    EXPECT_EQ(store.Undo(), (TTextRange{0, 2})) << "the 1 taken out, the erased a back";
    EXPECT_EQ(store.Text(), "Xabc");
    // Undoing an insertion puts nothing back, so the range is empty and only marks the place.
    EXPECT_EQ(store.Undo(), (TTextRange{0, 0}));
    EXPECT_EQ(store.Text(), "abc");
    EXPECT_TRUE(store.Undo());
    EXPECT_EQ(store.Text(), "");
    // Backspace and Delete join the erasing they continue; erasing after typing is a step
    // of its own.
    store.Insert(0, "abcdef", TUndoMerge::Typing);
    // Takes out d, then c just before it as Backspace does, then e at the same place as Delete
    // does. All three join, so one undo brings back "cde" at 2 to 5, and the typed insertion needs
    // a second one.
    store.Erase(3, 4, TUndoMerge::Typing);
    store.Erase(2, 3, TUndoMerge::Typing);
    store.Erase(2, 3, TUndoMerge::Typing);
    EXPECT_EQ(store.Text(), "abf");
    EXPECT_EQ(store.Undo(), (TTextRange{2, 5}));
    EXPECT_EQ(store.Text(), "abcdef");
    EXPECT_TRUE(store.Undo());
    EXPECT_EQ(store.Text(), "");
    store.Insert(0, "q");
    // Forgets the history and leaves the text alone.
    store.ResetUndo();
    EXPECT_FALSE(store.CanUndo());
    EXPECT_FALSE(store.Undo());
    EXPECT_EQ(store.Text(), "q");
}

// The counts and a few lookups, cheap enough for every step of a long run.
void ExpectSameQuickly(const TTextStore& store, const TModel& model, std::mt19937& random)
{
    // The texts are compared first, so that a later mismatch points to the counting and not to the
    // content.
    ASSERT_EQ(store.Text(), model.Text);
    const auto starts = model.Starts();
    ASSERT_EQ(store.Characters(), starts.size() - 1);
    ASSERT_EQ(store.Utf16Units(), TModel::Units(starts).back());
    ASSERT_EQ(store.LineEnds(), static_cast<size_t>(std::count(model.Text.begin(), model.Text.end(), '\n')));
    const auto breakStarts = model.BreakLineStarts();
    ASSERT_EQ(store.Breaks(), breakStarts.size() - 1);
    // The generator comes in by reference and goes on from step to step, so a long run looks at
    // different places each time.
    for (int i = 0; i < 4; ++i)
    {
        const size_t line = random() % breakStarts.size();
        ASSERT_EQ(store.BreakLineStart(line), breakStarts[line]);
        const size_t k = random() % starts.size();
        ASSERT_EQ(store.ByteOfCharacter(k), starts[k]);
        ASSERT_EQ(store.CharacterOfByte(starts[k]), k);
        const size_t byte = random() % (model.Text.size() + 1);
        // A byte's line is the number of LFs before it. The byte may also be the end of the text.
        ASSERT_EQ(store.LineOfByte(byte),
                  static_cast<size_t>(std::count(model.Text.begin(), model.Text.begin() + static_cast<std::ptrdiff_t>(byte), '\n')));
    }
}

// The bytes in a block of their own, as a file is read into one.
TByteBlock BlockOf(const std::string& bytes)
{
    TByteBlock block(bytes.size());
    std::memcpy(block.Data(), bytes.data(), bytes.size());
    block.SetSize(bytes.size());
    return block;
}

// Whether every byte of the text lies inside [base, base + size).
bool HeldIn(const TTextStore& store, const char* base, size_t size)
{
    // An empty text has no chunk outside the block, so the answer for it is true.
    bool inside = true;
    store.ForEachChunk(0, store.Bytes(),
                       [&](const char* data, size_t n)
                       {
                           inside = inside && data >= base && data + n <= base + size;
                           // Returning true asks for the next chunk, so the walk goes on even
                           // after one was found outside.
                           return true;
                       });
    return inside;
}

TEST(TTextStore, AnAdoptedBlockBecomesTheTextWhereItLies)
{
    // Noise with many CRs, LFs, CR LFs and characters cut anywhere, imported in pieces as
    // the editor imports a file it has read into the block.
    std::string noise;
    unsigned state = 777;
    // An array and not a string, so it has no terminator and its size is the number of choices,
    // the zero byte being one of them.
    const char alphabet[] = {'\r', '\n', 'a', '\xC3', '\xA9', '\xE2', '\x82', '\xAC', '\xF0', '\0'};
    for (int i = 0; i < 150000; ++i)
    {
        // The sequence is fixed, so the noise is the same in each run. The index is taken from the
        // upper bits, which vary better than the low ones.
        state = state * 1103515245u + 12345u;
        noise += alphabet[(state >> 16) % sizeof alphabet];
    }
    struct TCase
    {
        const char* Name;
        TTextFormat Format;
        size_t Piece;
    };
    for (const TCase& c : {TCase{"as they are, large pieces", TTextFormat::NoTrans, 65280},
                           TCase{"CR LF made LF, large pieces", TTextFormat::CFText, 65280},
                           TCase{"CR LF made LF, small pieces", TTextFormat::CFText, 997},
                           TCase{"as they are, one import", TTextFormat::NoTrans, noise.size()}})
    {
        SCOPED_TRACE(c.Name);
        TByteBlock block = BlockOf(noise);
        // Taken before the block is moved. The store keeps the memory where it is, so the address
        // stays good for the imports and for the check that nothing was copied.
        const char* base = block.Data();
        TTextStore store;
        store.Adopt(std::move(block));
        size_t at = 0;
        for (size_t p = 0; p < noise.size();)
        {
            // Cut as the editor cuts: between characters, never inside a CR LF.
            size_t q = std::min(noise.size(), p + c.Piece);
            // Steps back while the cut would fall before a trail byte or between a CR and its LF.
            // The limit p + 1 keeps at least one byte in the piece, so the loop moves on even
            // through a long run of trail bytes.
            while (q < noise.size() && q > p + 1 &&
                   ((noise[q] & 0xC0) == 0x80 || (noise[q - 1] == '\r' && noise[q] == '\n')))
                --q;
            // The source pointer goes into the adopted block itself. That is what lets the store
            // keep the bytes where they lie instead of copying them.
            at = store.Import(at, base + p, q - p, c.Format);
            p = q;
        }
        TModel model{Imported(noise, c.Format)};
        std::mt19937 random(5);
        ExpectSameQuickly(store, model, random);
        // The imports form the first state of the text, so there is nothing to undo yet.
        EXPECT_FALSE(store.CanUndo());
        // Nothing was copied: the whole text lies in the block it came in (the pieces'
        // seams needed no mending here).
        EXPECT_TRUE(HeldIn(store, base, noise.size()));

        // Edits afterwards go elsewhere and leave the block's bytes to the text.
        const std::string inserted = "\r\n\xE2\x82\xAC inserted \n";
        store.Insert(model.Text.size() / 2, inserted);
        model.Text.insert(model.Text.size() / 2, inserted);
        // The store takes an end offset and the string a length, so 10 to 5000 corresponds to 4990
        // bytes.
        store.Erase(10, 5000);
        model.Text.erase(10, 4990);
        ExpectSameQuickly(store, model, random);
        // One undo for the erasing and one for the insertion. The text is right afterwards only if
        // the edits did not write over the block.
        store.Undo();
        store.Undo();
        EXPECT_EQ(store.Text(), Imported(noise, c.Format));
    }
}

TEST(TTextStore, ImportsFromAnAdoptedBlockOutOfOrderAreCopied)
{
    const std::string first = "first half\r\n\xC3\xA9";
    const std::string second = "\r\nsecond half";
    const std::string whole = first + second;
    for (const TTextFormat format : {TTextFormat::NoTrans, TTextFormat::CFText})
    {
        TByteBlock block = BlockOf(whole);
        const char* base = block.Data();
        TTextStore store;
        store.Adopt(std::move(block));
        // The second half first: where the first half would go in place it must not be
        // overwritten.
        store.Import(0, base + first.size(), second.size(), format);
        store.Import(0, base, first.size(), format);
        // Each half is translated on its own, as the store does it.
        EXPECT_EQ(store.Text(), Imported(first, format) + Imported(second, format));
    }
}

TEST(TTextStore, RandomEditsAndUndoMatchThePlainModel)
{
    // Bytes that make characters, break them and end lines.
    const std::string alphabet = "ab\n\r\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xED\xA0\xEF\xBF"s + '\0';
    for (unsigned seed = 1; seed <= 3; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Makes a text of 0 to most bytes from the alphabet. Its characters may be complete, cut
        // off or mixed up, and it may be empty, which the steps below have to allow for.
        auto bytes = [&](size_t most)
        {
            std::string out(random() % (most + 1), 'x');
            for (char& c : out)
                c = alphabet[random() % alphabet.size()];
            return out;
        };
        TTextStore store;
        TModel model;
        // A start of several pieces, so that edits meet long pieces and their seams.
        const std::string start = bytes(6000);
        Load(store, start, TTextFormat::NoTrans);
        model.Text = start;
        // Works as a stack beside the store's own history: a step pushes the old text exactly when
        // the store should have made an undo step.
        std::vector<std::string> undo; // the text before each undo group
        for (int op = 0; op < 1500; ++op)
        {
            SCOPED_TRACE("step " + std::to_string(op));
            const size_t size = model.Text.size();
            // Both offsets are plain byte positions and may fall inside a character or a CR LF.
            // The range is at most 11 bytes and may be empty.
            const size_t a = random() % (size + 1);
            const size_t b = std::min(size, a + random() % 12);
            // The cases are weighted by their number of labels: three in ten insert, two erase,
            // two undo, and a group, a Change All and an import get one each.
            switch (random() % 10)
            {
            case 0:
            case 1:
            case 2:
            {
                const std::string in = bytes(6);
                // Inserting nothing makes no undo step, so no text may be pushed either. The same
                // goes for the empty range in the erasing case.
                if (in.empty())
                    break;
                undo.push_back(model.Text);
                store.Insert(a, in);
                model.Text.insert(a, in);
                break;
            }
            case 3:
            case 4:
                if (a == b)
                    break;
                undo.push_back(model.Text);
                store.Erase(a, b);
                model.Text.erase(a, b - a);
                break;
            case 5:
            {
                // A group of two changes undoes as one.
                undo.push_back(model.Text);
                store.BeginUndoGroup();
                const std::string in = bytes(3);
                store.Replace(a, b, in);
                model.Text.replace(a, b - a, in);
                const size_t c = random() % (model.Text.size() + 1);
                // A lone trail byte may complete a character torn open elsewhere. As it is never
                // empty, the group holds a change even if the replacement before did nothing, so
                // the push above is right.
                store.Insert(c, "\xA9");
                model.Text.insert(c, "\xA9");
                store.EndUndoGroup();
                break;
            }
            case 6:
            case 7:
            {
                const bool had = store.CanUndo();
                // Both histories must be empty at the same time, which catches a step too many or
                // too few as soon as it matters.
                ASSERT_EQ(had, !undo.empty());
                const auto range = store.Undo();
                ASSERT_EQ(range.has_value(), had);
                if (had)
                {
                    model.Text = undo.back();
                    undo.pop_back();
                    // The range refers to the restored text, so it is checked against the model
                    // after that was set back.
                    ASSERT_LE(range->End, model.Text.size());
                }
                break;
            }
            case 8:
            {
                const std::string needle = bytes(2);
                const std::string with = bytes(3);
                const bool caseSensitive = random() % 2;
                const TTextNeedleModel m{needle, caseSensitive};
                // The model works on a copy, so the text before the change is still there to be
                // pushed if something was replaced.
                std::string expected = model.Text;
                const size_t count = ReplaceAllInModel(expected, m, a, with);
                const TReplaceAllResult result = store.ReplaceAll(needle, caseSensitive, a, with);
                ASSERT_EQ(result.Count, count) << "needle " << needle;
                if (count > 0)
                {
                    undo.push_back(model.Text);
                    model.Text = expected;
                }
                break;
            }
            case 9:
            {
                const std::string in = bytes(8);
                const auto format = random() % 2 ? TTextFormat::CFText : TTextFormat::NoTrans;
                const std::string stored = Imported(in, format);
                // An import becomes an undo step only while there is a history to add to. Without
                // one it belongs to the first state, and an import that stores nothing makes no
                // step.
                if (!stored.empty() && !undo.empty())
                    undo.push_back(model.Text);
                // The answer is the offset after the stored bytes, which in CFText may be fewer
                // than were passed in.
                ASSERT_EQ(store.Import(a, in.data(), in.size(), format), a + stored.size());
                model.Text.insert(a, stored);
                // Now and then both histories are emptied together, so imports also meet a store
                // without one later in the run.
                if (random() % 20 == 0)
                {
                    store.ResetUndo();
                    undo.clear();
                }
                break;
            }
            }
            ExpectSameQuickly(store, model, random);
            // The full comparison costs much more, so it runs at steps 0, 500 and 1000 and once
            // after the loop.
            if (op % 500 == 0)
                ExpectSame(store, model);
        }
        ExpectSame(store, model);
        // Five bytes is more than the widest character or a CR LF needs, so each call can get on.
        EXPECT_EQ(Save(store, TTextFormat::CFText, 5),
                  Save(store, TTextFormat::CFText)) << "exported in small pieces";
    }
}

TEST(TTextStore, CharactersAndCrLfAcrossPieceSeamsCountAsInOneText)
{
    struct TCase
    {
        const char* Name;
        std::vector<std::string> Imports;
    };
    // After 4095 letters the next byte is at offset 4095, so each case begins its broken character
    // or line end there and continues it with the next import.
    const std::string longRun(4095, 'a');
    const TCase cases[] = {
        {"a euro sign split over two imports", {longRun + "\xE2", "\x82\xAC" + longRun}},
        {"a four-byte character in three imports", {longRun + "\xF0", "\x9F\x98", "\x80z"}},
        {"trail bytes with no lead", {longRun + "\x82", "\x82\x82\x82\x82"}},
        {"a CR ending one import, an LF starting the next", {longRun + "\r", "\nb"}},
        {"a lead byte, then text that is no trail", {longRun + "\xC3", "(\xA9"}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TTextStore store;
        TModel model;
        for (const std::string& bytes : c.Imports)
        {
            // Each part is a separate import at the end of the store, so characters have to be
            // counted correctly across the places where the parts meet.
            Load(store, bytes, TTextFormat::NoTrans);
            model.Text += bytes;
        }
        ExpectSame(store, model);
        std::string crlf;
        for (char ch : model.Text)
            crlf += ch == '\n' ? "\r\n" : std::string(1, ch);
        EXPECT_EQ(Save(store, TTextFormat::CFText, 4097), crlf);
        // Taking the joined character apart again.
        store.Erase(4095, 4096);
        model.Text.erase(4095, 1);
        ExpectSame(store, model);
    }
}

TEST(TTextStore, SearchFindsMatchesAcrossItsWindows)
{
    // Matches around the edges of the windows a search copies the text into (the first
    // 64 KiB, then twice as much each time).
    const std::string needle = "\xC3\x84" "bc" "\xE2\x82\xAC"; // a-umlaut b c euro
    // The same letters in the other case and also 7 bytes long, so each match has this length. The
    // literals are split because b and c are hex digits and would otherwise be read as part of the
    // escape before them.
    const std::string lower = "\xC3\xA4" "BC" "\xE2\x82\xAC";
    // From 0 to 8 bytes before the edge: the match starts at the edge, lies across it at each
    // possible byte, ends exactly at it with 7, and ends one byte before it with 8.
    for (size_t back = 0; back <= lower.size() + 1; ++back)
    {
        SCOPED_TRACE("starting " + std::to_string(back) + " bytes before the edge");
        std::string text(300000, '.');
        // The edges are at 65536 and, the second window being twice as long, at 65536 + 131072 =
        // 196608.
        const std::vector<size_t> places = {65536 - back, 65536 + 131072 - back};
        for (size_t at : places)
            text.replace(at, lower.size(), lower);
        TTextStore store;
        Load(store, text, TTextFormat::NoTrans);
        std::vector<size_t> found;
        for (size_t from = 0;;)
        {
            const auto match = store.Search(needle, false, from);
            if (!match)
                break;
            EXPECT_EQ(match->End - match->Start, lower.size());
            found.push_back(match->Start);
            // Going on at the end of the match finds the next one. The loop stops when the search
            // answers nothing.
            from = match->End;
        }
        EXPECT_EQ(found, places);
        EXPECT_EQ(store.ReplaceAll(lower, true, 0, "-").Count, places.size());
        // Each match of 7 bytes shrinks to 1, so two of them take 12 bytes off and leave 299988.
        EXPECT_EQ(store.Bytes(), text.size() - places.size() * (lower.size() - 1));
        ASSERT_TRUE(store.Undo());
        EXPECT_EQ(store.Text(), text);
    }
}

TEST(TTextStore, TheListenerIsToldWhichLinesChanged)
{
    TTextStore store;
    Load(store, "one\ntwo\r\nthree\rfour", TTextFormat::NoTrans);
    std::vector<TTextChange> changes;
    store.SetChangeListener([&](const TTextChange& change) { changes.push_back(change); });
    // The undo is a change of its own: it raises the revision further and does not bring the old
    // number back.
    const auto before = store.Revision();
    // Thirteen bytes go out and six come in. The old part holds two LFs, and a third break in the
    // lone CR; the new part has three LFs, which are three breaks as well. So the LF lines are
    // told as 2 out and 3 in, the break lines as 3 and 3. The undo tells the same with both sides
    // exchanged.
    store.Replace(2, 15, "X\nY\nZ\n"); // "e\ntwo\r\nthree\r" gives way to three lines
    store.Undo();
    EXPECT_GT(store.Revision(), before);
    EXPECT_EQ(store.Text(), "one\ntwo\r\nthree\rfour");
    // Start, bytes out and in; the LF lines; the lines that also end at CRs.
    const std::vector<TTextChange> expected = {
        {2, 13, 6, 0, 2, 3, 0, 3, 3},
        {2, 6, 13, 0, 3, 2, 0, 3, 3},
    };
    EXPECT_EQ(changes, expected);
}

TEST(TTextStore, ACrAndAnLfMeetingOrPartingMoveTheLines)
{
    struct TCase
    {
        const char* Name;
        std::string Start;
        size_t From;
        size_t To;
        std::string Bytes;
        size_t Breaks;
    };
    // In the first two cases a byte that would end a line by itself joins its neighbour to one CR
    // LF, so the count stays at 1. An x between the two parts them into two breaks. In the last
    // case the final CR counts alone, raising four breaks to five.
    const TCase cases[] = {
        {"an LF after a lone CR", "a\rb", 2, 2, "\n", 1},
        {"a CR before an LF", "a\nb", 1, 1, "\r", 1},
        {"the LF of a CR LF erased", "a\r\nb", 2, 3, "", 1},
        {"text between a CR and its LF", "a\r\nb", 2, 2, "x", 2},
        {"lone CRs and LFs", "\r\r\n\n\r", 5, 5, "\r", 5},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TTextStore store;
        TModel model{c.Start};
        Load(store, c.Start, TTextFormat::NoTrans);
        std::vector<TTextChange> changes;
        store.SetChangeListener([&](const TTextChange& change) { changes.push_back(change); });
        // Both numbers are taken before the edit, because the listener describes the change in
        // terms of the old lines.
        const size_t before = store.Breaks();
        const size_t firstLine = store.BreakLineOfByte(c.From);
        store.Replace(c.From, c.To, c.Bytes);
        model.Text.replace(c.From, c.To - c.From, c.Bytes);
        EXPECT_EQ(store.Breaks(), c.Breaks);
        ExpectSame(store, model);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].FirstBreakLine, firstLine);
        // The change can alter lines beyond its own bytes: an LF put after a lone CR adds no
        // break. The numbers told must still lead from the old count to the new one, or a view
        // that keeps its own line table would drift.
        EXPECT_EQ(before - changes[0].RemovedBreaks + changes[0].InsertedBreaks, c.Breaks)
            << "the breaks told add up";
        ASSERT_TRUE(store.Undo());
        EXPECT_EQ(store.Breaks(), before);
    }
}

TEST(TTextStore, CaseFoldingIsQtsOverEveryCodePoint)
{
    // Covers 0 to 0x10FFFF inclusive, the surrogate values too, and stops at the first difference.
    // The fold maps one code point to one, which is what lets a search without case compare
    // character by character.
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        ASSERT_EQ(TextCaseFold(c), QChar::toCaseFolded(c)) << std::hex << static_cast<unsigned>(c);
}
} // namespace
