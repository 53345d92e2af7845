/*
 * Wraps a Qt radio button and keeps at most one ticked among the radio buttons of a parent. A
 * click on an unticked button ticks it, the toggled signal clears the siblings, and then the
 * clicked signal runs Click, so a handler already finds the group in order. Ticking from code
 * takes the same path without Click.
 */
#include "TRadioButton.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"

#include <QRadioButton>

namespace
{
// The group is the parent's radio buttons, kept exclusive by the control itself, so that
// code may also clear the ticked one. A click never clears a ticked button.
class TRadioButtonWidget : public QRadioButton
{
public:
    // Qt refuses to untick the checked button of an exclusive group, which would defeat
    // SetChecked(false).
    TRadioButtonWidget() { setAutoExclusive(false); }

protected:
    // Qt's default would toggle the button. A click on a ticked one changes nothing here, but
    // clicked is still emitted and Click runs.
    void nextCheckState() override
    {
        if (!isChecked())
            setChecked(true);
    }
};

QRadioButton* RadioOf(const TControl* control)
{
    return static_cast<QRadioButton*>(control->Widget());
}
} // namespace

TRadioButton::TRadioButton(TComponent* AOwner) : TControl(AOwner, new TRadioButtonWidget())
{
    QRadioButton* radio = RadioOf(this);
    SetTabStop(true);
    SetWindowPos(0, 0, 100, 20);
    QObject::connect(radio, &QRadioButton::toggled, radio,
                     [this](bool checked)
                     {
                         // Clearing a sibling emits its toggled signal with false, which stops
                         // here, so the buttons do not call each other in circles.
                         if (checked)
                             ClearSiblings();
                     });
    QObject::connect(radio, &QRadioButton::clicked, radio,
                     [this]
                     {
                         if (Application)
                             Application->SafeCall([this] { Click(); });
                         else
                             Click();
                     });
}

void TRadioButton::ClearSiblings()
{
    TControl* parent = GetParent();
    if (!parent)
        return;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)))
            if (other != this)
                other->SetChecked(false);
}

void TRadioButton::SetParent(TControl* parent)
{
    // Comes first because ClearSiblings asks for the new parent. A ticked button that moves in
    // wins over the one ticked there.
    TControl::SetParent(parent);
    if (GetChecked())
        ClearSiblings();
}

void TRadioButton::SetCaption(const std::string& value)
{
    // The caption is kept as given, since the widget receives a converted text.
    FCaption = value;
    RadioOf(this)->setText(ToQtMnemonic(value));
}

bool TRadioButton::GetChecked() const
{
    return RadioOf(this)->isChecked();
}

void TRadioButton::SetChecked(bool value)
{
    RadioOf(this)->setChecked(value);
}

const TClassInfo& TRadioButton::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TRadioButton>("TRadioButton", &TControl::ClassInfo())
            .Property("Caption", &TRadioButton::GetCaption, &TRadioButton::SetCaption)
            .Property("Checked", &TRadioButton::GetChecked, &TRadioButton::SetChecked);
    return info;
}
