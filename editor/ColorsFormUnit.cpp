// The colours dialog.

#include "ColorsFormUnit.h"

#include "ClassRegistry.h"
#include "ColorWheel.h"
#include "KIPLanguageUnit.h"
#include "TButton.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TRadioButton.h"
#include "TStringList.h"

TColorsForm* ColorsForm = nullptr;

TColorsForm::TColorsForm(TComponent* AOwner) : TForm(AOwner)
{
    PublishField("ColorWheel", ColorWheel);
    PublishField("ValueBar", ValueBar);
    PublishField("TextRadioButton", TextRadioButton);
    PublishField("BackgroundRadioButton", BackgroundRadioButton);
    PublishField("SampleLabel", SampleLabel);
    PublishField("SampleMemo", SampleMemo);
    PublishField("OKButton", OKButton);
    PublishField("CancelButton", CancelButton);
    PublishField("HelpButton", HelpButton);

    PublishMethod("ColorsFormOnCreate", &TColorsForm::ColorsFormOnCreate);
    PublishMethod("ColorsFormOnSetupShow", &TColorsForm::ColorsFormOnSetupShow);
    PublishMethod("ColorsFormOnShow", &TColorsForm::ColorsFormOnShow);
    PublishMethod("TextRadioButtonOnClick", &TColorsForm::TextRadioButtonOnClick);
    PublishMethod("BackgroundRadioButtonOnClick", &TColorsForm::BackgroundRadioButtonOnClick);
    PublishMethod("ValueBarOnChange", &TColorsForm::ValueBarOnChange);
}

TColorsForm::~TColorsForm()
{
    // The global is cleared only when it points to this form, so destroying a second instance does
    // not lose the first.
    if (ColorsForm == this)
        ColorsForm = nullptr;
}

const TClassInfo& TColorsForm::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TColorsForm>("TColorsForm", &TForm::ClassInfo());
    return info;
}

void TColorsForm::ColorsFormOnCreate(TObject*)
{
    RegisterLanguageEvent(this, &TColorsForm::OnLanguageEvent);
}

// Unlike the other dialogs this one keeps its designed size: the wheel's pixels are not
// scaled with the font.
void TColorsForm::ColorsFormOnSetupShow(TObject*) {}

void TColorsForm::ColorsFormOnShow(TObject*)
{
    OKButton->SetDefault(true);
    Updating = false;
    // The constructor sets no built-in sample text, so the memo shows what OnLanguageEvent has
    // loaded by now.
    SampleMemo->GetLines()->SetText(ExampleText);
    ShowCurrentColor();
}

void TColorsForm::TextRadioButtonOnClick(TObject*)
{
    ShowCurrentColor();
}

void TColorsForm::BackgroundRadioButtonOnClick(TObject*)
{
    ShowCurrentColor();
}

// Takes the picked colour from the bar, not from the wheel, and stores it under the ticked radio
// button. Changes that arrive while ShowCurrentColor loads the wheel are dropped, since the colour
// then comes from the fields already.
void TColorsForm::ValueBarOnChange(TObject*)
{
    if (Updating)
        return;
    // The same test as in ShowCurrentColor, so a pick goes back to the colour that was loaded;
    // whenever the text button is not ticked, that is the background.
    if (TextRadioButton->GetChecked())
        TextColor = ValueBar->GetSelectedColor();
    else
        BackgroundColor = ValueBar->GetSelectedColor();
    UpdateSample();
}

void TColorsForm::ShowCurrentColor()
{
    // The flag covers only change events raised inside SetSelectedColor. As ValueBarOnChange then
    // returns before its own UpdateSample, the sample is refreshed here afterwards.
    Updating = true;
    ColorWheel->SetSelectedColor(TextRadioButton->GetChecked() ? TextColor : BackgroundColor);
    Updating = false;
    UpdateSample();
}

void TColorsForm::UpdateSample()
{
    SampleMemo->SetColor(BackgroundColor);
    SampleMemo->SetPenColor(TextColor);
}

// A newly loaded ExampleText reaches the memo at the next show, because only ColorsFormOnShow
// copies it there.
void TColorsForm::OnLanguageEvent(TLanguageFile* Language, bool Apply)
{
    Language->TranslateComponent(this, Apply);
    Language->LoadString(Apply, ExampleText, "ExampleText", "This is an example");
}

void ColorsFormUnitInitialization()
{
    RegisterClasses({&TColorsForm::ClassInfo(), &TColorWheel::ClassInfo(),
                     &TValueBar::ClassInfo(), &TButton::ClassInfo(), &TRadioButton::ClassInfo(),
                     &TMemo::ClassInfo(), &TLabel::ClassInfo()});
}
