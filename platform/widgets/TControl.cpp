/*
 * Base of the visual controls: each TControl holds a QWidget and keeps its own record of position,
 * colors, font and visibility, which it pushes to the widget. The tree of parents and children
 * (FParent, FControls) is separate from component ownership, and SetParent keeps it in step with
 * Qt's widget tree. Positions count from the parent's bottom edge and are turned into Qt's
 * top-based ones in PlaceWidget. Font and color can follow the parent. Mouse input comes in
 * through the Deliver methods, which call the handlers that fire the events, and messages go
 * through Dispatch. CreateWnd and SetupShow run down the tree when windows come into being.
 */
#include "TControl.h"

#include "QtBridge.h"
#include "TApplication.h"
#include "TForm.h"
#include "TPopupMenu.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

TControl::TControl(TComponent* AOwner) : TControl(AOwner, new QWidget()) {}

TControl::TControl(TComponent* AOwner, QWidget* widget) : TComponent(AOwner)
{
    Init(widget);
}

void TControl::Init(QWidget* widget)
{
    FImpl = std::make_unique<TControlImpl>();
    FImpl->Widget = widget;
    widget->setAttribute(Qt::WA_DontShowOnScreen, false);
    widget->hide();
    // The starting value comes from the widget's own focus policy, so a Qt control that takes Tab
    // by nature begins as a tab stop.
    FTabStop = (widget->focusPolicy() & Qt::TabFocus) != 0;
    // Attached last, when FImpl and its widget are in place.
    AttachControlFilter(this, widget);
}

TControl::~TControl()
{
    // The children must go before the widget does: Qt deletes child widgets along with their
    // parent widget, which would take them from controls that still exist.
    DestroyWindow();
    // Child controls go with their parent, whoever owns them.
    while (!FControls.empty())
        delete FControls.back();
    // This call also ends the loop above when a parent is being destroyed: each child deleted from
    // the back takes itself out of the parent's FControls.
    if (FParent)
        FParent->RemoveControl(this);
    if (FImpl->Widget)
    {
        // The filter goes first, so that events sent during the widget's destruction do not reach
        // a control whose derived parts are already gone.
        FImpl->Widget->removeEventFilter(FImpl->Filter);
        delete FImpl->Widget.data();
    }
}

QWidget* TControl::Widget() const
{
    return FImpl->Widget.data();
}

QWidget* TControl::ClientWidget() const
{
    return FImpl->Widget.data();
}

TRect TControl::ClientRect() const
{
    // The right and bottom edges are inclusive: a client area of 100 by 20 gives 0, 0, 99, 19.
    return TRect{0, 0, GetClientWidth() - 1, GetClientHeight() - 1};
}

void TControl::SetWindowPos(int left, int bottom, int width, int height)
{
    // Compared before the fields are overwritten. A move alone leaves the children's places within
    // this control unchanged, so they are placed again only after a new size.
    const bool resized = width != FWidth || height != FHeight;
    FLeft = left;
    FBottom = bottom;
    FWidth = std::max(0, width);
    FHeight = std::max(0, height);
    PlaceWidget();
    if (resized && FAcceptsChildren)
        PlaceChildren();
}

void TControl::PlaceWidget()
{
    QWidget* widget = Widget();
    if (!widget)
        return;
    // Without a parent there is no height to count Bottom from, so only the size is applied.
    if (!FParent)
    {
        widget->resize(FWidth, FHeight);
        return;
    }
    const int parentHeight = FParent->GetClientHeight();
    // Qt counts y down from the top. In a parent 200 high, a control with Bottom 10 and height 20
    // gets y = 200 - 10 - 20 = 170.
    widget->setGeometry(FLeft, parentHeight - FBottom - FHeight, FWidth, FHeight);
}

void TControl::PlaceChildren()
{
    const int parentWidth = GetClientWidth();
    const int parentHeight = GetClientHeight();
    // Lower edge of the Top children placed so far, counted from the bottom. In a parent 200 high,
    // Top children of 30 and 20 get Bottom 170 and 150, and a Client child after them is 150 high.
    // The order in FControls therefore matters: a Client child takes account only of Top children
    // listed before it.
    int top = parentHeight;
    for (TControl* child : FControls)
    {
        switch (child->FAlign)
        {
        case TAlign::Top:
            child->FLeft = 0;
            child->FWidth = parentWidth;
            child->FBottom = top - child->FHeight;
            top -= child->FHeight;
            break;
        case TAlign::Bottom:
            child->FLeft = 0;
            child->FWidth = parentWidth;
            child->FBottom = 0;
            break;
        case TAlign::Client:
            child->FLeft = 0;
            child->FBottom = 0;
            child->FWidth = parentWidth;
            child->FHeight = top;
            break;
        default:
            break;
        }
        // Also needed for children whose bounds did not change, because their y in Qt depends on
        // this control's height.
        child->PlaceWidget();
    }
}

void TControl::SetAlign(TAlign value)
{
    FAlign = value;
    // Without a parent the value just waits; SetParent applies it. Going back to None keeps the
    // bounds the last alignment gave.
    if (FParent)
        FParent->PlaceChildren();
}

void TControl::DeliverResize()
{
    FDefaultHandlingRan = false;
    // Children are placed first, so that an OnResize handler sees them in their new positions.
    if (FAcceptsChildren || !FControls.empty())
        PlaceChildren();
    Resize();
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

TControl* TControl::Controls(int index) const
{
    // A bad index throws rather than returning null, so callers get a valid entry or an exception.
    if (index < 0 || index >= ControlCount())
        throw EListError("Control index out of bounds (" + std::to_string(index) + ")");
    return FControls[static_cast<size_t>(index)];
}

TForm* TControl::ParentForm() const
{
    // The search starts with the control itself, so a form returns itself. Null means that no form
    // is up the chain yet.
    const TControl* control = this;
    while (control)
    {
        if (auto* form = dynamic_cast<const TForm*>(control))
            return const_cast<TForm*>(form);
        control = control->FParent;
    }
    return nullptr;
}

void TControl::SetParent(TControl* parent)
{
    if (parent == FParent)
        return;
    if (FParent)
        FParent->RemoveControl(this);
    FParent = parent;
    QWidget* widget = Widget();
    if (parent)
    {
        // Adds the control at the end of the parent's list, so among Top-aligned children it comes
        // last, below the others.
        parent->InsertControl(this);
        widget->setParent(parent->ClientWidget());
        PlaceWidget();
        if (FAlign != TAlign::None)
            parent->PlaceChildren();
        // Qt hides a widget when its parent changes, so visibility has to be set again after
        // setParent.
        widget->setVisible(FVisible);
        ApplyFont();
        ApplyColors();
        // A control put onto a window that exists gets its window at once.
        if (parent->HandleAllocated())
        {
            CreateWnd();
            TForm* form = ParentForm();
            // The control's own window follows its direct parent, but SetupShow also waits for the
            // form to have one.
            if (form && form->HandleAllocated())
                SetupShow();
        }
    }
    else
    {
        // A widget without a parent is a window of its own, so it must not stay visible. FVisible
        // is left alone, and the next SetParent shows the control again if it was visible.
        widget->hide();
        widget->setParent(nullptr);
    }
}

void TControl::SetParentComponent(TComponent* parent)
{
    // A form described inside another form's resource (a dialog the form holds) belongs to
    // that form but stays a window of its own.
    if (dynamic_cast<TForm*>(this))
        return;
    // A parent that is no control is ignored, and the control stays without one.
    if (auto* control = dynamic_cast<TControl*>(parent))
        SetParent(control);
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::InsertControl(TControl* control)
{
    FControls.push_back(control);
}

void TControl::RemoveControl(TControl* control)
{
    FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
}

void TControl::SetVisible(bool value)
{
    FVisible = value;
    // Showing a widget without a parent would open it as a separate window. Until there is one the
    // value is only stored, and SetParent applies it.
    if (FParent)
        Widget()->setVisible(value);
}

bool TControl::Showing() const
{
    const QWidget* widget = Widget();
    // Qt's isVisible also depends on the ancestors, so this can be false while FVisible is true.
    return widget && widget->isVisible();
}

void TControl::SetEnabled(bool value)
{
    FEnabled = value;
    Widget()->setEnabled(value);
}

TColor TControl::GetColor() const
{
    // Asks up the chain, so a following control reports its parent's present color without keeping
    // a copy in step.
    if (FParentColor && FParent)
        return FParent->GetColor();
    return FColor;
}

void TControl::SetColor(TColor value)
{
    FColor = value;
    // An explicit color ends following the parent; otherwise GetColor would go on returning the
    // parent's.
    FParentColor = false;
    ApplyColors();
}

void TControl::SetPenColor(TColor value)
{
    FPenColor = value;
    ApplyColors();
}

void TControl::SetParentColor(bool value)
{
    FParentColor = value;
    // Leaves a usable color behind for when the control has no parent or stops following it.
    if (value && FParent)
        FColor = FParent->GetColor();
    ApplyColors();
}

void TControl::DeliverPaletteChange()
{
    // Only colors looked up from the system can look different after a palette change. A
    // background taken from the parent is not set by ApplyColors and so does not count.
    if ((!FParentColor && IsSystemColor(FColor)) || IsSystemColor(FPenColor))
        ApplyColors();
}

void TControl::ApplyColors()
{
    QWidget* widget = Widget();
    // Starts from the widget's present palette, so roles not named below keep their colors.
    QPalette palette = widget->palette();
    if (!FParentColor)
    {
        const QColor background = ToQColor(FColor);
        // Several roles are set because Qt widgets paint their background with different ones:
        // Base for entry fields and lists, Button for buttons, Window for plain areas.
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Button, background);
        widget->setAutoFillBackground(true);
    }
    // clWindowText stands for no special text color and leaves the roles as they are.
    if (FPenColor != clWindowText)
    {
        const QColor foreground = ToQColor(FPenColor);
        palette.setColor(QPalette::WindowText, foreground);
        palette.setColor(QPalette::Text, foreground);
        palette.setColor(QPalette::ButtonText, foreground);
    }
    widget->setPalette(palette);
}

PFont TControl::GetFont() const
{
    // An own font wins unless the parent's is followed. With no parent to ask, even a font set
    // aside by ParentFont is used, and the widget's font comes last.
    if (FFont && !FParentFont)
        return FFont;
    if (FParent)
        return FParent->GetFont();
    if (FFont)
        return FFont;
    return FromQFont(Widget()->font());
}

void TControl::SetFont(const PFont& font)
{
    FFont = font;
    // A null font means going back to the parent's.
    FParentFont = !font;
    // Must come before FontChanged, because the children copy the font from this control's widget.
    ApplyFont();
    FontChanged();
}

void TControl::SetParentFont(bool value)
{
    FParentFont = value;
    ApplyFont();
}

void TControl::ApplyFont()
{
    QWidget* widget = Widget();
    // With neither an own font in use nor a parent, the widget's font is left alone.
    if (FFont && !FParentFont)
        widget->setFont(ToQFont(*FFont));
    else if (FParent)
        widget->setFont(FParent->ClientWidget()->font());
}

void TControl::FontChanged()
{
    // Children that follow their parent's font take the new one.
    for (TControl* child : FControls)
        if (child->FParentFont)
        {
            // The child's widget gets the font before the call goes on to its own children. A
            // child with a font of its own stops the descent, so the controls below it are not
            // touched.
            child->ApplyFont();
            child->FontChanged();
        }
}

void TControl::SetCursor(TCursor value)
{
    FCursor = value;
    if (value == crDefault)
        Widget()->unsetCursor();
    else
        Widget()->setCursor(ScreenCursorAt(value));
}

void TControl::SetShownPointer(TCursor value)
{
    // Changes the pointer on show without touching FCursor, so crDefault can bring back the cursor
    // set by SetCursor.
    if (value == crDefault)
        SetCursor(FCursor);
    else
        Widget()->setCursor(ScreenCursorAt(value));
}

TCursor TControl::GetShownPointer() const
{
    return ScreenCursorOf(Widget()->cursor());
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    // The menu is not owned here. Registering with it lets Notification drop the pointer when the
    // menu goes away, and the old menu's registration has to end first.
    if (FPopupMenu)
        RemoveFreeNotification(FPopupMenu);
    FPopupMenu = menu;
    if (menu)
        FreeNotification(menu);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::Remove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void TControl::SetTabOrder(int value)
{
    FTabOrder = value;
}

void TControl::SetTabStop(bool value)
{
    FTabStop = value;
    QWidget* widget = Widget();
    // StrongFocus includes Tab. Without a tab stop the control can still be focused by a click,
    // but a widget that took no focus at all stays that way.
    if (value)
        widget->setFocusPolicy(Qt::StrongFocus);
    else if (widget->focusPolicy() != Qt::NoFocus)
        widget->setFocusPolicy(Qt::ClickFocus);
}

std::string TControl::GetAccessibleName() const
{
    return FromQString(Widget()->accessibleName());
}

void TControl::SetAccessibleName(const std::string& value)
{
    Widget()->setAccessibleName(ToQString(value));
}

void TControl::SetHint(const std::string& value)
{
    // The text is kept even while hints are off, so that SetShowHint can put it up later.
    FHint = value;
    const QString tip = FShowHint ? ToQString(value) : QString();
    Widget()->setToolTip(tip);
    // A hint on show for this control follows it at once.
    if (QToolTip::isVisible() && Widget()->underMouse())
    {
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), tip, Widget());
    }
}

void TControl::SetShowHint(bool value)
{
    FShowHint = value;
    // An explicit choice ends following the parent's setting.
    FParentShowHint = false;
    Widget()->setToolTip(value ? ToQString(FHint) : QString());
}

void TControl::CreateWnd()
{
    // A control that already has its window is skipped along with its children. Those added later
    // get theirs in SetParent.
    if (FHandleAllocated)
        return;
    FHandleAllocated = true;
    for (TControl* child : FControls)
        child->CreateWnd();
}

void TControl::DestroyWindow()
{
    FHandleAllocated = false;
}

void TControl::SetupShow()
{
    // Overrides should call this, as TComboBox does, or the controls inside them are not set up.
    for (TControl* child : FControls)
        child->SetupShow();
}

void TControl::SetFocus()
{
    TMessage query;
    // A handler for this message can pass the focus on by putting the address of another TControl
    // into Result. Naming the control itself is taken as no redirection, which keeps the call from
    // repeating endlessly.
    query.Msg = WM_FOCUSTARGET;
    Dispatch(query);
    auto* target = reinterpret_cast<TControl*>(query.Result);
    if (target && target != this)
    {
        target->SetFocus();
        return;
    }
    TForm* form = ParentForm();
    // A form is left out of this check when it is the one being focused, since it cannot be its
    // own active control.
    if (form && form != this && !form->Showing())
    {
        // The focus set before a show is the one the user sees.
        form->SetActiveControl(this);
        return;
    }
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const
{
    // The focus within its window, also while another program's window is the active one.
    const QWidget* widget = Widget();
    // hasFocus is false while the window is inactive, but focusWidget still remembers the control.
    // It can also name a hidden one, hence the test for visibility.
    return widget->hasFocus() || (widget->window()->focusWidget() == widget && widget->isVisible());
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::BringToFront()
{
    Widget()->raise();
}

void TControl::SetZOrder(TZOrder value)
{
    FZOrder = value;
    if (value == TZOrder::Top)
        Widget()->raise();
    else if (value == TZOrder::Bottom)
        Widget()->lower();
}

void TControl::Invalidate()
{
    Widget()->update();
}

void TControl::Update()
{
    // repaint paints at once, while the update() in Invalidate waits for the event loop and may
    // merge several requests.
    Widget()->repaint();
}

bool TControl::GetMouseCapture() const
{
    return QWidget::mouseGrabber() == Widget();
}

void TControl::SetMouseCapture(bool value)
{
    if (value)
        Widget()->grabMouse();
    else if (GetMouseCapture())
        Widget()->releaseMouse();
}

void TControl::PostMsg(std::uint32_t msg, std::uint32_t param1, std::uint32_t param2)
{
    TMessage message;
    message.Msg = msg;
    message.Param1 = param1;
    message.Param2 = param2;
    PostControlMessage(Widget(), message);
}

void TControl::Dispatch(TMessage& message)
{
    // Handlers get the message by reference, so a Result they set is there for the caller after
    // Dispatch returns; SetFocus relies on this. With no handler for the number, DefaultHandler
    // leaves the message unchanged.
    auto it = FMessageHandlers.find(message.Msg);
    if (it != FMessageHandlers.end())
        it->second(message);
    else
        DefaultHandler(message);
}

void TControl::DefaultHandler(TMessage&) {}

bool TControl::DeliverMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The flag is cleared first and set by TControl::MouseDown, so the result tells whether the
    // call got as far as the base handling. An override that does not call the base gives false.
    // The other mouse Deliver methods work the same way.
    FDefaultHandlingRan = false;
    MouseDown(button, shift, x, y);
    return FDefaultHandlingRan;
}

bool TControl::DeliverMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    FDefaultHandlingRan = false;
    MouseUp(button, shift, x, y);
    return FDefaultHandlingRan;
}

bool TControl::DeliverMouseMove(TShiftState shift, int x, int y)
{
    FDefaultHandlingRan = false;
    MouseMove(shift, x, y);
    return FDefaultHandlingRan;
}

bool TControl::DeliverMouseDblClick(TMouseButton button, TShiftState shift, int x, int y)
{
    FDefaultHandlingRan = false;
    MouseDblClick(button, shift, x, y);
    return FDefaultHandlingRan;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Set before the event and whether or not a handler is assigned: it records that the default
    // handling was reached, not that someone listened.
    FDefaultHandlingRan = true;
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FDefaultHandlingRan = true;
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    FDefaultHandlingRan = true;
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseDblClick(TMouseButton, TShiftState, int, int)
{
    FDefaultHandlingRan = true;
    if (OnDblClick)
        OnDblClick(this);
}

#include "ClassRegistry.h"

const TClassInfo& TControl::ClassInfo()
{
    // Built on the first call and continuing the component's own class information. Derived
    // controls name this function as their base and so add to these properties.
    static const TClassInfo info =
        TClassInfo::Describe<TControl>("TControl", &ComponentClassInfo())
            .Property("Left", &TControl::GetLeft, &TControl::SetLeft)
            .Property("Bottom", &TControl::GetBottom, &TControl::SetBottom)
            .Property("Width", &TControl::GetWidth, &TControl::SetWidth)
            .Property("Height", &TControl::GetHeight, &TControl::SetHeight)
            .EnumProperty("Align", &TControl::GetAlign, &TControl::SetAlign,
                          {{"alNone", TAlign::None},
                           {"alTop", TAlign::Top},
                           {"alBottom", TAlign::Bottom},
                           {"alLeft", TAlign::Left},
                           {"alRight", TAlign::Right},
                           {"alClient", TAlign::Client}})
            .Property("Visible", &TControl::GetVisible, &TControl::SetVisible)
            .Property("Enabled", &TControl::GetEnabled, &TControl::SetEnabled)
            .Property("Color", &TControl::GetColor, &TControl::SetColor)
            .Property("PenColor", &TControl::GetPenColor, &TControl::SetPenColor)
            .Property("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor)
            .CustomProperty(
                "Font",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    PFont font;
                    FromResource(v, font);
                    // If the font is still null after reading, SetFont turns on following the
                    // parent.
                    static_cast<TControl*>(c)->SetFont(font);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    auto* control = static_cast<TControl*>(c);
                    // A font taken from the parent is not written out; storing it would fix the
                    // control to that font when read back.
                    if (control->GetParentFont() || !control->GetFont())
                        return std::nullopt;
                    return ToResource(control->GetFont());
                })
            .Property("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont)
            .Property("Cursor", &TControl::GetCursor, &TControl::SetCursor)
            .Property("TabOrder", &TControl::GetTabOrder, &TControl::SetTabOrder)
            .Property("TabStop", &TControl::GetTabStop, &TControl::SetTabStop)
            .Property("Hint", &TControl::GetHint, &TControl::SetHint)
            .Property("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint)
            .Property("ParentShowHint", &TControl::GetParentShowHint,
                      &TControl::SetParentShowHint)
            .Event("OnClick", &TControl::OnClick)
            .Event("OnDblClick", &TControl::OnDblClick)
            .Event("OnEnter", &TControl::OnEnter)
            .Event("OnExit", &TControl::OnExit)
            .Event("OnResize", &TControl::OnResize)
            .Event("OnFontChange", &TControl::OnFontChange)
            .Event("OnMouseDown", &TControl::OnMouseDown)
            .Event("OnMouseUp", &TControl::OnMouseUp)
            .Event("OnMouseMove", &TControl::OnMouseMove);
    return info;
}
