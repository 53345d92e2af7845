#pragma once
// Controls: components with a window, placed on a parent from its lower-left corner
// (left, bottom, width, height). Every control may hold child controls; whether a form
// designer or the scaler treats it as a container is the AcceptsChildren flag.

#include "TComponent.h"
#include "TFont.h"
#include "TMessage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TForm;
class TPopupMenu;
struct TControlImpl;

enum class TZOrder
{
    None,
    Top,
    Bottom
};

class TControl : public TComponent
{
public:
    explicit TControl(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();
    ~TControl() override;

    // Geometry, from the parent's lower-left corner (for a form: the screen's).
    int GetLeft() const { return FLeft; }
    int GetBottom() const { return FBottom; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetLeft(int value) { SetWindowPos(value, FBottom, FWidth, FHeight); }
    void SetBottom(int value) { SetWindowPos(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetWindowPos(FLeft, FBottom, value, FHeight); }
    void SetHeight(int value) { SetWindowPos(FLeft, FBottom, FWidth, value); }
    // Position and size in one step.
    virtual void SetWindowPos(int left, int bottom, int width, int height);
    virtual int GetClientWidth() const { return FWidth; }
    virtual int GetClientHeight() const { return FHeight; }
    virtual void SetClientWidth(int value) { SetWidth(value); }
    virtual void SetClientHeight(int value) { SetHeight(value); }
    // (0, 0, ClientWidth - 1, ClientHeight - 1).
    TRect ClientRect() const;

    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign value);

    TControl* GetParent() const { return FParent; }
    virtual void SetParent(TControl* parent);
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const;
    // The form this control lies on (itself for a form), or nullptr.
    TForm* ParentForm() const;

    bool GetVisible() const { return FVisible; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all its parents.
    bool Showing() const;

    bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);

    // Background and foreground (text) colours; system colours resolve when drawn.
    // With ParentColor set, the parent's colour.
    TColor GetColor() const;
    virtual void SetColor(TColor value);
    TColor GetPenColor() const { return FPenColor; }
    virtual void SetPenColor(TColor value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // The font; with ParentFont set the control shows its parent's font.
    PFont GetFont() const;
    virtual void SetFont(const PFont& font);
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor value);

    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    // Shown on the right button; forgotten when the menu goes.
    void SetPopupMenu(TPopupMenu* menu);
    void Notification(TComponent* AComponent, TOperation Operation) override;

    int GetTabOrder() const { return FTabOrder; }
    void SetTabOrder(int value);
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool value);

    // The name an assistive tool reads for the control.
    std::string GetAccessibleName() const;
    void SetAccessibleName(const std::string& value);

    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& value);
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value) { FParentShowHint = value; }

    bool AcceptsChildren() const { return FAcceptsChildren; }
    void SetAcceptsChildren(bool value) { FAcceptsChildren = value; }
    // A quick second press reaches the control as a double click, or, for controls that act
    // on every press, as one more press.
    bool AcceptsDoubleClicks() const { return FAcceptsDoubleClicks; }
    void SetAcceptsDoubleClicks(bool value) { FAcceptsDoubleClicks = value; }

    // Where the window stands among its siblings' windows: as placed, on top, at the bottom.
    TZOrder GetZOrder() const { return FZOrder; }
    void SetZOrder(TZOrder value);

    // The control's window exists (it lies on a form that has been set up for showing).
    bool HandleAllocated() const { return FHandleAllocated; }
    // Creates the window of this control and its children when not yet there.
    void CreateWnd();
    // Runs whenever the window goes (destruction); overrides call the inherited one.
    virtual void DestroyWindow();
    // Right before the control's form is first shown, after every window exists; also when
    // a control is put onto a form that is already shown. Overrides call the inherited one
    // first (which sets up the children).
    virtual void SetupShow();

    // Gives the control the input focus; the control may name another to take it instead
    // (its answer to WM_FOCUSTARGET).
    void SetFocus();
    bool Focused() const;
    // What a user's click does; fires OnClick.
    virtual void Click();
    void BringToFront();
    virtual void Invalidate();
    // Paints pending changes before returning.
    virtual void Update();

    bool GetMouseCapture() const;
    void SetMouseCapture(bool value);

    // A pointer shown over the control now (a size pointer while hovering over an edge, say),
    // Cursor unchanged; crDefault shows Cursor again. Read back from the window's pointer.
    void SetShownPointer(TCursor value);
    TCursor GetShownPointer() const;

    // Posts a message to this control: handled after the current event, in posting order,
    // also inside a nested modal loop.
    void PostMsg(std::uint32_t msg, std::uint32_t param1 = 0, std::uint32_t param2 = 0);
    // Handles a message at once.
    void SendMsg(TMessage& message) { Dispatch(message); }
    virtual void Dispatch(TMessage& message);

    // Binds a handler to a message number (the class's message table).
    template <class C>
    void MessageHandler(std::uint32_t msg, void (C::*method)(TMessage&))
    {
        C* self = static_cast<C*>(this);
        FMessageHandlers[msg] = [self, method](TMessage& m) { (self->*method)(m); };
    }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnResize;
    TNotifyEvent OnFontChange;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // The window behind the control; for the platform's own use.
    QWidget* Widget() const;
    // Where child controls' windows live (a form's client area).
    virtual QWidget* ClientWidget() const;

    // Resource nesting: the component a resource entry lies inside (a control's parent, a
    // menu item's menu).
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;

    // Event entry points for the platform's event filter. Each answers whether the
    // platform's default handling should still run.
    bool DeliverMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    bool DeliverMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    bool DeliverMouseMove(TShiftState shift, int x, int y);
    bool DeliverMouseDblClick(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DeliverResize();
    // The desktop's colours changed: system colours resolve anew.
    void DeliverPaletteChange();
    // Re-places every child's window after this control's client height changed.
    void PlaceChildren();
    // Puts the window where Left, Bottom, Width and Height say.
    virtual void PlaceWidget();

protected:
    // For controls that wrap a toolkit widget of their own. The control owns it.
    TControl(TComponent* AOwner, QWidget* widget);

    // Mouse and resize virtuals; the inherited ones fire the events and let the platform
    // handle the input. An override that does not call them suppresses both.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Resize();
    // Inside a mouse virtual: the event is handled here; neither the platform's default
    // handling nor the parent window sees it.
    void SetMouseHandled() { FDefaultHandlingRan = false; }
    // Messages without a handler of their own.
    virtual void DefaultHandler(TMessage& message);
    // After the font changed: the event.
    virtual void FontChanged();
    virtual void ApplyColors();
    // Records a geometry the window already has (the user moved or sized a frame).
    void SetWindowPosQuiet(int left, int bottom, int width, int height)
    {
        FLeft = left;
        FBottom = bottom;
        FWidth = width;
        FHeight = height;
    }

    std::unique_ptr<TControlImpl> FImpl;

private:
    friend struct TControlImpl;
    friend void AttachControlFilter(TControl* control, QWidget* widget);
    friend void AttachViewportFilter(TControl* control, QWidget* viewport);
    void Init(QWidget* widget);
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void ApplyFont();

    int FLeft = 0;
    int FBottom = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = TAlign::None;
    TControl* FParent = nullptr;
    std::vector<TControl*> FControls;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clDlgWindow;
    TColor FPenColor = clWindowText;
    bool FParentColor = true;
    PFont FFont;
    bool FParentFont = true;
    TCursor FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
    int FTabOrder = -1;
    bool FTabStop = false;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FAcceptsChildren = false;
    bool FAcceptsDoubleClicks = true;
    TZOrder FZOrder = TZOrder::None;
    bool FHandleAllocated = false;
    bool FDefaultHandlingRan = false;
    std::map<std::uint32_t, std::function<void(TMessage&)>> FMessageHandlers;
};
