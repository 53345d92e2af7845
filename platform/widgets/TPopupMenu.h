#pragma once
// A popup menu, shown at a point or, for a control whose PopupMenu it is, on the right
// mouse button or the keyboard's menu key over that control.

#include "TMenuItem.h"

class TControl;

class TPopupMenu : public TMenu
{
public:
    explicit TPopupMenu(TComponent* AOwner);
    // Controls of the same owner that show this menu stop doing so.
    ~TPopupMenu() override;
    static const class TClassInfo& ClassInfo();

    // Opens the menu with its top-left corner at the screen point (x, y), measured from the
    // screen's lower-left corner. Returns at once; the chosen item runs afterwards.
    void Popup(int x, int y);
    // The control the menu was last opened for, or nullptr.
    TControl* GetPopupComponent() const { return FPopupComponent; }

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Right before the menu opens.
    TNotifyEvent OnPopup;

private:
    friend void PopupAt(TControl* control, int x, int y);
    void PopupGlobal(int x, int y);
    void SetPopupComponent(TControl* control);

    TControl* FPopupComponent = nullptr;
};

// For the platform's event handling: opens the popup menu of the control (if it has one)
// at (x, y) in the control's own coordinates, from its lower-left corner.
void PopupAt(TControl* control, int x, int y);
