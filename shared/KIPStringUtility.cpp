/*
 * Cuts, splits, compares and quotes byte strings, and converts them to zero-terminated buffers.
 * Lengths and positions count bytes, not characters; the routines that take a 1-based position
 * convert it to a 0-based index inside. The token reader and the two quoting routines hold their
 * results to 255 bytes through ShortStringLength, which holds the one rule for where a cut may
 * fall. The SplitOff routines consume the caller's text, so repeated calls walk through a list.
 */
#include "KIPStringUtility.h"

#include "PChar.h"

#include <algorithm>
#include <cstring>

namespace
{
// The token and quoting routines make lines of the program's text files, whose texts are
// short strings.
constexpr size_t MaxShortString = 255;

std::string Short(std::string text)
{
    CutToShortString(text);
    return text;
}

// The length of the UTF-8 sequence that a lead byte starts.
size_t SequenceLength(unsigned char lead)
{
    // Bytes 0xF8 to 0xFF fail this test and get 1 from the next one; continuation bytes, 0x80 to
    // 0xBF, get 1 at the end.
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

char FoldAscii(char c)
{
    // Independent of the locale; bytes of multi-byte UTF-8 characters pass through unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int Length(const std::string& text)
{
    // A signed length keeps comparisons with int positions signed; against size_t a negative
    // position would turn into a huge number.
    return static_cast<int>(text.size());
}

// The character at a 1-based position known to lie within the text.
char At(const std::string& text, int position)
{
    return text[static_cast<size_t>(position - 1)];
}
} // namespace

void SkipChar(const std::string& text, int& position, char c)
{
    // A position below 1 is left alone, and a run reaching the end stops at length + 1.
    while (position >= 1 && position <= Length(text) && At(text, position) == c)
        ++position;
}

void GetNextQuotedValue(std::string_view text, int& position, std::string& value,
                        char quoteChar)
{
    // The result is cleared before text is read, so value must not be the string that text views.
    value.clear();
    size_t at = position < 1 ? 0 : static_cast<size_t>(position - 1);
    const auto skipBlanks = [&] {
        while (at < text.size() && text[at] == ' ')
            ++at;
    };
    skipBlanks();
    if (at >= text.size())
    {
        // No token is left: value stays empty and position lies beyond the text. An empty quoted
        // token also gives an empty value, so callers tell the end by position.
        position = static_cast<int>(at) + 1;
        return;
    }

    if (text[at] == quoteChar)
    {
        ++at;
        // Runs between quotes go in whole; a doubled quote stands for one.
        for (;;)
        {
            // For "a""b" c, read from position 1, the first pass adds a and one quote, the second
            // adds b and stops at the closing quote. The value is a"b and position becomes 8,
            // where c stands.
            const size_t quote = text.find(quoteChar, at);
            if (quote == std::string_view::npos)
            {
                value.append(text.substr(at));
                at = text.size();
                break;
            }
            value.append(text.substr(at, quote - at));
            if (quote + 1 < text.size() && text[quote + 1] == quoteChar)
            {
                value += quoteChar;
                at = quote + 2;
                continue;
            }
            at = quote + 1;
            break;
        }
    }
    else
    {
        // find answers npos for the last token, which min turns into the end of the text.
        const size_t blank = std::min(text.find(' ', at), text.size());
        value.append(text.substr(at, blank - at));
        at = blank;
    }
    // Only the value is cut. The reading index has already passed the whole token, so the rest of
    // a long one is not taken for the next token.
    value.resize(ShortStringLength(value));
    skipBlanks();
    position = static_cast<int>(at) + 1;
}

std::string DoubleCharOccurrences(const std::string& text, char c)
{
    std::string result;
    result.reserve(text.size());
    for (char ch : text)
    {
        result += ch;
        if (ch == c)
            result += ch;
    }
    // The limit applies to the text after doubling, not to the input.
    return Short(std::move(result));
}

std::string QuoteString(const std::string& text)
{
    return Short("\"" + text + "\"");
}

std::string ReplaceAllChars(const std::string& text, char oldChar, char newChar)
{
    std::string result = text;
    for (char& c : result)
        if (c == oldChar)
            c = newChar;
    return result;
}

size_t ShortStringLength(std::string_view text)
{
    if (text.size() <= MaxShortString)
        return text.size();
    // Starts at the first byte that would be dropped and steps back over at most three
    // continuation bytes, the most a UTF-8 sequence has, to find the lead byte. The index is valid
    // because the text is longer than 255 here.
    size_t start = MaxShortString;
    while (start > 0 && MaxShortString - start < 3 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    // A three-byte character at indexes 254 to 256 has its lead at 254, and 254 + 3 exceeds 255,
    // so the cut moves to 254. If index 255 itself starts a character, nothing is split and 255
    // bytes stay.
    const bool straddles =
        start < MaxShortString && lead >= 0xC0 && start + SequenceLength(lead) > MaxShortString;
    return straddles ? start : MaxShortString;
}

void CutToShortString(std::string& text)
{
    text.resize(ShortStringLength(text));
}

std::string ShortString(const std::string& text)
{
    std::string cut = text;
    CutToShortString(cut);
    return cut;
}

std::string StrLeft(const std::string& text, int count)
{
    if (count <= 0)
        return std::string();
    return text.substr(0, static_cast<size_t>(count));
}

std::string StrFromPosition(const std::string& text, int position)
{
    if (position < 1)
        position = 1;
    if (position > Length(text))
        return std::string();
    return text.substr(static_cast<size_t>(position - 1));
}

std::string SplitOffItem(std::string& text, const std::string& separator)
{
    // Splitting "a,b,c" at "," answers "a" and leaves "b,c". Both "a," and "a" leave an empty
    // text, so a loop that ends on empty text sees no empty last item.
    const size_t found = separator.empty() ? std::string::npos : text.find(separator);
    std::string item;
    if (found == std::string::npos)
    {
        item.swap(text);
        return item;
    }
    item = text.substr(0, found);
    text.erase(0, found + separator.size());
    return item;
}

std::string TrimBlanks(const std::string& text)
{
    // The cast matters where char is signed: UTF-8 bytes above 0x7F would be negative and count as
    // blanks.
    auto isBlankOrControl = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    size_t first = 0;
    size_t end = text.size();
    while (first < end && isBlankOrControl(text[first]))
        ++first;
    while (end > first && isBlankOrControl(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

std::string SplitOffTrimmedItem(std::string& text, const std::string& separator)
{
    // The split comes before the quotes are looked at, so a separator inside quotes still splits.
    // Blanks inside the quotes survive, because trimming is done before the quotes go.
    const std::string item = TrimBlanks(SplitOffItem(text, separator));
    size_t first = 0;
    size_t end = item.size();
    if (first < end && item[first] == '"')
        ++first;
    // Testing first < end again keeps a lone quote from being removed twice, which would put end
    // before first.
    if (first < end && item[end - 1] == '"')
        --end;
    return item.substr(first, end - first);
}

bool StrEqualIgnoringCase(const std::string& a, const std::string& b)
{
    // Folding never changes the number of bytes, so texts of different length cannot match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

bool StartsWithIgnoringCase(const std::string& prefix, const std::string& text)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldAscii(prefix[i]) != FoldAscii(text[i]))
            return false;
    return true;
}

std::string TrimCharsInSet(const std::string& text, std::string_view charSet)
{
    if (text.empty())
        return std::string();
    auto inSet = [charSet](char c) { return charSet.find(c) != std::string_view::npos; };
    size_t start = 0;
    // Stopping one short of the end is what keeps the last character: "///" trimmed of "/" gives
    // "/", while "/a/" gives "a". The check for empty text above keeps size() - 1 from wrapping
    // around.
    while (start < text.size() - 1 && inSet(text[start]))
        ++start;
    size_t last = text.size() - 1;
    while (last > start && inSet(text[last]))
        --last;
    return text.substr(start, last - start + 1);
}

bool IsCommandLineSwitch(const std::string& parameter, const std::string& switchWord)
{
    if (parameter.empty() || (parameter[0] != '/' && parameter[0] != '-'))
        return false;
    // For a parameter of just "/" substr(1) is valid and gives an empty word.
    return StrEqualIgnoringCase(parameter.substr(1), switchWord);
}

char* StringToNewPChar(const std::string& text)
{
    char* result = StrAlloc(text.size() + 1);
    // Copies by length, so zero bytes inside the text are copied too, though a reader of the
    // buffer as a C string stops at the first.
    if (!text.empty())
        std::memcpy(result, text.data(), text.size());
    result[text.size()] = '\0';
    return result;
}

std::int32_t PCharDistance(const char* first, const char* second)
{
    // Negative when first lies before second: offsets 2 and 5 give -3. Both pointers must belong
    // to the same buffer.
    return static_cast<std::int32_t>(first - second);
}
