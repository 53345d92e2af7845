/*
 * Turns a pointer number into a picture of 32 x 32 units and paints it on a canvas. A request goes
 * from DrawSystemPointer to SystemPointerImage, which looks in a cache and calls MakeImage for a
 * number and pixel ratio it has not met yet. MakeImage asks IconFor for an icon from the
 * application, the theme or the style; a null icon means that DrawShape has to build the picture
 * from paths. The public functions turn away numbers that fail IsSystemPointer, so the helpers do
 * no range check.
 */
#include "TPointers.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>
#include <map>
#include <utility>

namespace
{
// The system's pointers and icons are all of the standard pointer size.
constexpr int PointerSize = 32;

// Pointer shapes are black with a white rim, so they show on any background.
void Outlined(QPainter& painter, const QPainterPath& path, double rim = 1.5)
{
    // The pen is centred on the path, so only half its width lies outside: a rim of 1.5 takes a
    // pen of 3. The black fill drawn afterwards covers the inner half.
    painter.setPen(QPen(Qt::white, 2 * rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(path);
}

// For open lines, which have no inside to fill. The white pass is 3 units wider than the black
// one, which leaves a rim of 1.5 on either side.
void Stroked(QPainter& painter, const QPainterPath& path, double width)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, width + 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

// A shaft from a to b with a filled head at each end.
QPainterPath DoubleArrow(QPointF a, QPointF b)
{
    // The unit vector from a to b; the two points must differ, or this divides by zero. They
    // should also be more than two head lengths (12 units) apart, or the heads overlap.
    const QPointF direction = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF normal(-direction.y(), direction.x());
    const double head = 6.0;
    const double half = 5.0;
    const double shaft = 1.25;
    QPainterPath path;
    QPolygonF outline;
    // Runs down one side from a to b and back up the other. From (3, 16) to (29, 16) the heads end
    // at x = 9 and x = 23 and span y = 11 to 21, with the shaft between them from y = 14.75 to
    // 17.25.
    outline << a << a + direction * head + normal * half << a + direction * head + normal * shaft
            << b - direction * head + normal * shaft << b - direction * head + normal * half << b
            << b - direction * head - normal * half << b - direction * head - normal * shaft
            << a + direction * head - normal * shaft << a + direction * head - normal * half;
    path.addPolygon(outline);
    path.closeSubpath();
    return path;
}

void DrawShape(QPainter& painter, int id)
{
    switch (id)
    {
    case spArrow:
    {
        QPainterPath path;
        path.addPolygon(QPolygonF({{4, 2}, {4, 25}, {9, 20}, {13, 29}, {17, 27}, {13, 19}, {20, 19}}));
        path.closeSubpath();
        Outlined(painter, path);
        break;
    }
    case spText:
    {
        QPainterPath path;
        path.moveTo(12, 5);
        path.lineTo(20, 5);
        path.moveTo(16, 5);
        path.lineTo(16, 27);
        path.moveTo(12, 27);
        path.lineTo(20, 27);
        Stroked(painter, path, 2);
        break;
    }
    case spWait:
    {
        QPainterPath glass;
        glass.addPolygon(QPolygonF({{10, 5}, {22, 5}, {22, 9}, {17, 16}, {22, 23}, {22, 27},
                                    {10, 27}, {10, 23}, {15, 16}, {10, 9}}));
        glass.closeSubpath();
        Outlined(painter, glass);
        QPainterPath bars;
        bars.addRect(8, 3, 16, 2);
        bars.addRect(8, 27, 16, 2);
        Outlined(painter, bars, 1.0);
        // Outlined has left the painter without a pen, so these two triangles of sand are plain
        // white fills inside the black glass.
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygonF({{12, 8}, {20, 8}, {16, 13}}));
        painter.drawPolygon(QPolygonF({{16, 20}, {20, 25}, {12, 25}}));
        break;
    }
    case spSize:
    {
        QPainterPath frame;
        frame.addRect(5, 5, 16, 16);
        Stroked(painter, frame, 1.5);
        // Drawn after the frame, so the arrow from the frame's centre (13, 13) lies on top of its
        // lower right corner.
        Outlined(painter, DoubleArrow({13, 13}, {28, 28}));
        break;
    }
    case spMove:
    {
        QPainterPath path = DoubleArrow({3, 16}, {29, 16});
        path.addPath(DoubleArrow({16, 3}, {16, 29}));
        // The two arrows overlap in the middle, where the default odd-even rule would leave a
        // hole. Both wind the same way, so the winding rule fills the crossing, and simplified()
        // then merges them into one outline.
        path.setFillRule(Qt::WindingFill);
        Outlined(painter, path.simplified());
        break;
    }
    case spSizeNWSE:
        Outlined(painter, DoubleArrow({6, 6}, {26, 26}));
        break;
    case spSizeNESW:
        Outlined(painter, DoubleArrow({26, 6}, {6, 26}));
        break;
    case spSizeWE:
        Outlined(painter, DoubleArrow({3, 16}, {29, 16}));
        break;
    case spSizeNS:
        Outlined(painter, DoubleArrow({16, 3}, {16, 29}));
        break;
    case spIllegal:
    {
        QPainterPath path;
        path.addEllipse(QPointF(16, 16), 11, 11);
        // The bar's ends lie on the circle: 11 / sqrt(2) is about 7.8, and 16 - 7.8 = 8.2.
        path.moveTo(8.2, 23.8);
        path.lineTo(23.8, 8.2);
        Stroked(painter, path, 3);
        break;
    }
    default:
        break;
    }
}

// A null result tells MakeImage to draw the number as a shape, so a new number that is to show an
// icon needs a case here.
QIcon IconFor(int id)
{
    QStyle* style = QApplication::style();
    switch (id)
    {
    case spAppIcon:
    {
        const QIcon own = QApplication::windowIcon();
        if (!own.isNull())
            return own;
        return QIcon::fromTheme(QStringLiteral("application-x-executable"),
                                style->standardIcon(QStyle::SP_TitleBarMenuButton));
    }
    case spInformation:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case spQuestion:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case spError:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case spWarning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case spFile:
    case spMultipleFiles:
        return style->standardIcon(QStyle::SP_FileIcon);
    case spFolder:
        return style->standardIcon(QStyle::SP_DirIcon);
    case spProgram:
        return QIcon::fromTheme(QStringLiteral("application-x-executable"),
                                style->standardIcon(QStyle::SP_ComputerIcon));
    default:
        return QIcon();
    }
}

QImage MakeImage(int id, double ratio)
{
    // Rounded up so that a fractional ratio does not cut off the edge: 1.25 gives 40 pixels, 1.3
    // gives 41.6 and so 42.
    const int side = static_cast<int>(std::ceil(PointerSize * ratio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Has to come before the painter is opened: from then on the drawing code works in 32 x 32
    // units whatever the pixel count.
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined pixels; the parts that nothing is drawn on must be transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QIcon icon = IconFor(id);
    if (icon.isNull())
        DrawShape(painter, id);
    else if (id == spMultipleFiles)
    {
        // Two sheets, one behind the other.
        const QPixmap sheet = icon.pixmap(QSize(24, 24), ratio);
        // The rear sheet covers (8, 0) to (32, 24) and the front one (0, 8) to (24, 32), so
        // together they span the full size.
        painter.drawPixmap(QRect(8, 0, 24, 24), sheet);
        painter.drawPixmap(QRect(0, 8, 24, 24), sheet);
    }
    else
        painter.drawPixmap(QRect(0, 0, PointerSize, PointerSize),
                           icon.pixmap(QSize(PointerSize, PointerSize), ratio));
    return image;
}
} // namespace

void GetSystemPointerSize(int id, int& width, int& height)
{
    // The size is in units, not in pixels, and so does not depend on a pixel ratio.
    width = IsSystemPointer(id) ? PointerSize : 0;
    height = width;
}

QImage SystemPointerImage(int id, double pixelRatio)
{
    if (!IsSystemPointer(id))
        return QImage();
    // A picture is made on the first request for its number and ratio and stays here until the
    // process ends. QImage shares its data between copies, so returning one by value is cheap.
    static std::map<std::pair<int, double>, QImage> cache;
    const auto key = std::make_pair(id, pixelRatio);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, MakeImage(id, pixelRatio)).first;
    return it->second;
}

void DrawSystemPointer(TCanvas& canvas, int id, int x, int y)
{
    if (!IsSystemPointer(id))
        return;
    const QImage* target = canvas.Image();
    // The picture is made at the density of the canvas's image, so that its pixels map one to one;
    // without a usable image it is made at 1.0.
    const double ratio = target && !target->isNull() ? target->devicePixelRatio() : 1.0;
    canvas.DrawImage(x, y, SystemPointerImage(id, ratio));
}
