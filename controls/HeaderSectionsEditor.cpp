// The header sections editor: a dialog built in code that edits a header's sections in place.

#include "CustomHeaderControl.h"

#include "SectionsEditorParts.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TListBox.h"

#include <memory>

// Builds the controls from a table, keeps pointers to the ones the handlers use, and connects the
// events last. Execute sets Sections after construction, so the handlers have to cope with it
// being null.
TCustomHeaderSectionsPropEditDialog::TCustomHeaderSectionsPropEditDialog(TComponent* AOwner)
    : TDialog(AOwner)
{
    SetCaption("Header sections");
    SetWidth(435);
    SetHeight(350);

    using P = TEditorPart;
    // The numbers in parts[...] below are positions in this table, counted from 0: parts[8] is the
    // number edit after the "Width" label. A row inserted or moved shifts them, and the static
    // casts would not notice.
    const std::vector<TControl*> parts = PlaceEditorParts(
        this, {
                  {P::GroupBox, "Sections", 10, 50, 180, 260},
                  {P::ListBox, "", 20, 100, 160, 190},
                  {P::Button, "New", 20, 60, 70, 30, "Create a new section"},
                  {P::Button, "Delete", 100, 60, 70, 30, "Delete section"},
                  {P::GroupBox, "Section properties", 200, 50, 220, 260},
                  {P::Label, "Text", 210, 260, 50, 20},
                  {P::Edit, "", 280, 265, 130, 20},
                  {P::Label, "Width", 210, 230, 100, 20},
                  {P::NumberEdit, "", 280, 235, 130, 20},
                  {P::Label, "Min/max", 210, 200, 60, 20},
                  {P::NumberEdit, "", 280, 205, 60, 20},
                  {P::NumberEdit, "", 350, 205, 60, 20},
                  {P::Label, "Style", 210, 170, 100, 20},
                  {P::ComboBox, "Text|OwnerDraw", 280, 175, 130, 20},
                  {P::Label, "Alignment", 210, 140, 100, 20},
                  {P::ComboBox, "Left justify|Right justify|Center", 280, 145, 130, 20},
                  {P::CheckBox, "Allow click", 210, 115, 180, 20},
                  {P::CheckBox, "Allow size", 210, 95, 180, 20},
                  {P::Button, "Update", 210, 60, 170, 30, "Update the section"},
                  {P::OkButton, "OK", 10, 10, 90, 30},
                  {P::CancelButton, "Cancel", 110, 10, 90, 30},
                  {P::HelpButton, "Help", 210, 10, 90, 30},
              });
    SectionList = static_cast<TListBox*>(parts[1]);
    TextEdit = static_cast<TEdit*>(parts[6]);
    WidthEdit = static_cast<TEdit*>(parts[8]);
    MinWidthEdit = static_cast<TEdit*>(parts[10]);
    MaxWidthEdit = static_cast<TEdit*>(parts[11]);
    StyleCombo = static_cast<TComboBox*>(parts[13]);
    AlignmentCombo = static_cast<TComboBox*>(parts[15]);
    // The check boxes get no change handler; their state reaches the section through
    // ApplySectionFields.
    AllowClickCheckBox = static_cast<TCheckBox*>(parts[16]);
    AllowSizeCheckBox = static_cast<TCheckBox*>(parts[17]);

    SectionList->OnItemFocus = [this](TObject* sender, int index)
    { SectionListOnItemFocus(sender, index); };
    parts[2]->OnClick = [this](TObject* sender) { NewButtonOnClick(sender); };
    parts[3]->OnClick = [this](TObject* sender) { DeleteButtonOnClick(sender); };
    TextEdit->OnChange = [this](TObject* sender) { TextEditOnChange(sender); };
    WidthEdit->OnChange = [this](TObject* sender) { WidthEditOnChange(sender); };
    MinWidthEdit->OnChange = [this](TObject* sender) { MinWidthEditOnChange(sender); };
    MaxWidthEdit->OnChange = [this](TObject* sender) { MaxWidthEditOnChange(sender); };
    StyleCombo->OnItemSelect = [this](TObject* sender, int index)
    { StyleComboOnItemSelect(sender, index); };
    AlignmentCombo->OnItemSelect = [this](TObject* sender, int index)
    { AlignmentComboOnItemSelect(sender, index); };
    parts[18]->OnClick = [this](TObject* sender) { UpdateButtonOnClick(sender); };
}

std::string TCustomHeaderSectionsPropEditDialog::EntryText(int index, const std::string& text)
{
    return std::to_string(index) + " - " + (text.empty() ? std::string("(Untitled)") : text);
}

// Moves the editor from one section to another: what the fields hold goes into the old section,
// then they are filled from the new one. An index without a section leaves the old one selected.
void TCustomHeaderSectionsPropEditDialog::SectionListOnItemFocus(TObject*, int Index)
{
    ApplySectionFields();
    if (!Sections || Index < 0 || Index >= Sections->Count())
        return;
    // Set before the fields are filled, since the change handlers write to SelectedSection; with
    // the old one still there, it would receive the new section's values.
    SelectedSection = Sections->GetItem(Index);
    SelectedIndex = Index;
    // Filling the fields fires their change handlers, which write back the same values.
    THeaderSection* section = SelectedSection;
    // The three widths are read before a field is touched, so a setter run by a change handler
    // cannot alter the values still to be shown.
    const int width = section->GetWidth();
    const int minWidth = section->GetMinWidth();
    const int maxWidth = section->GetMaxWidth();
    TextEdit->SetText(section->GetText());
    WidthEdit->SetText(std::to_string(width));
    MinWidthEdit->SetText(std::to_string(minWidth));
    MaxWidthEdit->SetText(std::to_string(maxWidth));
    // Both combo boxes are matched by text, so the strings from StyleText and AlignmentText have
    // to agree with the entries in the constructor's table.
    StyleCombo->SetText(StyleText(section->GetStyle()));
    AlignmentCombo->SetText(AlignmentText(section->GetAlignment()));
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
    // Text that cannot be read as a number, as while the field is being retyped, leaves the width
    // alone; a fallback value comes with ApplySectionFields.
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
        SelectedSection->SetStyle(StyleOfText(StyleCombo->GetText()));
}

void TCustomHeaderSectionsPropEditDialog::AlignmentComboOnItemSelect(TObject*, int)
{
    if (SelectedSection)
        SelectedSection->SetAlignment(AlignmentOfText(AlignmentCombo->GetText()));
}

// Writes the fields in one go, including the check boxes and the numbers that the change handlers
// passed over. It does nothing before a section is selected or after a deletion has cleared the
// selection.
void TCustomHeaderSectionsPropEditDialog::ApplySectionFields()
{
    if (!SelectedSection)
        return;
    THeaderSection* section = SelectedSection;
    const std::string text = TextEdit->GetText();
    section->SetText(text);
    if (SelectedIndex >= 0 && SelectedIndex < SectionList->Items().Count())
        SectionList->Items().SetString(SelectedIndex, EntryText(SelectedIndex, text));
    // Unlike in the change handlers, unreadable numbers are replaced here: the width becomes 100,
    // the minimum 0 and the maximum 10000.
    section->SetWidth(WholeNumberOr(WidthEdit->GetText(), 100));
    section->SetMinWidth(WholeNumberOr(MinWidthEdit->GetText(), 0));
    section->SetMaxWidth(WholeNumberOr(MaxWidthEdit->GetText(), 10000));
    section->SetStyle(StyleOfText(StyleCombo->GetText()));
    section->SetAlignment(AlignmentOfText(AlignmentCombo->GetText()));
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
    // The section is added before its entry, so that a focus event from SetItemIndex finds Index
    // below Count.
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
    // Removing the entry may have focused another one and so set these again. They are cleared
    // once more so that the fields are not applied on the way to entry 0.
    SelectedSection = nullptr;
    SelectedIndex = -1;
    if (SectionList->Items().Count() > 0)
        SectionList->SetItemIndex(0);
}

int TCustomHeaderSectionsPropertyEditor::Execute(TObject* value)
{
    auto* sections = dynamic_cast<TCustomHeaderSections*>(value);
    // dynamic_cast gives null for a null value or another class, so both end here; so do sections
    // whose header is missing or of another class.
    if (!sections || !dynamic_cast<TCustomHeaderControl*>(sections->GetHeader()))
        return cpeRefused;
    // The copy is made first because the dialog works on the original; cancelling copies it back.
    auto backup = std::make_unique<TCustomHeaderSections>(nullptr);
    backup->Assign(sections);
    auto dialog = std::make_unique<TCustomHeaderSectionsPropEditDialog>(nullptr);
    // Set before an entry is selected, since the focus handler fills no fields without it.
    dialog->Sections = sections;
    // Entries are added in section order, which lets an entry's index serve as its section's index
    // in the dialog.
    for (int i = 0; i < sections->Count(); ++i)
        dialog->SectionList->Items().Add(
            TCustomHeaderSectionsPropEditDialog::EntryText(i, sections->GetItem(i)->GetText()));
    if (dialog->SectionList->Items().Count() > 0)
        dialog->SectionList->SetItemIndex(0);
    const bool confirmed = dialog->ShowModal() == mrOK;
    // OK also takes over what was not written yet, such as a check box changed since the section
    // was selected.
    if (confirmed)
        dialog->ApplySectionFields();
    // The dialog goes without touching the sections again.
    dialog->SelectedSection = nullptr;
    dialog->Sections = nullptr;
    if (confirmed)
        return cpeOK;
    // Reached for any result but mrOK. By now the dialog holds no pointer to a section that this
    // may replace.
    sections->Assign(backup.get());
    return cpeCancel;
}
