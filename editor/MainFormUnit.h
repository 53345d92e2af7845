#pragma once
// The main window.

#include "TForm.h"

class TMainForm : public TForm
{
public:
    explicit TMainForm(TComponent* AOwner);
    static const TClassInfo& ClassInfo();
};

extern TMainForm* MainForm;

// Registers the classes the main window's form resource names.
void MainFormUnitInitialization();
