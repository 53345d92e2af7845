/*
 * Draws a bevel with pairs of one-pixel lines, one dark and one light, whose order makes it look
 * sunken or raised. The control holds the shape and style; its widget reads both back at each
 * paint, so a setter only stores the value and asks for a repaint.
 */
#include "TBevel.h"

#include "ClassRegistry.h"
#include "QtBridge.h"

#include <QPainter>
#include <QWidget>

namespace
{
class TBevelWidget : public QWidget
{
public:
    // Null until the TBevel constructor sets it, since the widget is made before the control's own
    // part; painting checks for that.
    TBevel* Control = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!Control || Control->GetShape() == TBevelShape::Spacer)
            return;
        QPainter painter(this);
        // Taken from the palette at each paint, so a changed colour scheme shows at the next one.
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        // Lowered: the dark line first (top or left), the light one beside it.
        const bool lowered = Control->GetStyle() == TBevelStyle::Lowered;
        const QColor first = lowered ? shadow : light;
        const QColor second = lowered ? light : shadow;
        const int right = width() - 1;
        const int bottom = height() - 1;
        // Each of these two helpers fills two pixels, the given position and the next, so a line
        // at the far edge must start one pixel before it.
        auto horizontal = [&](int y)
        {
            painter.setPen(first);
            painter.drawLine(0, y, right, y);
            painter.setPen(second);
            painter.drawLine(0, y + 1, right, y + 1);
        };
        auto vertical = [&](int x)
        {
            painter.setPen(first);
            painter.drawLine(x, 0, x, bottom);
            painter.setPen(second);
            painter.drawLine(x + 1, 0, x + 1, bottom);
        };
        switch (Control->GetShape())
        {
        case TBevelShape::TopLine:
            horizontal(0);
            break;
        case TBevelShape::BottomLine:
            // In a height of 50, bottom is 49 and the line takes rows 48 and 49.
            horizontal(bottom - 1);
            break;
        case TBevelShape::LeftLine:
            vertical(0);
            break;
        case TBevelShape::RightLine:
            vertical(right - 1);
            break;
        case TBevelShape::Frame:
            // An etched frame: two outlines, one pixel apart.
            painter.setPen(first);
            // Qt's outline with a one-pixel pen reaches one pixel beyond the width given. In a 50
            // by 50 widget this one covers 0 to 48 and the next 1 to 49, so both fit.
            painter.drawRect(0, 0, right - 1, bottom - 1);
            painter.setPen(second);
            painter.drawRect(1, 1, right - 1, bottom - 1);
            break;
        case TBevelShape::Box:
            painter.setPen(first);
            painter.drawLine(0, 0, right, 0);
            painter.drawLine(0, 0, 0, bottom);
            // Drawn last, so the lower-left and upper-right corners take the second colour.
            painter.setPen(second);
            painter.drawLine(0, bottom, right, bottom);
            painter.drawLine(right, 0, right, bottom);
            break;
        case TBevelShape::Spacer:
            break;
        }
    }
};
} // namespace

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner, new TBevelWidget())
{
    static_cast<TBevelWidget*>(Widget())->Control = this;
    SetAcceptsChildren(true);
    SetWindowPos(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value)
{
    FShape = value;
    Widget()->update();
}

void TBevel::SetStyle(TBevelStyle value)
{
    FStyle = value;
    Widget()->update();
}

// Described once, on the first call. A new shape needs its name in this table as well as its case
// in paintEvent.
const TClassInfo& TBevel::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TBevel>("TBevel", &TControl::ClassInfo())
            .EnumProperty("Shape", &TBevel::GetShape, &TBevel::SetShape,
                          {{"bsBox", TBevelShape::Box},
                           {"bsFrame", TBevelShape::Frame},
                           {"bsTopLine", TBevelShape::TopLine},
                           {"bsBottomLine", TBevelShape::BottomLine},
                           {"bsLeftLine", TBevelShape::LeftLine},
                           {"bsRightLine", TBevelShape::RightLine},
                           {"bsSpacer", TBevelShape::Spacer}})
            .EnumProperty("Style", &TBevel::GetStyle, &TBevel::SetStyle,
                          {{"bsLowered", TBevelStyle::Lowered}, {"bsRaised", TBevelStyle::Raised}});
    return info;
}
