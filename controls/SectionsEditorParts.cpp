/*
 * Builds a section editor's controls on a dialog from table entries and converts between section
 * settings and the text in the dialog's fields. PlaceEditorParts passes each entry to
 * PlaceEditorPart, which creates the control through Place and then adds what its kind needs. The
 * remaining functions hold no state: they parse numbers without letting a conversion error out,
 * and map styles and alignments to fixed texts and back.
 */
#include "SectionsEditorParts.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListBox.h"

namespace
{
// T must be constructible from the dialog, which becomes both owner and parent, so callers do not
// delete the result. Kind-specific settings are applied by the caller, after the bounds are set.
template <class T> T* Place(TDialog* dialog, const TEditorPartEntry& entry)
{
    auto* control = new T(dialog);
    control->SetParent(dialog);
    control->SetWindowPos(entry.Left, entry.Bottom, entry.Width, entry.Height);
    return control;
}

TBitBtn* PlaceBitBtn(TDialog* dialog, const TEditorPartEntry& entry, TBitBtnKind kind)
{
    auto* button = Place<TBitBtn>(dialog, entry);
    button->SetKind(kind);
    button->SetCaption(entry.Caption);
    button->SetHint(entry.Hint);
    return button;
}
} // namespace

TControl* PlaceEditorPart(TDialog* dialog, const TEditorPartEntry& entry)
{
    switch (entry.Kind)
    {
    case TEditorPart::GroupBox:
    {
        auto* group = Place<TGroupBox>(dialog, entry);
        group->SetCaption(entry.Caption);
        return group;
    }
    case TEditorPart::ListBox:
        return Place<TListBox>(dialog, entry);
    case TEditorPart::Button:
    {
        auto* button = Place<TButton>(dialog, entry);
        button->SetCaption(entry.Caption);
        button->SetHint(entry.Hint);
        return button;
    }
    case TEditorPart::Label:
    {
        auto* label = Place<TLabel>(dialog, entry);
        label->SetAutoSize(false);
        label->SetCaption(entry.Caption);
        return label;
    }
    case TEditorPart::Edit:
    case TEditorPart::NumberEdit:
    {
        auto* edit = Place<TEdit>(dialog, entry);
        edit->SetAutoSize(false);
        edit->SetNumbersOnly(entry.Kind == TEditorPart::NumberEdit);
        return edit;
    }
    case TEditorPart::ComboBox:
    {
        auto* combo = Place<TComboBox>(dialog, entry);
        combo->SetStyle(TComboBoxStyle::DropDownList);
        // Splits the caption at each bar. "Text|OwnerDraw" has 14 characters: the first pass adds
        // "Text" and moves start to 5, the second finds no bar, adds "OwnerDraw" and moves start
        // to 15, which ends the loop. An empty caption still adds one empty entry.
        std::string items = entry.Caption;
        for (size_t start = 0; start <= items.size();)
        {
            const size_t bar = std::min(items.find('|', start), items.size());
            combo->Items().Add(items.substr(start, bar - start));
            start = bar + 1;
        }
        return combo;
    }
    case TEditorPart::CheckBox:
    {
        auto* check = Place<TCheckBox>(dialog, entry);
        check->SetCaption(entry.Caption);
        return check;
    }
    case TEditorPart::OkButton:
        return PlaceBitBtn(dialog, entry, TBitBtnKind::OK);
    case TEditorPart::CancelButton:
        return PlaceBitBtn(dialog, entry, TBitBtnKind::Cancel);
    case TEditorPart::HelpButton:
        return PlaceBitBtn(dialog, entry, TBitBtnKind::Help);
    }
    return nullptr;
}

std::vector<TControl*> PlaceEditorParts(TDialog* dialog, std::initializer_list<TEditorPartEntry> entries)
{
    std::vector<TControl*> controls;
    for (const TEditorPartEntry& entry : entries)
        controls.push_back(PlaceEditorPart(dialog, entry));
    return controls;
}

// When StrToInt throws, the assignment has not happened, so value keeps what the caller put there.
// Other exceptions pass through.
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

std::string StyleText(THeaderSectionStyle style)
{
    return style == THeaderSectionStyle::Text ? "Text" : "OwnerDraw";
}

// Matching is exact and case-sensitive, so these words must stay the same as those in StyleText
// for a setting to survive the round trip.
THeaderSectionStyle StyleOfText(const std::string& text)
{
    return text == "OwnerDraw" ? THeaderSectionStyle::OwnerDraw : THeaderSectionStyle::Text;
}

// Left justify is the default branch, matching the fallback in AlignmentOfText.
std::string AlignmentText(TAlignment alignment)
{
    switch (alignment)
    {
    case TAlignment::RightJustify:
        return "Right justify";
    case TAlignment::Center:
        return "Center";
    default:
        return "Left justify";
    }
}

TAlignment AlignmentOfText(const std::string& text)
{
    if (text == "Center")
        return TAlignment::Center;
    if (text == "Right justify")
        return TAlignment::RightJustify;
    return TAlignment::LeftJustify;
}
