/*
 * Creates a menu whose items sit in a Qt menu bar, and finds that bar again for a form.
 */
#include "TMainMenu.h"

#include "ClassRegistry.h"

#include <QMenuBar>

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner, new QMenuBar()) {}

QMenuBar* MenuBarOf(TMainMenu* menu)
{
    // The cast relies on the constructor having given TMenu a QMenuBar.
    return menu ? static_cast<QMenuBar*>(menu->Items()->ItemContainer()) : nullptr;
}

TMainMenu* MainMenuOf(TComponent* component)
{
    return dynamic_cast<TMainMenu*>(component);
}

const TClassInfo& TMainMenu::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TMainMenu>("TMainMenu", &TMenu::ClassInfo());
    return info;
}
