// The main window: find and replace, through the modeless Find and Replace dialogs.

#include "MainFormUnit.h"

#include "CustomMemo.h"
#include "FindFormUnit.h"
#include "KIPDialogs.h"
#include "KIPStringUtility.h"
#include "ReplaceFormUnit.h"
#include "TApplication.h"
#include "TCheckBox.h"
#include "TEdit.h"

#include <string>

namespace
{
TSearchStart SearchStart(bool fromTop)
{
    return fromTop ? TSearchStart::Top : TSearchStart::Cursor;
}
} // namespace

bool TMainForm::HasSelection()
{
    return Editor->QuerySel(MLFQS_MAXSEL) - Editor->QuerySel(MLFQS_MINSEL) > 0;
}

void TMainForm::DeselectText()
{
    const int cursor = Editor->QuerySel(MLFQS_CURSORSEL);
    Editor->SetSel(cursor, cursor);
    UpdateCursorPosition();
}

void TMainForm::FindNext()
{
    const TSearchStart start = SearchStart(FindFromTop);
    FindFromTop = false;
    const bool found = Editor->Search(FindText, FindCaseSensitive, start);
    UpdateCursorPosition();
    if (found)
    {
        SetStatusMessage(MatchMsg);
        return;
    }
    if (FindForm->GetVisible())
    {
        FindForm->Activate();
        FindForm->TextToFindEdit->SetFocus();
    }
    ShowInfoMessage(FindForm->GetCaption(), NoMatchMsg);
}

void TMainForm::OnFindAction(TObject*)
{
    FindText = ShortString(FindForm->TextToFindEdit->GetText());
    FindCaseSensitive = FindForm->CaseSensitiveCheckBox->GetChecked();
    FindFromTop = FindForm->FromTopCheckBox->GetChecked();
    FindForm->FromTopCheckBox->SetChecked(false);
    FindNext();
}

void TMainForm::OnReplaceAction(TObject*, std::int32_t Action)
{
    FindText = ShortString(ReplaceForm->TextToFindEdit->GetText());
    ReplaceText = ShortString(ReplaceForm->ReplaceTextEdit->GetText());
    FindCaseSensitive = ReplaceForm->CaseSensitiveCheckBox->GetChecked();
    FindFromTop = ReplaceForm->FromTopCheckBox->GetChecked();
    ReplaceForm->FromTopCheckBox->SetChecked(false);

    // A read-only control refuses every insertion: nothing is then counted as replaced.
    int count = 0;
    if (Action == ReplaceActionChange && HasSelection() && Editor->Insert(ReplaceText))
        count = 1;

    bool found = false;
    const bool changeAll = Action == ReplaceActionChangeAll && !Editor->GetReadOnly();
    if (changeAll)
    {
        count = Editor->ReplaceAll(FindText, FindCaseSensitive, SearchStart(FindFromTop),
                                   ReplaceText);
        found = count > 0;
    }
    // A Change All that the control refused (the text would grow too long for it) shows
    // the occurrence, as one on a read-only control does.
    if (!changeAll || count == 0)
        found = Editor->Search(FindText, FindCaseSensitive, SearchStart(FindFromTop));
    FindFromTop = false;
    // The panel is right before any box below comes up over the window.
    UpdateCursorPosition();

    if (Action == ReplaceActionFind)
    {
        if (found)
            SetStatusMessage(MatchMsg);
        else
            ShowInfoMessage(FindForm->GetCaption(), NoMatchMsg);
        return;
    }
    if (count > 0)
    {
        const std::string report = ReplaceDoneMsg1 + std::to_string(count) + ReplaceDoneMsg2;
        SetStatusMessage(report);
        // The text change empties the message panel once it is handled, after this command;
        // the count is shown again behind it.
        Application->QueueAsyncCall([this, report] { SetStatusMessage(report); });
    }
    else if (found)
        SetStatusMessage(NoReplacementsMsg);
    else
        ShowInfoMessage(ReplaceForm->GetCaption(), NoMatchMsg);
}

void TMainForm::EditFindMIOnClick(TObject*)
{
    FindForm->TextToFindEdit->SetText(FindText);
    FindForm->CaseSensitiveCheckBox->SetChecked(FindCaseSensitive);
    FindForm->OnFind = [this](TObject* Sender) { OnFindAction(Sender); };
    FindForm->FromTopCheckBox->SetChecked(false);
    DeselectText();
    FindForm->Show();
    OwnFrame(FindForm);
}

void TMainForm::EditFindAgainMIOnClick(TObject* Sender)
{
    if (FindText.empty())
        EditFindMIOnClick(Sender);
    else
        FindNext();
}

void TMainForm::EditReplaceMIOnClick(TObject*)
{
    ReplaceForm->TextToFindEdit->SetText(FindText);
    ReplaceForm->ReplaceTextEdit->SetText(ReplaceText);
    ReplaceForm->CaseSensitiveCheckBox->SetChecked(FindCaseSensitive);
    ReplaceForm->FromTopCheckBox->SetChecked(false);
    ReplaceForm->OnReplaceAction = [this](TObject* Sender, std::int32_t Action)
    { OnReplaceAction(Sender, Action); };
    DeselectText();
    ReplaceForm->Show();
    OwnFrame(ReplaceForm);
}
