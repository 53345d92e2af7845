#pragma once
// A font as the program sees it: a face, a family, a point size, an outline-or-bitmap flag
// and attributes. Fonts are shared objects (std::shared_ptr): a holder keeps its font alive
// for as long as it uses it.

#include <cstdint>
#include <memory>
#include <string>

using TFontAttributes = std::uint32_t;
constexpr TFontAttributes faItalic = 0x01;
constexpr TFontAttributes faUnderScore = 0x02;
constexpr TFontAttributes faOutline = 0x04;
constexpr TFontAttributes faStrikeOut = 0x08;
constexpr TFontAttributes faBold = 0x10;

class TFont
{
public:
    TFont() = default;
    TFont(std::string faceName, std::string familyName, int pointSize, bool outline,
          bool fixedPitch = false)
        : FFaceName(std::move(faceName)), FFamilyName(std::move(familyName)),
          FPointSize(pointSize), FOutline(outline), FFixedPitch(fixedPitch)
    {
    }

    // A new font object with the same values: the holder may change it freely.
    std::shared_ptr<TFont> Copy() const { return std::make_shared<TFont>(*this); }

    const std::string& GetFaceName() const { return FFaceName; }
    void SetFaceName(const std::string& value) { FFaceName = value; }
    const std::string& GetFamilyName() const { return FFamilyName; }
    void SetFamilyName(const std::string& value) { FFamilyName = value; }
    int GetPointSize() const { return FPointSize; }
    void SetPointSize(int value) { FPointSize = value; }
    // Scalable (outline) font, as opposed to a bitmap font of fixed sizes.
    bool GetOutline() const { return FOutline; }
    void SetOutline(bool value) { FOutline = value; }
    bool GetFixedPitch() const { return FFixedPitch; }
    void SetFixedPitch(bool value) { FFixedPitch = value; }
    TFontAttributes GetAttributes() const { return FAttributes; }
    void SetAttributes(TFontAttributes value) { FAttributes = value; }

    // The family (or the face) and the style the toolkit should use for this font.
    // Set by the screen's font list; empty for fonts made in code.
    const std::string& GetStyleName() const { return FStyleName; }
    void SetStyleName(const std::string& value) { FStyleName = value; }

    friend bool operator==(const TFont&, const TFont&) = default;

private:
    std::string FFaceName;
    std::string FFamilyName;
    int FPointSize = 10;
    bool FOutline = true;
    bool FFixedPitch = false;
    TFontAttributes FAttributes = 0;
    std::string FStyleName;
};

using PFont = std::shared_ptr<TFont>;
