/*
 * Wraps a QMenu as a component and opens it at a point given in coordinates that run upwards from
 * the lower-left corner. Popup and PopupAt both convert to Qt's downward coordinates and meet in
 * PopupGlobal. PopupAt also records the control, and Notification forgets it when that control
 * goes away.
 */
#include "TPopupMenu.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"
#include "TControl.h"
#include "TScreen.h"

#include <QMenu>

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner, new QMenu())
{
    auto* menu = static_cast<QMenu*>(Container());
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [this]
                     {
                         // Looked up on each opening, so a handler may be set or removed at any
                         // time after construction.
                         if (!OnPopup)
                             return;
                         if (Application)
                             Application->SafeCall([this] { OnPopup(this); });
                         else
                             OnPopup(this);
                     });
}

TPopupMenu::~TPopupMenu()
{
    if (TComponent* owner = GetOwner())
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (auto* control = dynamic_cast<TControl*>(owner->Components(i)))
                if (control->GetPopupMenu() == this)
                    control->SetPopupMenu(nullptr);
}

void TPopupMenu::Popup(int x, int y)
{
    const int screenHeight = Screen ? Screen->GetHeight() : 0;
    // On a screen 1080 high, y = 0 becomes row 1079 and y = 1079 becomes row 0.
    PopupGlobal(x, screenHeight - 1 - y);
}

void TPopupMenu::PopupGlobal(int x, int y)
{
    auto* menu = static_cast<QMenu*>(Container());
    // An empty menu does not open, so OnPopup does not run for it either.
    if (!menu || Items()->Count() == 0)
        return;
    menu->popup(QPoint(x, y));
}

void TPopupMenu::SetPopupComponent(TControl* control)
{
    // The old registration goes first: when the same control is set again, the reverse order would
    // drop the new one.
    if (FPopupComponent)
        RemoveFreeNotification(FPopupComponent);
    FPopupComponent = control;
    if (control)
        FreeNotification(control);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TMenu::Notification(AComponent, Operation);
    if (Operation == TOperation::Remove && AComponent == FPopupComponent)
        FPopupComponent = nullptr;
}

void PopupAt(TControl* control, int x, int y)
{
    if (!control || !control->GetPopupMenu() || !control->Widget())
        return;
    TPopupMenu* menu = control->GetPopupMenu();
    // Set before the menu opens, so that an OnPopup handler can already ask for the control.
    menu->SetPopupComponent(control);
    QWidget* widget = control->Widget();
    const QPoint global = widget->mapToGlobal(QPoint(x, control->GetHeight() - 1 - y));
    menu->PopupGlobal(global.x(), global.y());
}

const TClassInfo& TPopupMenu::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TPopupMenu>("TPopupMenu", &TMenu::ClassInfo())
            .Event("OnPopup", &TPopupMenu::OnPopup);
    return info;
}
