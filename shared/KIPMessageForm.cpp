/*
 * Shows the program's modal message box and lets its button captions be translated.
 * RunMessageDialog copies its arguments into the public fields of a fresh TMessageForm, runs it
 * and frees it; SetupShow turns those fields into texts, sizes, positions and modal results, so
 * they must be set before the form is shown. The captions are globals that the language procedure
 * fills and the form reads, so KIPMessageFormInitialization has to run before the first box is
 * built. Vertical positions count upwards from the bottom edge.
 */
#include "KIPMessageForm.h"

#include "ClassRegistry.h"
#include "CustomMemo.h"
#include "KIPLanguageUnit.h"
#include "KIPStringUtility.h"
#include "PChar.h"
#include "SystemIconUnit.h"
#include "TButton.h"
#include "TImage.h"
#include "TListBox.h"

#include <algorithm>

std::string OKButtonCaption;
std::string CancelButtonCaption;
std::string HelpButtonCaption;
std::string YesButtonCaption;
std::string NoButtonCaption;

namespace
{
// The left edge of 0 is provisional: SetupShow places the buttons once it knows which of them are
// shown.
TButton* MakeButton(TMessageForm* form, const std::string& caption)
{
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetWindowPos(0, 10, 80, 30);
    button->SetCaption(caption);
    return button;
}

void MessageFormLanguageProc(TLanguageFile* Language, bool Apply)
{
    // A null Language is a legal call: KIPMessageFormInitialization makes one to store the default
    // captions given below.
    if (Language)
        Language->Prefix = "MessageForm.";
    LoadLanguageString(Language, Apply, OKButtonCaption, "OKButtonCaption", "~OK");
    LoadLanguageString(Language, Apply, CancelButtonCaption, "CancelButtonCaption", "~Cancel");
    LoadLanguageString(Language, Apply, HelpButtonCaption, "HelpButtonCaption", "~Help");
    LoadLanguageString(Language, Apply, YesButtonCaption, "YesButtonCaption", "~Yes");
    LoadLanguageString(Language, Apply, NoButtonCaption, "NoButtonCaption", "~No");
}
} // namespace

// Builds the controls with provisional positions. The buttons come first because the list box
// takes its bottom edge from the OK button: 10 + 30 + 10 = 50.
TMessageForm::TMessageForm(TComponent* AOwner) : TDialog(AOwner)
{
    PublishMethod("HelpButtonOnClick", &TMessageForm::HelpButtonOnClick);
    SetWindowPos(GetLeft(), GetBottom(), 375, 300);

    OKButton = MakeButton(this, OKButtonCaption);
    CancelButton = MakeButton(this, CancelButtonCaption);
    // This is the one place where the Help caption is set. SetupShow sets the captions of the
    // other two again, so a form that outlives a language change would keep its old Help text.
    HelpButton = MakeButton(this, HelpButtonCaption);
    HelpButton->OnClick = [this](TObject* sender) { HelpButtonOnClick(sender); };

    Image = new TSystemIcon(this);
    Image->SetParent(this);
    Image->SetWindowPos(10, 220, Image->GetWidth(), Image->GetHeight());

    MessageMemo = new TCustomMemo(this);
    MessageMemo->SetParent(this);
    MessageMemo->SetWindowPos(55, 160, 300, 105);
    // Parent colour, no border and read-only make the memo look like plain text on the dialog.
    MessageMemo->SetParentColor(true);
    MessageMemo->SetBorderStyle(TBorderStyle::None);
    MessageMemo->SetReadOnly(true);

    ListBox = new TListBox(this);
    ListBox->SetParent(this);
    ListBox->SetWindowPos(50, OKButton->GetBottom() + OKButton->GetHeight() + 10, 275, 110);
}

TMessageForm::~TMessageForm() = default;

void TMessageForm::SetupShow()
{
    TDialog::SetupShow();

    // The text has to be in the memo before TextHeight measures it, since the whole layout below
    // depends on that height.
    MessageMemo->GetLines()->SetText(MessageText ? MessageText : "");
    const int textHeight = MessageMemo->TextHeight() + 10;
    // A kind outside 0 to 3 leaves the icon as it was; kind 2, for example, selects ID 12. The
    // image height is read after this choice.
    if (IconKind >= 0 && IconKind <= 3)
        Image->SetID(10 + IconKind);
    const int imageHeight = Image->GetHeight();
    const int height = std::max(imageHeight, textHeight);
    MessageMemo->SetHeight(height);

    // Adds up from the bottom: margin, buttons, gap, text, margin. With buttons 30 high and a text
    // height of 50 that is 110, and a list 110 high with its gap makes it 230.
    int total = OKButton->GetHeight() + 10 + 10 + height + 10;
    if (ShowList)
        total += ListBox->GetHeight() + 10;
    ListBox->SetVisible(ShowList);

    // Puts the text 10 below the top edge. In the example it lands at 50 without a list and at 170
    // with one, just clear of the list's top at 160.
    MessageMemo->SetBottom(total - 10 - height);
    // Centres the icon on the text: an icon 32 high beside a text height of 50 is raised by 9. If
    // the icon is the taller one, height equals its height and the shift is 0.
    Image->SetBottom(MessageMemo->GetBottom() + (height - imageHeight) / 2);
    MessageMemo->SetLeft(Image->GetWidth() + 10 + 10);
    ListBox->SetLeft(MessageMemo->GetLeft());
    // Subtracting the left margin twice leaves an equal margin on the right.
    ListBox->SetWidth(GetClientWidth() - 2 * MessageMemo->GetLeft());
    SetClientHeight(total);

    // The row's width counts visible buttons only, so they stay centred in any combination. Three
    // buttons 80 wide give 80 + 90 + 90 = 260; in a client width of 375 they start at 57, 147 and
    // 237.
    int rowWidth = OKButton->GetWidth();
    if (ShowHelp)
        rowWidth += HelpButton->GetWidth() + 10;
    if (ShowCancel)
        rowWidth += CancelButton->GetWidth() + 10;
    int x = GetClientWidth() / 2 - rowWidth / 2;
    HelpButton->SetLeft(x);
    if (ShowHelp)
        x += HelpButton->GetWidth() + 10;
    OKButton->SetLeft(x);
    x += OKButton->GetWidth() + 10;
    CancelButton->SetLeft(x);

    CancelButton->SetVisible(ShowCancel);
    // When OK stands alone it also takes the role of the cancel button.
    SetCancelButton(ShowCancel ? CancelButton : OKButton);
    // Captions and results are set together on every show, so what a button says and what it
    // returns cannot drift apart.
    if (YesNo)
    {
        OKButton->SetCaption(YesButtonCaption);
        OKButton->SetModalResult(mrYes);
        CancelButton->SetCaption(NoButtonCaption);
        CancelButton->SetModalResult(mrNo);
    }
    else
    {
        OKButton->SetCaption(OKButtonCaption);
        OKButton->SetModalResult(mrOK);
        CancelButton->SetCaption(CancelButtonCaption);
        CancelButton->SetModalResult(mrCancel);
    }
    HelpButton->SetVisible(ShowHelp);
    OKButton->SetFocus();
}

void TMessageForm::HelpButtonOnClick(TObject*)
{
    if (!HelpCallback)
        return;
    // Without a selected item the callback still runs, with null as its data, so it has to accept
    // null.
    const int index = ListBox->GetItemIndex();
    if (index >= 0)
        HelpCallback(ListBox->Items().Objects(index));
    else
        HelpCallback(nullptr);
}

const TClassInfo& TMessageForm::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TMessageForm>("TMessageForm", &TDialog::ClassInfo());
    return info;
}

TModalResult RunMessageDialog(const std::string& Caption, const std::string& Message,
                              const TStrings* List, bool ShowCancel, int IconKind,
                              bool ShowHelp, bool YesNo, THelpCallback HelpCallback)
{
    auto* form = new TMessageForm(nullptr);
    form->SetCaption(Caption);
    form->MessageText = StringToNewPChar(Message);
    form->ShowCancel = ShowCancel;
    form->IconKind = IconKind;
    form->ShowHelp = ShowHelp;
    form->YesNo = YesNo;
    form->HelpCallback = HelpCallback;
    if (List)
    {
        form->ShowList = true;
        form->ListBox->Items().Assign(*List);
    }
    TModalResult result = mrCancel;
    try
    {
        result = form->ShowModal();
    }
    catch (...)
    {
        // The pointer is fetched first because the field dies with the form, and the text is
        // released after the form that refers to it. The normal path below keeps the same order.
        char* text = form->MessageText;
        delete form;
        StrDispose(text);
        throw;
    }
    char* text = form->MessageText;
    delete form;
    StrDispose(text);
    return result;
}

void KIPMessageFormInitialization()
{
    RegisterClasses({&TButton::ClassInfo(), &TImage::ClassInfo(), &TMessageForm::ClassInfo(),
                     &TCustomMemo::ClassInfo(), &TListBox::ClassInfo()});
    RegisterLanguageProc(MessageFormLanguageProc);
    MessageFormLanguageProc(nullptr, true);
}
