#pragma once
// The colour wheel and the value bar. The wheel shows hue and saturation on an ellipse
// inscribed in its drawing area (the control less MarginWidth on every side), lets the user
// pick a point with the mouse and marks it with an inverting cross; it hands the picked hue
// and saturation to a linked value bar, which shows their gradient from black (bottom) to
// full brightness (top), lets the user pick the value and holds the resulting colour.
//
// Geometry, hit testing and colour maths are the plain functions at the top; the controls
// only read them.

#include "TCustomControl.h"

#include <cstdint>

// The wheel's drawing area and its centre, in pixels of the area (origin at its lower-left
// corner, which is control pixel (MarginWidth, MarginWidth)).
struct TWheelArea
{
    int DrawWidth = 0;
    int DrawHeight = 0;
    int CenterX() const { return DrawWidth / 2; }
    int CenterY() const { return DrawHeight / 2; }
    // Picking divides by the centre offsets: an area of one pixel or less in either
    // direction has no wheel, no pixels of it and no picks.
    bool HasWheel() const { return CenterX() > 0 && CenterY() > 0; }
};

TWheelArea WheelArea(int width, int height, int marginWidth);
// 0..50.
int ClampWhiteAreaPercent(int value);
// Counter-clockwise from the positive x axis, in [0, 2 pi); straight down for the centre.
double WheelAngleOf(double nx, double ny);
// The hue (0..1535) and saturation (0 in the white centre, 1 on the rim, above 1 outside
// the ellipse) at a point of the drawing area; the point may lie outside it. Only for an
// area that HasWheel.
void WheelHueSatAt(const TWheelArea& area, int whiteAreaPercent, double x, double y,
                   std::int32_t& hue, double& saturation);
// Where the cross for a hue and saturation stands, in control pixels.
TPoint WheelMarkerAt(int width, int height, int marginWidth, std::int32_t hue, double saturation,
                     int whiteAreaPercent);

// The value of a bar's row (control pixels): 0 at the bottom gradient row, 1 at the top one,
// clamped to 0..1.
double BarValueAtY(int height, int marginWidth, int y);
// The row on which the band for a value is centred; a value outside 0..1 lies beyond the
// gradient.
int BarMarkerRow(int height, int marginWidth, double value);

class TValueBar;

class TColorWheel : public TCustomControl
{
public:
    explicit TColorWheel(TComponent* AOwner);
    ~TColorWheel() override;
    static const TClassInfo& ClassInfo();

    TValueBar* GetValueBar() const { return FValueBar; }
    // Links neither repaints nor passes hue and saturation on; the next change does.
    void SetValueBar(TValueBar* value);
    int GetMarginWidth() const { return FMarginWidth; }
    void SetMarginWidth(int value);
    int GetCursorSize() const { return FCursorSize; }
    void SetCursorSize(int value);
    int GetWhiteAreaPercent() const { return FWhiteAreaPercent; }
    void SetWhiteAreaPercent(int value);
    std::int32_t GetHue() const { return FHue; }
    double GetSaturation() const { return FSaturation; }

    // Shows an RGB colour: hue and saturation here, the value on the linked bar.
    void SetSelectedColor(TColor Color);

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Redraw(const TRect& rect) override;

    int DrawWidth() const;
    int DrawHeight() const;

    TNotifyEvent OnChange;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Resize() override;

private:
    void SetupDefaults();
    void Change();
    void DrawMarker();
    // Picks the point of the drawing area; false (and nothing picked) without a wheel.
    bool XYToHueSat(int X, int Y, std::int32_t& Hue, double& Saturation) const;
    void PickAt(int X, int Y);

    TValueBar* FValueBar = nullptr;
    std::int32_t FHue = 0;
    double FSaturation = 0;
    bool FMarkerDrawn = false;
    int FMarkerX = 0;
    int FMarkerY = 0;
    int FMarkerSize = 0;
    int FMarginWidth = 0;
    int FCursorSize = 0;
    int FWhiteAreaPercent = 0;
};

class TValueBar : public TCustomControl
{
public:
    explicit TValueBar(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    // Called by the linked wheel after every change: repaints the whole bar, then Change.
    void SetHueSat(std::int32_t Hue, double Saturation);
    double GetValue() const { return FValue; }
    // Taken as it is (not clamped), then Change.
    void SetValue(double value);
    int GetMarginWidth() const { return FMarginWidth; }
    void SetMarginWidth(int value);
    int GetCursorHeight() const { return FCursorHeight; }
    void SetCursorHeight(int value);
    bool GetDither() const { return FDither; }
    void SetDither(bool value);
    std::int32_t GetHue() const { return FHue; }
    double GetSaturation() const { return FSaturation; }
    // The selected colour; without Dither the nearest one the screen shows solid. Black for
    // a value outside 0..1.
    TColor GetSelectedColor() const;

    void Redraw(const TRect& rect) override;

    double ValueAtY(int Y) const;
    int DrawHeight() const;

    TNotifyEvent OnChange;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Resize() override;

private:
    void SetupDefaults();
    void Change();
    void DrawMarker();
    void DrawLine(int Y);

    std::int32_t FHue = 0;
    double FSaturation = 0;
    double FValue = 0;
    bool FMarkerDrawn = false;
    int FMarkerY = 0;
    int FMarginWidth = 0;
    int FCursorHeight = 0;
    bool FDither = false;
};

// Registers both controls with the form reader.
void ColorWheelInitialization();
