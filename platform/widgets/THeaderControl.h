#pragma once
// The header control: a row of sections from left to right, each with a text, a width held
// between limits, an alignment, a style and two permissions (click it; drag its right edge to
// resize it). This is the engine that every header of the program builds on: the sections
// and their collection, the layout, the change notices, the "rnHeaders" block and the mouse
// (clicks, size drags with an inverted line, the size pointer). The platform's own header
// gives each section one column more than its width and paints only its background;
// descendants paint their sections and may lay them out without the extra column.

#include "HeaderSectionsBlock.h"
#include "TCollection.h"
#include "TCustomControl.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class THeaderControl;
class THeaderSection;
class THeaderSections;

enum class THeaderSectionStyle : std::int32_t
{
    Text = 0,
    // Drawn by the header's OnDrawSection handler, when one is assigned.
    OwnerDraw = 1
};

enum class TSectionTrackState : std::int32_t
{
    Begin = 0,
    Move = 1,
    End = 2
};

using TDrawSectionEvent =
    std::function<void(TObject* Sender, THeaderSection* Section, const TRect& Rect, bool Pressed)>;
using TSectionEvent = std::function<void(TObject* Sender, THeaderSection* Section)>;
using TSectionTrackEvent = std::function<void(TObject* Sender, THeaderSection* Section, int Width,
                                              TSectionTrackState State)>;

// The geometry of a row of sections, as plain values: each section covers Width +
// ExtraColumn columns from its left edge and Spacing columns of gap follow it. A section's
// right edge (the first column after it for clicks and sizing) is its left edge + Width.
struct THeaderRow
{
    std::vector<int> Widths;
    std::vector<bool> AllowSize;
    int Spacing = 0;
    int ExtraColumn = 0;
};

// The left edge of section index; Widths.size() gives the column right of the last section.
int HeaderSectionLeft(const THeaderRow& row, int index);
int HeaderSectionRight(const THeaderRow& row, int index);
// The first section with 1 < y < height - 1 and left + 1 < x < right - 1, or -1.
int HeaderSectionAt(const THeaderRow& row, int height, int x, int y);
// The first sizable section whose right edge R has R - 2 < x < R + 2, or -1.
int HeaderSizeZoneAt(const THeaderRow& row, int x);
// The area that shows section index, over the whole height; the last section's reaches the
// control's right edge, where it is drawn.
TRect HeaderSectionArea(const THeaderRow& row, int index, int width, int height);

class THeaderSection : public TCollectionItem
{
public:
    explicit THeaderSection(TCollection* collection);

    // The text, or empty without one. A text longer than 255 bytes is cut there (before a
    // UTF-8 sequence that would not fit whole).
    std::string GetText() const { return FText.value_or(std::string()); }
    void SetText(const std::string& value);
    // False until a text (even an empty one) was set.
    bool HasText() const { return FText.has_value(); }

    // 0 <= MinWidth <= MaxWidth <= 10000 and MinWidth <= Width <= MaxWidth: the setters clamp.
    int GetWidth() const { return FWidth; }
    void SetWidth(int value);
    int GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(int value);
    int GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    THeaderSectionStyle GetStyle() const { return FStyle; }
    void SetStyle(THeaderSectionStyle value);
    // Stored as they are; nothing is repainted.
    bool GetAllowClick() const { return FAllowClick; }
    void SetAllowClick(bool value) { FAllowClick = value; }
    bool GetAllowSize() const { return FAllowSize; }
    void SetAllowSize(bool value) { FAllowSize = value; }

    // Pixels from the header's left edge; 0 outside a collection. GetRight = GetLeft + Width.
    int GetLeft() const;
    int GetRight() const { return GetLeft() + FWidth; }

    // The header whose collection holds the section, or nullptr.
    THeaderControl* GetHeader() const;

    // From another section: limits, alignment, style and permissions as they are, then the
    // width and the text through their setters. Anything else changes nothing.
    void Assign(TCollectionItem* source) override;

private:
    std::optional<std::string> FText;
    int FWidth = 100;
    int FMinWidth = 0;
    int FMaxWidth = 10000;
    TAlignment FAlignment = TAlignment::LeftJustify;
    THeaderSectionStyle FStyle = THeaderSectionStyle::Text;
    bool FAllowClick = true;
    bool FAllowSize = true;
};

class THeaderSections : public TCollection
{
public:
    // The header is the owner when the owner is a header control.
    explicit THeaderSections(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    THeaderControl* GetHeader() const { return FHeader; }
    THeaderSection* Add() { return static_cast<THeaderSection*>(TCollection::Add()); }
    THeaderSection* GetItem(int index) const
    {
        return static_cast<THeaderSection*>(TCollection::GetItem(index));
    }

    // One section changed: it is repainted at once; all of them: the whole header.
    void Update(TCollectionItem* item) override;

protected:
    void ItemRemoving(TCollectionItem* item) override;

private:
    THeaderControl* FHeader = nullptr;
};

// Makes the section collection of a header, owned by it.
using THeaderSectionsClass = THeaderSections* (*)(THeaderControl* header);

template <class T> THeaderSections* HeaderSectionsOf(THeaderControl* header)
{
    return new T(header);
}

class THeaderControl : public TCustomControl
{
public:
    explicit THeaderControl(TComponent* AOwner);
    ~THeaderControl() override;
    static const TClassInfo& ClassInfo();

    // Made on first use, of the sections class.
    THeaderSections* GetSections();
    // Copies the given collection's sections (the caller keeps its collection).
    void SetSections(THeaderSections* value);
    // The collection if it was ever made, else nullptr.
    THeaderSections* ExistingSections() const { return FSections; }

    // Pixels of gap after each section; never negative.
    int GetSpacing() const { return FSpacing; }
    void SetSpacing(int value);
    // The width of each section's frame, 1..20.
    int GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    // The columns a section covers beyond its Width (1 for the platform's header).
    int GetExtraColumn() const { return FExtraColumn; }

    // The section under a point of the control, or nullptr.
    virtual THeaderSection* GetSectionAt(int X, int Y);
    // Repaints one section before returning.
    virtual void InvalidateSection(THeaderSection* Section);

    // The geometry of the sections now.
    THeaderRow Row();

    // The mouse state, for a look from outside.
    TSectionTrackState GetTrackState() const { return FTrackState; }
    THeaderSection* GetPressedSection() const { return FPressedSection; }
    THeaderSection* GetClickSection() const { return FClickSection; }
    THeaderSection* GetSizingSection() const { return FSizingSection; }
    int GetDragPosition() const { return FDragPosition; }
    // crSize while the control forces the size pointer, else crDefault.
    TCursor GetForcedPointer() const { return FShownPointer; }

    // "rnHeaders": the sections read are appended; every other name goes to the inherited
    // reader. A damaged block changes nothing.
    void ReadSCUResource(const std::string& name, const void* data, size_t length) override;
    // The inherited blocks, then "rnHeaders" when there are sections.
    bool WriteSCUResource(TResourceWriter& writer) override;

    TDrawSectionEvent OnDrawSection;
    TSectionEvent OnSectionClick;
    TSectionEvent OnSectionResize;
    TSectionTrackEvent OnSectionTrack;

protected:
    void SetSectionsClass(THeaderSectionsClass value) { FSectionsClass = value; }
    void SetExtraColumn(int value) { FExtraColumn = value; }

    // Each calls its handler, when assigned.
    virtual void SectionClick(THeaderSection* Section);
    virtual void SectionResize(THeaderSection* Section);
    virtual void SectionTrack(THeaderSection* Section, int Width, TSectionTrackState State);

    // The inherited handling (the mouse events), then the header's own below.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    // The header's own mouse handling, apart from the basic control's, so that a descendant
    // can fire the mouse events first and hand a press on. Only the left button counts.
    void HeaderMouseDown(TMouseButton Button, int X, int Y);
    void HeaderMouseUp(TMouseButton Button, int X, int Y);
    void HeaderMouseMove(int X, int Y);
    void HeaderMouseDblClick(TMouseButton Button, int X, int Y);

    // Sections read from a block, added through their setters in one update block.
    void AddSectionRecords(const std::vector<THeaderSectionRecord>& records);
    std::vector<THeaderSectionRecord> SectionRecords();

    // Redraw, then the drag line again while a drag is under way.
    void Paint(const TRect& rect) override;

    // A section leaves the collection: no reference to it stays, and a drag of it ends.
    // Descendants that keep references of their own drop them and call the inherited one.
    virtual void SectionRemoving(THeaderSection* section);

    // Keeps a section pointer valid across code that may run handlers: a section that goes
    // in the meantime leaves it nullptr.
    class TSectionWatch
    {
    public:
        TSectionWatch(THeaderControl* header, THeaderSection* section);
        ~TSectionWatch();
        TSectionWatch(const TSectionWatch&) = delete;
        TSectionWatch& operator=(const TSectionWatch&) = delete;
        THeaderSection* Section() const { return FSection; }

    private:
        friend class THeaderControl;
        THeaderControl* FHeader;
        THeaderSection* FSection;
    };

private:
    friend class THeaderSections;
    void InvertDragLine();
    void EndDrag();
    THeaderSection* SizeZoneAt(int X);

    THeaderSections* FSections = nullptr;
    THeaderSectionsClass FSectionsClass = &HeaderSectionsOf<THeaderSections>;
    int FSpacing = 1;
    int FBevelWidth = 1;
    int FExtraColumn = 1;
    TSectionTrackState FTrackState = TSectionTrackState::End;
    THeaderSection* FPressedSection = nullptr;
    THeaderSection* FClickSection = nullptr;
    THeaderSection* FSizingSection = nullptr;
    int FDragStart = 0;
    int FDragPosition = 0;
    TCursor FShownPointer = crDefault;
    std::vector<TSectionWatch*> FWatches;
};
