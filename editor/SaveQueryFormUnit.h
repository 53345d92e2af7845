#pragma once
// The unsaved-changes question asked before the document is replaced or the program closes:
// its modal result is mrSave, mrDiscard or mrCancel (also when closed from the frame).

#include "TForm.h"

class TButton;
class TLabel;
class TLanguageFile;
class TSystemIcon;

class TSaveQueryForm : public TForm
{
public:
    explicit TSaveQueryForm(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    TSystemIcon* Icon = nullptr;
    TLabel* MessageLabel = nullptr;
    TButton* SaveButton = nullptr;
    TButton* DiscardButton = nullptr;
    TButton* CancelButton = nullptr;

    void SaveQueryFormOnCreate(TObject* Sender);
    void SaveQueryFormOnSetupShow(TObject* Sender);
    void SaveQueryFormOnShow(TObject* Sender);

private:
    void OnLanguageEvent(TLanguageFile* Language, bool Apply);
};

extern TSaveQueryForm* SaveQueryForm;

// Registers the classes the form resource names.
void SaveQueryFormUnitInitialization();
