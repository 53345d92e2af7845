#pragma once
// A radio button. Ticking one (by the user or from code) clears the other radio buttons
// with the same parent. OnClick fires when the user ticks it; setting Checked from code
// fires nothing.

#include "TControl.h"

#include <string>

class TRadioButton : public TControl
{
public:
    explicit TRadioButton(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);
    bool GetChecked() const;
    void SetChecked(bool value);

    // A ticked button put among others clears them.
    void SetParent(TControl* parent) override;

private:
    void ClearSiblings();

    std::string FCaption;
};
