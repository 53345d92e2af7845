/*
 * Gives assistive tools interfaces for form windows and status bars through one factory function,
 * which answers null for other objects. A status bar's interface makes its panel interfaces on
 * demand, registers them and holds their ids until it is destroyed. A panel interface stores just
 * its bar and its index and reads text and position from the live control on each request, so it
 * turns invalid by itself when the panel or the bar goes. NotifyStatusPanelChanged takes the same
 * path from widget to bar to panel to raise a name change.
 */
#include "TWindowAccessible.h"

#include "QtBridge.h"
#include "TForm.h"
#include "TStatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace
{
// A plain widget window would read as a filler; a form is a frame or a dialog. The frame role
// also lets a tool ask for positions relative to the window.
class TFormAccessible : public QAccessibleWidget
{
public:
    explicit TFormAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    // The frame may change after the form was made (its resource sets it).
    QAccessible::Role role() const override
    {
        // Looked up on each request; a widget without a form behind it keeps the plain window
        // role.
        const auto* form = dynamic_cast<const TForm*>(ControlOfWidget(widget()));
        if (form && form->GetBorderStyle() == TBorderStyle::Dialog)
            return QAccessible::Dialog;
        return QAccessible::Window;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

class TStatusBarAccessible;

// One panel of a status bar: a label whose name is the panel's text.
class TStatusPanelAccessible : public QAccessibleInterface
{
public:
    TStatusPanelAccessible(TStatusBarAccessible* bar, int index) : FBar(bar), FIndex(index) {}

    bool isValid() const override;
    // A panel is no QObject, so the toolkit cannot find this interface through one; the bar
    // registers it by hand and reaches it by id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }

private:
    TStatusPanel* Panel() const;

    // Not owned. The bar's interface deletes its panel interfaces in its destructor, so this
    // pointer outlasts them.
    TStatusBarAccessible* FBar;
    int FIndex;
};

class TStatusBarAccessible : public QAccessibleWidget
{
public:
    TStatusBarAccessible(QWidget* widget, TStatusBar* bar)
        : QAccessibleWidget(widget, QAccessible::StatusBar), FBar(bar)
    {
    }

    ~TStatusBarAccessible() override
    {
        // Registering handed the interfaces to the toolkit, so they are deleted by id; left alone
        // they would keep a pointer to a destroyed bar.
        for (QAccessible::Id id : FPanels)
            QAccessible::deleteAccessibleInterface(id);
    }

    QWidget* BarWidget() const { return widget(); }

    TStatusBar* Bar() const
    {
        // The bar goes before its widget; the widget's control is gone then.
        return ControlOfWidget(widget()) == FBar ? FBar : nullptr;
    }

    int childCount() const override
    {
        // Once the bar is gone the count is 0, which also makes child() answer null for every
        // index.
        const TStatusBar* bar = Bar();
        return bar ? bar->PanelCount() : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills the list in order, so a position in FPanels equals the panel's index: asking for
        // child 2 first makes 0, 1 and 2. Entries are kept when the bar loses panels and serve
        // again if it regains them.
        while (FPanels.size() <= static_cast<size_t>(index))
        {
            auto* panel = new TStatusPanelAccessible(const_cast<TStatusBarAccessible*>(this),
                                                     static_cast<int>(FPanels.size()));
            FPanels.push_back(QAccessible::registerAccessibleInterface(panel));
        }
        return QAccessible::accessibleInterface(FPanels[static_cast<size_t>(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A registered panel beyond the current count is no child: with three ids and two panels
        // left, the third answers -1.
        for (size_t i = 0; i < FPanels.size(); ++i)
            if (QAccessible::accessibleInterface(FPanels[i]) == child)
                return static_cast<int>(i) < childCount() ? static_cast<int>(i) : -1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point is in screen coordinates, like the rectangles that rect() returns.
        for (int i = 0; i < childCount(); ++i)
        {
            QAccessibleInterface* panel = child(i);
            if (panel->rect().contains(x, y))
                return panel;
        }
        return nullptr;
    }

private:
    TStatusBar* FBar;
    mutable std::vector<QAccessible::Id> FPanels;
};

bool TStatusPanelAccessible::isValid() const
{
    return Panel() != nullptr;
}

QWindow* TStatusPanelAccessible::window() const
{
    return FBar->window();
}

QAccessibleInterface* TStatusPanelAccessible::parent() const
{
    return FBar;
}

TStatusPanel* TStatusPanelAccessible::Panel() const
{
    TStatusBar* bar = FBar->Bar();
    // The panel count may have shrunk since this interface was made; null here makes isValid()
    // false and the text empty.
    if (!bar || FIndex >= bar->PanelCount())
        return nullptr;
    return bar->Panels(FIndex);
}

QString TStatusPanelAccessible::text(QAccessible::Text t) const
{
    const TStatusPanel* panel = Panel();
    if (!panel || t != QAccessible::Name)
        return QString();
    return ToQString(panel->GetText());
}

QRect TStatusPanelAccessible::rect() const
{
    TStatusBar* bar = FBar->Bar();
    if (!bar || FIndex >= bar->PanelCount())
        return QRect();
    const TRect r = bar->PanelRect(FIndex);
    const QWidget* widget = FBar->BarWidget();
    // The panel's rectangle counts y upwards from the bottom edge, the widget downwards from the
    // top: in a bar 24 high, a Top of 21 becomes y = 24 - 1 - 21 = 2.
    const QRect box(r.Left, widget->height() - 1 - r.Top, r.Width(), r.Height());
    return QRect(widget->mapToGlobal(box.topLeft()), box.size());
}

QAccessibleInterface* WindowAccessibleFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    TControl* control = ControlOfWidget(widget);
    // ControlOfWidget climbs through the parents, so an inner widget of a control also finds that
    // control. Only the control's own widget gets an interface here.
    if (!control || control->Widget() != widget)
        return nullptr;
    if (dynamic_cast<TForm*>(control) && widget->isWindow())
        return new TFormAccessible(widget);
    if (auto* bar = dynamic_cast<TStatusBar*>(control))
        return new TStatusBarAccessible(widget, bar);
    return nullptr;
}
} // namespace

void InstallWindowAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(WindowAccessibleFactory);
}

void NotifyStatusPanelChanged(QWidget* bar, int panel)
{
    // Asking for the interface below would create it, which is wasted work while no tool listens.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(bar);
    if (!barInterface)
        return;
    // An index outside the bar's panels gives null, and no event is sent.
    if (QAccessibleInterface* child = barInterface->child(panel))
    {
        QAccessibleEvent event(child, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
