/*
 * Combines a header and an owner-drawn list box into a list with columns. A row is one string
 * whose cells are separated by tabs; DrawListItem splits it while painting and takes the cell
 * widths from the header's sections, so rows follow the headings without stored positions.
 * LayoutChildren places both parts and runs after a change of size or of a section's width, which
 * needs Header and List to exist. Fonts, pen colours, selection modes and events are kept in the
 * parts and passed through. The initialization function registers the class together with helpers
 * that walk its headings and scale its header.
 */
#include "MultiColumnListBox.h"

#include "ClassRegistry.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "KIPStringUtility.h"
#include "SysUtils.h"
#include "TCanvas.h"
#include "TImageList.h"
#include "TPopupMenu.h"
#include "TItemStrings.h"
#include "TStringList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Width of a cell that has no section of its own, when a row holds more cells than there are
// columns.
constexpr int DefaultColumnWidth = 50;

// The class's picture in a designer's palette: a header of two columns over rows of text.
const TPaletteBitmap ListBoxPalette = {
    "777777777777777777777777", "700000000000000000000007", "70FFFFFFFFF8FFFFFFFFF807",
    "70F777777788F77777778807", "70F700077788F70007778807", "70F777777788F77777778807",
    "708888888888888888888807", "70FFFFFFFFFFFFFFFFFFFF07", "70F00000FFFFF0000FFFFF07",
    "70FFFFFFFFFFFFFFFFFFFF07", "70FFFFFFFFFFFFFFFFFFFF07", "701111111111111111111107",
    "701FFFFF11111FFFF1111107", "701111111111111111111107", "70FFFFFFFFFFFFFFFFFFFF07",
    "70FFFFFFFFFFFFFFFFFFFF07", "70F00000FFFFF0000FFFFF07", "70FFFFFFFFFFFFFFFFFFFF07",
    "70FFFFFFFFFFFFFFFFFFFF07", "70FFFFFFFFFFFFFFFFFFFF07", "70F00000FFFFF0000FFFFF07",
    "70FFFFFFFFFFFFFFFFFFFF07", "70FFFFFFFFFFFFFFFFFFFF07", "700000000000000000000007",
};
// Opens a cell that shows a picture; the rest of the cell is the image's index, so the mark
// followed by "3" draws image 3.
constexpr char ImageMark = '\x0B';

TRect Intersection(const TRect& a, const TRect& b)
{
    return TRect{std::max(a.Left, b.Left), std::max(a.Bottom, b.Bottom), std::min(a.Right, b.Right),
                 std::min(a.Top, b.Top)};
}

// The column headings are the list box's translatable texts: "Column0", "Column1", ...
bool IsMultiColumnListBox(const TComponent* component)
{
    return dynamic_cast<const TMultiColumnListBox*>(component) != nullptr;
}

// Offers the headings one by one with a setter for the new text. The cast relies on
// IsMultiColumnListBox having accepted the component. Names count from 0, so the default heading
// "Column 1" is listed as "Column0".
void WalkColumns(TComponent* component, TComponentTexts& texts)
{
    THeaderSections* columns = static_cast<TMultiColumnListBox*>(component)->GetHeaderColumns();
    for (int i = 0; i < columns->Count(); ++i)
    {
        THeaderSection* column = columns->GetItem(i);
        // The setter captures the loop's local variable by reference, so it may be called within
        // Text but not kept for later.
        texts.Text("Column" + std::to_string(i), column->GetText(),
                   [&](const std::string& text) { column->SetText(text); });
    }
}

// The header's height follows the font like the rest of a scaled form.
void ScaleHeaderHeight(TControl* control, double, double Sy)
{
    if (auto* box = dynamic_cast<TMultiColumnListBox*>(control))
    {
        // Rounded, then limited to what a 16-bit height can hold: 22 scaled by 1.25 gives 27.5 and
        // becomes 28.
        const double height = std::round(box->GetHeaderHeight() * Sy);
        box->SetHeaderHeight(static_cast<std::int16_t>(
            std::clamp(height, 0.0, static_cast<double>(std::numeric_limits<std::int16_t>::max()))));
    }
}
} // namespace

// Reads the number behind the image mark. Text that is no number gives -1, and so does a number
// outside 16 bits, such as 40000. A negative number such as -5 comes back unchanged, so a caller
// must reject whatever is below 0 and not just -1.
int CellImageIndex(const std::string& cellAfterTab)
{
    try
    {
        const std::int32_t number = StrToInt(cellAfterTab);
        if (number < std::numeric_limits<std::int16_t>::min() ||
            number > std::numeric_limits<std::int16_t>::max())
            return -1;
        return number;
    }
    catch (const EConvertError&)
    {
        return -1;
    }
}

// Creates the two parts and gives the box two starting columns, which an "rnHeaders" block
// replaces when one is read. The list is the tab stop; the box and the header are not.
TMultiColumnListBox::TMultiColumnListBox(TComponent* AOwner) : TControl(AOwner)
{
    // Header does not exist yet; SetWindowPos tests for it and leaves out the layout.
    SetWindowPos(GetLeft(), GetBottom(), 100, 100);
    SetParentColor(true);
    SetName("MultiColumnListBox");
    TControl::SetTabStop(false);

    Header = new TCustomHeaderControl(this);
    Header->SetParent(this);
    Header->SetHeight(22);
    Header->SetBevelWidth(1);
    Header->SetTabStop(false);
    Header->SetInternalPart(true);
    TCustomHeaderSection* first = Header->GetSections()->Add();
    first->SetText("Column 1");
    first->SetAllowClick(false);
    first->SetWidth(100);
    Header->GetSections()->Add()->SetText("Column 2");
    Header->GetSections()->GetItem(1)->SetWidth(100);

    List = new TListBox(this);
    List->SetParent(this);
    List->SetStyle(TListBoxStyle::OwnerDrawFixed);
    List->OnDrawItem = [this](TObject* sender, int index, const TRect& rect, TOwnerDrawState state)
    { DrawListItem(sender, index, rect, state); };
    List->SetTabStop(true);
    List->SetInternalPart(true);
    List->SetParentColor(true);

    // Connected after List is created, because the handler lays out and repaints it.
    Header->OnSectionResize = [this](TObject* sender, THeaderSection* section)
    { HeaderOnSectionResize(sender, section); };
    MessageHandler(WM_FOCUSTARGET, &TMultiColumnListBox::WMFocusTarget);
    LayoutChildren();
}

// Puts the header at the top and the list below it, with y counted from the bottom. At a height of
// 100 and a header of 22, the header starts at 78 and the list is 80 high, so they share rows 78
// and 79.
void TMultiColumnListBox::LayoutChildren()
{
    Header->SetWindowPos(0, std::max(0, GetHeight() - Header->GetHeight()), GetWidth(),
                         Header->GetHeight());
    // The list reaches 2 pixels up behind the header; a control lower than its header gives
    // it no height at all.
    List->SetWindowPos(0, 0, GetWidth(), std::max(0, GetHeight() - Header->GetHeight() + 2));
    List->BringToFront();
    THeaderSections* sections = Header->GetSections();
    if (sections->Count() > 0)
    {
        THeaderSection* last = sections->GetItem(sections->Count() - 1);
        // The last column takes the space up to the right edge: starting at 180 in a box 300 wide,
        // it becomes 120. One that starts at or beyond the edge keeps its width, which avoids
        // setting 0 or less.
        if (last->GetLeft() < GetWidth())
            last->SetWidth(GetWidth() - last->GetLeft());
    }
}

// A changed section moves the ones after it, so the last column is fitted again and the rows are
// repainted with the new widths.
void TMultiColumnListBox::HeaderOnSectionResize(TObject*, THeaderSection*)
{
    LayoutChildren();
    List->Invalidate();
}

// Paints one row: background first, then cell by cell from left to right, each clipped to its
// column. The string is taken apart in a copy, so the stored item is unchanged.
void TMultiColumnListBox::DrawListItem(TObject*, int Index, const TRect& Rect,
                                       TOwnerDrawState State)
{
    TCanvas* canvas = List->GetCanvas();
    const TRect clip = canvas->GetClipRect();
    TRect cellArea = Rect;
    cellArea.Top -= 1;
    cellArea.Left += 1;
    int x = cellArea.Left;
    std::string rest = List->Items().Strings(Index);

    canvas->GetPen().SetColor(List->GetPenColor());
    canvas->GetBrush().SetColor(List->GetColor());
    if (State & odSelected)
    {
        canvas->GetBrush().SetColor(clHighlight);
        canvas->GetPen().SetColor(GetColor());
    }
    // Fills the whole row at once, so columns without a cell and the space after the last one have
    // their background too.
    canvas->FillRect(cellArea);

    THeaderSections* sections = Header->GetSections();
    // Ends with the row's text, not with the columns. With sections of 100 and 80, a third cell
    // starts 180 pixels in and gets the default width of 50.
    for (int column = 0; !rest.empty(); ++column)
    {
        std::string cell = SplitOffTrimmedItem(rest, "\t");
        const int width =
            column < sections->Count() ? sections->GetItem(column)->GetWidth() : DefaultColumnWidth;
        // A cell shows width - 1 columns; the column after it keeps the background.
        canvas->SetClipRect(
            Intersection(TRect{x, cellArea.Bottom, x + width - 2, cellArea.Top}, clip));
        if (!cell.empty() && cell[0] == ImageMark)
        {
            const int image = CellImageIndex(cell.substr(1));
            // A picture cell needs an image list and an index within it; otherwise the exception
            // ends the painting of this row.
            if (!FImageList)
                throw Exception("No imagelist assigned in MultiColumnListBox");
            if (image < 0 || image >= FImageList->GetCount())
                throw Exception("Bitmap index out of range in MultiColumnListBox");
            FImageList->Draw(*canvas, x, cellArea.Bottom, image);
        }
        else
            canvas->TextOut(x, cellArea.Bottom, cell);
        x += width;
    }
}

TStrings& TMultiColumnListBox::GetItems()
{
    return List->Items();
}

void TMultiColumnListBox::SetItems(const TStrings& value)
{
    List->Items().Assign(value);
}

TCustomHeaderSections* TMultiColumnListBox::GetHeaderColumns()
{
    return Header->GetSections();
}

void TMultiColumnListBox::SetHeaderColumns(TCustomHeaderSections* value)
{
    if (value != Header->GetSections())
        Header->GetSections()->Assign(value);
}

// The image list is used but not owned. The free notification tells this box when it is destroyed,
// so the request moves from the old image list to the new one.
void TMultiColumnListBox::SetImageList(TImageList* value)
{
    if (FImageList)
        RemoveFreeNotification(FImageList);
    FImageList = value;
    if (FImageList)
        FreeNotification(FImageList);
}

void TMultiColumnListBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    // Without this, DrawListItem would go on using a destroyed image list.
    if (Operation == TOperation::Remove && AComponent == FImageList)
        FImageList = nullptr;
}

void TMultiColumnListBox::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    LayoutChildren();
    Invalidate();
}

// These accessors keep no copy of their own: the values live in List and Header, so a change made
// directly on a part shows up here too.
TColor TMultiColumnListBox::GetListPenColor() const { return List->GetPenColor(); }
void TMultiColumnListBox::SetListPenColor(TColor value) { List->SetPenColor(value); }
TColor TMultiColumnListBox::GetHeaderPenColor() const { return Header->GetPenColor(); }
void TMultiColumnListBox::SetHeaderPenColor(TColor value) { Header->SetPenColor(value); }
PFont TMultiColumnListBox::GetListFont() const { return List->GetFont(); }
void TMultiColumnListBox::SetListFont(const PFont& value) { List->SetFont(value); }
PFont TMultiColumnListBox::GetHeaderFont() const { return Header->GetFont(); }
void TMultiColumnListBox::SetHeaderFont(const PFont& value) { Header->SetFont(value); }
bool TMultiColumnListBox::GetListParentFont() const { return List->GetParentFont(); }
void TMultiColumnListBox::SetListParentFont(bool value) { List->SetParentFont(value); }
bool TMultiColumnListBox::GetHeaderParentFont() const { return Header->GetParentFont(); }
void TMultiColumnListBox::SetHeaderParentFont(bool value) { Header->SetParentFont(value); }
bool TMultiColumnListBox::GetListShowHint() const { return List->GetShowHint(); }

// Hints concern the box as a whole, so both parts are set; the getter asks the list alone.
void TMultiColumnListBox::SetListShowHint(bool value)
{
    List->SetShowHint(value);
    Header->SetShowHint(value);
}

bool TMultiColumnListBox::GetListParentShowHint() const { return List->GetParentShowHint(); }

void TMultiColumnListBox::SetListParentShowHint(bool value)
{
    List->SetParentShowHint(value);
    Header->SetParentShowHint(value);
}

TPopupMenu* TMultiColumnListBox::GetListPopupMenu() const { return List->GetPopupMenu(); }

void TMultiColumnListBox::SetListPopupMenu(TPopupMenu* value)
{
    List->SetPopupMenu(value);
    Header->SetPopupMenu(value);
}

std::int16_t TMultiColumnListBox::GetHeaderHeight() const
{
    return static_cast<std::int16_t>(Header->GetHeight());
}

// Keeps the header's top edge in place by moving its bottom: going from height 22 at 78 to height
// 30, the bottom becomes 70 and the top stays at 100.
void TMultiColumnListBox::SetHeaderHeight(std::int16_t value)
{
    Header->SetWindowPos(Header->GetLeft(), Header->GetBottom() + Header->GetHeight() - value,
                         Header->GetWidth(), value);
}

std::int16_t TMultiColumnListBox::GetItemHeight() const
{
    return static_cast<std::int16_t>(List->GetItemHeight());
}

void TMultiColumnListBox::SetItemHeight(std::int16_t value) { List->SetItemHeight(value); }
bool TMultiColumnListBox::GetMultiSelect() const { return List->GetMultiSelect(); }
void TMultiColumnListBox::SetMultiSelect(bool value) { List->SetMultiSelect(value); }
bool TMultiColumnListBox::GetExtendedSelect() const { return List->GetExtendedSelect(); }
void TMultiColumnListBox::SetExtendedSelect(bool value) { List->SetExtendedSelect(value); }
bool TMultiColumnListBox::GetListTabStop() const { return List->GetTabStop(); }
void TMultiColumnListBox::SetListTabStop(bool value) { List->SetTabStop(value); }

// The column block is stored with the box but belongs to the header, which replaces its sections
// from it.
void TMultiColumnListBox::ReadSCUResource(const std::string& name, const void* data, size_t length)
{
    if (name == "rnHeaders")
        Header->ReadSCUResource(name, data, length);
    else
        TControl::ReadSCUResource(name, data, length);
}

// Mirrors the reading: the base class writes first, and when it fails the header block is left
// out.
bool TMultiColumnListBox::WriteSCUResource(TResourceWriter& writer)
{
    if (!TControl::WriteSCUResource(writer))
        return false;
    Header->WriteSCUResource(writer);
    return true;
}

void TMultiColumnListBox::SetupShow()
{
    TControl::SetupShow();
    LayoutChildren();
}

void TMultiColumnListBox::SetWindowPos(int left, int bottom, int width, int height)
{
    // Compared before the call below, after which the old size is gone. A mere move needs no
    // layout, since the parts are placed relative to the box.
    const bool resized = width != GetWidth() || height != GetHeight();
    TControl::SetWindowPos(left, bottom, width, height);
    if (resized && Header)
        LayoutChildren();
}

void TMultiColumnListBox::Resize()
{
    TControl::Resize();
    LayoutChildren();
}

// Names the list as the target for a focus meant for the box, and marks the message as handled so
// that this answer stands.
void TMultiColumnListBox::WMFocusTarget(TMessage& Msg)
{
    Msg.Result = reinterpret_cast<std::intptr_t>(List);
    Msg.Handled = true;
}

// Describes the box for loading and saving forms. "ShowHint", "ParentShowHint", "PopupMenu" and
// "TabStop" go to the list's accessors rather than to the box's inherited ones. The events are
// references to List's own handlers, so a handler set on the box is called by the list itself. The
// table is built on the first call and shared afterwards.
const TClassInfo& TMultiColumnListBox::ClassInfo()
{
    using T = TMultiColumnListBox;
    static const TClassInfo info =
        TClassInfo::Describe<T>("TMultiColumnListBox", &TControl::ClassInfo())
            .CustomProperty(
                "Items",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                { StringsFromResource(static_cast<T*>(c)->GetItems(), v); },
                [](TComponent* c) -> std::optional<TResourceValue>
                { return StringsToResource(static_cast<T*>(c)->GetItems()); })
            .ObjectProperty("HeaderColumns", &T::GetHeaderColumns,
                            TCustomHeaderSections::ClassInfo())
            .ReferenceProperty("ImageList", &T::GetImageList, &T::SetImageList)
            .EnumProperty("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle,
                          {{"bsNone", TBorderStyle::None}, {"bsSingle", TBorderStyle::Single}})
            .Property("ListPenColor", &T::GetListPenColor, &T::SetListPenColor)
            .Property("HeaderPenColor", &T::GetHeaderPenColor, &T::SetHeaderPenColor)
            .CustomProperty(
                "ListFont",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    PFont font;
                    FromResource(v, font);
                    static_cast<T*>(c)->SetListFont(font);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    auto* box = static_cast<T*>(c);
                    // A font inherited from the parent is not stored, and neither is a missing
                    // one; the empty result stands for no value.
                    if (box->GetListParentFont() || !box->GetListFont())
                        return std::nullopt;
                    return ToResource(box->GetListFont());
                })
            .CustomProperty(
                "HeaderFont",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    PFont font;
                    FromResource(v, font);
                    static_cast<T*>(c)->SetHeaderFont(font);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    auto* box = static_cast<T*>(c);
                    if (box->GetHeaderParentFont() || !box->GetHeaderFont())
                        return std::nullopt;
                    return ToResource(box->GetHeaderFont());
                })
            .Property("ListParentFont", &T::GetListParentFont, &T::SetListParentFont)
            .Property("HeaderParentFont", &T::GetHeaderParentFont, &T::SetHeaderParentFont)
            .Property("ShowHint", &T::GetListShowHint, &T::SetListShowHint)
            .Property("ParentShowHint", &T::GetListParentShowHint, &T::SetListParentShowHint)
            .ReferenceProperty("PopupMenu", &T::GetListPopupMenu, &T::SetListPopupMenu)
            .CustomProperty(
                "HeaderHeight",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    int height = 0;
                    FromResource(v, height);
                    static_cast<T*>(c)->SetHeaderHeight(static_cast<std::int16_t>(height));
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                { return ToResource(static_cast<int>(static_cast<T*>(c)->GetHeaderHeight())); })
            .CustomProperty(
                "ItemHeight",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    int height = 0;
                    FromResource(v, height);
                    static_cast<T*>(c)->SetItemHeight(static_cast<std::int16_t>(height));
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                { return ToResource(static_cast<int>(static_cast<T*>(c)->GetItemHeight())); })
            .Property("MultiSelect", &T::GetMultiSelect, &T::SetMultiSelect)
            .Property("ExtendedSelect", &T::GetExtendedSelect, &T::SetExtendedSelect)
            .Property("TabStop", &T::GetListTabStop, &T::SetListTabStop)
            .PartEvent("OnClick", +[](T* box) -> TNotifyEvent& { return box->List->OnClick; })
            .PartEvent("OnDblClick", +[](T* box) -> TNotifyEvent& { return box->List->OnDblClick; })
            .PartEvent("OnItemFocus", +[](T* box) -> TItemEvent& { return box->List->OnItemFocus; })
            .PartEvent("OnItemSelect",
                       +[](T* box) -> TItemEvent& { return box->List->OnItemSelect; })
            .PartEvent("OnEnter", +[](T* box) -> TNotifyEvent& { return box->List->OnEnter; })
            .PartEvent("OnExit", +[](T* box) -> TNotifyEvent& { return box->List->OnExit; })
            .Palette(ListBoxPalette);
    return info;
}

void MultiColumnListBoxInitialization()
{
    RegisterClass(TMultiColumnListBox::ClassInfo());
    // The two functions belong together: the walker casts without a check whatever the test
    // accepts.
    SetWalkerSlot(TWalkerSlot::MultiColumnListBox, IsMultiColumnListBox, WalkColumns);
    SetScaleControlRule(ScaleHeaderHeight);
}
