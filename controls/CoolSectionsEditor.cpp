// The cool bar sections editor: a dialog built in code that edits a bar's sections in place.

#include "coolbar2.h"

#include "SectionsEditorParts.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TListBox.h"

#include <memory>

TCoolSectionsPropEditDialog::TCoolSectionsPropEditDialog(TComponent* AOwner) : TDialog(AOwner)
{
    SetCaption("CoolBar sections editor");
    SetWidth(445);
    SetHeight(380);

    using P = TEditorPart;
    // The rows' order matters: parts[n] below is row n, counted from 0, so the edit after the
    // "Text" label is 8 and the Update button is 27. A row added or moved in the middle shifts the
    // later indexes, and the unchecked casts would then treat a control as the wrong type.
    const std::vector<TControl*> parts = PlaceEditorParts(
        this, {
                  {P::GroupBox, "Sections", 10, 50, 180, 290},
                  {P::ListBox, "", 20, 140, 160, 180},
                  {P::Button, "&New", 20, 60, 70, 30, "New Section"},
                  {P::Button, "&Delete", 100, 60, 70, 30, "Delete Section"},
                  {P::Button, "&Up", 100, 100, 70, 30, "Move Section Up"},
                  {P::Button, "Do&wn", 20, 100, 70, 30, "Move Section Down"},
                  {P::GroupBox, "Section Properties", 200, 50, 230, 290},
                  {P::Label, "Text", 210, 290, 50, 20},
                  {P::Edit, "", 280, 295, 140, 20},
                  {P::Label, "Width", 210, 260, 100, 20},
                  {P::NumberEdit, "", 280, 265, 140, 20},
                  {P::Label, "Min/Max", 210, 230, 60, 20},
                  {P::NumberEdit, "", 280, 235, 65, 20},
                  {P::NumberEdit, "", 355, 235, 65, 20},
                  {P::Label, "Style", 210, 200, 100, 20},
                  {P::ComboBox, "Text|OwnerDraw", 280, 205, 140, 20},
                  {P::Label, "Alignment", 210, 170, 100, 20},
                  {P::ComboBox, "Left justify|Right justify|Center", 280, 175, 140, 20},
                  {P::CheckBox, "Allow Click", 210, 135, 100, 20},
                  {P::CheckBox, "Allow Size", 210, 115, 100, 20},
                  {P::CheckBox, "Disabled", 210, 95, 100, 20},
                  {P::Label, "Image", 300, 133, 100, 20},
                  {P::NumberEdit, "", 400, 138, 20, 20},
                  {P::Label, "HotImage", 300, 113, 100, 20},
                  {P::NumberEdit, "", 400, 118, 20, 20},
                  {P::Label, "DisabledImage", 300, 93, 100, 20},
                  {P::NumberEdit, "", 400, 98, 20, 20},
                  {P::Button, "Update", 210, 60, 200, 30, "Update Section"},
                  {P::OkButton, "~Ok", 10, 10, 90, 30, "Click here to accept"},
                  {P::CancelButton, "~Cancel", 110, 10, 90, 30, "Click here to cancel"},
                  {P::HelpButton, "~Help", 210, 10, 90, 30, "Click here to get help"},
              });
    SectionList = static_cast<TListBox*>(parts[1]);
    TextEdit = static_cast<TEdit*>(parts[8]);
    WidthEdit = static_cast<TEdit*>(parts[10]);
    MinWidthEdit = static_cast<TEdit*>(parts[12]);
    MaxWidthEdit = static_cast<TEdit*>(parts[13]);
    StyleCombo = static_cast<TComboBox*>(parts[15]);
    AlignmentCombo = static_cast<TComboBox*>(parts[17]);
    AllowClickCheckBox = static_cast<TCheckBox*>(parts[18]);
    AllowSizeCheckBox = static_cast<TCheckBox*>(parts[19]);
    DisabledCheckBox = static_cast<TCheckBox*>(parts[20]);
    ImageEdit = static_cast<TEdit*>(parts[22]);
    HotImageEdit = static_cast<TEdit*>(parts[24]);
    DisabledImageEdit = static_cast<TEdit*>(parts[26]);

    // Connected only after the control pointers are set, since the handlers use them.
    SectionList->OnItemFocus = [this](TObject* sender, int index)
    { SectionListOnItemFocus(sender, index); };
    parts[2]->OnClick = [this](TObject* sender) { NewButtonOnClick(sender); };
    parts[3]->OnClick = [this](TObject* sender) { DeleteButtonOnClick(sender); };
    parts[4]->OnClick = [this](TObject* sender) { UpButtonOnClick(sender); };
    parts[5]->OnClick = [this](TObject* sender) { DownButtonOnClick(sender); };
    parts[27]->OnClick = [this](TObject* sender) { UpdateButtonOnClick(sender); };
}

// The number is the section's position from 0, as in "2 - Name". It goes stale when sections are
// added, removed or moved, which is why the whole list is rebuilt after such a change.
std::string TCoolSectionsPropEditDialog::EntryText(int index, const std::string& text)
{
    return std::to_string(index) + " - " + text;
}

// Rebuilds the list from the sections and has the bar updated. It does not choose an entry, so
// callers select one afterwards.
void TCoolSectionsPropEditDialog::FillSectionList()
{
    if (!Sections)
        return;
    // Keeps the focus handler quiet while entries come and go; otherwise it could apply the fields
    // or change the selected section halfway through the rebuild.
    FFilling = true;
    SectionList->BeginUpdate();
    SectionList->Items().Clear();
    for (int i = 0; i < Sections->Count(); ++i)
        SectionList->Items().AddObject(EntryText(i, Sections->GetItem(i)->GetText()),
                                       Sections->GetItem(i));
    SectionList->EndUpdate();
    FFilling = false;
    Sections->Update(nullptr);
}

void TCoolSectionsPropEditDialog::SelectEntry(int index)
{
    SectionList->SetItemIndex(index);
}

// Sections must be set before the dialog is shown. Selecting the first entry fills the fields;
// with no sections they stay as built and nothing is selected.
void TCoolSectionsPropEditDialog::SetupShow()
{
    TDialog::SetupShow();
    FillSectionList();
    if (Sections && Sections->Count() > 0)
        SelectEntry(0);
}

void TCoolSectionsPropEditDialog::SectionListOnItemFocus(TObject*, int Index)
{
    // The list's own notices while it is refilled select nothing.
    if (FFilling || !Sections)
        return;
    // Must come before SelectedSection changes: the fields still hold the edits of the section
    // being left, and this saves them there. Done later, it would write them into the newly chosen
    // section, or they would be overwritten unsaved. It also runs when Index is out of range.
    ApplySectionFields();
    if (Index < 0 || Index >= Sections->Count())
        return;
    TCoolSection2* section = Sections->GetItem(Index);
    SelectedSection = section;
    TextEdit->SetText(section->GetText());
    WidthEdit->SetText(std::to_string(section->GetWidth()));
    MinWidthEdit->SetText(std::to_string(section->GetMinWidth()));
    MaxWidthEdit->SetText(std::to_string(section->GetMaxWidth()));
    ImageEdit->SetText(std::to_string(section->GetImage()));
    HotImageEdit->SetText(std::to_string(section->GetHotImage()));
    DisabledImageEdit->SetText(std::to_string(section->GetDisabledImage()));
    DisabledCheckBox->SetChecked(section->GetDisabled());
    StyleCombo->SetText(StyleText(section->GetStyle()));
    AlignmentCombo->SetText(AlignmentText(section->GetAlignment()));
    AllowClickCheckBox->SetChecked(section->GetAllowClick());
    AllowSizeCheckBox->SetChecked(section->GetAllowSize());
    // Applying a changed text refilled the list and selected the earlier entry again: the
    // highlighted entry is the one whose fields are shown.
    if (SectionList->GetItemIndex() != Index)
        SelectEntry(Index);
}

// Copies the fields into the selected section, and does nothing when there is none. The text is
// handled first because a new text also changes the list entry, and so needs a rebuild and a fresh
// selection.
void TCoolSectionsPropEditDialog::ApplySectionFields()
{
    TCoolSection2* section = SelectedSection;
    if (!section || !Sections)
        return;
    if (TextEdit->GetText() != section->GetText())
    {
        // The text is stored before the list is touched. Selecting the entry can lead back into
        // this method through the focus handler; that inner call then finds the texts equal and
        // does not rebuild again, which ends the recursion.
        section->SetText(TextEdit->GetText());
        FillSectionList();
        SelectEntry(section->GetIndex());
        if (SelectedSection != section)
            return; // the selection above applied and showed this section already
    }
    // The second argument is the value for text that gives no whole number, and it differs by
    // field: 100 for the width, 0 for the minimum and 10000 for the maximum and the images.
    section->SetWidth(WholeNumberOr(WidthEdit->GetText(), 100));
    section->SetMinWidth(WholeNumberOr(MinWidthEdit->GetText(), 0));
    section->SetMaxWidth(WholeNumberOr(MaxWidthEdit->GetText(), 10000));
    section->SetImage(WholeNumberOr(ImageEdit->GetText(), 10000));
    section->SetHotImage(WholeNumberOr(HotImageEdit->GetText(), 10000));
    section->SetDisabledImage(WholeNumberOr(DisabledImageEdit->GetText(), 10000));
    section->SetDisabled(DisabledCheckBox->GetChecked());
    section->SetStyle(StyleOfText(StyleCombo->GetText()));
    section->SetAlignment(AlignmentOfText(AlignmentCombo->GetText()));
    section->SetAllowClick(AllowClickCheckBox->GetChecked());
    section->SetAllowSize(AllowSizeCheckBox->GetChecked());
}

void TCoolSectionsPropEditDialog::UpdateButtonOnClick(TObject*)
{
    // This updates the bar by itself only if the text changed, through the list's rebuild. The
    // call below covers changes to the other fields.
    ApplySectionFields();
    if (Sections)
        Sections->Update(nullptr);
}

void TCoolSectionsPropEditDialog::NewButtonOnClick(TObject*)
{
    if (!Sections)
        return;
    // Saves pending edits to the old section before the selection moves to the new one. The new
    // section is then shown through its list entry, and the focus goes to the text field so that
    // its name can be typed at once.
    ApplySectionFields();
    TCoolSection2* section = Sections->Add();
    FillSectionList();
    SelectEntry(section->GetIndex());
    TextEdit->SetFocus();
}

void TCoolSectionsPropEditDialog::DeleteButtonOnClick(TObject*)
{
    if (!SelectedSection || !Sections)
        return;
    // The position is read while the section still exists, as it decides which entry is selected
    // afterwards.
    const int index = SelectedSection->GetIndex();
    TCoolSection2* section = SelectedSection;
    // Cleared before the delete, because selecting another entry first applies the fields to
    // SelectedSection and would otherwise write to freed memory. Pending edits are dropped with
    // the section.
    SelectedSection = nullptr;
    delete section;
    FillSectionList();
    const int count = Sections->Count();
    // Selects the section that moved into the gap, or the new last one: of three sections,
    // deleting 0 selects 0 and deleting 2 selects 1. If none is left, SelectedSection stays null
    // and the apply step does nothing.
    if (count > 0)
        SelectEntry(index < count ? index : index - 1);
}

void TCoolSectionsPropEditDialog::MoveSelected(int by)
{
    // Comes first because it can rebuild the list and select again; the position is read only
    // after that.
    ApplySectionFields();
    if (!SelectedSection || !Sections)
        return;
    const int index = SelectedSection->GetIndex();
    const int other = index + by;
    // A move past either end is ignored: the first section moved by -1 would get position -1. The
    // fields have been applied by then all the same.
    if (other < 0 || other >= Sections->Count())
        return;
    Sections->Exchange(index, other);
    FillSectionList();
    // Selects the new position, so that pressing the button again moves the same section further.
    SelectEntry(other);
}

void TCoolSectionsPropEditDialog::UpButtonOnClick(TObject*)
{
    MoveSelected(-1);
}

void TCoolSectionsPropEditDialog::DownButtonOnClick(TObject*)
{
    MoveSelected(1);
}

// Lets the user edit the live sections and undoes it all on cancel. A null value, an object of
// another type, or sections without a header are refused before any dialog is made.
int TCoolSectionsPropertyEditor::Execute(TObject* value)
{
    auto* sections = dynamic_cast<TCoolSections2*>(value);
    if (!sections || !sections->GetHeader())
        return cpeRefused;
    // The dialog changes the real sections as the user works, so their state is copied first. The
    // copy belongs to no header and serves only to restore them.
    auto backup = std::make_unique<TCoolSections2>(nullptr);
    backup->Assign(sections);
    auto dialog = std::make_unique<TCoolSectionsPropEditDialog>(nullptr);
    dialog->Sections = sections;
    const bool confirmed = dialog->ShowModal() == mrOK;
    if (confirmed)
        dialog->ApplySectionFields();
    // The dialog goes without touching the sections again.
    dialog->SelectedSection = nullptr;
    dialog->Sections = nullptr;
    if (confirmed)
        return cpeOK;
    // Any close other than mrOK comes here and brings back the sections as they were, including
    // those deleted, added or moved. The dialog's pointers are already cleared, so it holds none
    // to a section that this may replace.
    sections->Assign(backup.get());
    return cpeCancel;
}
