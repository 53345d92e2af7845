#pragma once
// Controls that paint themselves. The toolkit asks for the area to repaint and Redraw paints
// it on the control's canvas; the canvas's picture persists, so drawing on it at any other
// time (during a mouse move, say) shows at once without a repaint, and inverting drawing
// can be undone by drawing again.

#include "TCanvas.h"
#include "TControl.h"

#include <memory>

class QRegion;
class TCustomControlWidget;
struct TCustomControlImpl;

class TCustomControl : public TControl
{
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    static const class TClassInfo& ClassInfo();

    // The control's canvas: its font follows the control's; each paint starts with the
    // pen colour PenColor, the brush colour the background and no clip region.
    TCanvas* GetCanvas();

    // Paints the area given (at least; it may paint more). The control sets its own clip.
    // The inherited one fills the area with the background colour.
    virtual void Redraw(const TRect& rect);

    // The whole control, or an area of it, is repainted after the current event.
    void Invalidate() override;
    void InvalidateRect(const TRect& rect);
    // Paints every pending area before returning.
    void Update() override;

    // Color, or the parent's background with ParentColor set.
    TColor BackgroundColor() const;

protected:
    // Paints an area the window asks for: Redraw. A control that keeps a mark over whatever
    // Redraw paints (a drag line, say) draws it here after the inherited call.
    virtual void Paint(const TRect& rect);

private:
    friend class TCustomControlWidget;
    void PaintArea(const QRegion& area);
    void PrepareCanvas();

    std::unique_ptr<TCustomControlImpl> FPaintImpl;
};
