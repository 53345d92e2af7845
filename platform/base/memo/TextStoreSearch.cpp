// Matching for the text store's search.

#include "TextStoreSearch.h"

#include "TextStore.h"

#include <cstring>

namespace
{
bool IsTrail(unsigned char c)
{
    return c >= 0x80 && c < 0xC0;
}

// A character folded for comparison; a byte that is no character becomes a value beyond
// Unicode that matches only the same byte.
char32_t FoldedAt(const unsigned char* s, size_t bytes)
{
    // A width of one means either ASCII, folded right here, or a byte from 0x80 up that forms no
    // character. Such a byte, say 0xE9, becomes 0x1100E9, above the last code point 0x10FFFF, so
    // no real character can equal it.
    if (bytes == 1)
    {
        if (s[0] >= 0x80)
            return 0x110000 + s[0];
        return s[0] >= 'A' && s[0] <= 'Z' ? s[0] + ('a' - 'A') : s[0];
    }
    return TextCaseFold(TextCodePoint(s, bytes));
}
} // namespace

// Looks back for the lead byte that could own p. In E2 82 AC with p at 2, one back is the trail
// byte 82, two back is E2, whose three bytes reach past p, so the answer is false.
bool TextCharacterStartsAt(const unsigned char* text, size_t n, size_t p)
{
    if (p >= n || !IsTrail(text[p]))
        return true;
    // Only a lead byte up to three bytes back, with nothing but trail bytes after it, can
    // take this byte into its character.
    for (size_t back = 1; back <= 3 && back <= p; ++back)
    {
        const unsigned char c = text[p - back];
        if (IsTrail(c))
            continue;
        return TextCharacterBytes(text + p - back, n - (p - back)) <= back;
    }
    // No lead byte within reach: the trail byte stands as a character of its own.
    return true;
}

// FBytes is a view, so the caller's bytes have to outlive the needle. FFolded gets one value per
// needle character and stays empty when case counts, because FindExact compares raw bytes.
TTextNeedle::TTextNeedle(std::string_view bytes, bool caseSensitive)
    : FBytes(bytes), FCaseSensitive(caseSensitive)
{
    if (caseSensitive)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();)
    {
        const size_t w = TextCharacterBytes(p + i, bytes.size() - i);
        FFolded.push_back(FoldedAt(p + i, w));
        i += w;
    }
}

size_t TTextNeedle::Overlap() const
{
    // Folding may pair a one-byte needle character with a text character of up to four bytes,
    // hence the factor; the 8 leaves room for the character that follows. A needle of 3 bytes
    // gives 20.
    return 4 * FBytes.size() + 8;
}

std::optional<std::pair<size_t, size_t>> TTextNeedle::Find(const unsigned char* text, size_t n,
                                                           size_t limit) const
{
    // FindFolded reads FFolded[0], so an empty needle has to stop here.
    if (FBytes.empty())
        return std::nullopt;
    return FCaseSensitive ? FindExact(text, n, limit) : FindFolded(text, n, limit);
}

std::optional<std::pair<size_t, size_t>> TTextNeedle::FindExact(const unsigned char* text,
                                                                size_t n, size_t limit) const
{
    const size_t m = FBytes.size();
    size_t from = 0;
    while (from < limit && from + m <= n)
    {
        const void* hit = memmem(text + from, n - from, FBytes.data(), m);
        if (!hit)
            return std::nullopt;
        const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(hit) - text);
        if (at >= limit)
            return std::nullopt;
        // A match is whole characters of the text, not the tail or head of one.
        if (TextCharacterStartsAt(text, n, at) && TextCharacterStartsAt(text, n, at + m))
            return std::make_pair(at, at + m);
        // One byte on, not m, since a valid match may overlap the rejected one.
        from = at + 1;
    }
    return std::nullopt;
}

std::optional<std::pair<size_t, size_t>> TTextNeedle::FindFolded(const unsigned char* text,
                                                                 size_t n, size_t limit) const
{
    const char32_t first = FFolded[0];
    // Advancing by whole characters keeps i on character starts, so no boundary check is needed as
    // in FindExact.
    for (size_t i = 0; i < limit && i < n;)
    {
        size_t w = 1;
        char32_t c;
        if (text[i] < 0x80)
            c = text[i] >= 'A' && text[i] <= 'Z' ? text[i] + ('a' - 'A') : text[i];
        else
        {
            w = TextCharacterBytes(text + i, n - i);
            c = FoldedAt(text + i, w);
        }
        if (c == first)
        {
            size_t j = i + w;
            size_t k = 1;
            while (k < FFolded.size() && j < n)
            {
                const size_t next = TextCharacterBytes(text + j, n - j);
                if (FoldedAt(text + j, next) != FFolded[k])
                    break;
                j += next;
                ++k;
            }
            // The end comes from j, not from the needle's size, as folded characters may differ in
            // width.
            if (k == FFolded.size())
                return std::make_pair(i, j);
        }
        i += w;
    }
    return std::nullopt;
}
