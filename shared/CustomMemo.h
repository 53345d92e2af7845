#pragma once
// The system's multi-line text control: the platform memo with a switch that decides whether
// its text is set aside when its window goes, a fix of the page keys, and the pixel height
// of its whole text.

#include "TMemo.h"

class TCustomMemo : public TMemo
{
public:
    explicit TCustomMemo(TComponent* AOwner);

    static const class TClassInfo& ClassInfo();

    // The height of the whole text in pixels: its display lines times the font's height.
    // Leaves the exchange format at NoTrans.
    int TextHeight();

    // True: the window's lines go to the retained list when the window is destroyed, and a
    // later window gets them back. False: the text goes with the window, at no cost.
    bool GetStoreLines() const { return FStoreLines; }
    void SetStoreLines(bool value) { FStoreLines = value; }

    void DestroyWindow() override;

protected:
    // Ctrl+Page Up and Ctrl+Page Down act as Ctrl+Home and Ctrl+End; with Shift, a page key
    // extends the selection that was there before it from its old anchor.
    void KeyMessage(TMessage& Msg) override;

private:
    bool FStoreLines;
};

// Makes TCustomMemo known to the form reader.
void CustomMemoInitialization();
