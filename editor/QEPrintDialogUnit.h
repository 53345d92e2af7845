#pragma once
// The print dialog shown before a job: the printer, the printer's own settings, the whole
// text or the selection, and the header line. The printer picked becomes the printer
// object's current one at once, also when the dialog is then cancelled.

#include "TForm.h"

#include <string>

class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TLanguageFile;
class TRadioButton;

class TQEPrintDialog : public TForm
{
  public:
    explicit TQEPrintDialog(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    TLabel* PrinterLabel = nullptr;
    TComboBox* PrinterComboBox = nullptr;
    TButton* SetupPrinterButton = nullptr;
    TRadioButton* AllRadioButton = nullptr;
    TRadioButton* SelectionRadioButton = nullptr;
    TCheckBox* HeaderCheckBox = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* HelpButton = nullptr;

    // Title and start of the error box of the Setup button, translatable.
    std::string PrinterSetupTitle;
    std::string PrinterSetupError;

    void QEPrintDialogOnCreate(TObject* Sender);
    void QEPrintDialogOnSetupShow(TObject* Sender);
    void PrintDialogOnShow(TObject* Sender);
    void PrinterComboBoxOnItemSelect(TObject* Sender, int Index);
    void SetupPrinterButtonOnClick(TObject* Sender);
    void AllRadioButtonOnClick(TObject* Sender);
    void SelectionRadioButtonOnClick(TObject* Sender);

    void OnLanguageEvent(TLanguageFile* Language, bool Apply);
};

extern TQEPrintDialog* QEPrintDialog;

// Registers the classes the form resource names.
void QEPrintDialogUnitInitialization();
