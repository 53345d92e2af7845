// The Find dialog.

#include "FindFormUnit.h"

#include "ClassRegistry.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TLabel.h"

TFindForm* FindForm = nullptr;

TFindForm::TFindForm(TComponent* AOwner) : TForm(AOwner)
{
    // Each name ties a component or handler in the form resource to a member by plain text, so the
    // compiler can't notice a name changed on one side only.
    PublishField("TextToFindLabel", TextToFindLabel);
    PublishField("TextToFindEdit", TextToFindEdit);
    PublishField("CaseSensitiveCheckBox", CaseSensitiveCheckBox);
    PublishField("FromTopCheckBox", FromTopCheckBox);
    PublishField("OKButton", OKButton);
    PublishField("CancelButton", CancelButton);
    PublishField("HelpButton", HelpButton);

    PublishMethod("FindFormOnCreate", &TFindForm::FindFormOnCreate);
    PublishMethod("FindFormOnSetupShow", &TFindForm::FindFormOnSetupShow);
    PublishMethod("FindFormOnShow", &TFindForm::FindFormOnShow);
    PublishMethod("OKButtonOnClick", &TFindForm::OKButtonOnClick);
    PublishMethod("CancelButtonOnClick", &TFindForm::CancelButtonOnClick);
}

TFindForm::~TFindForm()
{
    // Only the instance the global points to clears it, so destroying another TFindForm leaves
    // FindForm usable.
    if (FindForm == this)
        FindForm = nullptr;
}

const TClassInfo& TFindForm::ClassInfo()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const TClassInfo info =
        TClassInfo::Describe<TFindForm>("TFindForm", &TForm::ClassInfo());
    return info;
}

void TFindForm::FindFormOnCreate(TObject*)
{
    RegisterLanguageEvent(this, &TFindForm::OnLanguageEvent);
}

void TFindForm::FindFormOnSetupShow(TObject*)
{
    ScaleFormToFont(this, 11, 16);
}

void TFindForm::FindFormOnShow(TObject*)
{
    // Closing only hides the dialog, so the default button and the focus are set again at each
    // showing.
    OKButton->SetDefault(true);
    TextToFindEdit->SetFocus();
    // Typing replaces the last search text instead of adding to it.
    TextToFindEdit->SelectAll();
}

void TFindForm::OKButtonOnClick(TObject* Sender)
{
    // OnFind is empty until the main window sets it. The dialog stays open after the call, ready
    // for another search.
    if (OnFind)
        OnFind(Sender);
}

void TFindForm::CancelButtonOnClick(TObject*)
{
    Close();
}

void TFindForm::OnLanguageEvent(TLanguageFile* Language, bool Apply)
{
    Language->TranslateComponent(this, Apply);
}

void FindFormUnitInitialization()
{
    RegisterClasses({&TFindForm::ClassInfo(), &TButton::ClassInfo(), &TLabel::ClassInfo(),
                     &TEdit::ClassInfo(), &TCheckBox::ClassInfo()});
}
