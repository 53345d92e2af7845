/*
 * Wraps a QCheckBox as a TControl. Caption and checked state are passed on to the Qt widget, and a
 * click comes back as Click(), run through SafeCall when an Application object exists.
 */
#include "TCheckBox.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"

#include <QCheckBox>

namespace
{
QCheckBox* CheckBoxOf(const TControl* control)
{
    return static_cast<QCheckBox*>(control->Widget());
}
} // namespace

TCheckBox::TCheckBox(TComponent* AOwner) : TControl(AOwner, new QCheckBox())
{
    QCheckBox* box = CheckBoxOf(this);
    SetTabStop(true);
    SetWindowPos(0, 0, 100, 20);
    // QCheckBox emits clicked for a user's action but not for setChecked, which is why SetChecked
    // raises no OnClick.
    QObject::connect(box, &QCheckBox::clicked, box,
                     [this]
                     {
                         if (Application)
                             Application->SafeCall([this] { Click(); });
                         else
                             Click();
                     });
}

void TCheckBox::SetCaption(const std::string& value)
{
    // Kept as given, because the widget holds the text as converted by ToQtMnemonic.
    FCaption = value;
    CheckBoxOf(this)->setText(ToQtMnemonic(value));
}

bool TCheckBox::GetChecked() const
{
    return CheckBoxOf(this)->isChecked();
}

void TCheckBox::SetChecked(bool value)
{
    CheckBoxOf(this)->setChecked(value);
}

const TClassInfo& TCheckBox::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TCheckBox>("TCheckBox", &TControl::ClassInfo())
            .Property("Caption", &TCheckBox::GetCaption, &TCheckBox::SetCaption)
            .Property("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked);
    return info;
}
