// The Replace dialog.

#include "ReplaceFormUnit.h"

#include "ClassRegistry.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TLabel.h"

TReplaceForm* ReplaceForm = nullptr;

// Ties each name to a member's address, so that the form resource can fill the fields and bind the
// events by name. A control or handler renamed in the resource must be renamed in its string here
// too.
TReplaceForm::TReplaceForm(TComponent* AOwner) : TForm(AOwner)
{
    PublishField("TextToFindLabel", TextToFindLabel);
    PublishField("TextToFindEdit", TextToFindEdit);
    PublishField("ReplaceTextLabel", ReplaceTextLabel);
    PublishField("ReplaceTextEdit", ReplaceTextEdit);
    PublishField("CaseSensitiveCheckBox", CaseSensitiveCheckBox);
    PublishField("FromTopCheckBox", FromTopCheckBox);
    PublishField("FindButton", FindButton);
    PublishField("ChangeButton", ChangeButton);
    PublishField("ChangeAllButton", ChangeAllButton);
    PublishField("CancelButton", CancelButton);
    PublishField("HelpButton", HelpButton);

    PublishMethod("ReplaceFormOnCreate", &TReplaceForm::ReplaceFormOnCreate);
    PublishMethod("ReplaceFormOnSetupShow", &TReplaceForm::ReplaceFormOnSetupShow);
    PublishMethod("ReplaceFormOnShow", &TReplaceForm::ReplaceFormOnShow);
    PublishMethod("FindButtonOnClick", &TReplaceForm::FindButtonOnClick);
    PublishMethod("ChangeButtonOnClick", &TReplaceForm::ChangeButtonOnClick);
    PublishMethod("ChangeAllButtonOnClick", &TReplaceForm::ChangeAllButtonOnClick);
    PublishMethod("CancelButton2OnClick", &TReplaceForm::CancelButton2OnClick);
    PublishMethod("OKButtonOnClick", &TReplaceForm::OKButtonOnClick);
    PublishMethod("CancelButtonOnClick", &TReplaceForm::CancelButtonOnClick);
}

TReplaceForm::~TReplaceForm()
{
    // Only the instance the global points to clears it, so destroying another TReplaceForm leaves
    // the global pointer intact.
    if (ReplaceForm == this)
        ReplaceForm = nullptr;
}

const TClassInfo& TReplaceForm::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TReplaceForm>("TReplaceForm", &TForm::ClassInfo());
    return info;
}

void TReplaceForm::ReplaceFormOnCreate(TObject*)
{
    RegisterLanguageEvent(this, &TReplaceForm::OnLanguageEvent);
}

void TReplaceForm::ReplaceFormOnSetupShow(TObject*)
{
    ScaleFormToFont(this, 11, 16);
}

void TReplaceForm::ReplaceFormOnShow(TObject*)
{
    // Runs at each show, so Find is the default button again however the dialog was last used. The
    // fields start as null and are used unchecked: the form must be loaded before it is shown.
    FindButton->SetDefault(true);
    TextToFindEdit->SetFocus();
    // Typing replaces the last search text instead of adding to it.
    TextToFindEdit->SelectAll();
}

void TReplaceForm::Act(std::int32_t Action)
{
    // Calling an empty std::function throws std::bad_function_call, so until a handler is set the
    // buttons do nothing.
    if (OnReplaceAction)
        OnReplaceAction(this, Action);
}

void TReplaceForm::FindButtonOnClick(TObject*)
{
    Act(ReplaceActionFind);
}

void TReplaceForm::ChangeButtonOnClick(TObject*)
{
    Act(ReplaceActionChange);
}

void TReplaceForm::ChangeAllButtonOnClick(TObject*)
{
    // Passes 3, not 2: the action codes are not consecutive, so a handler must compare with the
    // constants.
    Act(ReplaceActionChangeAll);
}

void TReplaceForm::CancelButton2OnClick(TObject*)
{
    Close();
}

void TReplaceForm::OKButtonOnClick(TObject*)
{
    // Act still uses this object after Close, which works because closing hides the dialog and
    // does not destroy it. The action handler therefore runs with the dialog already closed.
    Close();
    Act(ReplaceActionChangeAll);
}

void TReplaceForm::CancelButtonOnClick(TObject*)
{
    Close();
}

void TReplaceForm::OnLanguageEvent(TLanguageFile* Language, bool Apply)
{
    Language->TranslateComponent(this, Apply);
}

void ReplaceFormUnitInitialization()
{
    // These four control classes cover all eleven published fields; a control of another class in
    // the resource needs its ClassInfo added here.
    RegisterClasses({&TReplaceForm::ClassInfo(), &TLabel::ClassInfo(), &TEdit::ClassInfo(),
                     &TCheckBox::ClassInfo(), &TButton::ClassInfo()});
}
