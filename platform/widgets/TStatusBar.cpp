/*
 * Draws a row of text panels by hand and keeps them current on screen. A panel's setters store the
 * value and call Repaint on the owning bar, which leads to paintEvent in the widget; that walks
 * the panels and asks PanelRect for each place, so positions follow from widths and spacing and
 * are not stored. A text change is also announced to accessibility. Form resources load and save
 * the panels as "text|width" strings through the class description.
 */
#include "TStatusBar.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TWindowAccessible.h"

#include <QPainter>
#include <QWidget>

#include <charconv>

namespace
{
class TStatusBarWidget : public QWidget
{
public:
    // Null until the bar's constructor sets it, and again once its destructor has run; paintEvent
    // then draws nothing.
    TStatusBar* Bar = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!Bar)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(Bar->GetColor()));
        painter.setFont(font());
        const QColor text = ToQColor(Bar->GetPenColor());
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        const int barHeight = height();
        for (int i = 0; i < Bar->PanelCount(); ++i)
        {
            const TStatusPanel* panel = Bar->Panels(i);
            const TRect r = Bar->PanelRect(i);
            if (r.IsEmpty())
                continue;
            // Panel rectangles count upwards from the bottom edge, Qt downwards from the top: in a
            // bar 21 high, a Top of 20 becomes y = 0.
            const QRect box(r.Left, barHeight - 1 - r.Top, r.Width(), r.Height());
            if (panel->GetBevel() != TStatusPanelBevel::None)
            {
                // Dark top and left edges with light bottom and right ones look sunken; a raised
                // panel swaps the two colors.
                const bool lowered = panel->GetBevel() == TStatusPanelBevel::Lowered;
                painter.setPen(lowered ? shadow : light);
                painter.drawLine(box.topLeft(), box.topRight());
                painter.drawLine(box.topLeft(), box.bottomLeft());
                painter.setPen(lowered ? light : shadow);
                painter.drawLine(box.bottomLeft(), box.bottomRight());
                painter.drawLine(box.topRight(), box.bottomRight());
            }
            Qt::Alignment alignment = Qt::AlignLeft;
            if (panel->GetAlignment() == TAlignment::RightJustify)
                alignment = Qt::AlignRight;
            else if (panel->GetAlignment() == TAlignment::Center)
                alignment = Qt::AlignHCenter;
            // Text keeps 3 pixels from the sides and 1 from top and bottom. The clip stops a long
            // text from running into the next panel, and the save and restore around it keep the
            // clip from carrying over.
            const QRect inside = box.adjusted(3, 1, -3, -1);
            painter.save();
            painter.setClipRect(inside);
            painter.setPen(text);
            painter.drawText(inside, static_cast<int>(alignment | Qt::AlignVCenter),
                             ToQString(panel->GetText()));
            painter.restore();
        }
    }
};

// A panel in a form resource: "text|width".
std::string PanelToText(const TStatusPanel& panel)
{
    return panel.GetText() + "|" + std::to_string(panel.GetWidth());
}

void PanelFromText(TStatusPanel& panel, const std::string& text)
{
    // Splits at the last bar, so the text itself may contain bars: "a|b|40" gives the text "a|b"
    // and the width 40. Without a bar the whole string is text and the width stays as it was.
    const auto bar = text.rfind('|');
    if (bar == std::string::npos)
    {
        panel.SetText(text);
        return;
    }
    int width = 0;
    const char* first = text.data() + bar + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, width);
    // The number must reach the end of the string: "Msg|", "Msg|20px" and a value too large for
    // int all throw, before the panel is touched. "Msg|-5" passes, and SetWidth turns it into 0.
    if (error != std::errc() || end != last)
        throw Exception("Invalid panel " + text + " (expected text|width)");
    panel.SetText(text.substr(0, bar));
    panel.SetWidth(width);
}
} // namespace

void TStatusPanel::SetText(const std::string& value)
{
    FText = value;
    // Painting comes first, so a visible bar already shows the new text when accessibility hears
    // of it.
    FBar.Repaint();
    FBar.PanelTextChanged(*this);
}

void TStatusPanel::SetWidth(int value)
{
    FWidth = std::max(0, value);
    FBar.Repaint();
}

void TStatusPanel::SetAlignment(TAlignment value)
{
    FAlignment = value;
    FBar.Repaint();
}

void TStatusPanel::SetBevel(TStatusPanelBevel value)
{
    FBevel = value;
    FBar.Repaint();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TControl(AOwner, new TStatusBarWidget())
{
    static_cast<TStatusBarWidget*>(Widget())->Bar = this;
    InstallWindowAccessibility();
    SetColor(clDlgWindow);
    SetWindowPos(0, 0, 200, 21);
    SetAlign(TAlign::Bottom);
}

TStatusBar::~TStatusBar()
{
    // The base class is destroyed after this body, so a paint arriving in between must not find a
    // bar whose panels are gone.
    static_cast<TStatusBarWidget*>(Widget())->Bar = nullptr;
}

TStatusPanel* TStatusBar::Panels(int index) const
{
    if (index < 0 || index >= PanelCount())
        throw EListError("Panel index out of bounds (" + std::to_string(index) + ")");
    return FPanels[static_cast<size_t>(index)].get();
}

TStatusPanel* TStatusBar::AddPanel()
{
    // The vector holds owning pointers, so a panel's address stays valid while more are added;
    // ClearPanels ends it.
    FPanels.push_back(std::make_unique<TStatusPanel>(*this));
    Repaint();
    return FPanels.back().get();
}

void TStatusBar::ClearPanels()
{
    FPanels.clear();
    Repaint();
}

void TStatusBar::SetSpacing(int value)
{
    FSpacing = std::max(0, value);
    Repaint();
}

TRect TStatusBar::PanelRect(int index) const
{
    // Also checks the index, throwing before the loop reads any width.
    const TStatusPanel* panel = Panels(index);
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += FPanels[static_cast<size_t>(i)]->GetWidth() + FSpacing;
    // Right and top edges are inclusive, hence the -1. With widths of 50 and a spacing of 3, panel
    // 0 covers 0 to 49 and panel 1 covers 53 to 102.
    return TRect{left, 0, left + panel->GetWidth() - 1, GetHeight() - 1};
}

void TStatusBar::PanelTextChanged(const TStatusPanel& panel)
{
    // A panel does not know its own index, so it is found by address.
    for (size_t i = 0; i < FPanels.size(); ++i)
        if (FPanels[i].get() == &panel)
            NotifyStatusPanelChanged(Widget(), static_cast<int>(i));
}

void TStatusBar::Repaint()
{
    QWidget* widget = Widget();
    // repaint() draws before it returns, while update() only queues a paint, which is enough for a
    // hidden bar.
    if (widget->isVisible())
        widget->repaint();
    else
        widget->update();
}

const TClassInfo& TStatusBar::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TStatusBar>("TStatusBar", &TControl::ClassInfo())
            .Property("Spacing", &TStatusBar::GetSpacing, &TStatusBar::SetSpacing)
            .CustomProperty(
                "Panels",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    if (v.Kind != TResourceValue::TKind::List)
                        throw Exception("Expected a list of panels such as ('Message|200')");
                    auto* bar = static_cast<TStatusBar*>(c);
                    // The list replaces the panels already there. Only text and width travel in
                    // it; alignment and bevel start from their defaults.
                    bar->ClearPanels();
                    for (const std::string& text : v.List)
                        PanelFromText(*bar->AddPanel(), text);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    auto* bar = static_cast<TStatusBar*>(c);
                    std::vector<std::string> panels;
                    for (int i = 0; i < bar->PanelCount(); ++i)
                        panels.push_back(PanelToText(*bar->Panels(i)));
                    return TResourceValue::OfList(panels);
                });
    return info;
}
