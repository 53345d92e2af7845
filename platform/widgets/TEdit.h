#pragma once
// The one-line entry field.

#include "TControl.h"

#include <string>

class TEdit : public TControl
{
public:
    explicit TEdit(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();

    std::string GetText() const;
    // Fires OnChange when the text changes.
    void SetText(const std::string& value);

    // The height follows the font (set up for showing and after every font change).
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool GetReadOnly() const;
    void SetReadOnly(bool value);
    // None or Single.
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // Whether the text scrolls sideways to follow the cursor. The entry field always keeps
    // the cursor in view, so this is kept for form resources only.
    bool GetAutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value) { FAutoScroll = value; }
    // Typed characters other than the digits, "+", "-" and "." are dropped.
    bool GetNumbersOnly() const { return FNumbersOnly; }
    void SetNumbersOnly(bool value) { FNumbersOnly = value; }
    // 0: no limit.
    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);

    int GetSelStart() const;
    void SetSelStart(int value);
    int GetSelLength() const;
    void SetSelLength(int value);
    void SelectAll();

    void SetupShow() override;

    TNotifyEvent OnChange;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void FontChanged() override;

private:
    void AdjustHeight();

    bool FAutoSize = true;
    TBorderStyle FBorderStyle = TBorderStyle::Single;
    bool FAutoScroll = true;
    bool FNumbersOnly = false;
    int FMaxLength = 0;
    bool FPressed = false;
};
