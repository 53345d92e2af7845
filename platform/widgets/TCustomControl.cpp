#include "TCustomControl.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <exception>

// The window of a control that paints itself: every paint runs the control's Redraw on the
// persistent picture (except where the picture only has to be shown again), then shows it.
class TCustomControlWidget : public QWidget
{
public:
    TCustomControl* Control = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (Control)
            Control->PaintArea(event->region());
    }
};

struct TCustomControlImpl
{
    TCanvas Canvas;
    // Areas that the program asked to repaint and that have not been painted yet.
    QRegion Pending;
    // Areas drawn on the canvas outside a paint: to be shown, not redrawn.
    QRegion ShowOnly;
    bool Painting = false;
    // The size and pixel ratio the canvas's picture was made for.
    QSize Size;
    double Ratio = 0;
};

TCustomControl::TCustomControl(TComponent* AOwner)
    : TControl(AOwner, new TCustomControlWidget()), FPaintImpl(std::make_unique<TCustomControlImpl>())
{
    auto* widget = static_cast<TCustomControlWidget*>(Widget());
    widget->Control = this;
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    // Hover tracking (a header's size zones) needs moves without a button pressed.
    widget->setMouseTracking(true);

    TCanvas& canvas = FPaintImpl->Canvas;
    canvas.SetPrepareHandler([this] { PrepareCanvas(); });
    canvas.SetChangeHandler(
        [this](const QRegion& area)
        {
            if (FPaintImpl->Painting)
                return;
            FPaintImpl->ShowOnly += area;
            if (QWidget* w = Widget())
                w->update(area);
        });
}

TCustomControl::~TCustomControl()
{
    if (auto* widget = static_cast<TCustomControlWidget*>(Widget()))
        widget->Control = nullptr;
}

TCanvas* TCustomControl::GetCanvas()
{
    TCanvas& canvas = FPaintImpl->Canvas;
    const PFont font = GetFont();
    if (canvas.GetFont() != font)
        canvas.SetFont(font);
    return &canvas;
}

void TCustomControl::PrepareCanvas()
{
    QWidget* widget = Widget();
    if (!widget)
        return;
    TCustomControlImpl& impl = *FPaintImpl;
    const QSize size = widget->size();
    const double ratio = widget->devicePixelRatioF();
    if (size == impl.Size && ratio == impl.Ratio)
        return;
    impl.Size = size;
    impl.Ratio = ratio;
    impl.Canvas.SetSize(size.width(), size.height(), ratio);
    // A new picture holds nothing worth showing: all of it is redrawn.
    impl.ShowOnly = QRegion();
    if (!impl.Painting)
        widget->update();
}

TColor TCustomControl::BackgroundColor() const
{
    const TControl* control = this;
    while (control->GetParentColor() && control->GetParent())
        control = control->GetParent();
    return control->GetColor();
}

void TCustomControl::Redraw(const TRect& rect)
{
    GetCanvas()->FillRect(rect, BackgroundColor());
}

void TCustomControl::Paint(const TRect& rect)
{
    Redraw(rect);
}

void TCustomControl::Invalidate()
{
    QWidget* widget = Widget();
    FPaintImpl->Pending = QRegion(widget->rect());
    widget->update();
}

void TCustomControl::InvalidateRect(const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    QWidget* widget = Widget();
    const QRect area =
        QRect(rect.Left, widget->height() - 1 - rect.Top, rect.Width(), rect.Height()) &
        widget->rect();
    if (area.isEmpty())
        return;
    FPaintImpl->Pending += area;
    widget->update(area);
}

void TCustomControl::Update()
{
    const QRegion area = FPaintImpl->Pending + FPaintImpl->ShowOnly;
    if (!area.isEmpty())
        Widget()->repaint(area);
}

void TCustomControl::PaintArea(const QRegion& area)
{
    QWidget* widget = Widget();
    TCustomControlImpl& impl = *FPaintImpl;
    // A picture made new here is painted now; no second paint is needed for it.
    impl.Painting = true;
    PrepareCanvas();
    impl.Painting = false;
    const QRegion redraw = area - impl.ShowOnly;
    impl.ShowOnly -= area;
    impl.Pending -= area;

    std::exception_ptr failure;
    if (!redraw.isEmpty() && !impl.Canvas.Image()->isNull())
    {
        const QRect bounds = redraw.boundingRect();
        const int height = widget->height();
        const TRect rect{bounds.left(), height - 1 - bounds.bottom(), bounds.right(),
                         height - 1 - bounds.top()};
        TCanvas* canvas = GetCanvas();
        canvas->DeleteClipRegion();
        canvas->GetPen().SetColor(GetPenColor());
        canvas->GetBrush().SetColor(BackgroundColor());
        impl.Painting = true;
        try
        {
            Paint(rect);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        impl.Painting = false;
    }

    {
        QPainter painter(widget);
        painter.setClipRegion(area);
        if (impl.Canvas.Image()->isNull())
            painter.fillRect(widget->rect(), ToQColor(BackgroundColor()));
        else
            painter.drawImage(QPointF(0, 0), *impl.Canvas.Image());
    }

    // Reported after the paint: an error box must not open inside the toolkit's paint.
    if (failure)
        QTimer::singleShot(0, widget,
                           [failure]
                           {
                               if (Application)
                                   Application->SafeCall([&] { std::rethrow_exception(failure); });
                           });
}

const TClassInfo& TCustomControl::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TCustomControl>("TCustomControl", &TControl::ClassInfo());
    return info;
}
