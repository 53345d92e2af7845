/*
 * Prepares the editor's start in two steps that each run once per process: one registers the form
 * resources and lists the forms to create, the other calls the units' initialization functions.
 * Those of the dialogs register the classes their form resources name, so they have to run before
 * such a form is loaded.
 */
#include "EditorStartup.h"

#include "AutoSaveFormUnit.h"
#include "ColorWheel.h"
#include "ColorsFormUnit.h"
#include "CustomFontDialog.h"
#include "CustomHeaderControl.h"
#include "CustomMemo.h"
#include "MultiColumnListBox.h"
#include "coolbar2.h"
#include "FindFormUnit.h"
#include "KIPDialogs.h"
#include "KIPFormUtility.h"
#include "KIPMessageForm.h"
#include "LargeFileWarningFormUnit.h"
#include "MainFormUnit.h"
#include "ProductInformationFormUnit.h"
#include "QEPrintDialogUnit.h"
#include "ReplaceFormUnit.h"
#include "RunProgramUnit.h"
#include "SaveQueryFormUnit.h"
#include "SystemIconUnit.h"
#include "TApplication.h"
#include "WebBrowserUnit.h"

// Declared here by hand, so the signature must stay in step with the definition.
void RegisterEditorFormResources();

void RegisterEditorForms()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a nested call returns at once; a run cut short by an
    // exception is not repeated either.
    done = true;
    RegisterEditorFormResources();
    // The order of creation: the main window first (it is named here), then the others as
    // listed.
    AutoCreateForm(ReplaceForm, "ReplaceForm");
    AutoCreateForm(MainForm, "MainForm", true);
    AutoCreateForm(LargeFileWarningForm, "LargeFileWarningForm");
    AutoCreateForm(SaveQueryForm, "SaveQueryForm");
    AutoCreateForm(QEPrintDialog, "QEPrintDialog");
    // AutosaveForm and ColorsForm start out as nullptr, so code that uses them has to wait until
    // the forms are created.
    AutoCreateForm(AutosaveForm, "AutosaveForm");
    AutoCreateForm(ColorsForm, "ColorsForm");
    AutoCreateForm(FindForm, "FindForm");
    AutoCreateForm(ProductInformationForm, "ProductInformationForm");
}

void InitializeEditorUnits()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SystemIconUnitInitialization();
    CustomMemoInitialization();
    ColorWheelInitialization();
    KIPMessageFormInitialization();
    KIPDialogsInitialization();
    KIPFormUtilityInitialization();
    CustomFontDialogInitialization();
    ReplaceFormUnitInitialization();
    LargeFileWarningFormUnitInitialization();
    SaveQueryFormUnitInitialization();
    QEPrintDialogUnitInitialization();
    AutoSaveFormUnitInitialization();
    ColorsFormUnitInitialization();
    FindFormUnitInitialization();
    RunProgramUnitInitialization();
    WebBrowserUnitInitialization();
    ProductInformationFormUnitInitialization();
    CustomHeaderControlInitialization();
    MultiColumnListBoxInitialization();
    coolbar2Initialization();
    // The main window's unit comes last, after the controls and dialogs above are set up.
    MainFormUnitInitialization();
}
