/*
 * Puts the save question on screen and prepares it for each showing. The constructor publishes the
 * controls and three event handlers by name for the form resource; creation registers for language
 * events, setup scales the form to the font, and each show moves the focus to Save. No click
 * handler is published, so the answer is read from the form's modal result.
 */
#include "SaveQueryFormUnit.h"

#include "ClassRegistry.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "SystemIconUnit.h"
#include "TButton.h"
#include "TLabel.h"

TSaveQueryForm* SaveQueryForm = nullptr;

TSaveQueryForm::TSaveQueryForm(TComponent* AOwner) : TForm(AOwner)
{
    PublishField("Icon", Icon);
    PublishField("MessageLabel", MessageLabel);
    PublishField("SaveButton", SaveButton);
    PublishField("DiscardButton", DiscardButton);
    PublishField("CancelButton", CancelButton);
    PublishMethod("SaveQueryFormOnCreate", &TSaveQueryForm::SaveQueryFormOnCreate);
    PublishMethod("SaveQueryFormOnSetupShow", &TSaveQueryForm::SaveQueryFormOnSetupShow);
    PublishMethod("SaveQueryFormOnShow", &TSaveQueryForm::SaveQueryFormOnShow);
}

void TSaveQueryForm::SaveQueryFormOnCreate(TObject*)
{
    RegisterLanguageEvent(this, &TSaveQueryForm::OnLanguageEvent);
}

void TSaveQueryForm::SaveQueryFormOnSetupShow(TObject*)
{
    ScaleFormToFont(this, 11, 16);
}

void TSaveQueryForm::SaveQueryFormOnShow(TObject*)
{
    // Enter saves, whichever button had the focus when the question was last answered.
    SaveButton->SetFocus();
}

void TSaveQueryForm::OnLanguageEvent(TLanguageFile* Language, bool Apply)
{
    Language->TranslateComponent(this, Apply);
}

const TClassInfo& TSaveQueryForm::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TSaveQueryForm>("TSaveQueryForm", &TForm::ClassInfo());
    return info;
}

void SaveQueryFormUnitInitialization()
{
    // TSystemIcon is listed beside the label and button classes because the Icon field holds one;
    // each control class in the resource needs its entry.
    RegisterClasses({&TSaveQueryForm::ClassInfo(), &TSystemIcon::ClassInfo(),
                     &TLabel::ClassInfo(), &TButton::ClassInfo()});
}
