#pragma once
// How the font dialog names what the screen's font list holds: the family a font is grouped
// under and its style within that family, from the font's face and family names. Font names
// come from installed font files, so these take any bytes and never read out of range.

#include "TFont.h"

#include <string>

// True when S is at least as long as Suffix and ends with it (ASCII letters without case).
bool EndsWithIgnoringCase(const std::string& Suffix, const std::string& S);
// S without its last N characters (empty when N is its length or more).
std::string DropRightChars(const std::string& S, int N);
// Cuts Word off the end of S when S ends with it (ASCII letters without case), then trims
// blanks and control characters from both ends of the rest; answers whether it cut.
bool RemoveSuffixIgnoringCase(std::string& S, const std::string& Word);
// Trims the name, then cuts "Italic", "Oblique", "Bold" and "Normal" off its end, each
// once, in that order.
void RemoveStyleWords(std::string& Name);

// The family the dialog lists the font under.
std::string GetFamilyName(const TFont& Font);
// The font's style within that family: the rest of the face after the family name,
// "Normal" when nothing is left, or the whole face when it does not begin with the family.
std::string GetStyleName(const TFont& Font);
