#pragma once
// The message box: a symbol, the message text beside it, an optional list under the text
// and a centred row of up to three buttons (Help, OK, Cancel). Built in code; every box of
// the program is one of these.

#include "TForm.h"

#include <string>

class TButton;
class TCustomMemo;
class TListBox;
class TStrings;
class TSystemIcon;

using THelpCallback = void (*)(void* Data);

class TMessageForm : public TDialog
{
public:
    explicit TMessageForm(TComponent* AOwner);
    ~TMessageForm() override;
    static const TClassInfo& ClassInfo();

    void SetupShow() override;
    void HelpButtonOnClick(TObject* Sender);

    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* HelpButton = nullptr;
    TSystemIcon* Image = nullptr;
    TCustomMemo* MessageMemo = nullptr;
    TListBox* ListBox = nullptr;

    // Owned by RunMessageDialog, which frees it after the form.
    char* MessageText = nullptr;
    bool ShowList = false;
    bool ShowCancel = false;
    bool YesNo = false;
    // 0 information, 1 question, 2 error, 3 warning.
    int IconKind = 0;
    bool ShowHelp = false;
    THelpCallback HelpCallback = nullptr;
};

// The button captions, translatable ("MessageForm." items).
extern std::string OKButtonCaption;
extern std::string CancelButtonCaption;
extern std::string HelpButtonCaption;
extern std::string YesButtonCaption;
extern std::string NoButtonCaption;

// Shows a fresh message box modally and answers its modal result: the first button gives
// mrOK (mrYes with yesNo), the second mrCancel (mrNo); closing from the frame gives
// mrCancel.
TModalResult RunMessageDialog(const std::string& Caption, const std::string& Message,
                              const TStrings* List, bool ShowCancel, int IconKind,
                              bool ShowHelp, bool YesNo, THelpCallback HelpCallback);

// Registers the unit's classes and its translation procedure (whose items head every
// written translation file) and stores the built-in captions.
void KIPMessageFormInitialization();
