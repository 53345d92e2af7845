// The main window's colours, font, F3 action and translation update.

#include "MainFormUnit.h"

#include "ColorsFormUnit.h"
#include "CustomFontDialog.h"
#include "CustomMemo.h"
#include "KIPDialogs.h"
#include "KIPLanguageUnit.h"
#include "KIPUtility.h"
#include "TCanvas.h"
#include "TFileDialogs.h"
#include "TMenuItem.h"

#include <algorithm>
#include <memory>

void TMainForm::OptionsColorsMIOnClick(TObject*)
{
    // The dialog edits RGB colours: a system colour is resolved once, here.
    ColorsForm->TextColor = ColorToRGB(TextColor);
    ColorsForm->BackgroundColor = ColorToRGB(BackgroundColor);
    if (ColorsForm->ShowModal() != mrOK)
        return;
    TextColor = ColorsForm->TextColor;
    BackgroundColor = ColorsForm->BackgroundColor;
    Editor->SetPenColor(TextColor);
    Editor->SetColor(BackgroundColor);
}

void TMainForm::OptionsFontMIOnClick(TObject*)
{
    FontDialog->AllowSimulations = false;
    FontDialog->SetEditFont(EditorFont);
    if (!FontDialog->Execute())
        return;
    // The dialog's font itself: it makes a new one for every change, so sharing is safe.
    EditorFont = FontDialog->EditFont;
    if (Editor)
        Editor->SetFont(EditorFont);
}

void TMainForm::SetF3Exits(bool Value)
{
    F3Exits = Value;
    OptionsF3ExitMI->SetChecked(Value);
    OptionsF3FindAgainMI->SetChecked(!Value);
}

void TMainForm::OptionsF3ExitMIOnClick(TObject*)
{
    SetF3Exits(true);
}

void TMainForm::OptionsF3FindAgainMIOnClick(TObject*)
{
    SetF3Exits(false);
}

void TMainForm::OptionsExitOnF3MIOnClick(TObject*)
{
    SetF3Exits(!F3Exits);
}

namespace
{
// A menu item's caption as a title: without its mnemonic mark, its shortcut and the dots
// that say a dialog follows.
std::string TitleOfMenuCaption(const std::string& caption)
{
    std::string title = caption.substr(0, caption.find('\t'));
    title.erase(std::remove(title.begin(), title.end(), '~'), title.end());
    while (!title.empty() && title.back() == '.')
        title.pop_back();
    return title;
}
} // namespace

void TMainForm::SaveLanguageMIOnClick(TObject*)
{
    // The title follows the menu item, so a translation of the menu translates it too.
    TranslationTitle = TitleOfMenuCaption(SaveLanguageMI->GetCaption());
    SaveDialog->SetTitle(TranslationTitle);
    SaveDialog->SetFileName(GetApplicationDir() + "new.lng");
    if (!SaveDialog->Execute())
        return;
    const std::string fileName = SaveDialog->GetFileName();
    // An item for the window's caption that the file lacks is written with an empty text.
    SetCaption("");
    std::unique_ptr<TLanguageFile> language;
    try
    {
        language = std::make_unique<TLanguageFile>(fileName);
        UpdateLanguageFile(*language);
    }
    catch (const std::exception& error)
    {
        ShowErrorMessage(TranslationTitle, SaveLanguageError + error.what());
        language.reset();
        UpdateTitle();
        return;
    }
    language.reset();
    UpdateTitle();
    SetStatusMessage(SavedMsg + fileName);
}
