#pragma once
// Small text routines shared by the whole program. Positions are 1-based; case folding
// touches only the ASCII letters A-Z and a-z.

#include <cstdint>
#include <string>
#include <string_view>

// Moves position forward while it lies within text and the character there is c.
void SkipChar(const std::string& text, int& position, char c);

// Reads the token at position into value and leaves position at the start of the next one.
// Tokens are separated by blanks (0x20 only). A token that begins with quoteChar runs to the
// next single quoteChar (two in a row stand for one) or to the end of the text; any other
// token runs to the next blank. A position before the start counts as the start.
void GetNextQuotedValue(std::string_view text, int& position, std::string& value,
                        char quoteChar);

// Every occurrence of c stands twice.
std::string DoubleCharOccurrences(const std::string& text, char c);
// The text between two double quotes, unchanged inside.
std::string QuoteString(const std::string& text);

std::string ReplaceAllChars(const std::string& text, char oldChar, char newChar);

// The first count characters (all of them when count is at least the length; none when
// count is zero or less).
std::string StrLeft(const std::string& text, int count);
// Cuts a text to a short string of 255 bytes, never inside a UTF-8 character: a sequence the
// cut would split goes whole. Bytes that are not valid UTF-8 are cut where they fall.
void CutToShortString(std::string& text);
// The length CutToShortString leaves of the text.
size_t ShortStringLength(std::string_view text);
std::string ShortString(const std::string& text);
// From position to the end; empty beyond the end; a position before the start counts as 1.
std::string StrFromPosition(const std::string& text, int position);

// Cuts the part before the first separator off text, separator included, and answers it;
// without a separator (or with an empty one) answers all of text and leaves it empty.
std::string SplitOffItem(std::string& text, const std::string& separator);
// The text without the characters 0x20 and below at both ends.
std::string TrimBlanks(const std::string& text);
// SplitOffItem, then characters 0x20 and below trimmed from both ends, then one leading
// and one trailing double quote removed.
std::string SplitOffTrimmedItem(std::string& text, const std::string& separator);

bool StrEqualIgnoringCase(const std::string& a, const std::string& b);
bool StartsWithIgnoringCase(const std::string& prefix, const std::string& text);

// The text without leading and trailing characters of charSet (given as a text of the
// characters it holds). A text made only of such characters keeps its last one.
std::string TrimCharsInSet(const std::string& text, std::string_view charSet);

// True for "/" or "-" followed by the switch word in any case of its ASCII letters.
bool IsCommandLineSwitch(const std::string& parameter, const std::string& switchWord);

// A new buffer of length + 1 bytes: the text and a terminating zero. The caller owns it
// and releases it with the platform's StrDispose (PChar.h).
char* StringToNewPChar(const std::string& text);

// first - second, for two positions within one zero-terminated text.
std::int32_t PCharDistance(const char* first, const char* second);
