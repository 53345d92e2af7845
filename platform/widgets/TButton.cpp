/*
 * Puts a Qt push button behind the program's button classes and ties it to the form it sits on. A
 * press reaches Click through the widget's clicked signal; Click hands the modal result to the
 * form and then goes on to TControl::Click. On a form, the form itself holds the default and
 * cancel roles. The button's own flags carry the wish while it has no form, and SetParent turns
 * them into roles through Register. TBitBtn sets result, role, icon and caption together from one
 * kind.
 */
#include "TButton.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"
#include "TForm.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

namespace
{
QPushButton* PushButtonOf(const TControl* control)
{
    return static_cast<QPushButton*>(control->Widget());
}

// Modal results and commands by name, as resources write them.
const std::pair<const char*, TModalResult> ModalResultNames[] = {
    {"mrNone", mrNone}, {"mrOK", mrOK}, {"mrCancel", mrCancel}, {"cmHelp", cmHelp},
    {"mrYes", mrYes},   {"mrNo", mrNo}, {"mrSave", mrSave},     {"mrDiscard", mrDiscard},
};
} // namespace

TButton::TButton(TComponent* AOwner) : TControl(AOwner, new QPushButton())
{
    QPushButton* button = PushButtonOf(this);
    // In a Qt dialog a push button is auto-default unless told otherwise and would take over Enter
    // just by having the focus. Here the form decides which button that is.
    button->setAutoDefault(false);
    SetTabStop(true);
    SetWindowPos(0, 0, 80, 30);
    // The widget is also the connection's context, so the lambda with its raw this is dropped
    // together with the widget.
    QObject::connect(button, &QPushButton::clicked, button,
                     [this]
                     {
                         // Click is virtual, so a press on the widget runs the override of the
                         // derived class.
                         if (Application)
                             Application->SafeCall([this] { Click(); });
                         else
                             Click();
                     });
}

TButton::~TButton()
{
    // Done before the base destructor runs, while ParentForm can still be asked, so that the form
    // keeps no pointer to a destroyed button.
    Unregister(ParentForm());
}

void TButton::SetCaption(const std::string& value)
{
    // The text is kept with its "~" and only the widget gets the converted form, so GetCaption
    // returns what was set.
    FCaption = value;
    PushButtonOf(this)->setText(ToQtMnemonic(value));
}

bool TButton::GetDefault() const
{
    const TForm* form = ParentForm();
    // On a form the flag is not consulted, since another button may have taken the role after it
    // was set.
    return form ? form->GetDefaultButton() == this : FDefault;
}

bool TButton::GetCancel() const
{
    const TForm* form = ParentForm();
    return form ? form->GetCancelButton() == this : FCancel;
}

void TButton::SetDefault(bool value)
{
    // Stored first, because Register reads the flag to decide whether to claim the role.
    FDefault = value;
    TForm* form = ParentForm();
    if (!form)
    {
        // Without a form there is no role to claim, so only the look changes; SetParent registers
        // the button later.
        ShowAsDefault(value);
        return;
    }
    if (value)
        Register(form);
    else if (form->GetDefaultButton() == this)
    {
        // Reached only when this button holds the role, so switching off another button leaves the
        // form's default alone.
        form->SetDefaultButton(nullptr);
        ShowAsDefault(false);
    }
}

void TButton::SetCancel(bool value)
{
    FCancel = value;
    TForm* form = ParentForm();
    if (!form)
        return;
    if (value)
        form->SetCancelButton(this);
    else if (form->GetCancelButton() == this)
        form->SetCancelButton(nullptr);
}

void TButton::ShowAsDefault(bool value)
{
    PushButtonOf(this)->setDefault(value);
}

void TButton::Register(TForm* form)
{
    if (!form)
        return;
    if (FDefault)
    {
        // One default button per form: the one before stops looking like it.
        if (auto* previous = dynamic_cast<TButton*>(form->GetDefaultButton()))
            if (previous != this)
            {
                // With the flag cleared too, the earlier button does not claim the role again when
                // it is moved to another form.
                previous->FDefault = false;
                previous->ShowAsDefault(false);
            }
        form->SetDefaultButton(this);
        ShowAsDefault(true);
    }
    if (FCancel)
        form->SetCancelButton(this);
}

void TButton::Unregister(TForm* form)
{
    if (!form)
        return;
    if (form->GetDefaultButton() == this)
        form->SetDefaultButton(nullptr);
    if (form->GetCancelButton() == this)
        form->SetCancelButton(nullptr);
}

void TButton::SetParent(TControl* parent)
{
    // The form is asked before and after the base call, because that call can change the answer. A
    // move between two parents on one form leaves the roles untouched. Either form may be null,
    // which Register and Unregister accept.
    TForm* before = ParentForm();
    TControl::SetParent(parent);
    TForm* after = ParentForm();
    if (before != after)
    {
        Unregister(before);
        Register(after);
    }
}

void TButton::ShowFormHelp()
{
    if (!Application)
        return;
    TForm* form = ParentForm();
    // Context 0 means no topic, whether the form has none or there is no form, and leads to the
    // contents.
    const int context = form ? form->GetHelpContext() : 0;
    if (context != 0)
        Application->HelpContext(context);
    else
        Application->HelpContents();
}

void TButton::Click()
{
    // The form has its result before TControl::Click runs, so a click handler finds it already
    // set. With mrNone the form's result is not touched.
    if (FModalResult == cmHelp)
        ShowFormHelp();
    else if (FModalResult != mrNone)
        if (TForm* form = ParentForm())
            form->SetModalResult(FModalResult);
    TControl::Click();
}

const TClassInfo& TButton::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TButton>("TButton", &TControl::ClassInfo())
            .Property("Caption", &TButton::GetCaption, &TButton::SetCaption)
            .CustomProperty(
                "ModalResult",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    auto* button = static_cast<TButton*>(c);
                    if (v.Kind == TResourceValue::TKind::Integer)
                    {
                        button->SetModalResult(static_cast<TModalResult>(v.Integer));
                        return;
                    }
                    for (const auto& [name, value] : ModalResultNames)
                        if (v.Text == name)
                        {
                            button->SetModalResult(value);
                            return;
                        }
                    throw Exception("Invalid modal result " + v.Text);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    const TModalResult result = static_cast<TButton*>(c)->GetModalResult();
                    // Values in the table are written by name and others as a number. The reader
                    // above takes both, so a result outside the table survives being written and
                    // read back.
                    for (const auto& [name, value] : ModalResultNames)
                        if (value == result)
                            return TResourceValue::OfIdentifier(name);
                    return TResourceValue::OfInteger(result);
                })
            .Property("Default", &TButton::GetDefault, &TButton::SetDefault)
            .Property("Cancel", &TButton::GetCancel, &TButton::SetCancel);
    return info;
}

// TBitBtn

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(TBitBtnKind value)
{
    // The ready-made kinds replace the modal result, but fill in a caption only when it is empty,
    // so text set earlier stays.
    FKind = value;
    QStyle* style = QApplication::style();
    QPushButton* button = PushButtonOf(this);
    switch (value)
    {
    case TBitBtnKind::OK:
        SetModalResult(mrOK);
        SetDefault(true);
        button->setIcon(style->standardIcon(QStyle::SP_DialogOkButton));
        if (GetCaption().empty())
            SetCaption("~OK");
        break;
    case TBitBtnKind::Cancel:
        SetModalResult(mrCancel);
        SetCancel(true);
        button->setIcon(style->standardIcon(QStyle::SP_DialogCancelButton));
        if (GetCaption().empty())
            SetCaption("Cancel");
        break;
    case TBitBtnKind::Help:
        // Not cmHelp: TBitBtn::Click already shows the help for this kind, and cmHelp would make
        // TButton::Click show it a second time.
        SetModalResult(mrNone);
        button->setIcon(style->standardIcon(QStyle::SP_DialogHelpButton));
        if (GetCaption().empty())
            SetCaption("~Help");
        break;
    case TBitBtnKind::Custom:
        // Custom removes the picture and leaves result, roles and caption as they are.
        button->setIcon(QIcon());
        break;
    }
}

void TBitBtn::Click()
{
    if (FKind == TBitBtnKind::Help)
        ShowFormHelp();
    TButton::Click();
}

const TClassInfo& TBitBtn::ClassInfo()
{
    static const TClassInfo info = TClassInfo::Describe<TBitBtn>("TBitBtn", &TButton::ClassInfo())
                                       .EnumProperty("Kind", &TBitBtn::GetKind, &TBitBtn::SetKind,
                                                     {{"bkCustom", TBitBtnKind::Custom},
                                                      {"bkOK", TBitBtnKind::OK},
                                                      {"bkCancel", TBitBtnKind::Cancel},
                                                      {"bkHelp", TBitBtnKind::Help}});
    return info;
}
