#pragma once
// The Find dialog: modeless, created once at start-up and hidden when closed. Its Find button
// hands the search to whoever set OnFind (the main window, each time it shows the dialog).

#include "TForm.h"

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TLanguageFile;

class TFindForm : public TForm
{
public:
    explicit TFindForm(TComponent* AOwner);
    ~TFindForm() override;
    static const TClassInfo& ClassInfo();

    // Components of the form resource.
    TLabel* TextToFindLabel = nullptr;
    TEdit* TextToFindEdit = nullptr;
    TCheckBox* CaseSensitiveCheckBox = nullptr;
    TCheckBox* FromTopCheckBox = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* HelpButton = nullptr;

    // Called by the Find button, with the button as sender.
    TNotifyEvent OnFind;

    void FindFormOnCreate(TObject* Sender);
    void FindFormOnSetupShow(TObject* Sender);
    void FindFormOnShow(TObject* Sender);
    void OKButtonOnClick(TObject* Sender);
    void CancelButtonOnClick(TObject* Sender);
    void OnLanguageEvent(TLanguageFile* Language, bool Apply);
};

extern TFindForm* FindForm;

// Registers the classes the dialog's form resource names.
void FindFormUnitInitialization();
