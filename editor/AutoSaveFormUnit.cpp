/*
 * Lets the user choose between no automatic save, one by minutes and one by number of changes.
 * AutosaveType, Minutes and Changes hold the state: the show handler copies them into the
 * controls, a click on a radio button changes the type at once, and the numbers come back from the
 * edits only on OK. The form closes with OK only when the number that belongs to the chosen type
 * is in range.
 */
#include "AutoSaveFormUnit.h"

#include "ClassRegistry.h"
#include "KIPDialogs.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "SysUtils.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"

TAutosaveForm* AutosaveForm = nullptr;

namespace
{
// The types as the main window numbers them.
constexpr std::int32_t NoAutosave = 0;
constexpr std::int32_t TimedAutosave = 1;
constexpr std::int32_t ChangesAutosave = 2;
} // namespace

TAutosaveForm::TAutosaveForm(TComponent* AOwner) : TForm(AOwner)
{
    // These strings tie the form resource to the members, so a renamed control or handler has to
    // change in both places.
    PublishField("OKButton", OKButton);
    PublishField("CancelButton", CancelButton);
    PublishField("HelpButton", HelpButton);
    PublishField("NoAutoSaveRadioButton", NoAutoSaveRadioButton);
    PublishField("TimedAutosaveRadioButton", TimedAutosaveRadioButton);
    PublishField("MinutesEdit", MinutesEdit);
    PublishField("MinutesLabel", MinutesLabel);
    PublishField("ChangesAutosaveRadioButton", ChangesAutosaveRadioButton);
    PublishField("ChangesEdit", ChangesEdit);
    PublishField("ChangesLabel", ChangesLabel);
    PublishField("RequireManualSaveCheckBox", RequireManualSaveCheckBox);
    PublishMethod("AutosaveFormOnCreate", &TAutosaveForm::AutosaveFormOnCreate);
    PublishMethod("AutosaveFormOnSetupShow", &TAutosaveForm::AutosaveFormOnSetupShow);
    PublishMethod("AutosaveFormOnShow", &TAutosaveForm::AutosaveFormOnShow);
    PublishMethod("NoAutoSaveRadioButtonOnClick", &TAutosaveForm::NoAutoSaveRadioButtonOnClick);
    PublishMethod("TimedAutosaveRadioButtonOnClick",
                  &TAutosaveForm::TimedAutosaveRadioButtonOnClick);
    PublishMethod("ChangesAutosaveRadioButtonOnClick",
                  &TAutosaveForm::ChangesAutosaveRadioButtonOnClick);
    PublishMethod("OKButtonOnClick", &TAutosaveForm::OKButtonOnClick);
    // The built-in texts hold until a language says otherwise.
    ErrorTitle = "Error";
    // The ranges named here repeat the limits tested in OKButtonOnClick, and OnLanguageEvent holds
    // the same default texts again; a new limit has to reach all three.
    MinutesError = "Number of minutes must be 1 to 600";
    NumberChangesError = "Number of changes must be 10 to 1000";
}

void TAutosaveForm::AutosaveFormOnCreate(TObject*)
{
    RegisterLanguageEvent(this, &TAutosaveForm::OnLanguageEvent);
}

void TAutosaveForm::AutosaveFormOnSetupShow(TObject*)
{
    ScaleFormToFont(this, 11, 16);
}

void TAutosaveForm::AutosaveFormOnShow(TObject*)
{
    OKButton->SetDefault(true);
    ShowAutosaveType();
    MinutesEdit->SetText(IntToStr(Minutes));
    ChangesEdit->SetText(IntToStr(Changes));
}

void TAutosaveForm::NoAutoSaveRadioButtonOnClick(TObject*)
{
    AutosaveType = NoAutosave;
    ShowAutosaveType();
}

void TAutosaveForm::TimedAutosaveRadioButtonOnClick(TObject*)
{
    AutosaveType = TimedAutosave;
    ShowAutosaveType();
}

void TAutosaveForm::ChangesAutosaveRadioButtonOnClick(TObject*)
{
    AutosaveType = ChangesAutosave;
    ShowAutosaveType();
}

void TAutosaveForm::ShowAutosaveType()
{
    // Each button is set from the one value: type 1 gives off, on, off. A type outside 0 to 2
    // leaves all three off.
    NoAutoSaveRadioButton->SetChecked(AutosaveType == NoAutosave);
    TimedAutosaveRadioButton->SetChecked(AutosaveType == TimedAutosave);
    ChangesAutosaveRadioButton->SetChecked(AutosaveType == ChangesAutosave);
}

void TAutosaveForm::OKButtonOnClick(TObject*)
{
    // Both texts are converted before the type is looked at, so a text that is no number stops the
    // OK even when its edit belongs to a type not chosen.
    Minutes = StrToInt(MinutesEdit->GetText());
    Changes = StrToInt(ChangesEdit->GetText());
    // The limits are inclusive and bind only the chosen type: 600 minutes pass and 601 do not, but
    // 601 goes through when the type is ChangesAutosave and Changes is 10.
    if (AutosaveType == TimedAutosave && (Minutes < 1 || Minutes > 600))
    {
        ShowErrorMessage(ErrorTitle, MinutesError);
        return;
    }
    if (AutosaveType == ChangesAutosave && (Changes < 10 || Changes > 1000))
    {
        ShowErrorMessage(ErrorTitle, NumberChangesError);
        return;
    }
    SetModalResult(mrOK);
}

void TAutosaveForm::OnLanguageEvent(TLanguageFile* Language, bool Apply)
{
    Language->TranslateComponent(this, Apply);
    Language->LoadString(Apply, ErrorTitle, "ErrorTitle", "Error");
    Language->LoadString(Apply, MinutesError, "MinutesError", "Number of minutes must be 1 to 600");
    Language->LoadString(Apply, NumberChangesError, "NumberChangesError",
                         "Number of changes must be 10 to 1000");
}

const TClassInfo& TAutosaveForm::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TAutosaveForm>("TAutosaveForm", &TForm::ClassInfo());
    return info;
}

void AutoSaveFormUnitInitialization()
{
    RegisterClasses({&TAutosaveForm::ClassInfo(), &TButton::ClassInfo(), &TRadioButton::ClassInfo(),
                     &TLabel::ClassInfo(), &TCheckBox::ClassInfo(), &TEdit::ClassInfo()});
}
