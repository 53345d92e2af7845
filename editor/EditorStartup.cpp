#include "EditorStartup.h"

#include "CustomMemo.h"
#include "KIPDialogs.h"
#include "KIPFormUtility.h"
#include "KIPMessageForm.h"
#include "MainFormUnit.h"
#include "SystemIconUnit.h"
#include "TApplication.h"

void RegisterEditorFormResources();

void RegisterEditorForms()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterEditorFormResources();
    AutoCreateForm(MainForm, "MainForm", true);
}

void InitializeEditorUnits()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SystemIconUnitInitialization();
    CustomMemoInitialization();
    KIPMessageFormInitialization();
    KIPDialogsInitialization();
    KIPFormUtilityInitialization();
    MainFormUnitInitialization();
}
