#pragma once
// The menu bar of a form (TForm::SetMenu, or the form resource's Menu). The items'
// shortcuts work while the form's window is the active one.

#include "TMenuItem.h"

class QMenuBar;

class TMainMenu : public TMenu
{
public:
    explicit TMainMenu(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();
};

// For the platform's forms: the menu bar a form shows for a main menu, and the main menu a
// component is (nullptr when it is none).
QMenuBar* MenuBarOf(TMainMenu* menu);
TMainMenu* MainMenuOf(TComponent* component);
