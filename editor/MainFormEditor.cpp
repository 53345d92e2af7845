// The main window's editing control: making it, its flags, the panels it drives, the keys the
// window takes from it and the editing commands.

#include "MainFormUnit.h"

#include "CustomMemo.h"
#include "TApplication.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"
#include "TStatusBar.h"

void TMainForm::CreateEditor()
{
    if (Editor)
    {
        // Colours changed on the control from outside the program survive it.
        TextColor = Editor->GetPenColor();
        BackgroundColor = Editor->GetColor();
        TCustomMemo* old = Editor;
        // Editor is emptied before the delete, so code that runs during the destruction and tests
        // Editor doesn't reach a half-destroyed control.
        Editor = nullptr;
        delete old;
    }
    Editor = new TCustomMemo(this);
    Editor->SetWordWrap(WordWrap);
    // Wrapped text needs no sideways scrolling, so the horizontal bar is given only when the
    // control reports wrapping off.
    Editor->SetScrollBars(Editor->GetWordWrap() ? TScrollStyle::Vertical : TScrollStyle::Both);
    MainFormOnResize(this);
    Editor->SetBorderStyle(TBorderStyle::None);
    Editor->SetStoreLines(false);
    Editor->SetReadOnly(ReadOnly);
    Editor->SetPopupMenu(EditPopupMenu);
    Editor->SetParent(this);
    NameEditor();
    Editor->SetFont(EditorFont);
    Editor->SetPenColor(TextColor);
    Editor->SetColor(BackgroundColor);
    Editor->SetWantTabs(true);
    Editor->ResetUndo();
    // The handlers are attached last, so the setters above can't call them while the control is
    // still being set up.
    Editor->OnFontChange = [this](TObject* sender) { EditorOnFontChange(sender); };
    Editor->OnChange = [this](TObject* sender) { EditorOnChange(sender); };
    Editor->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x,
                               int y) { EditorOnMouseUp(sender, button, shift, x, y); };
    Editor->OnScan = [this](TObject* sender, TKeyCode& keyCode) { EditorOnScan(sender, keyCode); };
    Editor->OnDragDrop = [this](TObject* sender, TObject* source, int x, int y)
    { EditorOnDragDrop(sender, source, x, y); };
    Editor->OnDragOver = [this](TObject* sender, TObject* source, int x, int y, TDragState state,
                                bool& accept)
    { EditorOnDragOver(sender, source, x, y, state, accept); };
}

bool TMainForm::IsModified()
{
    return Editor && Editor->QueryChanged();
}

void TMainForm::SetModified(bool Value)
{
    if (Editor)
        Editor->SetChanged(Value);
    // Clearing the flag also restarts the autosave count and stops its timer, so each load or save
    // begins a fresh period. Setting the flag leaves both alone.
    if (!Value)
        ResetAutosave();
    UpdateDocumentStatus();
}

void TMainForm::SetReadOnly(bool Value)
{
    // The window keeps its own copy because CreateEditor gives it to the next control.
    ReadOnly = Value;
    if (Editor)
        Editor->SetReadOnly(Value);
    OptionsReadOnlyMI->SetChecked(Value);
    UpdateDocumentStatus();
    UpdateReadOnlyMenus();
}

void TMainForm::UpdateReadOnlyMenus()
{
    const bool writable = !ReadOnly;
    EditReplaceMI->SetEnabled(writable);
    EditCutMI->SetEnabled(writable);
    EditPasteMI->SetEnabled(writable);
    EditCutPMI->SetEnabled(writable);
    EditPastePMI->SetEnabled(writable);
}

void TMainForm::SetWordWrap(bool Value)
{
    // The check mark is set before the early return, so the menu agrees with WordWrap even when
    // the value doesn't change.
    OptionsWrapMI->SetChecked(Value);
    if (WordWrap == Value)
        return;
    WordWrap = Value;
    int anchor = 0;
    int cursor = 0;
    if (Editor)
    {
        // Anchor and cursor are kept rather than the lower and upper ends, so a selection made
        // backwards is still backwards after the reload.
        anchor = Editor->QuerySel(MLFQS_ANCHORSEL);
        cursor = Editor->QuerySel(MLFQS_CURSORSEL);
    }
    ReloadEditorText();
    Editor->SetSel(anchor, cursor);
    UpdateCursorPosition();
    PostMsg(WM_FOCUSEDITOR);
}

void TMainForm::UpdateCursorPosition()
{
    if (!Editor)
        return;
    if (Editor->GetWordWrap())
    {
        StatusBar->Panels(2)->SetText("");
        return;
    }
    const int cursor = Editor->QuerySel(MLFQS_CURSORSEL);
    const int line = Editor->LineFromChar(cursor);
    const int column = cursor - Editor->CharFromLine(line);
    StatusBar->Panels(2)->SetText(std::to_string(line + 1) + ": " + std::to_string(column + 1));
}

void TMainForm::UpdateDocumentStatus()
{
    std::string text;
    // Read-only comes before the other states, and a changed document without a name counts as
    // new. An unchanged, writable one leaves the panel empty.
    if (ReadOnly)
        text = ReadOnlyStatus;
    else if (IsModified() && FileName.empty())
        text = NewStatus;
    else if (IsModified())
        text = ModifiedStatus;
    // This runs after every text change, so the panel is touched only when its text differs.
    if (StatusBar->Panels(3)->GetText() != text)
        StatusBar->Panels(3)->SetText(text);
}

void TMainForm::EditorOnChange(TObject*)
{
    // Posting lets the control finish its own change event before the panels and autosave react.
    // Changes made while Loading is set are not reported, so they don't count towards autosave.
    if (!Loading)
        PostMsg(WM_TEXTCHANGED);
}

void TMainForm::WMTextChanged(TMessage&)
{
    UpdateCursorPosition();
    UpdateDocumentStatus();
    SetStatusMessage("");
    // Autosave comes last: it may report a save in the message panel, which the line above would
    // otherwise empty.
    AutosaveTextChanged();
}

void TMainForm::EditorOnScan(TObject*, TKeyCode& KeyCode)
{
    if (KeyCode == kbF2)
        SaveFile();
    else if (KeyCode == kbF3)
    {
        if (F3Exits)
            // The close destroys the control: it must not happen inside the control's own
            // key event.
            Application->QueueAsyncCall([this] { Close(); });
        else
            FindNext();
    }
    else if (KeyCode == kbCtrlZ && Editor)
        Editor->Undo();
    // Reached for every key, including those handled above, since any of them may move the cursor
    // or switch the insert mode.
    PostCursorUpdate();
    UpdateInsertStatus();
}

void TMainForm::EditorOnFontChange(TObject*)
{
    // The font is remembered here as soon as it changes, so the next control made by CreateEditor
    // gets it too.
    if (Editor)
        EditorFont = Editor->GetFont();
}

void TMainForm::EditUndoMIOnClick(TObject*)
{
    if (Editor)
        Editor->Undo();
}

void TMainForm::EditCutMIOnClick(TObject*)
{
    if (Editor)
        Editor->Cut();
}

void TMainForm::EditCopyMIOnClick(TObject*)
{
    if (Editor)
        Editor->Copy();
}

void TMainForm::EditPasteMIOnClick(TObject*)
{
    if (Editor)
        Editor->Paste();
}

void TMainForm::EditSelectAllMIOnClick(TObject*)
{
    if (!Editor)
        return;
    Editor->SelectAll();
    // Selecting moves the cursor without changing the text, so no change message would refresh the
    // position panel.
    UpdateCursorPosition();
}

void TMainForm::EditCutPMIOnClick(TObject* Sender)
{
    EditCutMIOnClick(Sender);
}

void TMainForm::EditCopyPMIOnClick(TObject* Sender)
{
    EditCopyMIOnClick(Sender);
}

void TMainForm::EditPastePMIOnClick(TObject* Sender)
{
    EditPasteMIOnClick(Sender);
}

void TMainForm::EditSelectAllPMIOnClick(TObject* Sender)
{
    EditSelectAllMIOnClick(Sender);
}

void TMainForm::OptionsWrapMIOnClick(TObject*)
{
    // SetWordWrap moves the menu's check mark as well as reloading the text, so the handler only
    // passes the opposite value.
    SetWordWrap(!WordWrap);
}

void TMainForm::OptionsReadOnlyMIOnClick(TObject*)
{
    SetReadOnly(!ReadOnly);
}
