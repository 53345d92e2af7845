/*
 * Passes the three message calls on to RunMessageDialog and keeps two captions that the language
 * procedure fills. Initialisation registers that procedure and then runs it once without a file,
 * so the captions hold their built-in texts until a language is applied.
 */
#include "KIPDialogs.h"

#include "KIPLanguageUnit.h"
#include "KIPMessageForm.h"
#include "KIPStringUtility.h"

std::string TextInputOKButtonCaption;
std::string TextInputCancelButtonCaption;

namespace
{
std::string ShortCaption(const std::string& text)
{
    return StrLeft(text, 255);
}

void TextInputFormLanguageProc(TLanguageFile* Language, bool Apply)
{
    // LookupString puts the prefix before each item name, so the first is sought as
    // TextInputForm.OKButtonCaption. It must be set before the loads.
    if (Language)
        Language->Prefix = "TextInputForm.";
    LoadLanguageString(Language, Apply, TextInputOKButtonCaption, "OKButtonCaption", "~OK");
    LoadLanguageString(Language, Apply, TextInputCancelButtonCaption, "CancelButtonCaption",
                       "~Cancel");
}
} // namespace

void ShowInfoMessage(const std::string& Caption, const std::string& Message)
{
    RunMessageDialog(ShortCaption(Caption), Message, nullptr, false, 0, false, false, nullptr);
}

void ShowErrorMessage(const std::string& Caption, const std::string& Message)
{
    RunMessageDialog(ShortCaption(Caption), Message, nullptr, false, 2, false, false, nullptr);
}

bool AskOKCancel(const std::string& Caption, const std::string& Message)
{
    return RunMessageDialog(ShortCaption(Caption), Message, nullptr, true, 1, false, false,
                            nullptr) == mrOK;
}

void KIPDialogsInitialization()
{
    RegisterLanguageProc(TextInputFormLanguageProc);
    TextInputFormLanguageProc(nullptr, true);
}
