/*
 * Ties the warning dialog's components and two form events to the class by name, and describes
 * that class for registration. The creation event signs the form up for language events, and the
 * set-up event scales it to the font. No click handler is published here: the caller takes the
 * answer from ShowModal and then reads NotAgainCheckBox itself.
 */
#include "LargeFileWarningFormUnit.h"

#include "ClassRegistry.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TLabel.h"

TLargeFileWarningForm* LargeFileWarningForm = nullptr;

TLargeFileWarningForm::TLargeFileWarningForm(TComponent* AOwner) : TForm(AOwner)
{
    PublishField("OKButton", OKButton);
    PublishField("CancelButton", CancelButton);
    PublishField("HelpButton", HelpButton);
    PublishField("WarningLabel", WarningLabel);
    PublishField("NotAgainCheckBox", NotAgainCheckBox);
    PublishMethod("LargeFileWarningFormOnCreate",
                  &TLargeFileWarningForm::LargeFileWarningFormOnCreate);
    PublishMethod("LargeFileWarningFormOnSetupShow",
                  &TLargeFileWarningForm::LargeFileWarningFormOnSetupShow);
}

void TLargeFileWarningForm::LargeFileWarningFormOnCreate(TObject*)
{
    RegisterLanguageEvent(this, &TLargeFileWarningForm::OnLanguageEvent);
}

void TLargeFileWarningForm::LargeFileWarningFormOnSetupShow(TObject*)
{
    ScaleFormToFont(this, 11, 16);
}

void TLargeFileWarningForm::OnLanguageEvent(TLanguageFile* Language, bool Apply)
{
    Language->TranslateComponent(this, Apply);
}

const TClassInfo& TLargeFileWarningForm::ClassInfo()
{
    static const TClassInfo info = TClassInfo::Describe<TLargeFileWarningForm>(
        "TLargeFileWarningForm", &TForm::ClassInfo());
    return info;
}

void LargeFileWarningFormUnitInitialization()
{
    // The list covers the form and the class of every published component; a new kind of component
    // on the form needs its class added here.
    RegisterClasses({&TLargeFileWarningForm::ClassInfo(), &TButton::ClassInfo(),
                     &TLabel::ClassInfo(), &TCheckBox::ClassInfo()});
}
