/*
 * Derives the names under which fonts are grouped from a font's own family and face names.
 * Separators become blanks, style words drop off the end of the family, and what the face has
 * beyond that family becomes the style, so GetStyleName depends on GetFamilyName.
 */
#include "CustomFontDialogNames.h"

#include "KIPStringUtility.h"

namespace
{
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Separators in font names read as blanks.
std::string BlanksForSeparators(const std::string& name)
{
    return ReplaceAllChars(ReplaceAllChars(name, '-', ' '), '_', ' ');
}
} // namespace

bool EndsWithIgnoringCase(const std::string& Suffix, const std::string& S)
{
    if (S.size() < Suffix.size())
        return false;
    const size_t offset = S.size() - Suffix.size();
    for (size_t i = 0; i < Suffix.size(); ++i)
        if (FoldAscii(Suffix[i]) != FoldAscii(S[offset + i]))
            return false;
    return true;
}

std::string DropRightChars(const std::string& S, int N)
{
    if (N <= 0)
        return S;
    if (static_cast<size_t>(N) >= S.size())
        return std::string();
    return S.substr(0, S.size() - static_cast<size_t>(N));
}

bool RemoveSuffixIgnoringCase(std::string& S, const std::string& Word)
{
    if (!EndsWithIgnoringCase(Word, S))
        return false;
    S = TrimBlanks(DropRightChars(S, static_cast<int>(Word.size())));
    return true;
}

void RemoveStyleWords(std::string& Name)
{
    Name = TrimBlanks(Name);
    // Each word is tried once, in this order: "Foo Bold Italic" becomes "Foo", but "Foo Italic
    // Bold" loses just "Bold".
    for (const char* word : {"Italic", "Oblique", "Bold", "Normal"})
        RemoveSuffixIgnoringCase(Name, word);
}

std::string GetFamilyName(const TFont& Font)
{
    std::string family = BlanksForSeparators(Font.GetFamilyName());
    if (family == "Roman" && StartsWithIgnoringCase("Tms Rmn", Font.GetFaceName()))
        family = "Tms Rmn";
    if (family == "Swiss" && StartsWithIgnoringCase("Helv", Font.GetFaceName()))
        family = "Helv";
    RemoveStyleWords(family);
    return family;
}

std::string GetStyleName(const TFont& Font)
{
    const std::string face = BlanksForSeparators(Font.GetFaceName());
    const std::string family = GetFamilyName(Font);
    if (!StartsWithIgnoringCase(family, face))
        return face;
    // Positions count from 1: with family "Courier" and face "Courier-Bold" the rest starts at 8
    // and trims to "Bold". A face equal to its family leaves nothing and counts as "Normal".
    const std::string rest =
        TrimCharsInSet(StrFromPosition(face, static_cast<int>(family.size()) + 1), " -_");
    return rest.empty() ? "Normal" : rest;
}
