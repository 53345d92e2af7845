#pragma once
// A check box. OnClick fires when the user ticks or clears it; setting Checked from code
// fires nothing.

#include "TControl.h"

#include <string>

class TCheckBox : public TControl
{
public:
    explicit TCheckBox(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);
    bool GetChecked() const;
    void SetChecked(bool value);

private:
    std::string FCaption;
};
