#pragma once
// The colours dialog: the text and background colours of the editing control, picked on a
// hue and saturation wheel with a brightness bar, with a sample of both. The main window
// fills TextColor and BackgroundColor (RGB) before the show and reads them back after OK.

#include "TForm.h"

#include <string>

class TButton;
class TColorWheel;
class TLabel;
class TLanguageFile;
class TMemo;
class TRadioButton;
class TValueBar;

class TColorsForm : public TForm
{
public:
    explicit TColorsForm(TComponent* AOwner);
    ~TColorsForm() override;
    static const TClassInfo& ClassInfo();

    // Components of the form resource.
    TColorWheel* ColorWheel = nullptr;
    TValueBar* ValueBar = nullptr;
    TRadioButton* TextRadioButton = nullptr;
    TRadioButton* BackgroundRadioButton = nullptr;
    TLabel* SampleLabel = nullptr;
    TMemo* SampleMemo = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* HelpButton = nullptr;

    // Set while the dialog itself loads a colour into the wheel, so that the change events
    // that follow are not taken as the user's picks.
    bool Updating = false;
    // The sample text ("ColorsForm.ExampleText").
    std::string ExampleText;
    TColor TextColor = 0;
    TColor BackgroundColor = 0;

    void ColorsFormOnCreate(TObject* Sender);
    void ColorsFormOnSetupShow(TObject* Sender);
    void ColorsFormOnShow(TObject* Sender);
    void TextRadioButtonOnClick(TObject* Sender);
    void BackgroundRadioButtonOnClick(TObject* Sender);
    void ValueBarOnChange(TObject* Sender);

    // Loads the colour of the ticked radio button into the wheel and the bar.
    void ShowCurrentColor();
    // Shows both colours on the sample.
    void UpdateSample();

private:
    void OnLanguageEvent(TLanguageFile* Language, bool Apply);
};

extern TColorsForm* ColorsForm;

// Registers the classes the dialog's form resource names.
void ColorsFormUnitInitialization();
