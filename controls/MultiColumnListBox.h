#pragma once
// A list box with column headings: a header along the top and an owner-drawn list below it.
// Each item is one text whose columns are separated by tabs; column i is drawn in the width
// of header section i, and a cell of the form "<VT>n" (in double quotes) shows image n of the
// image list instead. Dragging a heading's edge re-lays out and repaints the list.

#include "CustomHeaderControl.h"
#include "TControl.h"
#include "TListBox.h"

#include <cstdint>

class TImageList;
class TStrings;

class TMultiColumnListBox : public TControl
{
public:
    explicit TMultiColumnListBox(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    TCustomHeaderControl* Header = nullptr;
    TListBox* List = nullptr;

    TStrings& GetItems();
    void SetItems(const TStrings& value);
    TCustomHeaderSections* GetHeaderColumns();
    void SetHeaderColumns(TCustomHeaderSections* value);
    TImageList* GetImageList() const { return FImageList; }
    void SetImageList(TImageList* value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

    TColor GetListPenColor() const;
    void SetListPenColor(TColor value);
    TColor GetHeaderPenColor() const;
    void SetHeaderPenColor(TColor value);
    PFont GetListFont() const;
    void SetListFont(const PFont& value);
    PFont GetHeaderFont() const;
    void SetHeaderFont(const PFont& value);
    bool GetListParentFont() const;
    void SetListParentFont(bool value);
    bool GetHeaderParentFont() const;
    void SetHeaderParentFont(bool value);
    bool GetListShowHint() const;
    void SetListShowHint(bool value);
    bool GetListParentShowHint() const;
    void SetListParentShowHint(bool value);
    TPopupMenu* GetListPopupMenu() const;
    void SetListPopupMenu(TPopupMenu* value);
    std::int16_t GetHeaderHeight() const;
    // The list follows at the next layout.
    void SetHeaderHeight(std::int16_t value);
    std::int16_t GetItemHeight() const;
    void SetItemHeight(std::int16_t value);
    bool GetMultiSelect() const;
    void SetMultiSelect(bool value);
    bool GetExtendedSelect() const;
    void SetExtendedSelect(bool value);
    bool GetListTabStop() const;
    void SetListTabStop(bool value);

    void LayoutChildren();
    void HeaderOnSectionResize(TObject* Sender, THeaderSection* Section);
    void DrawListItem(TObject* Sender, int Index, const TRect& Rect, TOwnerDrawState State);

    void ReadSCUResource(const std::string& name, const void* data, size_t length) override;
    bool WriteSCUResource(TResourceWriter& writer) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SetupShow() override;
    // A new size lays the children out at once, shown or not.
    void SetWindowPos(int left, int bottom, int width, int height) override;

protected:
    void Resize() override;
    // Focusing the control focuses its list.
    void WMFocusTarget(TMessage& Msg);

private:
    TImageList* FImageList = nullptr;
    TBorderStyle FBorderStyle = TBorderStyle::Single;
};

// A cell's image number: the text after the vertical tab as a 16-bit number, -1 when it is
// none. Numbers beyond 16 bits are out of range rather than wrapped.
int CellImageIndex(const std::string& cellAfterTab);

void MultiColumnListBoxInitialization();
