#pragma once
// Matching for the text store's search, over one contiguous window of the text.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// A needle prepared for matching.
class TTextNeedle
{
public:
    TTextNeedle(std::string_view bytes, bool caseSensitive);

    bool Empty() const { return FBytes.empty(); }
    // Bytes a window must hold beyond the last start it tries, so that every match starting
    // there, and the character after it, lie inside the window.
    size_t Overlap() const;

    // The first match in text[0, n) that starts before limit, as its start and end. The
    // window must start on a character; n is the end of the text or at least Overlap()
    // beyond limit.
    std::optional<std::pair<size_t, size_t>> Find(const unsigned char* text, size_t n,
                                                  size_t limit) const;

private:
    std::optional<std::pair<size_t, size_t>> FindExact(const unsigned char* text, size_t n,
                                                       size_t limit) const;
    std::optional<std::pair<size_t, size_t>> FindFolded(const unsigned char* text, size_t n,
                                                        size_t limit) const;

    std::string_view FBytes;
    bool FCaseSensitive;
    std::vector<char32_t> FFolded;
};

// Whether a character starts at p in text[0, n), a window that starts on a character.
bool TextCharacterStartsAt(const unsigned char* text, size_t n, size_t p);
