/*
 * Lets the user pick and set up a printer and choose between printing everything or the selection.
 * The object returned by Printer() is the shared state: each show reads the printer list and
 * current index from it, and picking an entry writes the index back at once, without waiting for
 * OK. The radio buttons clear each other through their click handlers. A language event supplies
 * the texts for the setup error box.
 */
#include "QEPrintDialogUnit.h"

#include "ClassRegistry.h"
#include "KIPDialogs.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TLabel.h"
#include "TPrinter.h"
#include "TRadioButton.h"

#include <string>
#include <vector>

TQEPrintDialog* QEPrintDialog = nullptr;

TQEPrintDialog::TQEPrintDialog(TComponent* AOwner) : TForm(AOwner)
{
    PublishField("PrinterLabel", PrinterLabel);
    PublishField("PrinterComboBox", PrinterComboBox);
    PublishField("SetupPrinterButton", SetupPrinterButton);
    PublishField("AllRadioButton", AllRadioButton);
    PublishField("SelectionRadioButton", SelectionRadioButton);
    PublishField("HeaderCheckBox", HeaderCheckBox);
    PublishField("OKButton", OKButton);
    PublishField("CancelButton", CancelButton);
    PublishField("HelpButton", HelpButton);
    PublishMethod("QEPrintDialogOnCreate", &TQEPrintDialog::QEPrintDialogOnCreate);
    PublishMethod("QEPrintDialogOnSetupShow", &TQEPrintDialog::QEPrintDialogOnSetupShow);
    PublishMethod("PrintDialogOnShow", &TQEPrintDialog::PrintDialogOnShow);
    PublishMethod("PrinterComboBoxOnItemSelect", &TQEPrintDialog::PrinterComboBoxOnItemSelect);
    PublishMethod("SetupPrinterButtonOnClick", &TQEPrintDialog::SetupPrinterButtonOnClick);
    PublishMethod("AllRadioButtonOnClick", &TQEPrintDialog::AllRadioButtonOnClick);
    PublishMethod("SelectionRadioButtonOnClick", &TQEPrintDialog::SelectionRadioButtonOnClick);
    // The built-in texts hold until a language says otherwise.
    PrinterSetupTitle = "Setup Printer";
    // The closing colon and space belong to the text, because the exception's message is appended
    // directly to it.
    PrinterSetupError = "Error displaying printer options: ";
}

void TQEPrintDialog::QEPrintDialogOnCreate(TObject*)
{
    RegisterLanguageEvent(this, &TQEPrintDialog::OnLanguageEvent);
}

void TQEPrintDialog::QEPrintDialogOnSetupShow(TObject*)
{
    ScaleFormToFont(this, 11, 16);
}

void TQEPrintDialog::PrintDialogOnShow(TObject*)
{
    OKButton->SetDefault(true);
    // The printers may have changed since the dialog was last open.
    const std::vector<std::string> names = Printer()->Printers();
    TStrings& items = PrinterComboBox->Items();
    PrinterComboBox->BeginUpdate();
    // Without this, every show would append the names again: three printers would be listed as six
    // the second time.
    items.Clear();
    for (const std::string& name : names)
        items.Add(name);
    PrinterComboBox->EndUpdate();
    // Set after the refill, since the index refers to the new entries. Names are added in the
    // order of Printers(), so entry 2 of the box stands for printer 2; sorting the box would break
    // that match.
    PrinterComboBox->SetItemIndex(Printer()->GetPrinterIndex());
}

void TQEPrintDialog::PrinterComboBoxOnItemSelect(TObject*, int)
{
    // The box's index serves unchanged as the printer's index, which relies on the order
    // PrintDialogOnShow filled in.
    Printer()->SetPrinterIndex(PrinterComboBox->GetItemIndex());
}

void TQEPrintDialog::SetupPrinterButtonOnClick(TObject*)
{
    try
    {
        Printer()->ShowJobProperties();
    }
    catch (const Exception& error)
    {
        // A failed setup ends in a message, and the dialog stays usable for another choice.
        ShowErrorMessage(PrinterSetupTitle, PrinterSetupError + error.Message());
    }
}

void TQEPrintDialog::AllRadioButtonOnClick(TObject*)
{
    // Clears the counterpart explicitly, so that choosing one range drops the other;
    // SelectionRadioButtonOnClick does the reverse.
    SelectionRadioButton->SetChecked(false);
}

void TQEPrintDialog::SelectionRadioButtonOnClick(TObject*)
{
    AllRadioButton->SetChecked(false);
}

void TQEPrintDialog::OnLanguageEvent(TLanguageFile* Language, bool Apply)
{
    Language->TranslateComponent(this, Apply);
    // The default texts here repeat those of the constructor, so a change of wording has to be
    // made in both places.
    Language->LoadString(Apply, PrinterSetupTitle, "PrinterSetupTitle", "Setup Printer");
    Language->LoadString(Apply, PrinterSetupError, "PrinterSetupError",
                         "Error displaying printer options: ");
}

const TClassInfo& TQEPrintDialog::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TQEPrintDialog>("TQEPrintDialog", &TForm::ClassInfo());
    return info;
}

void QEPrintDialogUnitInitialization()
{
    RegisterClasses({&TQEPrintDialog::ClassInfo(), &TComboBox::ClassInfo(), &TLabel::ClassInfo(),
                     &TButton::ClassInfo(), &TCheckBox::ClassInfo(), &TRadioButton::ClassInfo()});
}
