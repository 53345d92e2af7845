/*
 * Fills the controls of a font dialog from one font table and keeps EditFont in step with what
 * they show. A family item carries its list of styles, and a style item carries a font. Choosing a
 * family refills the styles, then the sizes, then builds the example; choosing a style starts at
 * the sizes, and a changed size or attribute goes straight to UpdateExample, which reads the
 * controls and replaces EditFont. Updating keeps the refills from building examples of their own,
 * and FontPending holds the example back until the dialog is shown. Code that selects a font must
 * keep the order family, style, size, attributes.
 */
#include "CustomFontDialog.h"

#include "ClassRegistry.h"
#include "Exception.h"
#include "KIPStringUtility.h"
#include "SysUtils.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TScreen.h"
#include "TStringList.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{
// Null while no override lives. It points into a TDialogFontListOverride and owns nothing.
const std::vector<PFont>* FontListOverride = nullptr;

// A capital A in black beside a small underlined a in blue.
const TPaletteBitmap FontDialogPalette = {
    "777777777777777777777777", "777777777777777777777777", "777777777777777777777777",
    "777777000777777777777777", "777777000777777777777777", "777770070077777777777777",
    "777770070077777777777777", "777770070077777777777777", "777700777007777777777777",
    "777700777007777777777777", "777700777007777777777777", "777007777700777777777777",
    "777007777700777777777777", "770077777770077777777777", "770000000000077779999777",
    "770000000000077797779977", "700777777777007777779977", "700777777777007779999977",
    "700777777777007799779977", "007777777777700799779977", "007777777777700779997977",
    "777777777777777777777777", "777777777777777444444477", "777777777777777777777777",
};

// A font entry as a list item's object.
class TFontEntry : public TObject
{
  public:
    explicit TFontEntry(PFont font) : Font(std::move(font)) {}
    PFont Font;
};

// Sets a flag for as long as it lives, also when an event handler throws.
class TUpdatingScope
{
  public:
    explicit TUpdatingScope(bool& flag) : FFlag(flag) { FFlag = true; }
    // Clears the flag instead of restoring its former value, so two scopes on one flag must not
    // nest: the inner one would end the outer one's protection.
    ~TUpdatingScope() { FFlag = false; }
    TUpdatingScope(const TUpdatingScope&) = delete;
    TUpdatingScope& operator=(const TUpdatingScope&) = delete;

  private:
    bool& FFlag;
};

// A whole number, or nothing.
bool ParseSize(const std::string& text, std::int32_t& size)
{
    try
    {
        // StrToInt throws before the assignment, so size keeps its old value when the text is no
        // number.
        size = StrToInt(text);
        return true;
    }
    catch (const EConvertError&)
    {
        return false;
    }
}

template <class T> T* Child(TCustomFontDialog* dialog, const std::string& name)
{
    auto* control = new T(dialog);
    control->SetName(name);
    control->SetParent(dialog);
    return control;
}

// The focus control is passed by pointer, so it has to be created before its label.
TLabel* LabelFor(TCustomFontDialog* dialog, const std::string& name, const std::string& caption,
                 TControl* focusControl)
{
    TLabel* label = Child<TLabel>(dialog, name);
    label->SetCaption(caption);
    label->SetFocusControl(focusControl);
    return label;
}

TCheckBox* AttributeCheck(TCustomFontDialog* dialog, const std::string& name,
                          const std::string& caption)
{
    TCheckBox* check = Child<TCheckBox>(dialog, name);
    check->SetCaption(caption);
    // One handler serves all the attribute boxes, because UpdateExample reads every box again
    // whichever was clicked.
    check->OnClick = [dialog](TObject* sender) { dialog->AttributeCheckOnClick(sender); };
    return check;
}
} // namespace

// Asked again at each use: GroupFonts reads the table once, during construction, but FillSizes
// reads it at every refill. An override therefore has to outlive the dialogs made under it, or
// their sizes come from another table than their families.
const std::vector<PFont>& DialogFontList()
{
    return FontListOverride ? *FontListOverride : Screen->Fonts();
}

// FPrevious takes the pointer in force before the body replaces it, so overrides can nest. They
// have to end in the reverse order of their making.
TDialogFontListOverride::TDialogFontListOverride(std::vector<PFont> fonts)
    : FFonts(std::move(fonts)), FPrevious(FontListOverride)
{
    FontListOverride = &FFonts;
}

TDialogFontListOverride::~TDialogFontListOverride()
{
    FontListOverride = FPrevious;
}

TCustomFontDialog::TCustomFontDialog(TComponent* AOwner) : TDialog(AOwner)
{
    PublishMethod("NameListOnItemFocus", &TCustomFontDialog::NameListOnItemFocus);
    PublishMethod("StyleListBoxOnItemFocus", &TCustomFontDialog::StyleListBoxOnItemFocus);
    PublishMethod("AttributeCheckOnClick", &TCustomFontDialog::AttributeCheckOnClick);
    PublishMethod("SizeComboOnChange", &TCustomFontDialog::SizeComboOnChange);
    PublishMethod("SizeComboOnItemFocus", &TCustomFontDialog::SizeComboOnItemFocus);
    SetupDefaults();
}

TCustomFontDialog::~TCustomFontDialog() = default;

void TCustomFontDialog::SetupDefaults()
{
    AllowSimulations = true;
    SetBorderStyle(TBorderStyle::Sizeable);
    SetBorderIcons(biSystemMenu | biMaximize);
    SetCaption("Select a font");
    // Nothing places it otherwise, and the frame's default is the screen's lower-left corner.
    SetPosition(TPosition::ScreenCenter);
    SetWindowPos(GetLeft(), GetBottom(), 480, 350);
    SetMinTrackWidth(400);
    SetMinTrackHeight(350);

    NameList = Child<TListBox>(this, "NameList");
    NameList->SetSorted(true);
    NameList->SetDuplicates(TDuplicates::dupIgnore);
    NameList->OnItemFocus = [this](TObject* sender, int index)
    { NameListOnItemFocus(sender, index); };
    NameLabel = LabelFor(this, "NameLabel", "~Name:", NameList);
    StyleListBox = Child<TListBox>(this, "StyleListBox");
    StyleListBox->SetSorted(true);
    StyleListBox->OnItemFocus = [this](TObject* sender, int index)
    { StyleListBoxOnItemFocus(sender, index); };
    StyleLabel = LabelFor(this, "StyleLabel", "S~tyle:", StyleListBox);
    BoldCheck = AttributeCheck(this, "BoldCheck", "~Bold (Simulated)");
    ItalicCheck = AttributeCheck(this, "ItalicCheck", "~Italic (Simulated)");
    UnderscoreCheck = AttributeCheck(this, "UnderscoreCheck", "~UnderScore");
    OutlineCheck = AttributeCheck(this, "OutlineCheck", "~Outline");
    // Neither the entry field nor the editing control can draw hollow glyphs.
    OutlineCheck->SetEnabled(false);
    StrikeOutCheck = AttributeCheck(this, "StrikeOutCheck", "St~rikeout");
    SizeCombo = Child<TComboBox>(this, "SizeCombo");
    SizeCombo->SetStyle(TComboBoxStyle::Simple);
    SizeCombo->OnChange = [this](TObject* sender) { SizeComboOnChange(sender); };
    SizeCombo->OnItemFocus = [this](TObject* sender, int index)
    { SizeComboOnItemFocus(sender, index); };
    SizeLabel = LabelFor(this, "SizeLabel", "~Size:", SizeCombo);
    ExampleText = Child<TEdit>(this, "ExampleText");
    ExampleText->SetAutoSize(false);
    ExampleText->SetText("abc ABC def DEF");
    ActualFaceLabel = Child<TLabel>(this, "ActualFaceLabel");
    ActualFaceLabel->SetAlignment(TAlignment::RightJustify);
    OKButton = Child<TButton>(this, "OKButton");
    OKButton->SetCaption("~OK");
    // Made last: LayoutControls takes this pointer as the sign that all the controls exist, so a
    // control added to the dialog has to be created before this one.
    CancelButton = Child<TButton>(this, "CancelButton");
    CancelButton->SetCaption("Cancel");

    GroupFonts();

    OKButton->SetDefault(true);
    OKButton->SetModalResult(mrOK);
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);

    LayoutControls();
    // Gives EditFont a value from the start; PrepareShowing reads it without a null check.
    SetEditFont(Screen->DefaultFont());
}

// Builds the two-level table behind the lists. The items hold plain pointers, while FStyleLists
// and FFontEntries own the objects, so both vectors must keep their elements for as long as the
// lists are in use.
void TCustomFontDialog::GroupFonts()
{
    TStrings& families = NameList->Items();
    families.BeginUpdate();
    for (const PFont& font : DialogFontList())
    {
        const std::string style = GetStyleName(*font);
        const std::string family = GetFamilyName(*font);
        int index = families.IndexOf(family);
        if (index < 0)
        {
            FStyleLists.push_back(std::make_unique<TStringList>());
            // The list is sorted, so the new item may land anywhere; the returned index leads back
            // to it.
            index = families.AddObject(family, FStyleLists.back().get());
        }
        auto* styles = static_cast<TStringList*>(families.Objects(index));
        bool known = false;
        for (int i = 0; i < styles->Count() && !known; ++i)
            known = StrEqualIgnoringCase(styles->Strings(i), style);
        if (known)
            continue;
        // The first font of a style stands for it. A bitmap face listed once for each of its sizes
        // gives one entry here, and FillSizes finds the other sizes in the full table.
        FFontEntries.push_back(std::make_unique<TFontEntry>(font));
        styles->AddObject(style, FFontEntries.back().get());
    }
    families.EndUpdate();
}

void TCustomFontDialog::LayoutControls()
{
    // The frame may be resized while the children are still being made.
    if (!CancelButton)
        return;
    const int w = GetClientWidth();
    const int h = GetClientHeight();
    // In a client area 350 high the example gets 70, the lists start at 70 + 45 = 115 and are 350
    // - 115 - 25 = 210 high. They end at 325, where the row of labels begins.
    const int exampleHeight = std::max(40, h / 5);
    const int listBottom = exampleHeight + 45;
    const int listHeight = h - listBottom - 25;
    // The columns are tied to the right edge and the name list takes the spare width. With a width
    // of 480 the names span 5 to 275, the styles 280 to 425 and the sizes 430 to 475.
    NameList->SetWindowPos(5, listBottom, w - 210, listHeight);
    NameLabel->SetWindowPos(5, h - 25, w - 210, 20);
    StyleListBox->SetWindowPos(w - 200, h - 100, 145, 75);
    StyleLabel->SetWindowPos(w - 200, h - 25, 120, 20);
    BoldCheck->SetWindowPos(w - 200, h - 125, 145, 20);
    ItalicCheck->SetWindowPos(w - 200, h - 145, 145, 20);
    UnderscoreCheck->SetWindowPos(w - 200, h - 165, 145, 20);
    OutlineCheck->SetWindowPos(w - 200, h - 185, 145, 20);
    StrikeOutCheck->SetWindowPos(w - 200, h - 205, 145, 20);
    SizeCombo->SetWindowPos(w - 50, listBottom, 45, listHeight);
    SizeLabel->SetWindowPos(w - 50, h - 25, 45, 20);
    ExampleText->SetWindowPos(5, 40, w - 10, exampleHeight);
    ActualFaceLabel->SetWindowPos(180, 10, w - 185, 20);
    OKButton->SetWindowPos(5, 5, 80, 30);
    CancelButton->SetWindowPos(90, 5, 80, 30);
}

void TCustomFontDialog::Resize()
{
    TDialog::Resize();
    LayoutControls();
}

void TCustomFontDialog::SetupShow()
{
    TDialog::SetupShow();
    PrepareShowing();
}

// A dialog that is already showing is not prepared again, so a repeated call with true keeps what
// the user has selected.
void TCustomFontDialog::SetVisible(bool value)
{
    // The platform sets a form up before its first showing only; later showings start the
    // same way.
    if (value && SetUp() && !Showing())
        PrepareShowing();
    TDialog::SetVisible(value);
}

void TCustomFontDialog::PrepareShowing()
{
    NameList->SetFocus();
    SetDefaultButton(OKButton);
    BoldCheck->SetEnabled(AllowSimulations);
    ItalicCheck->SetEnabled(AllowSimulations);
    // SetAttributeChecks leaves these two boxes alone without simulations, so a check left from
    // before would stay and GetAttributes would still report it.
    if (!AllowSimulations)
    {
        BoldCheck->SetChecked(false);
        ItalicCheck->SetChecked(false);
    }
    // The selection replaces EditFont with each example: every step reads the given font.
    const PFont font = EditFont;
    // Each step needs the one before it: the family's focus event fills the style list, and the
    // style's fills the sizes for its face, which may move the size. The size is therefore set
    // after both.
    SelectFamily(GetFamilyName(*font));
    SelectStyle(GetStyleName(*font));
    SelectSize(font->GetPointSize());
    SetAttributeChecks(font->GetAttributes());
    // Has to be cleared before the call below, which returns at once while it is set. Until then
    // the selection steps build no example, so the pending font is not replaced.
    FontPending = false;
    UpdateExample();
}

void TCustomFontDialog::SetEditFont(const PFont& Font)
{
    EditFont = Font ? Font : Screen->DefaultFont();
    if (!HandleAllocated())
    {
        // EditFont keeps the given font as it is, and PrepareShowing selects it later.
        FontPending = true;
        return;
    }
    const PFont font = EditFont;
    SelectFamily(GetFamilyName(*font));
    SelectStyle(GetStyleName(*font));
    SelectSize(font->GetPointSize());
    SetAttributeChecks(font->GetAttributes());
    // The examples built while selecting had the attributes of before: the font the dialog
    // gives back follows the boxes it shows.
    UpdateExample();
}

TFontAttributes TCustomFontDialog::GetAttributes() const
{
    TFontAttributes attributes = 0;
    if (ItalicCheck->GetChecked())
        attributes |= faItalic;
    if (BoldCheck->GetChecked())
        attributes |= faBold;
    // The user cannot click this box, but SetAttributeChecks still sets it, so an outline
    // attribute of the given font is carried into the resulting one.
    if (OutlineCheck->GetChecked())
        attributes |= faOutline;
    if (StrikeOutCheck->GetChecked())
        attributes |= faStrikeOut;
    if (UnderscoreCheck->GetChecked())
        attributes |= faUnderScore;
    return attributes;
}

void TCustomFontDialog::SetAttributeChecks(TFontAttributes Attributes)
{
    if (AllowSimulations)
    {
        BoldCheck->SetChecked((Attributes & faBold) != 0);
        ItalicCheck->SetChecked((Attributes & faItalic) != 0);
    }
    OutlineCheck->SetChecked((Attributes & faOutline) != 0);
    StrikeOutCheck->SetChecked((Attributes & faStrikeOut) != 0);
    UnderscoreCheck->SetChecked((Attributes & faUnderScore) != 0);
}

std::int32_t TCustomFontDialog::GetSize() const
{
    std::int32_t size = 0;
    return ParseSize(SizeCombo->GetText(), size) ? size : 0;
}

// An unlisted name gives index -1 and leaves no family selected; SelectStyle then falls back to
// the first one.
void TCustomFontDialog::SelectFamily(const std::string& Name)
{
    const int index = NameList->Items().IndexOf(Name);
    NameList->SetItemIndex(index);
    // Leaves up to four families visible above the selected one: index 7 puts item 3 at the top,
    // while index 4 or less starts the list at its beginning.
    NameList->SetTopIndex(index > 4 ? index - 4 : 0);
}

// When no family is selected, taking the first one refills the styles through its focus event, and
// FillStyles then decides the style.
void TCustomFontDialog::SelectStyle(const std::string& Name)
{
    StyleListBox->SetItemIndex(StyleListBox->Items().IndexOf(Name));
    if (NameList->GetItemIndex() < 0 && NameList->Items().Count() > 0)
        NameList->SetItemIndex(0);
}

void TCustomFontDialog::SelectSize(int Size)
{
    // A font that reports no point size is shown as 8.
    if (Size == 0)
        Size = 8;
    const std::string text = IntToStr(Size);
    SizeCombo->SetText(text);
    SizeCombo->SetItemIndex(SizeCombo->Items().IndexOf(text));
}

// Keeps the style's name across a change of family where the new family has it. Otherwise "Normal"
// is taken, then the first style in the list, and with no styles at all the index stays -1.
void TCustomFontDialog::FillStyles()
{
    const int family = NameList->GetItemIndex();
    const auto* styles =
        family >= 0 ? static_cast<const TStringList*>(NameList->Items().Objects(family)) : nullptr;
    // The name has to be read before the items are replaced below.
    const int selected = StyleListBox->GetItemIndex();
    const std::string previous =
        selected >= 0 ? StyleListBox->Items().Strings(selected) : std::string("Normal");
    TStrings& items = StyleListBox->Items();
    // GetStyleFont depends on the font entries coming over together with the strings.
    if (styles)
        items.Assign(*styles);
    else
        items.Clear();
    int index = items.IndexOf(previous);
    if (index < 0)
        index = items.IndexOf("Normal");
    if (index < 0 && items.Count() > 0)
        index = 0;
    StyleListBox->SetItemIndex(index);
}

PFont TCustomFontDialog::GetStyleFont() const
{
    const int index = StyleListBox->GetItemIndex();
    if (index < 0)
        return Screen->DefaultFont();
    // The cast holds because the items come from the style lists, whose objects GroupFonts creates
    // as TFontEntry.
    return static_cast<const TFontEntry*>(StyleListBox->Items().Objects(index))->Font;
}

// Lists the sizes of the selected style's face. An outline face offers the standard sizes and
// keeps whatever number was typed; a face with bitmap sizes alone moves to the nearest one it has.
void TCustomFontDialog::FillSizes()
{
    const std::string face = GetStyleFont()->GetFaceName();
    std::int32_t current = 8;
    if (!ParseSize(SizeCombo->GetText(), current))
        current = 8;

    SizeCombo->BeginUpdate();
    try
    {
        TStrings& items = SizeCombo->Items();
        items.Clear();
        // The set drops duplicates and runs in ascending order, so a position in it is also the
        // row in the refilled list.
        std::set<int> sizes;
        bool outline = false;
        for (const PFont& font : DialogFontList())
        {
            if (font->GetFaceName() != face)
                continue;
            if (font->GetOutline())
            {
                sizes.insert(std::begin(StandardFontSizes), std::end(StandardFontSizes));
                outline = true;
            }
            else
                sizes.insert(font->GetPointSize());
        }
        for (int size : sizes)
            items.Add(IntToStr(size));

        if (outline)
        {
            const std::string text = IntToStr(current);
            SizeCombo->SetText(text);
            // A typed size such as 13 is not among the standard ones: the index is then -1 and no
            // row is selected.
            SizeCombo->SetItemIndex(items.IndexOf(text));
        }
        else if (!sizes.empty())
        {
            // The first of two equally near sizes, the smaller, stays.
            int nearest = 0;
            // A negative value means that nothing has been compared yet. With sizes 8, 10 and 12
            // and a current size of 11 the distances are 3, 1 and 1, so row 1, the 10, is chosen.
            std::int64_t best = -1;
            int index = 0;
            for (int size : sizes)
            {
                // Widened before subtracting, because a typed number near the 32-bit limits could
                // overflow the difference.
                const std::int64_t distance = std::llabs(static_cast<std::int64_t>(size) -
                                                         static_cast<std::int64_t>(current));
                if (best < 0 || distance < best)
                {
                    best = distance;
                    nearest = index;
                }
                ++index;
            }
            SizeCombo->SetItemIndex(nearest);
        }
    }
    catch (...)
    {
        // Ends the update on the failing path too; otherwise the combo box would stay in its
        // updating state.
        SizeCombo->EndUpdate();
        throw;
    }
    SizeCombo->EndUpdate();
}

// Turns the state of the controls into a new EditFont. The style gives the face, the size box the
// size and the check boxes the attributes.
void TCustomFontDialog::UpdateExample()
{
    if (FontPending)
        return;
    TBusyPointer busy;
    const PFont style = GetStyleFont();
    const std::int32_t size = GetSize();
    PFont font = Screen->GetFontFromPointSize(style->GetFaceName(), size);
    if (!font)
    {
        // A face the lookup does not know (the screen's default font need not be listed):
        // the style's own font at that size.
        font = style->Copy();
        // Without a usable number the copy keeps its own point size. It is a copy because the
        // style list's entry still holds the original.
        if (size > 0)
            font->SetPointSize(size);
    }
    font->SetAttributes(GetAttributes());
    EditFont = font;
    ActualFaceLabel->SetCaption(style->GetFaceName());
    ExampleText->SetFont(EditFont);
}

// Styles come before sizes, since FillSizes asks for the selected style's face. The inner block
// ends the Updating scope before the one example is built.
void TCustomFontDialog::NameListOnItemFocus(TObject*, int)
{
    {
        const TUpdatingScope updating(Updating);
        FillStyles();
        FillSizes();
    }
    UpdateExample();
}

void TCustomFontDialog::StyleListBoxOnItemFocus(TObject*, int)
{
    // FillStyles selects a style while the family handler is still at work. Going on here would
    // fill the sizes twice, and the scope below would clear the flag too early.
    if (Updating)
        return;
    {
        const TUpdatingScope updating(Updating);
        FillSizes();
    }
    UpdateExample();
}

void TCustomFontDialog::AttributeCheckOnClick(TObject*)
{
    UpdateExample();
}

void TCustomFontDialog::SizeComboOnChange(TObject*)
{
    if (!Updating)
        UpdateExample();
}

// Does not look at Updating: when FillSizes selects the nearest row, the text still has to follow,
// because GetSize reads the text and not the row.
void TCustomFontDialog::SizeComboOnItemFocus(TObject*, int Index)
{
    if (Index >= 0 && Index < SizeCombo->Items().Count())
        SizeCombo->SetText(SizeCombo->Items().Strings(Index));
}

const TClassInfo& TCustomFontDialog::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TCustomFontDialog>("TCustomFontDialog", &TDialog::ClassInfo())
            .Palette(FontDialogPalette);
    return info;
}

void CustomFontDialogInitialization()
{
    RegisterClasses({&TCustomFontDialog::ClassInfo()});
}
