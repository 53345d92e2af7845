/*
 * Wraps a Qt group box as a control that accepts children, starting at 185 by 105; the caption is
 * kept as given, while Qt is handed a converted copy to show.
 */
#include "TGroupBox.h"

#include "ClassRegistry.h"
#include "QtBridge.h"

#include <QGroupBox>

TGroupBox::TGroupBox(TComponent* AOwner) : TControl(AOwner, new QGroupBox())
{
    SetAcceptsChildren(true);
    SetWindowPos(0, 0, 185, 105);
}

void TGroupBox::SetCaption(const std::string& value)
{
    FCaption = value;
    static_cast<QGroupBox*>(Widget())->setTitle(ToQtMnemonic(value));
}

const TClassInfo& TGroupBox::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TGroupBox>("TGroupBox", &TControl::ClassInfo())
            .Property("Caption", &TGroupBox::GetCaption, &TGroupBox::SetCaption);
    return info;
}
