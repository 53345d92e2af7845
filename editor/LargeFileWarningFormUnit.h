#pragma once
// The warning before a file of more than 1,000,000 bytes is loaded: OK (mrOK) or Cancel
// (mrCancel, also when closed from the frame), and whether to warn again.

#include "TForm.h"

class TButton;
class TCheckBox;
class TLabel;
class TLanguageFile;

class TLargeFileWarningForm : public TForm
{
public:
    explicit TLargeFileWarningForm(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* HelpButton = nullptr;
    TLabel* WarningLabel = nullptr;
    TCheckBox* NotAgainCheckBox = nullptr;

    void LargeFileWarningFormOnCreate(TObject* Sender);
    void LargeFileWarningFormOnSetupShow(TObject* Sender);

private:
    void OnLanguageEvent(TLanguageFile* Language, bool Apply);
};

extern TLargeFileWarningForm* LargeFileWarningForm;

// Registers the classes the form resource names.
void LargeFileWarningFormUnitInitialization();
