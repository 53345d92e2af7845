// The header sections editor: a dialog built in code that edits a header's sections in place.

#include "CustomHeaderControl.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListBox.h"

#include <memory>

namespace
{
// A whole number as StrToInt reads it, or nothing.
bool ReadWholeNumber(const std::string& text, int& value)
{
    try
    {
        value = StrToInt(text);
        return true;
    }
    catch (const EConvertError&)
    {
        return false;
    }
}

int WholeNumberOr(const std::string& text, int fallback)
{
    int value = fallback;
    return ReadWholeNumber(text, value) ? value : fallback;
}

THeaderSectionStyle StyleShown(TComboBox* combo)
{
    return combo->GetText() == "OwnerDraw" ? THeaderSectionStyle::OwnerDraw
                                           : THeaderSectionStyle::Text;
}

TAlignment AlignmentShown(TComboBox* combo)
{
    const std::string text = combo->GetText();
    if (text == "Center")
        return TAlignment::Center;
    if (text == "Right justify")
        return TAlignment::RightJustify;
    return TAlignment::LeftJustify;
}

template <class T> T* Place(TDialog* dialog, int left, int bottom, int width, int height)
{
    auto* control = new T(dialog);
    control->SetParent(dialog);
    control->SetWindowPos(left, bottom, width, height);
    return control;
}

TLabel* PlaceLabel(TDialog* dialog, const char* caption, int left, int bottom, int width)
{
    auto* label = Place<TLabel>(dialog, left, bottom, width, 20);
    label->SetAutoSize(false);
    label->SetCaption(caption);
    return label;
}

TEdit* PlaceEdit(TDialog* dialog, int left, int bottom, int width, bool numbersOnly)
{
    auto* edit = Place<TEdit>(dialog, left, bottom, width, 20);
    edit->SetAutoSize(false);
    edit->SetNumbersOnly(numbersOnly);
    return edit;
}

TButton* PlaceButton(TDialog* dialog, const char* caption, const char* hint, int left, int width)
{
    auto* button = Place<TButton>(dialog, left, 60, width, 30);
    button->SetCaption(caption);
    button->SetHint(hint);
    return button;
}

TComboBox* PlaceCombo(TDialog* dialog, int bottom, std::initializer_list<const char*> items)
{
    auto* combo = Place<TComboBox>(dialog, 280, bottom, 130, 20);
    combo->SetStyle(TComboBoxStyle::DropDownList);
    for (const char* item : items)
        combo->Items().Add(item);
    return combo;
}

TBitBtn* PlaceBitBtn(TDialog* dialog, TBitBtnKind kind, const char* caption, int left)
{
    auto* button = Place<TBitBtn>(dialog, left, 10, 90, 30);
    button->SetKind(kind);
    button->SetCaption(caption);
    return button;
}
} // namespace

TCustomHeaderSectionsPropEditDialog::TCustomHeaderSectionsPropEditDialog(TComponent* AOwner)
    : TDialog(AOwner)
{
    SetCaption("Header sections");
    SetWidth(435);
    SetHeight(350);

    auto* sectionsGroup = Place<TGroupBox>(this, 10, 50, 180, 260);
    sectionsGroup->SetCaption("Sections");
    SectionList = Place<TListBox>(this, 20, 100, 160, 190);
    SectionList->OnItemFocus = [this](TObject* sender, int index)
    { SectionListOnItemFocus(sender, index); };
    PlaceButton(this, "New", "Create a new section", 20, 70)->OnClick = [this](TObject* sender)
    { NewButtonOnClick(sender); };
    PlaceButton(this, "Delete", "Delete section", 100, 70)->OnClick = [this](TObject* sender)
    { DeleteButtonOnClick(sender); };

    auto* propertiesGroup = Place<TGroupBox>(this, 200, 50, 220, 260);
    propertiesGroup->SetCaption("Section properties");
    PlaceLabel(this, "Text", 210, 260, 50);
    TextEdit = PlaceEdit(this, 280, 265, 130, false);
    TextEdit->OnChange = [this](TObject* sender) { TextEditOnChange(sender); };
    PlaceLabel(this, "Width", 210, 230, 100);
    WidthEdit = PlaceEdit(this, 280, 235, 130, true);
    WidthEdit->OnChange = [this](TObject* sender) { WidthEditOnChange(sender); };
    PlaceLabel(this, "Min/max", 210, 200, 60);
    MinWidthEdit = PlaceEdit(this, 280, 205, 60, true);
    MinWidthEdit->OnChange = [this](TObject* sender) { MinWidthEditOnChange(sender); };
    MaxWidthEdit = PlaceEdit(this, 350, 205, 60, true);
    MaxWidthEdit->OnChange = [this](TObject* sender) { MaxWidthEditOnChange(sender); };
    PlaceLabel(this, "Style", 210, 170, 100);
    StyleCombo = PlaceCombo(this, 175, {"Text", "OwnerDraw"});
    StyleCombo->OnItemSelect = [this](TObject* sender, int index)
    { StyleComboOnItemSelect(sender, index); };
    PlaceLabel(this, "Alignment", 210, 140, 100);
    AlignmentCombo = PlaceCombo(this, 145, {"Left justify", "Right justify", "Center"});
    AlignmentCombo->OnItemSelect = [this](TObject* sender, int index)
    { AlignmentComboOnItemSelect(sender, index); };
    AllowClickCheckBox = Place<TCheckBox>(this, 210, 115, 180, 20);
    AllowClickCheckBox->SetCaption("Allow click");
    AllowSizeCheckBox = Place<TCheckBox>(this, 210, 95, 180, 20);
    AllowSizeCheckBox->SetCaption("Allow size");
    PlaceButton(this, "Update", "Update the section", 210, 170)->OnClick = [this](TObject* sender)
    { UpdateButtonOnClick(sender); };

    PlaceBitBtn(this, TBitBtnKind::OK, "OK", 10);
    PlaceBitBtn(this, TBitBtnKind::Cancel, "Cancel", 110);
    PlaceBitBtn(this, TBitBtnKind::Help, "Help", 210);
}

std::string TCustomHeaderSectionsPropEditDialog::EntryText(int index, const std::string& text)
{
    return std::to_string(index) + " - " + (text.empty() ? std::string("(Untitled)") : text);
}

void TCustomHeaderSectionsPropEditDialog::SectionListOnItemFocus(TObject*, int Index)
{
    ApplySectionFields();
    if (!Sections || Index < 0 || Index >= Sections->Count())
        return;
    SelectedSection = Sections->GetItem(Index);
    SelectedIndex = Index;
    // Filling the fields fires their change handlers, which write back the same values.
    THeaderSection* section = SelectedSection;
    const int width = section->GetWidth();
    const int minWidth = section->GetMinWidth();
    const int maxWidth = section->GetMaxWidth();
    TextEdit->SetText(section->GetText());
    WidthEdit->SetText(std::to_string(width));
    MinWidthEdit->SetText(std::to_string(minWidth));
    MaxWidthEdit->SetText(std::to_string(maxWidth));
    StyleCombo->SetText(section->GetStyle() == THeaderSectionStyle::Text ? "Text" : "OwnerDraw");
    switch (section->GetAlignment())
    {
    case TAlignment::RightJustify:
        AlignmentCombo->SetText("Right justify");
        break;
    case TAlignment::Center:
        AlignmentCombo->SetText("Center");
        break;
    default:
        AlignmentCombo->SetText("Left justify");
        break;
    }
    AllowClickCheckBox->SetChecked(section->GetAllowClick());
    AllowSizeCheckBox->SetChecked(section->GetAllowSize());
}

void TCustomHeaderSectionsPropEditDialog::TextEditOnChange(TObject*)
{
    if (SelectedSection)
        SelectedSection->SetText(TextEdit->GetText());
}

void TCustomHeaderSectionsPropEditDialog::WidthEditOnChange(TObject*)
{
    int value = 0;
    if (SelectedSection && ReadWholeNumber(WidthEdit->GetText(), value))
        SelectedSection->SetWidth(value);
}

void TCustomHeaderSectionsPropEditDialog::MinWidthEditOnChange(TObject*)
{
    int value = 0;
    if (SelectedSection && ReadWholeNumber(MinWidthEdit->GetText(), value))
        SelectedSection->SetMinWidth(value);
}

void TCustomHeaderSectionsPropEditDialog::MaxWidthEditOnChange(TObject*)
{
    int value = 0;
    if (SelectedSection && ReadWholeNumber(MaxWidthEdit->GetText(), value))
        SelectedSection->SetMaxWidth(value);
}

void TCustomHeaderSectionsPropEditDialog::StyleComboOnItemSelect(TObject*, int)
{
    if (SelectedSection)
        SelectedSection->SetStyle(StyleShown(StyleCombo));
}

void TCustomHeaderSectionsPropEditDialog::AlignmentComboOnItemSelect(TObject*, int)
{
    if (SelectedSection)
        SelectedSection->SetAlignment(AlignmentShown(AlignmentCombo));
}

void TCustomHeaderSectionsPropEditDialog::ApplySectionFields()
{
    if (!SelectedSection)
        return;
    THeaderSection* section = SelectedSection;
    const std::string text = TextEdit->GetText();
    section->SetText(text);
    if (SelectedIndex >= 0 && SelectedIndex < SectionList->Items().Count())
        SectionList->Items().SetString(SelectedIndex, EntryText(SelectedIndex, text));
    section->SetWidth(WholeNumberOr(WidthEdit->GetText(), 100));
    section->SetMinWidth(WholeNumberOr(MinWidthEdit->GetText(), 0));
    section->SetMaxWidth(WholeNumberOr(MaxWidthEdit->GetText(), 10000));
    section->SetStyle(StyleShown(StyleCombo));
    section->SetAlignment(AlignmentShown(AlignmentCombo));
    section->SetAllowClick(AllowClickCheckBox->GetChecked());
    section->SetAllowSize(AllowSizeCheckBox->GetChecked());
}

void TCustomHeaderSectionsPropEditDialog::UpdateButtonOnClick(TObject*)
{
    ApplySectionFields();
    if (Sections)
        Sections->Update(nullptr);
}

void TCustomHeaderSectionsPropEditDialog::NewButtonOnClick(TObject*)
{
    if (!Sections)
        return;
    THeaderSection* section = Sections->Add();
    const int index = SectionList->Items().Add(EntryText(section->GetIndex(), section->GetText()));
    SectionList->SetItemIndex(index);
    Sections->Update(nullptr);
}

void TCustomHeaderSectionsPropEditDialog::DeleteButtonOnClick(TObject*)
{
    const int index = SectionList->GetItemIndex();
    if (index < 0 || !Sections)
        return;
    // The section is forgotten first, and goes before its entry: a selection that moves with
    // the entry's removal must neither apply the fields to it nor pick it.
    SelectedSection = nullptr;
    SelectedIndex = -1;
    if (index < Sections->Count())
        delete Sections->GetItem(index);
    SectionList->Items().Delete(index);
    SelectedSection = nullptr;
    SelectedIndex = -1;
    if (SectionList->Items().Count() > 0)
        SectionList->SetItemIndex(0);
}

int TCustomHeaderSectionsPropertyEditor::Execute(TObject* value)
{
    auto* sections = dynamic_cast<TCustomHeaderSections*>(value);
    if (!sections || !dynamic_cast<TCustomHeaderControl*>(sections->GetHeader()))
        return cpeRefused;
    auto backup = std::make_unique<TCustomHeaderSections>(nullptr);
    backup->Assign(sections);
    auto dialog = std::make_unique<TCustomHeaderSectionsPropEditDialog>(nullptr);
    dialog->Sections = sections;
    for (int i = 0; i < sections->Count(); ++i)
        dialog->SectionList->Items().Add(
            TCustomHeaderSectionsPropEditDialog::EntryText(i, sections->GetItem(i)->GetText()));
    if (dialog->SectionList->Items().Count() > 0)
        dialog->SectionList->SetItemIndex(0);
    const bool confirmed = dialog->ShowModal() == mrOK;
    if (confirmed)
        dialog->ApplySectionFields();
    // The dialog goes without touching the sections again.
    dialog->SelectedSection = nullptr;
    dialog->Sections = nullptr;
    if (confirmed)
        return cpeOK;
    sections->Assign(backup.get());
    return cpeCancel;
}
