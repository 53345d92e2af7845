#include "MainFormUnit.h"

#include "ClassRegistry.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {}

const TClassInfo& TMainForm::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TMainForm>("TMainForm", &TForm::ClassInfo());
    return info;
}

void MainFormUnitInitialization()
{
    RegisterClasses({&TMainForm::ClassInfo()});
}
