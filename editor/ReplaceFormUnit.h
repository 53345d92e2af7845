#pragma once
// The Replace dialog: modeless, created once at start-up and hidden when closed. Its Find,
// Change and Change All buttons hand an action code to whoever set OnReplaceAction (the main
// window, each time it shows the dialog).

#include "TForm.h"

#include <cstdint>
#include <functional>

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TLanguageFile;

// The action codes of the dialog's buttons.
constexpr std::int32_t ReplaceActionFind = 0;
constexpr std::int32_t ReplaceActionChange = 1;
constexpr std::int32_t ReplaceActionChangeAll = 3;

using TReplaceActionEvent = std::function<void(TObject* Sender, std::int32_t Action)>;

class TReplaceForm : public TForm
{
public:
    explicit TReplaceForm(TComponent* AOwner);
    ~TReplaceForm() override;
    static const TClassInfo& ClassInfo();

    // Components of the form resource.
    TLabel* TextToFindLabel = nullptr;
    TEdit* TextToFindEdit = nullptr;
    TLabel* ReplaceTextLabel = nullptr;
    TEdit* ReplaceTextEdit = nullptr;
    TCheckBox* CaseSensitiveCheckBox = nullptr;
    TCheckBox* FromTopCheckBox = nullptr;
    TButton* FindButton = nullptr;
    TButton* ChangeButton = nullptr;
    TButton* ChangeAllButton = nullptr;
    TButton* CancelButton = nullptr;
    TButton* HelpButton = nullptr;

    // Called by the Find, Change and Change All buttons, with the dialog as sender.
    TReplaceActionEvent OnReplaceAction;

    void ReplaceFormOnCreate(TObject* Sender);
    void ReplaceFormOnSetupShow(TObject* Sender);
    void ReplaceFormOnShow(TObject* Sender);
    void FindButtonOnClick(TObject* Sender);
    void ChangeButtonOnClick(TObject* Sender);
    void ChangeAllButtonOnClick(TObject* Sender);
    void CancelButton2OnClick(TObject* Sender);
    // Published for form resources, though this dialog's resource binds neither: closes the
    // dialog, then asks for Change All.
    void OKButtonOnClick(TObject* Sender);
    // Closes the dialog.
    void CancelButtonOnClick(TObject* Sender);
    void OnLanguageEvent(TLanguageFile* Language, bool Apply);

private:
    void Act(std::int32_t Action);
};

extern TReplaceForm* ReplaceForm;

// Registers the classes the dialog's form resource names.
void ReplaceFormUnitInitialization();
