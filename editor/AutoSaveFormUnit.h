#pragma once
// The automatic-save settings: none, every so many minutes after the first change, or after
// so many changes; and whether an untitled document waits for a manual save. The main
// window fills AutosaveType, Minutes and Changes before showing it and reads them back
// after OK.

#include "TForm.h"

#include <cstdint>
#include <string>

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TLanguageFile;
class TRadioButton;

class TAutosaveForm : public TForm
{
  public:
    explicit TAutosaveForm(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* HelpButton = nullptr;
    TRadioButton* NoAutoSaveRadioButton = nullptr;
    TRadioButton* TimedAutosaveRadioButton = nullptr;
    TEdit* MinutesEdit = nullptr;
    TLabel* MinutesLabel = nullptr;
    TRadioButton* ChangesAutosaveRadioButton = nullptr;
    TEdit* ChangesEdit = nullptr;
    TLabel* ChangesLabel = nullptr;
    TCheckBox* RequireManualSaveCheckBox = nullptr;

    // Title and texts of the range error boxes, translatable.
    std::string ErrorTitle;
    std::string MinutesError;
    std::string NumberChangesError;
    // The settings being edited.
    std::int32_t AutosaveType = 0;
    std::int32_t Minutes = 0;
    std::int32_t Changes = 0;

    void AutosaveFormOnCreate(TObject* Sender);
    void AutosaveFormOnSetupShow(TObject* Sender);
    void AutosaveFormOnShow(TObject* Sender);
    void NoAutoSaveRadioButtonOnClick(TObject* Sender);
    void TimedAutosaveRadioButtonOnClick(TObject* Sender);
    void ChangesAutosaveRadioButtonOnClick(TObject* Sender);
    // Closes with OK when the numbers are in range for the chosen type; a text that is no
    // number raises the conversion error and the dialog stays open.
    void OKButtonOnClick(TObject* Sender);

  private:
    void OnLanguageEvent(TLanguageFile* Language, bool Apply);
    // Ticks exactly the radio button of AutosaveType.
    void ShowAutosaveType();
};

extern TAutosaveForm* AutosaveForm;

// Registers the classes the form resource names.
void AutoSaveFormUnitInitialization();
