#pragma once
// Push buttons. Pressing one (a click, Space, its mnemonic, Enter as the form's default
// button, Esc as its cancel button, or Click from code) first gives the form the button's
// modal result, when it has one, and then fires OnClick. The help command cmHelp shows the
// form's help instead and leaves the form open.

#include "TControl.h"

#include <string>

class TButton : public TControl
{
public:
    explicit TButton(TComponent* AOwner);
    ~TButton() override;
    static const class TClassInfo& ClassInfo();

    // "~" marks the mnemonic letter.
    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);

    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    // The form's default button (Enter) and cancel button (Esc): on a form, whether the
    // form has it in that role now.
    bool GetDefault() const;
    void SetDefault(bool value);
    bool GetCancel() const;
    void SetCancel(bool value);

    void Click() override;
    void SetParent(TControl* parent) override;

    // For the form: draws (or stops drawing) the button as the default one.
    void ShowAsDefault(bool value);

protected:
    // What the help command does: the form's help panel, or the contents without one.
    void ShowFormHelp();

private:
    void Register(TForm* form);
    void Unregister(TForm* form);

    std::string FCaption;
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};

enum class TBitBtnKind
{
    Custom,
    OK,
    Cancel,
    Help
};

// A push button with a picture of its kind. OK is the default button with the result mrOK,
// Cancel the cancel button with mrCancel; Help has no result and shows help.
class TBitBtn : public TButton
{
public:
    explicit TBitBtn(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();

    TBitBtnKind GetKind() const { return FKind; }
    void SetKind(TBitBtnKind value);

    void Click() override;

private:
    TBitBtnKind FKind = TBitBtnKind::Custom;
};
