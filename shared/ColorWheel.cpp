/*
 * Draws and runs two colour pickers: a round wheel for hue and saturation, and an upright bar for
 * value. A press or drag on the wheel goes through PickAt to Change, which moves the cross, hands
 * hue and saturation to the linked bar and then fires OnChange; the bar combines them with its own
 * value in GetSelectedColor. Both controls move their markers on the canvas between repaints, and
 * FMarkerDrawn tells whether an old marker must come off first. Rows count upwards, in the
 * geometry functions as in the drawing.
 */
#include "ColorWheel.h"

#include "ClassRegistry.h"
#include "ColorMapping.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace
{
constexpr double Pi = std::numbers::pi;

int Rounded(double value)
{
    return static_cast<int>(std::round(value));
}

const TPaletteBitmap WheelPalette = {
    "777777777777777777777777", "777777788888888887777777", "77777788AAAAEEEE88777777",
    "777788AAAAAAEEEEEE887777", "77788AAAAAAAEEEEEEE88777", "7778AAAAAAAAEEEEEEEE8777",
    "778AAAAAAAAAEEEEEEEEE877", "788BAAAAAAAAEEEEEEEEC887", "78BBBBAAAAAAEEEEEECCCC87",
    "78BBBBBBAAFFFFEECCCCCC87", "78BBBBBBBFFFFFFCCCCCCC87", "78BBBBBBBFFFFFFCCCCCCC87",
    "78BBBBBBBFFFFFFCCCCCCC87", "78BBBBBBBFFFFFFCCCCCCC87", "78BBBBBB99FFFFDDCCCCCC87",
    "78BBBB999999DDDDDDCCCC87", "788B99999999DDDDDDDDC887", "778999999999DDDDDDDDD877",
    "777899999999DDDDDDDD8777", "777889999999DDDDDDD88777", "777788999999DDDDDD887777",
    "777777889999DDDD88777777", "777777788888888887777777", "777777777777777777777777",
};

const TPaletteBitmap BarPalette = {
    "777777777777777777777777", "777777777777777777777777", "7777777FFFFFFFFFF7777777",
    "7777777FFFFFFFFFF7777777", "7777777FFFFFFFFFF7777777", "7777777FFFFFFFFFF7777777",
    "7777777CCCCCCCCCC7777777", "7777777CCCCCCCCCC7777777", "7777777CCCCCCCCCC7777777",
    "7FFFFFFFFFFFFFFFFFFFFFF8", "7FCCCCCCCCCCCCCCCCCCCC87", "7FCCCCCCCCCCCCCCCCCCCC87",
    "7FCCCCCCCCCCCCCCCCCCCC87", "788888888888888888888888", "777777744444444447777777",
    "777777744444444447777777", "777777744444444447777777", "777777700000000007777777",
    "777777700000000007777777", "777777700000000007777777", "777777700000000007777777",
    "777777700000000007777777", "777777777777777777777777", "777777777777777777777777",
};

// Both ClassInfo functions use this table. It is filled during static initialisation, so neither
// may be called before that.
const std::vector<std::pair<std::string, TZOrder>> ZOrderNames = {
    {"zoNone", TZOrder::None}, {"zoTop", TZOrder::Top}, {"zoBottom", TZOrder::Bottom}};

// Rectangles of control pixels by their corners, both included.
TRect Corners(int left, int bottom, int right, int top)
{
    return TRect{left, bottom, right, top};
}
} // namespace

// --- Geometry -------------------------------------------------------------------------

TWheelArea WheelArea(int width, int height, int marginWidth)
{
    return TWheelArea{width - 2 * marginWidth, height - 2 * marginWidth};
}

int ClampWhiteAreaPercent(int value)
{
    return std::clamp(value, 0, 50);
}

// The angle in radians, counterclockwise from the positive x axis. The arctangent of the absolute
// values covers only a quarter turn; the signs then pick the quadrant. For (-1, 1) it gives Pi /
// 4, and the result is Pi - Pi / 4 = 3 * Pi / 4.
double WheelAngleOf(double nx, double ny)
{
    if (nx == 0)
        return ny > 0 ? Pi / 2 : 3 * Pi / 2;
    const double a = std::atan(std::abs(ny) / std::abs(nx));
    if (nx > 0)
        return ny >= 0 ? a : 2 * Pi - a;
    return ny >= 0 ? Pi - a : Pi + a;
}

// Here x and y count from the corner of the drawing area, not of the control. Each is scaled by
// its own centre coordinate, so an oblong area gives an ellipse; neither coordinate may be 0.
void WheelHueSatAt(const TWheelArea& area, int whiteAreaPercent, double x, double y,
                   std::int32_t& hue, double& saturation)
{
    const double cx = area.CenterX();
    const double cy = area.CenterY();
    const double nx = (x - cx) / cx;
    const double ny = (y - cy) / cy;
    hue = Rounded(WheelAngleOf(nx, ny) * 768 / Pi);
    // An angle just below a full turn can round up to 1536, for which HSVToRGB would answer black.
    if (hue == 1536)
        hue = 0;
    // Near the centre the formula falls below 0 and is held there, which makes the white spot.
    // With 10 percent, distance 0.05 gives 0.055 - 0.1, held at 0, while 0.5 gives 0.55 - 0.1 =
    // 0.45 and 1 gives 1.
    const double w = whiteAreaPercent / 100.0;
    saturation = std::max(0.0, std::sqrt(nx * nx + ny * ny) * (1 + w) - w);
}

// Gives the cross's centre in control pixels. For a 100 by 100 control with margin 5 and 10
// percent white, hue 384 is a quarter turn and saturation 0.5 gives r = 0.55, so x is 50 and y is
// 0.55 * 45 + 50 = 74.75, rounded to 75.
TPoint WheelMarkerAt(int width, int height, int marginWidth, std::int32_t hue, double saturation,
                     int whiteAreaPercent)
{
    const TWheelArea area = WheelArea(width, height, marginWidth);
    const double w = whiteAreaPercent / 100.0;
    const double a = hue * Pi / 768;
    // Any colour at all stands at least the white centre's width out.
    const double r = saturation <= 0 ? saturation : saturation * (1 - w) + w;
    return TPoint{Rounded(std::cos(a) * r * (area.DrawWidth / 2) + width / 2),
                  Rounded(std::sin(a) * r * (area.DrawHeight / 2) + height / 2)};
}

// With height 100 and margin 5 the span is 89, so row 5 gives 0 and row 94 gives 1; rows beyond
// are clamped.
double BarValueAtY(int height, int marginWidth, int y)
{
    const int span = height - 2 * marginWidth - 1;
    if (span == 0)
        return y > marginWidth ? 1.0 : 0.0;
    return std::clamp(static_cast<double>(y - marginWidth) / span, 0.0, 1.0);
}

int BarMarkerRow(int height, int marginWidth, double value)
{
    const double row = (height - 2 * marginWidth - 1) * value + marginWidth;
    // Far beyond the control the row no longer matters; it must still be a number.
    if (std::isnan(row))
        return marginWidth;
    return Rounded(std::clamp(row, -1e9, 1e9));
}

// --- TColorWheel -----------------------------------------------------------------------

TColorWheel::TColorWheel(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetupDefaults();
}

void TColorWheel::SetupDefaults()
{
    FMarginWidth = 5;
    FCursorSize = 5;
    SetWidth(100);
    SetHeight(100);
    SetName("ColorWheel");
    SetParentColor(true);
    SetAcceptsChildren(false);
    SetAcceptsDoubleClicks(false);
    FWhiteAreaPercent = 10;
}

TColorWheel::~TColorWheel()
{
    SetValueBar(nullptr);
}

// The wheel does not own the bar, and null means none. It asks to be told when the bar goes away;
// the request to the old bar is withdrawn while the pointer still leads to it.
void TColorWheel::SetValueBar(TValueBar* value)
{
    if (FValueBar)
        RemoveFreeNotification(FValueBar);
    FValueBar = value;
    if (FValueBar)
        FreeNotification(FValueBar);
}

void TColorWheel::SetMarginWidth(int value)
{
    FMarginWidth = value;
    if (HandleAllocated())
        Invalidate();
}

void TColorWheel::SetCursorSize(int value)
{
    FCursorSize = value;
    // The old cross is taken away at its saved size, FMarkerSize, so a new size needs no full
    // repaint.
    if (HandleAllocated())
        DrawMarker();
}

void TColorWheel::SetWhiteAreaPercent(int value)
{
    FWhiteAreaPercent = ClampWhiteAreaPercent(value);
    Invalidate();
}

int TColorWheel::DrawWidth() const
{
    return WheelArea(GetWidth(), GetHeight(), FMarginWidth).DrawWidth;
}

int TColorWheel::DrawHeight() const
{
    return WheelArea(GetWidth(), GetHeight(), FMarginWidth).DrawHeight;
}

// The wheel keeps no value part: it goes to the bar, or is dropped when there is none. Change runs
// first, so the wheel's OnChange fires while the bar still has its old value, and a linked bar
// fires its own OnChange twice.
void TColorWheel::SetSelectedColor(TColor Color)
{
    double value = 0;
    RGBToHSV(Color, FHue, FSaturation, value);
    Change();
    if (FValueBar)
        FValueBar->SetValue(value);
}

void TColorWheel::Change()
{
    DrawMarker();
    // Through an RGB colour at full value, so that the bar gets a pair the colour model
    // gives back.
    const TColor color = HSVToRGB(FHue, FSaturation, 1.0);
    // Hue 255 at full saturation becomes yellow and reads back as 256: the bar gets 256, while
    // FHue stays 255 and the cross stays put.
    std::int32_t hue = 0;
    double saturation = 0;
    double value = 0;
    RGBToHSV(color, hue, saturation, value);
    if (FValueBar)
        FValueBar->SetHueSat(hue, saturation);
    if (OnChange)
        OnChange(this);
}

// X and Y count from the drawing area's corner, so the caller takes the margin off first. On false
// both outputs are left as they were. Saturation exceeds 1 outside the wheel, and the caller must
// limit it.
bool TColorWheel::XYToHueSat(int X, int Y, std::int32_t& Hue, double& Saturation) const
{
    const TWheelArea area = WheelArea(GetWidth(), GetHeight(), FMarginWidth);
    if (!area.HasWheel())
        return false;
    WheelHueSatAt(area, FWhiteAreaPercent, X, Y, Hue, Saturation);
    return true;
}

// Forgets a bar that is being removed, so that Change and SetSelectedColor do not call into a
// destroyed object.
void TColorWheel::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == TOperation::Remove && AComponent == FValueBar)
        FValueBar = nullptr;
}

void TColorWheel::Redraw(const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    canvas->SetClipRect(rect);
    canvas->FillRect(rect, BackgroundColor());
    const int width = GetWidth();
    const int height = GetHeight();
    const int margin = FMarginWidth;
    // A margin too large for the control leaves just the background. Each way out of this method
    // removes the clip region set above.
    if (width < 2 * margin || height < 2 * margin)
    {
        canvas->DeleteClipRegion();
        return;
    }
    const TWheelArea area = WheelArea(width, height, margin);
    if (Designing())
    {
        TPen& pen = canvas->GetPen();
        const TPenStyle style = pen.GetStyle();
        pen.SetStyle(TPenStyle::Dash);
        canvas->Rectangle(Corners(0, 0, width - 1, height - 1));
        canvas->Ellipse(width / 2, height / 2, area.DrawWidth / 2 + 1, area.DrawHeight / 2 + 1);
        pen.SetStyle(style);
        canvas->DeleteClipRegion();
        return;
    }
    if (area.HasWheel())
    {
        const int whiteArea = FWhiteAreaPercent;
        canvas->SetDevicePixels(
            Corners(margin, margin, margin + area.DrawWidth - 1, margin + area.DrawHeight - 1),
            [&area, whiteArea, margin](double x, double y, TColor& color)
            {
                std::int32_t hue = 0;
                double saturation = 0;
                WheelHueSatAt(area, whiteArea, x - margin, y - margin, hue, saturation);
                // The corners of the rectangle lie beyond the rim. They are turned down here, as
                // HSVToRGB would make them black.
                if (saturation > 1)
                    return false;
                color = HSVToRGB(hue, saturation, 1.0);
                return true;
            });
    }
    // The fill has taken the cross away.
    FMarkerDrawn = false;
    DrawMarker();
    canvas->DeleteClipRegion();
}

void TColorWheel::DrawMarker()
{
    const int width = GetWidth();
    const int height = GetHeight();
    // A drawing area of a pixel or less shows no wheel, and so no cross either.
    if (!HandleAllocated() || width < 2 * FMarginWidth || height < 2 * FMarginWidth ||
        !WheelArea(width, height, FMarginWidth).HasWheel())
        return;
    TCanvas* canvas = GetCanvas();
    TPen& pen = canvas->GetPen();
    // Both crosses need the same pen width, or inverting the old one again would leave traces.
    pen.SetWidth(2);
    const TPoint at =
        WheelMarkerAt(width, height, FMarginWidth, FHue, FSaturation, FWhiteAreaPercent);
    const TPenMode mode = pen.GetMode();
    pen.SetMode(TPenMode::Invert);
    const auto cross = [canvas](int x, int y, int size)
    {
        canvas->Line(x - size, y, x + size, y);
        canvas->Line(x, y - size, x, y + size);
    };
    // Inverting the old cross again takes it away.
    if (FMarkerDrawn)
        cross(FMarkerX, FMarkerY, FMarkerSize);
    cross(at.X, at.Y, FCursorSize);
    // Saved as drawn, because FHue, FSaturation or FCursorSize may have changed by the time this
    // cross has to be removed.
    FMarkerX = at.X;
    FMarkerY = at.Y;
    FMarkerSize = FCursorSize;
    FMarkerDrawn = true;
    pen.SetMode(mode);
}

void TColorWheel::PickAt(int X, int Y)
{
    if (!XYToHueSat(X - FMarginWidth, Y - FMarginWidth, FHue, FSaturation))
        return;
    // A pointer outside the rim picks the rim colour in its direction. Without the limit, a
    // saturation of 1.2 would turn black in Change, and the bar would get hue 0 and saturation 0.
    FSaturation = std::min(FSaturation, 1.0);
    Change();
}

void TColorWheel::MouseDown(TMouseButton, TShiftState, int X, int Y)
{
    PickAt(X, Y);
    // The capture marks a drag: MouseMove picks only while it is held, and MouseUp ends it.
    SetMouseCapture(true);
}

void TColorWheel::MouseMove(TShiftState, int X, int Y)
{
    if (GetMouseCapture())
        PickAt(X, Y);
}

void TColorWheel::MouseUp(TMouseButton, TShiftState, int, int)
{
    if (GetMouseCapture())
        SetMouseCapture(false);
}

void TColorWheel::Resize()
{
    Invalidate();
}

const TClassInfo& TColorWheel::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TColorWheel>("TColorWheel", &TCustomControl::ClassInfo())
            .ReferenceProperty("ValueBar", &TColorWheel::GetValueBar, &TColorWheel::SetValueBar)
            .Property("MarginWidth", &TColorWheel::GetMarginWidth, &TColorWheel::SetMarginWidth)
            .Property("CursorSize", &TColorWheel::GetCursorSize, &TColorWheel::SetCursorSize)
            .Property("WhiteAreaPercent", &TColorWheel::GetWhiteAreaPercent,
                      &TColorWheel::SetWhiteAreaPercent)
            .EnumProperty("ZOrder", &TControl::GetZOrder, &TControl::SetZOrder, ZOrderNames)
            .Event("OnChange", &TColorWheel::OnChange)
            .Palette(WheelPalette);
    return info;
}

// --- TValueBar -------------------------------------------------------------------------

TValueBar::TValueBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetupDefaults();
}

void TValueBar::SetupDefaults()
{
    FMarginWidth = 5;
    SetWidth(100);
    SetHeight(100);
    SetName("ValueBar");
    SetParentColor(true);
    SetAcceptsChildren(false);
    SetAcceptsDoubleClicks(false);
    FDither = false;
    FCursorHeight = 10;
}

// The colour of the bar's rows depends on both values, so the whole bar is invalidated; SetValue
// can do without, as it only moves the marker.
void TValueBar::SetHueSat(std::int32_t Hue, double Saturation)
{
    FHue = Hue;
    FSaturation = Saturation;
    Invalidate();
    Change();
}

// The value is stored unchecked. Outside 0..1 the marker can stand off the bar, and HSVToRGB
// answers black for the selected colour.
void TValueBar::SetValue(double value)
{
    FValue = value;
    Change();
}

void TValueBar::SetMarginWidth(int value)
{
    FMarginWidth = std::max(0, value);
    Invalidate();
}

void TValueBar::SetCursorHeight(int value)
{
    // DrawMarker uses half the height on each side of the marker's row: 3 gives h = 1 and three
    // rows, one of them between the frame lines, and the default 10 gives h = 5 and 11 rows.
    FCursorHeight = std::max(3, value);
    // DrawMarker remembers the old marker's row but not its height, so a new height needs a full
    // repaint.
    Invalidate();
}

void TValueBar::SetDither(bool value)
{
    FDither = value;
    Invalidate();
}

TColor TValueBar::GetSelectedColor() const
{
    const TColor color = HSVToRGB(FHue, FSaturation, FValue);
    return FDither ? color : NearestSolidColor(color);
}

int TValueBar::DrawHeight() const
{
    return GetHeight() - 2 * FMarginWidth;
}

double TValueBar::ValueAtY(int Y) const
{
    return BarValueAtY(GetHeight(), FMarginWidth, Y);
}

void TValueBar::Change()
{
    DrawMarker();
    if (OnChange)
        OnChange(this);
}

void TValueBar::DrawLine(int Y)
{
    const TColor color = HSVToRGB(FHue, FSaturation, ValueAtY(Y));
    TCanvas* canvas = GetCanvas();
    const int right = GetWidth() - FMarginWidth - 1;
    if (FDither)
        canvas->FillRect(Corners(FMarginWidth, Y, right, Y), color);
    else
    {
        // A line shows the nearest solid colour, where an area fill may dither.
        canvas->GetPen().SetColor(NearestSolidColor(color));
        canvas->Line(FMarginWidth, Y, right, Y);
    }
}

void TValueBar::Redraw(const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    canvas->SetClipRect(rect);
    const int width = GetWidth();
    const int height = GetHeight();
    const int m = FMarginWidth;
    const TColor background = BackgroundColor();
    if (Designing())
    {
        canvas->FillRect(rect, background);
        TPen& pen = canvas->GetPen();
        const TPenStyle style = pen.GetStyle();
        pen.SetStyle(TPenStyle::Dash);
        canvas->Rectangle(Corners(0, 0, width - 1, height - 1));
        if (width >= 2 * m && height >= 2 * m)
            canvas->Rectangle(Corners(m, m, width - m, height - m - 1));
        pen.SetStyle(style);
        canvas->DeleteClipRegion();
        return;
    }
    // The margins are filled as four strips without overlap. The middle gets no background first,
    // since the rows drawn below cover it.
    canvas->FillRect(Corners(0, 0, m - 1, height - 1), background);
    canvas->FillRect(Corners(width - m, 0, width - 1, height - 1), background);
    canvas->FillRect(Corners(m, height - m, width - m - 1, height - 1), background);
    canvas->FillRect(Corners(m, 0, width - m - 1, m - 1), background);
    if (width < 2 * m || height < 2 * m)
    {
        canvas->DeleteClipRegion();
        return;
    }
    for (int y = m; y <= m + DrawHeight() - 1; ++y)
        DrawLine(y);
    FMarkerDrawn = false;
    DrawMarker();
    canvas->DeleteClipRegion();
}

void TValueBar::DrawMarker()
{
    const int width = GetWidth();
    const int height = GetHeight();
    const int m = FMarginWidth;
    if (!HandleAllocated() || width < 2 * m || height < 2 * m)
        return;
    TCanvas* canvas = GetCanvas();
    TPen& pen = canvas->GetPen();
    const int h = FCursorHeight / 2;
    const TColor background = BackgroundColor();
    // The marker spans the margins too, so its old place is restored in parts. With height 100,
    // margin 5, value 0 and h = 5 it covered rows 0 to 10: the sides and rows 0 to 4 go back to
    // background, rows 5 to 10 to the bar's colours.
    if (FMarkerDrawn)
    {
        canvas->FillRect(Corners(0, FMarkerY - h, m - 1, FMarkerY + h), background);
        canvas->FillRect(Corners(width - m, FMarkerY - h, width - 1, FMarkerY + h), background);
        for (int y = FMarkerY - h; y <= FMarkerY + h; ++y)
        {
            if (y < m || y >= height - m)
            {
                // Set for each such row, because DrawLine may leave the pen in another colour.
                pen.SetColor(background);
                canvas->Line(m, y, width - m - 1, y);
            }
            else
                DrawLine(y);
        }
    }
    const int y = BarMarkerRow(height, m, FValue);
    canvas->FillRect(Corners(0, y - h, width - 1, y + h), GetSelectedColor());
    // A raised frame: light above and to the left, dark below and to the right.
    pen.SetColor(clBtnHighlight);
    canvas->Line(0, y + h, width - 1, y + h);
    pen.SetColor(clBtnShadow);
    canvas->Line(0, y - h, width - 1, y - h);
    pen.SetColor(clBtnHighlight);
    canvas->Line(0, y - h, 0, y + h);
    pen.SetColor(clBtnShadow);
    canvas->Line(width - 1, y - h, width - 1, y + h);
    FMarkerY = y;
    FMarkerDrawn = true;
}

void TValueBar::MouseDown(TMouseButton, TShiftState, int, int Y)
{
    FValue = ValueAtY(Y);
    Change();
    SetMouseCapture(true);
}

void TValueBar::MouseMove(TShiftState, int, int Y)
{
    if (!GetMouseCapture())
        return;
    // The row is clamped on the way, so a drag past either end holds the value at 0 or 1.
    FValue = ValueAtY(Y);
    Change();
}

void TValueBar::MouseUp(TMouseButton, TShiftState, int, int)
{
    if (GetMouseCapture())
        SetMouseCapture(false);
}

void TValueBar::Resize()
{
    if (HandleAllocated())
        Invalidate();
}

namespace
{
// The value as a resource holds it: a whole number, or a decimal text such as '0.5'.
void ValueFromResource(TComponent* component, const TResourceValue& value, TResourceContext&)
{
    double result = 0;
    if (value.Kind == TResourceValue::TKind::Integer)
        result = static_cast<double>(value.Integer);
    else
    {
        // The whole text must be a number: '0.5' passes, while '0.5x' or a leading blank throws.
        // The range is not checked.
        const std::string& text = value.Text;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
        if (value.Kind != TResourceValue::TKind::String || error != std::errc() ||
            end != text.data() + text.size())
            throw Exception("Expected a number");
    }
    static_cast<TValueBar*>(component)->SetValue(result);
}

std::optional<TResourceValue> ValueToResource(TComponent* component)
{
    char text[32];
    // Seventeen significant digits are enough to bring a double back exactly, and the longest
    // result, 24 characters, fits the buffer. The value 1 becomes the text '1', which
    // ValueFromResource reads as well.
    std::snprintf(text, sizeof text, "%.17g", static_cast<TValueBar*>(component)->GetValue());
    return TResourceValue::OfString(text);
}
} // namespace

const TClassInfo& TValueBar::ClassInfo()
{
    // SelectedColor follows from the other fields, so loading it throws and saving it yields no
    // value.
    static const TClassInfo info =
        TClassInfo::Describe<TValueBar>("TValueBar", &TCustomControl::ClassInfo())
            .CustomProperty("Value", ValueFromResource, ValueToResource)
            .Property("MarginWidth", &TValueBar::GetMarginWidth, &TValueBar::SetMarginWidth)
            .Property("CursorHeight", &TValueBar::GetCursorHeight, &TValueBar::SetCursorHeight)
            .Property("Dither", &TValueBar::GetDither, &TValueBar::SetDither)
            .CustomProperty(
                "SelectedColor",
                [](TComponent*, const TResourceValue&, TResourceContext&)
                { throw Exception("SelectedColor can only be read"); },
                [](TComponent*) -> std::optional<TResourceValue> { return std::nullopt; })
            .EnumProperty("ZOrder", &TControl::GetZOrder, &TControl::SetZOrder, ZOrderNames)
            .Event("OnChange", &TValueBar::OnChange)
            .Palette(BarPalette);
    return info;
}

void ColorWheelInitialization()
{
    // The descriptions are function statics, built on first use, so their addresses stay valid
    // after this call.
    RegisterClasses({&TColorWheel::ClassInfo(), &TValueBar::ClassInfo()});
}
