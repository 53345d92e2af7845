/*
 * Draws lines, shapes, text and bitmaps on a QImage, taking coordinates with y upwards and turning
 * them into top-down physical pixels at the last step. Outlines and polygons are first collected
 * as pixel spans and merged into a region; Apply then cuts it to the canvas and the clip, writes
 * the pixels and reports the changed area. Text and toolkit images go through QPainter with the
 * same clip and report. Drawing and size queries first call the Prepare hook, which may resize the
 * picture, so sizes and pixel pointers must be taken after it.
 */
#include "TCanvas.h"

#include "QtBridge.h"
#include "TBitmap.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

// Regions here are in the program's coordinates: a QRect's y is the bottom row of the
// rectangle and its height counts upwards. They become the toolkit's top-down coordinates
// only where pixels are touched, so a clip survives a change of the canvas height.
struct TCanvasImpl
{
    // Holds physical pixels, Phys(Width) by Phys(Height). It is null while either side is 0, and
    // drawing methods test for that before touching pixels.
    QImage Image;
    int Width = 0;
    int Height = 0;
    double Ratio = 1.0;
    // Kept apart from Clip because an empty clip region is meaningful: with HasClip set, nothing
    // is drawn.
    bool HasClip = false;
    QRegion Clip;
    std::function<void()> Prepare;
    std::function<void(const QRegion&)> Changed;

    // Must come before Width, Height or Image are read, since the hook may call SetSize and
    // replace the picture.
    void Ready()
    {
        if (Prepare)
            Prepare();
    }

    QRegion Whole() const { return QRegion(0, 0, Width, Height); }

    // The part of a region that drawing may touch.
    QRegion Drawable(const QRegion& region) const
    {
        // The cut to the canvas is what keeps ForEachPixel and SetDevicePixels inside the image's
        // scan lines, so it applies with or without a clip.
        QRegion result = region & Whole();
        if (HasClip)
            result &= Clip;
        return result;
    }

    // Physical pixel of a logical coordinate; logical pixel v covers [Phys(v), Phys(v + 1)).
    int Phys(int v) const { return Ratio == 1.0 ? v : static_cast<int>(std::floor(v * Ratio + 0.5)); }

    // A program-coordinate rectangle as the toolkit's top-down logical rectangle.
    QRect ToQt(const QRect& rect) const
    {
        // With Height 100, a rectangle at y 10 and 20 high gets the top 100 - 10 - 20 = 70. Its
        // rows 10 to 29 become rows 89 to 70 from the top.
        return QRect(rect.x(), Height - rect.y() - rect.height(), rect.width(), rect.height());
    }
    QRegion ToQt(const QRegion& region) const
    {
        QRegion result;
        for (const QRect& rect : region)
            result += ToQt(rect);
        return result;
    }
    // The physical pixels of a program-coordinate rectangle, top-down.
    QRect PhysicalOf(const QRect& rect) const
    {
        // The size comes from the difference of two rounded edges, not from a rounded size, so
        // neighbouring rectangles meet without gap or overlap. At ratio 1.5 the edges 0, 1, 2 map
        // to 0, 2, 3: the first pixel is two physical pixels wide, the next one.
        const QRect qt = ToQt(rect);
        const int left = Phys(qt.left());
        const int top = Phys(qt.top());
        return QRect(left, top, Phys(qt.left() + qt.width()) - left,
                     Phys(qt.top() + qt.height()) - top);
    }

    void Report(const QRegion& area)
    {
        if (Changed && !area.isEmpty())
            Changed(ToQt(area));
    }

    // Calls visit(physical pixel, source x, source y) for every physical pixel of the area,
    // with the logical program coordinates it belongs to.
    template <class F>
    void ForEachPixel(const QRegion& area, F visit)
    {
        // The area must already have passed Drawable, as the scan lines are written without
        // further checks. Rows are taken one at a time because each program row has to be flipped
        // and may cover several physical rows.
        for (const QRect& rect : area)
            for (int y = rect.y(); y < rect.y() + rect.height(); ++y)
            {
                const QRect rowRect = PhysicalOf(QRect(rect.x(), y, rect.width(), 1));
                for (int py = rowRect.top(); py <= rowRect.bottom(); ++py)
                {
                    auto* line = reinterpret_cast<QRgb*>(Image.scanLine(py));
                    for (int x = rect.x(); x < rect.x() + rect.width(); ++x)
                    {
                        const int from = Phys(x);
                        const int to = Phys(x + 1);
                        for (int px = from; px < to; ++px)
                            visit(line[px], x, y);
                    }
                }
            }
    }
};

namespace
{
// TRect counts its right and top edges as inside, while QRect holds a size. Bottom goes into y
// unflipped; ToQt does the flip later.
QRect RectOf(const TRect& rect)
{
    if (rect.IsEmpty())
        return QRect();
    return QRect(rect.Left, rect.Bottom, rect.Width(), rect.Height());
}

TRect TRectOf(const QRect& rect)
{
    if (rect.isEmpty())
        return TRect{};
    // The last pixel is start plus size minus 1: x 5 and width 10 give Left 5 and Right 14.
    return TRect{rect.x(), rect.y(), rect.x() + rect.width() - 1, rect.y() + rect.height() - 1};
}

QRgb RgbOf(TColor color)
{
    // A plain colour already has the byte order of a QRgb and only needs its alpha byte filled.
    // System colours are looked up at each drawing, so pixels already drawn keep the old colour.
    if (!IsSystemColor(color))
        return (color & 0xFFFFFFu) | 0xFF000000u;
    return ToQColor(color).rgb() | 0xFF000000u;
}

// The pixels one drawing operation covers, as merged spans per row; each pixel once, so an
// inverting pen touches it exactly once.
class TSpans
{
public:
    // Both ends are inside the span and may come in either order.
    void Add(int x1, int x2, int y)
    {
        if (x2 < x1)
            std::swap(x1, x2);
        FRows[y].emplace_back(x1, x2);
    }
    void AddPixel(int x, int y) { Add(x, x, y); }
    void AddSquare(int x, int y, int width)
    {
        // Odd widths are centred on the point, and even ones reach one pixel further right and up.
        // Width 3 covers -1 to 1, while width 4 covers -1 to 2, since -3 / 2 truncates to -1.
        const int low = -(width - 1) / 2;
        for (int row = 0; row < width; ++row)
            Add(x + low, x + low + width - 1, y + low + row);
    }

    QRegion ToRegion()
    {
        std::vector<QRect> rects;
        for (auto& [y, spans] : FRows)
        {
            // Sorted by start, overlapping or touching spans can be joined in one pass. Spans 1-3,
            // 4-6 and 9-9 become 1-6 and 9-9: 4 is not beyond 3 + 1, but 9 is beyond 6 + 1. A row
            // exists only once a span was added, so front is valid.
            std::sort(spans.begin(), spans.end());
            int from = spans.front().first;
            int to = spans.front().second;
            for (const auto& [a, b] : spans)
            {
                if (a > to + 1)
                {
                    rects.emplace_back(from, y, to - from + 1, 1);
                    from = a;
                }
                // The larger end is kept, because a span lying inside the current one must not
                // shorten it.
                to = std::max(to, b);
            }
            rects.emplace_back(from, y, to - from + 1, 1);
        }
        QRegion region;
        // setRects expects rectangles sorted by row and then by x, neither overlapping nor
        // touching within a row. The ordered map and the merging above provide that.
        region.setRects(rects.data(), static_cast<int>(rects.size()));
        return region;
    }

private:
    std::map<int, std::vector<std::pair<int, int>>> FRows;
};

// The pixels of a line, both end points included, in drawing order.
void LinePoints(int x1, int y1, int x2, int y2, std::vector<TPoint>& points)
{
    // Bresenham's algorithm with a negative dy, so one error term serves all directions. From (0,
    // 0) to (4, 2) the error starts at 4 - 2 = 2 and the points are (0, 0), (1, 1), (2, 1), (3,
    // 2), (4, 2).
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    for (;;)
    {
        // Segments of a path share their corner; skipping the repeat keeps the dash pattern, which
        // counts points, from advancing twice there.
        if (points.empty() || points.back() != TPoint{x, y})
            points.push_back(TPoint{x, y});
        if (x == x2 && y == y2)
            break;
        const int twice = 2 * error;
        if (twice >= dy)
        {
            error += dy;
            x += sx;
        }
        if (twice <= dx)
        {
            error += dx;
            y += sy;
        }
    }
}

// On and off lengths of the pen styles, in pixels along the line.
bool PatternOn(TPenStyle style, int index)
{
    switch (style)
    {
    case TPenStyle::Dash:
        // Points 0 to 5 are drawn and 6 to 8 skipped, then the pattern starts again at 9.
        return index % 9 < 6;
    case TPenStyle::Dot:
        return index % 2 == 0;
    default:
        return true;
    }
}

// Ternary raster operation on 24-bit colours: bit (P*4 + S*2 + D) of the code gives the
// result for that combination of pattern, source and destination bits.
std::uint32_t Rop3(TRasterOp rop, std::uint32_t pattern, std::uint32_t source,
                   std::uint32_t destination)
{
    switch (rop)
    {
    case ROP_SRCCOPY:
        return source;
    case ROP_SRCAND:
        return source & destination;
    case ROP_SRCPAINT:
        return source | destination;
    default:
        break;
    }
    // Joins one term for each set bit of the code, working on all 24 colour bits at once. Code
    // 0x88 has bits 3 and 7 set: source and destination without the pattern, or with it, which
    // comes to source AND destination, the same as the shortcut above.
    std::uint32_t result = 0;
    for (int i = 0; i < 8; ++i)
        if ((rop >> i) & 1)
            result |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) &
                      ((i & 1) ? destination : ~destination);
    return result & 0xFFFFFF;
}

double ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
} // namespace

TCanvas::TCanvas() : FImpl(std::make_unique<TCanvasImpl>()) {}

TCanvas::TCanvas(int width, int height) : TCanvas()
{
    SetSize(width, height, 1.0);
}

TCanvas::~TCanvas() = default;

int TCanvas::GetWidth() const
{
    FImpl->Ready();
    return FImpl->Width;
}

int TCanvas::GetHeight() const
{
    FImpl->Ready();
    return FImpl->Height;
}

QImage* TCanvas::Image()
{
    // The address stays the same for the canvas's life, but SetSize replaces the image behind it.
    // Prepare is not run here, so the caller gets the picture as it stands.
    return &FImpl->Image;
}

void TCanvas::SetSize(int width, int height, double pixelRatio)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (pixelRatio <= 0)
        pixelRatio = 1.0;
    TCanvasImpl& impl = *FImpl;
    // An unchanged size must keep the picture, as everything below starts a new white one. A null
    // image at a non-zero size does not count as unchanged, so its creation is tried again.
    if (width == impl.Width && height == impl.Height && pixelRatio == impl.Ratio &&
        (!impl.Image.isNull() || width == 0 || height == 0))
        return;
    impl.Width = width;
    impl.Height = height;
    impl.Ratio = pixelRatio;
    if (width == 0 || height == 0)
    {
        impl.Image = QImage();
        return;
    }
    impl.Image = QImage(impl.Phys(width), impl.Phys(height), QImage::Format_RGB32);
    // With the ratio set on the image, QPainter takes logical coordinates, whereas direct pixel
    // access has to go through Phys.
    impl.Image.setDevicePixelRatio(pixelRatio);
    // Text drawn on the picture is measured as on the screen.
    const int dotsPerMeter = static_cast<int>(std::lround(ScreenDpi() / 0.0254));
    // At 96 dots per inch this is 96 / 0.0254 = 3779.5, rounded to 3780.
    impl.Image.setDotsPerMeterX(dotsPerMeter);
    impl.Image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has undefined contents until it is filled.
    impl.Image.fill(Qt::white);
}

void TCanvas::SetPrepareHandler(std::function<void()> handler)
{
    FImpl->Prepare = std::move(handler);
}

void TCanvas::SetChangeHandler(std::function<void(const QRegion&)> handler)
{
    FImpl->Changed = std::move(handler);
}

void TCanvas::Apply(const QRegion& coverage, TColor color, TPenMode mode)
{
    TCanvasImpl& impl = *FImpl;
    impl.Ready();
    if (impl.Image.isNull())
        return;
    const QRegion area = impl.Drawable(coverage);
    if (area.isEmpty())
        return;
    // The XOR flips the colour bits and leaves alpha alone, so a second pass restores the pixel.
    // This relies on the region holding each pixel once. The colour argument plays no part in this
    // mode.
    if (mode == TPenMode::Invert)
        impl.ForEachPixel(area, [](QRgb& pixel, int, int) { pixel ^= 0x00FFFFFFu; });
    else
    {
        const QRgb rgb = RgbOf(color);
        impl.ForEachPixel(area, [rgb](QRgb& pixel, int, int) { pixel = rgb; });
    }
    impl.Report(area);
}

void TCanvas::FillRect(const TRect& rect)
{
    FillRect(rect, FBrush.GetColor());
}

void TCanvas::FillRect(const TRect& rect, TColor color)
{
    if (rect.IsEmpty())
        return;
    Apply(QRegion(RectOf(rect)), color, TPenMode::Overpaint);
}

void TCanvas::Stroke(const std::vector<TPoint>& path, bool closed)
{
    if (path.empty())
        return;
    std::vector<TPoint> points;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        LinePoints(path[i].X, path[i].Y, path[i + 1].X, path[i + 1].Y, points);
    if (closed && path.size() > 1)
        LinePoints(path.back().X, path.back().Y, path.front().X, path.front().Y, points);
    // A single point makes no segment, so it is added here and drawn as a dot.
    if (path.size() == 1)
        points.push_back(path.front());
    // The closing segment ends on the starting point, which is already first in the list.
    if (closed && points.size() > 1 && points.back() == points.front())
        points.pop_back();

    PaintPenPoints(points);
}

// Each point of an outline in the pen's width, skipping the gaps of its style.
void TCanvas::PaintPenPoints(const std::vector<TPoint>& points)
{
    // The whole outline is gathered before anything is painted. Squares of a wide pen overlap from
    // point to point, and painting them one by one would invert the shared pixels repeatedly.
    TSpans spans;
    const int width = FPen.GetWidth();
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (!PatternOn(FPen.GetStyle(), static_cast<int>(i)))
            continue;
        if (width <= 1)
            spans.AddPixel(points[i].X, points[i].Y);
        else
            spans.AddSquare(points[i].X, points[i].Y, width);
    }
    Apply(spans.ToRegion(), FPen.GetColor(), FPen.GetMode());
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = TPoint{x, y};
}

void TCanvas::LineTo(int x, int y)
{
    Line(FPenPos.X, FPenPos.Y, x, y);
}

void TCanvas::Line(int x1, int y1, int x2, int y2)
{
    Stroke({TPoint{x1, y1}, TPoint{x2, y2}}, false);
    // The pen moves to the end here too, so a LineTo after Line continues from that point.
    FPenPos = TPoint{x2, y2};
}

void TCanvas::Rectangle(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    Stroke({TPoint{rect.Left, rect.Bottom}, TPoint{rect.Left, rect.Top},
            TPoint{rect.Right, rect.Top}, TPoint{rect.Right, rect.Bottom}},
           true);
}

void TCanvas::Ellipse(int centerX, int centerY, int radiusX, int radiusY)
{
    radiusX = std::abs(radiusX);
    radiusY = std::abs(radiusY);
    // Sampled finely enough that neighbouring samples are at most one pixel apart.
    const int steps = 8 * (radiusX + radiusY) + 8;
    std::vector<TPoint> points;
    for (int i = 0; i < steps; ++i)
    {
        const double angle = 2.0 * std::numbers::pi * i / steps;
        const TPoint point{centerX + static_cast<int>(std::lround(radiusX * std::cos(angle))),
                           centerY + static_cast<int>(std::lround(radiusY * std::sin(angle)))};
        // Rounding sends several samples to one pixel. Comparing with the last point drops those,
        // and comparing with the first drops the samples that close the ring.
        if (points.empty() || (points.back() != point && points.front() != point))
            points.push_back(point);
    }
    PaintPenPoints(points);
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    if (points.empty())
        return;
    TSpans spans;
    // The edges themselves belong to the polygon.
    std::vector<TPoint> edge;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const TPoint& a = points[i];
        // The remainder leads from the last corner back to the first, so the caller need not
        // repeat it.
        const TPoint& b = points[(i + 1) % points.size()];
        LinePoints(a.X, a.Y, b.X, b.Y, edge);
    }
    for (const TPoint& p : edge)
        spans.AddPixel(p.X, p.Y);
    // The inside, row by row at the pixel centres (even-odd rule).
    int low = points.front().Y;
    int high = low;
    for (const TPoint& p : points)
    {
        low = std::min(low, p.Y);
        high = std::max(high, p.Y);
    }
    std::vector<double> crossings;
    for (int y = low; y <= high; ++y)
    {
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i)
        {
            const TPoint& a = points[i];
            const TPoint& b = points[(i + 1) % points.size()];
            // A horizontal edge has no single crossing with the row; its pixels were already added
            // with the edges.
            if (a.Y == b.Y)
                continue;
            // The upper end is left out so that a corner where two edges continue upwards counts
            // once, not twice. For the triangle (0, 0), (4, 4), (8, 0), row 1 crosses at 1 and 7;
            // row 4 has no crossing and gets its tip from the edges.
            if (y >= std::min(a.Y, b.Y) && y < std::max(a.Y, b.Y))
                crossings.push_back(a.X + static_cast<double>(y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        {
            // Rounding inwards keeps the pixels whose centres lie between the crossings: 2.3 and
            // 6.8 give 3 to 6.
            const int from = static_cast<int>(std::ceil(crossings[i]));
            const int to = static_cast<int>(std::floor(crossings[i + 1]));
            // Crossings at 2.3 and 2.8 give 3 and 2, with no centre between them. Add would swap
            // such ends and paint both pixels, so they are dropped here.
            if (from <= to)
                spans.Add(from, to, y);
        }
    }
    Apply(spans.ToRegion(), FPen.GetColor(), FPen.GetMode());
}

TColor TCanvas::GetPixel(int x, int y) const
{
    TCanvasImpl& impl = *FImpl;
    impl.Ready();
    if (impl.Image.isNull() || x < 0 || y < 0 || x >= impl.Width || y >= impl.Height)
        return clBlack;
    // Above a ratio of 1 a logical pixel covers several physical ones, and the top left one
    // answers for them. The clip has no effect on reading.
    const QRect physical = impl.PhysicalOf(QRect(x, y, 1, 1));
    return impl.Image.pixel(physical.topLeft()) & 0xFFFFFF;
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    Apply(QRegion(x, y, 1, 1), color, TPenMode::Overpaint);
}

void TCanvas::SetDevicePixels(const TRect& rect, const TPixelColorFunction& colorAt)
{
    TCanvasImpl& impl = *FImpl;
    impl.Ready();
    if (impl.Image.isNull() || rect.IsEmpty())
        return;
    const QRegion area = impl.Drawable(QRegion(RectOf(rect)));
    if (area.isEmpty())
        return;
    const double ratio = impl.Ratio;
    for (const QRect& part : area)
    {
        const QRect physical = impl.PhysicalOf(part);
        for (int py = physical.top(); py <= physical.bottom(); ++py)
        {
            // This pointer leads into the image while colorAt runs, so colorAt must not cause the
            // canvas to be resized.
            auto* line = reinterpret_cast<QRgb*>(impl.Image.scanLine(py));
            // Turns the centre of a physical row into a program y. With Height 100, row 0 gives 99
            // at ratio 1; at ratio 2, rows 0 and 1 give 99.25 and 98.75, on either side of 99.
            const double y = impl.Height - 1 - ((py + 0.5) / ratio - 0.5);
            for (int px = physical.left(); px <= physical.right(); ++px)
            {
                TColor color = 0;
                if (colorAt((px + 0.5) / ratio - 0.5, y, color))
                    line[px] = RgbOf(color);
            }
        }
    }
    // Covers the whole clipped area, including pixels that colorAt left alone.
    impl.Report(area);
}

namespace
{
QFont QtFontOf(const PFont& font)
{
    return font ? ToQFont(*font) : QApplication::font();
}
} // namespace

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    TCanvasImpl& impl = *FImpl;
    impl.Ready();
    const QFont font = QtFontOf(FFont);
    const QFontMetrics metrics(font);
    const QString qtext = ToQString(text);
    const int width = metrics.horizontalAdvance(qtext);
    const int height = metrics.height();
    // Moved before the early returns, so the pen advances even when the text is clipped away or
    // there is no picture.
    FPenPos = TPoint{x + width, y};
    if (impl.Image.isNull() || width <= 0)
        return;
    const QRect box(x, y, width, height);
    if (FBrush.GetBackgroundMix() == TBackgroundMix::Opaque)
        Apply(QRegion(box), FBrush.GetColor(), TPenMode::Overpaint);
    const QRegion area = impl.Drawable(QRegion(box));
    if (area.isEmpty())
        return;
    {
        // The block ends the painter before Report, so the change handler does not meet an image
        // that is still being painted on.
        QPainter painter(&impl.Image);
        painter.setClipRegion(impl.ToQt(area));
        painter.setFont(font);
        painter.setPen(ToQColor(FPen.GetColor()));
        const QRect qtBox = impl.ToQt(box);
        // drawText places the baseline, so the ascent is added to the top of the box.
        painter.drawText(QPointF(qtBox.left(), qtBox.top() + metrics.ascent()), qtext);
    }
    impl.Report(area);
}

void TCanvas::TextExtent(const std::string& text, int& width, int& height) const
{
    const QFontMetrics metrics(QtFontOf(FFont));
    width = metrics.horizontalAdvance(ToQString(text));
    // This is the font's line height, whatever the text, so an empty string has it too.
    height = metrics.height();
}

int TCanvas::TextWidth(const std::string& text) const
{
    int width = 0;
    int height = 0;
    TextExtent(text, width, height);
    return width;
}

int TCanvas::TextHeight(const std::string& text) const
{
    int width = 0;
    int height = 0;
    TextExtent(text, width, height);
    return height;
}

TRect TCanvas::GetClipRect() const
{
    FImpl->Ready();
    if (!FImpl->HasClip)
        return TRect{0, 0, FImpl->Width - 1, FImpl->Height - 1};
    return TRectOf(FImpl->Clip.boundingRect());
}

void TCanvas::SetClipRect(const TRect& rect)
{
    // Stored as given, even beyond the canvas; Drawable cuts it at each drawing. An empty
    // rectangle leaves an empty clip, which stops all drawing.
    FImpl->Clip = QRegion(RectOf(rect));
    FImpl->HasClip = true;
}

void TCanvas::IntersectClipRect(const TRect& rect)
{
    FImpl->Ready();
    // Without a clip the starting point is the whole canvas at its present size, which is why
    // Ready comes first.
    const QRegion current = FImpl->HasClip ? FImpl->Clip : FImpl->Whole();
    FImpl->Clip = current & QRegion(RectOf(rect));
    FImpl->HasClip = true;
}

void TCanvas::ExcludeClipRect(const TRect& rect)
{
    FImpl->Ready();
    const QRegion current = FImpl->HasClip ? FImpl->Clip : FImpl->Whole();
    // The result need not be a rectangle, and GetClipRect then answers only its bounding box.
    FImpl->Clip = current - QRegion(RectOf(rect));
    FImpl->HasClip = true;
}

void TCanvas::DeleteClipRegion()
{
    FImpl->HasClip = false;
    FImpl->Clip = QRegion();
}

bool TCanvas::HasClipRegion() const
{
    return FImpl->HasClip;
}

void TCanvas::CopyBitmap(const TBitmap& bitmap, int x, int y, TRasterOp rop)
{
    CopyBitmap(bitmap, 0, 0, bitmap.GetWidth(), bitmap.GetHeight(), x, y, rop);
}

void TCanvas::CopyBitmap(const TBitmap& bitmap, int sourceX, int sourceY, int width, int height,
                         int x, int y, TRasterOp rop)
{
    TCanvasImpl& impl = *FImpl;
    impl.Ready();
    if (impl.Image.isNull() || bitmap.Empty())
        return;
    // Only the part that lies inside the bitmap is copied.
    const QRect source =
        QRect(sourceX, sourceY, width, height) & QRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight());
    if (source.isEmpty())
        return;
    // The shift uses the requested corner, not the trimmed one, so trimming does not move the
    // picture. With sourceX -3 and x 20 it is 23, and the bitmap's column 0 lands on 23.
    const int dx = x - sourceX;
    const int dy = y - sourceY;
    const QRegion area = impl.Drawable(QRegion(source.translated(dx, dy)));
    if (area.isEmpty())
        return;
    const QImage& image = bitmap.Image();
    const int bitmapHeight = image.height();
    // The brush colour is the pattern operand; the three named operations do not use it.
    const std::uint32_t pattern = ToQColor(FBrush.GetColor()).rgb() & 0xFFFFFF;
    impl.ForEachPixel(area,
                      [&](QRgb& pixel, int px, int py)
                      {
                          // Undoes the shift and counts the bitmap's rows from the bottom, as the
                          // image stores them from the top. At a higher pixel ratio each bitmap
                          // pixel is repeated over the physical pixels of its logical one.
                          const std::uint32_t src =
                              image.pixel(px - dx, bitmapHeight - 1 - (py - dy)) & 0xFFFFFF;
                          pixel = Rop3(rop, pattern, src, pixel & 0xFFFFFF) | 0xFF000000u;
                      });
    impl.Report(area);
}

void TCanvas::DrawImage(int x, int y, const QImage& image)
{
    TCanvasImpl& impl = *FImpl;
    impl.Ready();
    if (impl.Image.isNull() || image.isNull())
        return;
    // The size in logical units: 25 pixels at an image ratio of 2 are 12.5. The box rounds up to
    // 13 to include the partly covered pixel, while drawing uses the exact size, so the lower edge
    // stays on row y.
    const QSizeF size = image.deviceIndependentSize();
    const QRect box(x, y, static_cast<int>(std::ceil(size.width())),
                    static_cast<int>(std::ceil(size.height())));
    const QRegion area = impl.Drawable(QRegion(box));
    if (area.isEmpty())
        return;
    {
        QPainter painter(&impl.Image);
        painter.setClipRegion(impl.ToQt(area));
        painter.drawImage(QPointF(x, impl.Height - y - size.height()), image);
    }
    impl.Report(area);
}

TColor ColorToRGB(TColor color)
{
    return FromQColor(ToQColor(color));
}

TColor NearestSolidColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= 24)
        return rgb;
    // A 16-bit screen shows 5 bits of red and blue and 6 of green.
    const auto keep = [](TColor channel, int bits)
    {
        const TColor levels = (1u << bits) - 1;
        // Adding half the divisor rounds to the nearest level. With 5 bits, 200 gives (200 * 31 +
        // 127) / 255 = 24, and the way back gives (24 * 255 + 15) / 31 = 197. The ends 0 and 255
        // stay as they are.
        const TColor level = (channel * levels + 127) / 255;
        return (level * 255 + levels / 2) / levels;
    };
    return (keep((rgb >> 16) & 0xFF, 5) << 16) | (keep((rgb >> 8) & 0xFF, 6) << 8) |
           keep(rgb & 0xFF, 5);
}
