// Names fonts whose face and family names are arbitrary bytes, as installed font files may
// carry, and checks the family and style names the font dialog gives them.

#include "CustomFontDialogNames.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <string>

namespace
{
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: where the family name ends within the rest; the rest: family, then face.
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t split = data[0] % (rest.size() + 1);
    const TFont font(rest.substr(split), rest.substr(0, split), 10, true);

    const std::string family = GetFamilyName(font);
    const std::string style = GetStyleName(font);

    Check(family.size() <= font.GetFamilyName().size() + 2,
          "a family name never grows beyond a mapping");
    Check(family.find_first_of("-_") == std::string::npos, "separators became blanks");
    Check(family.empty() || (!IsBlank(family.front()) && !IsBlank(family.back())),
          "the family name is trimmed");
    Check(style.size() <= font.GetFaceName().size() || style == "Normal",
          "a style name is part of the face, or Normal");
    Check(style.find_first_of("-_") == std::string::npos, "no separators in a style name");

    std::string name = font.GetFamilyName();
    RemoveStyleWords(name);
    Check(name.size() <= font.GetFamilyName().size(), "style words only shorten a name");
    return 0;
}
