// The screen's fonts: the installed fonts as the program sees them, the lookup by face and
// size with the stand-ins for the faces the program names, and the screen's cursor list.

#include "TScreen.h"

#include "QtBridge.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace
{
// Outline fonts have no sizes of their own; this one stands in the list for them.
constexpr int NominalOutlineSize = 10;

// Style names that mean the family's plain face, in order of preference.
const char* const RegularStyleNames[] = {"Regular", "Normal", "Book", "Roman", "Plain",
                                         "Standard"};

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                  std::tolower(static_cast<unsigned char>(y)); });
}

// The one style of a family that the face name leaves out, or an empty text.
QString RegularStyle(const QStringList& styles)
{
    for (const char* name : RegularStyleNames)
        for (const QString& style : styles)
            if (style.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return style;
    return QString();
}

bool IsBoldStyle(const QString& family, const QString& style)
{
    return QFontDatabase::weight(family, style) >= QFont::Bold &&
           !QFontDatabase::italic(family, style) &&
           !style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive) &&
           !style.contains(QLatin1String("Condensed"), Qt::CaseInsensitive);
}

enum class TStandIn
{
    None,
    General,
    GeneralBold,
    Fixed
};

TStandIn StandInFor(const std::string& face)
{
    if (face == "WarpSans" || face == "Helv" || face == "Helvetica")
        return TStandIn::General;
    if (face == "WarpSans Bold")
        return TStandIn::GeneralBold;
    if (face == "System VIO" || face == "Courier" || face == "Courier New")
        return TStandIn::Fixed;
    return TStandIn::None;
}

int PointSizeOf(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    const int size = QFontInfo(font).pointSize();
    return size > 0 ? size : NominalOutlineSize;
}
} // namespace

const std::vector<PFont>& TScreen::Fonts()
{
    if (FFontsRead)
        return FFonts;
    FFontsRead = true;
    for (const QString& family : QFontDatabase::families())
    {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        QStringList styles = QFontDatabase::styles(family);
        const QString regular = RegularStyle(styles);
        // The plain face first, then by weight, slant and name: the same order every run.
        std::sort(styles.begin(), styles.end(),
                  [&](const QString& a, const QString& b)
                  {
                      if ((a == regular) != (b == regular))
                          return a == regular;
                      const int wa = QFontDatabase::weight(family, a);
                      const int wb = QFontDatabase::weight(family, b);
                      if (wa != wb)
                          return wa < wb;
                      const bool ia = QFontDatabase::italic(family, a);
                      const bool ib = QFontDatabase::italic(family, b);
                      if (ia != ib)
                          return !ia;
                      return a < b;
                  });
        const std::string familyName = FromQString(family);
        for (const QString& style : styles)
        {
            const std::string face =
                style == regular ? familyName : familyName + " " + FromQString(style);
            const bool fixed = QFontDatabase::isFixedPitch(family, style);
            const QList<int> sizes = QFontDatabase::isSmoothlyScalable(family, style)
                                         ? QList<int>()
                                         : QFontDatabase::pointSizes(family, style);
            const auto add = [&](int size, bool outline)
            {
                auto font = std::make_shared<TFont>(face, familyName, size, outline, fixed);
                font->SetStyleName(FromQString(style));
                FFonts.push_back(font);
            };
            if (sizes.isEmpty())
                add(NominalOutlineSize, true);
            else
                for (int size : sizes)
                    add(size, false);
        }
    }
    return FFonts;
}

namespace
{
// The list's entry of that face (exact, else ignoring case) nearest to the size.
PFont FindFace(const std::vector<PFont>& fonts, const std::string& face, int pointSize)
{
    for (bool exact : {true, false})
    {
        PFont best;
        for (const PFont& font : fonts)
        {
            if (exact ? font->GetFaceName() != face : !SameText(font->GetFaceName(), face))
                continue;
            if (font->GetOutline())
                return font;
            if (!best || std::abs(font->GetPointSize() - pointSize) <
                             std::abs(best->GetPointSize() - pointSize))
                best = font;
        }
        if (best)
            return best;
    }
    return nullptr;
}

// The list's entry of a family's plain face, or of its bold face.
PFont FindFamily(const std::vector<PFont>& fonts, const QString& family, bool bold)
{
    const std::string name = FromQString(family);
    for (const PFont& font : fonts)
    {
        if (!SameText(font->GetFamilyName(), name))
            continue;
        if (bold ? IsBoldStyle(family, ToQString(font->GetStyleName()))
                 : font->GetFaceName() == font->GetFamilyName())
            return font;
    }
    return nullptr;
}

// A font of the program for a toolkit font: the list's entry of its family (the family the
// desktop names, else the one the toolkit resolved it to), else the toolkit font itself.
PFont FontForQFont(const std::vector<PFont>& fonts, const QFont& qfont, int pointSize)
{
    PFont entry;
    bool boldFound = false;
    for (const QString& family : {qfont.family(), QFontInfo(qfont).family()})
    {
        if (qfont.bold() && (entry = FindFamily(fonts, family, true)))
        {
            boldFound = true;
            break;
        }
        if ((entry = FindFamily(fonts, family, false)))
            break;
    }
    PFont result;
    if (entry)
        result = entry->Copy();
    else
        result = std::make_shared<TFont>(FromQString(qfont.family()), FromQString(qfont.family()),
                                         pointSize, true, qfont.fixedPitch());
    result->SetPointSize(pointSize);
    TFontAttributes attributes = 0;
    if (qfont.bold() && !boldFound)
        attributes |= faBold;
    if (qfont.italic())
        attributes |= faItalic;
    if (qfont.underline())
        attributes |= faUnderScore;
    if (qfont.strikeOut())
        attributes |= faStrikeOut;
    result->SetAttributes(attributes);
    return result;
}
} // namespace

PFont TScreen::GetFontFromPointSize(const std::string& faceName, int pointSize)
{
    const std::vector<PFont>& fonts = Fonts();
    if (PFont entry = FindFace(fonts, faceName, pointSize))
    {
        PFont result = entry->Copy();
        // Bitmap faces keep their nearest size; outline faces take any size above 0.
        if (entry->GetOutline() && pointSize > 0)
            result->SetPointSize(pointSize);
        return result;
    }
    const TStandIn standIn = StandInFor(faceName);
    if (standIn == TStandIn::None)
        return nullptr;
    QFont qfont = QFontDatabase::systemFont(standIn == TStandIn::Fixed ? QFontDatabase::FixedFont
                                                                       : QFontDatabase::GeneralFont);
    qfont.setBold(standIn == TStandIn::GeneralBold);
    qfont.setItalic(false);
    qfont.setUnderline(false);
    qfont.setStrikeOut(false);
    return FontForQFont(fonts, qfont, pointSize > 0 ? pointSize : PointSizeOf(qfont));
}

PFont TScreen::DefaultFont()
{
    const QFont qfont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return FontForQFont(Fonts(), qfont, PointSizeOf(qfont));
}

PFont TScreen::MenuFont()
{
    const QFont qfont = QApplication::font("QMenu");
    return FontForQFont(Fonts(), qfont, PointSizeOf(qfont));
}

int TScreen::AddCursor(const std::string& imageBytes, int hotX, int hotY)
{
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(imageBytes.data()),
                            static_cast<int>(imageBytes.size())))
        return crDefault;
    // The hot spot comes from the lower-left corner; the toolkit counts from the top.
    const int x = std::clamp(hotX, 0, image.width() - 1);
    const int y = std::clamp(image.height() - 1 - hotY, 0, image.height() - 1);
    return AddScreenCursor(QCursor(QPixmap::fromImage(image), x, y));
}
