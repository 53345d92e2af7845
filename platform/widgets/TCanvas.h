#pragma once
// The canvas: drawing in the program's coordinates (origin at the lower-left pixel, y up,
// rectangles with all four edges inside) on a persistent image. A control's canvas keeps
// its picture between paints, so that drawing outside a paint (a marker moved with the
// mouse) and inverting drawing (drawn twice, the pixels are back) work.

#include "TFont.h"
#include "TObject.h"
#include "Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QRegion;
class TBitmap;
struct TCanvasImpl;

enum class TPenStyle
{
    Solid,
    Dash,
    Dot
};

enum class TPenMode
{
    // The pen's colour replaces the pixels.
    Overpaint,
    // The pixels are inverted; drawing the same again restores them.
    Invert
};

// Whether text output fills its box with the brush colour first.
enum class TBackgroundMix
{
    Opaque,
    Transparent
};

// Raster operations of a bitmap copy: source, source AND destination, source OR destination.
using TRasterOp = std::uint32_t;
constexpr TRasterOp ROP_SRCCOPY = 0xCC;
constexpr TRasterOp ROP_SRCAND = 0x88;
constexpr TRasterOp ROP_SRCPAINT = 0xEE;

class TPen
{
public:
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    int GetWidth() const { return FWidth; }
    void SetWidth(int value) { FWidth = value < 1 ? 1 : value; }
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle value) { FStyle = value; }
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode value) { FMode = value; }

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = TPenStyle::Solid;
    TPenMode FMode = TPenMode::Overpaint;
};

class TBrush
{
public:
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    TBackgroundMix GetBackgroundMix() const { return FBackgroundMix; }
    void SetBackgroundMix(TBackgroundMix value) { FBackgroundMix = value; }

private:
    TColor FColor = clWhite;
    TBackgroundMix FBackgroundMix = TBackgroundMix::Opaque;
};

class TCanvas : public TObject
{
public:
    // A canvas without a picture: text measuring only.
    TCanvas();
    // A canvas on a picture of its own, white at first.
    TCanvas(int width, int height);
    ~TCanvas() override;

    int GetWidth() const;
    int GetHeight() const;

    TPen& GetPen() { return FPen; }
    TBrush& GetBrush() { return FBrush; }
    // The font of text output and measuring; without one, the desktop's general font.
    PFont GetFont() const { return FFont; }
    void SetFont(const PFont& font) { FFont = font; }

    // Fills the rectangle with the brush colour (or the given one).
    void FillRect(const TRect& rect);
    void FillRect(const TRect& rect, TColor color);

    // Lines include both end points. LineTo draws from the pen position and moves it.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Line(int x1, int y1, int x2, int y2);
    TPoint GetPenPos() const { return FPenPos; }
    void SetPenPos(TPoint value) { FPenPos = value; }
    // Outline through the rectangle's edge pixels, in the pen.
    void Rectangle(const TRect& rect);
    // Outline of the ellipse with that centre and those radii, in the pen.
    void Ellipse(int centerX, int centerY, int radiusX, int radiusY);
    // Fills the polygon and its edge pixels in the pen colour (and mode); no outline of
    // its own.
    void Polygon(const std::vector<TPoint>& points);

    // A pixel outside the canvas reads as black; writing one is ignored.
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    // Sets every device pixel of the rectangle that the clip allows to the colour colorAt
    // gives for the pixel's centre in the program's coordinates: whole numbers at a pixel
    // ratio of 1 (one call a pixel); above it, each device pixel has a centre of its own.
    // Where colorAt answers false the pixel keeps what it has.
    using TPixelColorFunction = std::function<bool(double x, double y, TColor& color)>;
    void SetDevicePixels(const TRect& rect, const TPixelColorFunction& colorAt);

    // Puts the lower-left corner of the text's box at (x, y), in the pen colour; with an
    // opaque background mix the box is filled with the brush colour first. The pen
    // position moves to the right end of the text.
    void TextOut(int x, int y, const std::string& text);
    void TextExtent(const std::string& text, int& width, int& height) const;
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;

    // The clip region: nothing outside it is drawn. GetClipRect answers its bounding
    // rectangle, or the whole canvas without one.
    TRect GetClipRect() const;
    // Replaces any earlier clip by the rectangle.
    void SetClipRect(const TRect& rect);
    void IntersectClipRect(const TRect& rect);
    void ExcludeClipRect(const TRect& rect);
    void DeleteClipRegion();
    bool HasClipRegion() const;

    // Copies a bitmap (or the part of it from (sourceX, sourceY), counted from its lower-left
    // corner) with its lower-left corner at (x, y).
    void CopyBitmap(const TBitmap& bitmap, int x, int y, TRasterOp rop = ROP_SRCCOPY);
    void CopyBitmap(const TBitmap& bitmap, int sourceX, int sourceY, int width, int height,
                    int x, int y, TRasterOp rop);

    // For the platform's own use: the picture, its size and pixel ratio, drawing a
    // toolkit image with its lower-left corner at (x, y), and hooks that keep a control's
    // picture sized (Prepare) and shown (Changed, in the toolkit's top-down coordinates).
    QImage* Image();
    void SetSize(int width, int height, double pixelRatio);
    void DrawImage(int x, int y, const QImage& image);
    void SetPrepareHandler(std::function<void()> handler);
    void SetChangeHandler(std::function<void(const QRegion&)> handler);

private:
    void Apply(const QRegion& coverage, TColor color, TPenMode mode);
    void Stroke(const std::vector<TPoint>& path, bool closed);
    void PaintPenPoints(const std::vector<TPoint>& points);

    std::unique_ptr<TCanvasImpl> FImpl;
    TPen FPen;
    TBrush FBrush;
    PFont FFont;
    TPoint FPenPos;
};

// The RGB colour the desktop shows for a colour (system colours resolved now).
TColor ColorToRGB(TColor color);
// The nearest colour the screen shows solid.
TColor NearestSolidColor(TColor color);
