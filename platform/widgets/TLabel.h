#pragma once
// Static text. A "~" in the caption marks a mnemonic that gives FocusControl the focus.

#include "TControl.h"

#include <string>

class TLabel : public TControl
{
public:
    explicit TLabel(TComponent* AOwner);
    ~TLabel() override;
    static const class TClassInfo& ClassInfo();

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);

    // The label takes the size of its text (with WordWrap: the height for its width),
    // keeping its left and bottom edges.
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

    TControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TControl* control);

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SetupShow() override;

protected:
    void FontChanged() override;

private:
    void ApplyText();
    void AdjustSize();

    std::string FCaption;
    bool FAutoSize = false;
    bool FWordWrap = false;
    TAlignment FAlignment = TAlignment::LeftJustify;
    TControl* FFocusControl = nullptr;
};
