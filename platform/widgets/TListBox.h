#pragma once
// The list box: a list of texts (with an object each), optionally sorted, one entry or
// several selectable, drawn by the platform or by the program (owner-draw style).

#include "TControl.h"
#include "TStringList.h"

#include <cstdint>
#include <functional>
#include <memory>

class TCanvas;
struct TListBoxImpl;

enum class TListBoxStyle
{
    Standard = 0,
    OwnerDrawFixed = 1
};

// State bits of an item being drawn.
using TOwnerDrawState = std::uint32_t;
constexpr TOwnerDrawState odSelected = 1;
constexpr TOwnerDrawState odFocused = 2;

// Rect is the item's rectangle in the list's coordinates (lower-left origin, all four
// edges inside); the list's canvas is clipped to it at entry.
using TDrawItemEvent =
    std::function<void(TObject* Sender, int Index, const TRect& Rect, TOwnerDrawState State)>;

class TListBox : public TControl
{
public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;
    static const class TClassInfo& ClassInfo();

    TStrings& Items();
    bool GetSorted() const;
    void SetSorted(bool value);
    // What a sorted list does with a text it already holds.
    TDuplicates GetDuplicates() const;
    void SetDuplicates(TDuplicates value);

    // The selected entry (the focused one with several selectable), -1 for none. Setting
    // it to an entry fires OnItemFocus before returning once the list's window exists;
    // set before that, OnItemFocus fires when the window is set up. Outside the list: none.
    int GetItemIndex() const;
    void SetItemIndex(int value);
    // The entry in the first visible row; setting it scrolls the list.
    int GetTopIndex() const;
    void SetTopIndex(int value);

    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    // With MultiSelect: Shift and Ctrl extend the selection as in file lists.
    bool GetExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool value);
    bool GetSelected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;

    // Suspend and resume repainting while the list is refilled.
    void BeginUpdate();
    void EndUpdate();

    TListBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TListBoxStyle value);
    // The height of each row.
    int GetItemHeight() const;
    void SetItemHeight(int value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

    // The canvas owner-drawn items are drawn on (the list's visible area).
    TCanvas* GetCanvas();
    // An entry's rectangle in the list's coordinates (empty when it is not laid out), and
    // the entry at a point (-1 for none).
    TRect ItemRect(int index) const;
    int ItemAtPos(int x, int y) const;

    void SetupShow() override;
    // Repaints every item, and reports the next drawing failure again.
    void Invalidate() override;

    // An entry became the selected (focused) one: by the user or from code.
    TItemEvent OnItemFocus;
    // The user chose an entry: Enter or a double click.
    TItemEvent OnItemSelect;
    TDrawItemEvent OnDrawItem;

private:
    friend struct TListBoxImpl;
    void ApplySelectionMode();

    std::unique_ptr<TListBoxImpl> FListImpl;
    bool FMultiSelect = false;
    bool FExtendedSelect = false;
    TListBoxStyle FStyle = TListBoxStyle::Standard;
    int FItemHeight = 16;
    TBorderStyle FBorderStyle = TBorderStyle::Single;
};
