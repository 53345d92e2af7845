/*
 * Keeps a row of header sections and turns mouse input on it into clicks and width drags. The
 * layout functions work on a plain THeaderRow, which Row() copies from the live sections, so the
 * indices they answer also index the collection. A press starts either a drag, held in
 * FSizingSection, FTrackState and FDragPosition, or a click, held in FClickSection and
 * FPressedSection; moves and the release carry on from that state. Repaints and event handlers may
 * remove sections midway, so SectionRemoving clears these pointers and those of the TSectionWatch
 * objects alive at the time.
 */
#include "THeaderControl.h"

#include "ClassRegistry.h"
#include "FormResources.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Layout

int HeaderSectionLeft(const THeaderRow& row, int index)
{
    int left = 0;
    // Each section before index adds its width and both gaps: widths 100 and 50 with ExtraColumn 1
    // and Spacing 2 put section 1 at 103. An index past the end counts the whole row.
    for (int i = 0; i < index && i < static_cast<int>(row.Widths.size()); ++i)
        left += row.Widths[static_cast<size_t>(i)] + row.ExtraColumn + row.Spacing;
    return left;
}

int HeaderSectionRight(const THeaderRow& row, int index)
{
    // The index must name an existing section, since it subscripts Widths directly.
    return HeaderSectionLeft(row, index) + row.Widths[static_cast<size_t>(index)];
}

int HeaderSectionAt(const THeaderRow& row, int height, int x, int y)
{
    // The outermost two pixel rows at top and bottom hit nothing: a height of 50 accepts y from 2
    // to 48.
    if (!(1 < y && y < height - 1))
        return -1;
    int left = 0;
    for (size_t i = 0; i < row.Widths.size(); ++i)
    {
        const int right = left + row.Widths[i];
        // The edges are left to the size zone: a section from 0 with width 100 takes x 2 to 98,
        // and HeaderSizeZoneAt takes 99 to 101.
        if (left + 1 < x && x < right - 1)
            return static_cast<int>(i);
        left = right + row.ExtraColumn + row.Spacing;
    }
    return -1;
}

int HeaderSizeZoneAt(const THeaderRow& row, int x)
{
    int left = 0;
    for (size_t i = 0; i < row.Widths.size(); ++i)
    {
        const int right = left + row.Widths[i];
        // Where zones overlap the earlier section wins, so a zero-width section right behind
        // another without a gap cannot be picked here while the earlier one allows sizing.
        if (i < row.AllowSize.size() && row.AllowSize[i] && right - 2 < x && x < right + 2)
            return static_cast<int>(i);
        left = right + row.ExtraColumn + row.Spacing;
    }
    return -1;
}

TRect HeaderSectionArea(const THeaderRow& row, int index, int width, int height)
{
    const int left = HeaderSectionLeft(row, index);
    const bool last = index == static_cast<int>(row.Widths.size()) - 1;
    // The last section's area runs to the control's right edge, whatever its width; the others
    // include their extra column but not the spacing.
    const int right =
        last ? width - 1 : left + row.Widths[static_cast<size_t>(index)] + row.ExtraColumn - 1;
    return TRect{left, 0, right, height - 1};
}

// Sections

THeaderSection::THeaderSection(TCollection* collection) : TCollectionItem(collection) {}

void THeaderSection::SetText(const std::string& value)
{
    // The cut text is compared, so values that differ only in what is cut off cause no repaint. An
    // unset FText differs from an empty one, and a first empty text is still stored.
    const std::string text = CutHeaderSectionText(value);
    if (FText && *FText == text)
        return;
    FText = text;
    Changed(false);
}

void THeaderSection::SetWidth(int value)
{
    // Clamping in this order works because SetMinWidth and SetMaxWidth keep FMinWidth at or below
    // FMaxWidth.
    if (value < FMinWidth)
        value = FMinWidth;
    if (value > FMaxWidth)
        value = FMaxWidth;
    if (value == FWidth)
        return;
    FWidth = value;
    // A new width also shifts the sections behind this one, hence true; text, alignment and style
    // concern this section alone and pass false.
    Changed(true);
}

void THeaderSection::SetMinWidth(int value)
{
    if (value < 0)
        value = 0;
    // The minimum gives way to the present maximum: asking for 200 under a maximum of 100 stores
    // 100. To raise both, set the maximum first.
    if (value > FMaxWidth)
        value = FMaxWidth;
    FMinWidth = value;
    // Setting the present width again pulls it into the new limits, and does nothing if it already
    // fits.
    SetWidth(FWidth);
}

void THeaderSection::SetMaxWidth(int value)
{
    if (value > 10000)
        value = 10000;
    // A maximum below the minimum is raised to it, so a negative value ends at FMinWidth.
    if (value < FMinWidth)
        value = FMinWidth;
    FMaxWidth = value;
    SetWidth(FWidth);
}

void THeaderSection::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Changed(false);
}

void THeaderSection::SetStyle(THeaderSectionStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed(false);
}

THeaderControl* THeaderSection::GetHeader() const
{
    auto* sections = dynamic_cast<THeaderSections*>(GetCollection());
    return sections ? sections->GetHeader() : nullptr;
}

int THeaderSection::GetLeft() const
{
    TCollection* collection = GetCollection();
    if (!collection)
        return 0;
    const THeaderControl* header = GetHeader();
    // The step must match the gaps used by HeaderSectionLeft, or drags would start from a
    // different place than the layout shows.
    const int step = header ? header->GetSpacing() + header->GetExtraColumn() : 0;
    int left = 0;
    for (int i = 0; i < collection->Count(); ++i)
    {
        auto* section = static_cast<THeaderSection*>(collection->GetItem(i));
        if (section == this)
            break;
        left += section->FWidth + step;
    }
    return left;
}

void THeaderSection::Assign(TCollectionItem* source)
{
    auto* other = dynamic_cast<THeaderSection*>(source);
    if (!other || other == this)
        return;
    // The limits are copied directly and before the width, so that SetWidth clamps against the
    // source's limits and not the old ones of this section.
    FMinWidth = other->FMinWidth;
    FMaxWidth = other->FMaxWidth;
    FAlignment = other->FAlignment;
    FStyle = other->FStyle;
    FAllowClick = other->FAllowClick;
    FAllowSize = other->FAllowSize;
    SetWidth(other->FWidth);
    SetText(other->GetText());
}

THeaderSections::THeaderSections(TComponent* AOwner)
    : TCollection(AOwner), FHeader(dynamic_cast<THeaderControl*>(AOwner))
{
    SetName("Sections");
    SetItemClass(&CollectionItemOf<THeaderSection>);
}

const TClassInfo& THeaderSections::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<THeaderSections>("THeaderSections", &TCollection::ClassInfo());
    return info;
}

void THeaderSections::Update(TCollectionItem* item)
{
    if (!FHeader)
        return;
    // No item means that more than one section may have changed, so the whole header is repainted.
    if (!item)
        FHeader->Invalidate();
    else
        FHeader->InvalidateSection(static_cast<THeaderSection*>(item));
}

void THeaderSections::ItemRemoving(TCollectionItem* item)
{
    if (FHeader)
        FHeader->SectionRemoving(static_cast<THeaderSection*>(item));
}

// The control

THeaderControl::THeaderControl(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetName("Header");
    SetAlign(TAlign::Top);
    SetColor(clDlgWindow);
    SetHeight(50);
}

THeaderControl::~THeaderControl()
{
    delete FSections;
    FSections = nullptr;
}

const TClassInfo& THeaderControl::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<THeaderControl>("THeaderControl", &TCustomControl::ClassInfo())
            .Property("BevelWidth", &THeaderControl::GetBevelWidth, &THeaderControl::SetBevelWidth)
            .ObjectProperty("Sections", &THeaderControl::GetSections, THeaderSections::ClassInfo())
            .Property("Spacing", &THeaderControl::GetSpacing, &THeaderControl::SetSpacing)
            .Event("OnSectionClick", &THeaderControl::OnSectionClick)
            .Event("OnDrawSection", &THeaderControl::OnDrawSection)
            .Event("OnSectionResize", &THeaderControl::OnSectionResize)
            .Event("OnSectionTrack", &THeaderControl::OnSectionTrack);
    return info;
}

THeaderSections* THeaderControl::GetSections()
{
    // Created on first use through FSectionsClass. Methods that only read test FSections instead,
    // so that looking at an empty header creates nothing.
    if (!FSections)
        FSections = FSectionsClass(this);
    return FSections;
}

void THeaderControl::SetSections(THeaderSections* value)
{
    // The header keeps its own collection object and takes over the contents; it does not adopt
    // the pointer.
    GetSections()->Assign(value);
}

void THeaderControl::SetSpacing(int value)
{
    FSpacing = value < 0 ? 0 : value;
    Invalidate();
}

void THeaderControl::SetBevelWidth(int value)
{
    FBevelWidth = std::clamp(value, 1, 20);
    Invalidate();
}

THeaderRow THeaderControl::Row()
{
    THeaderRow row;
    row.Spacing = FSpacing;
    row.ExtraColumn = FExtraColumn;
    if (FSections)
        for (int i = 0; i < FSections->Count(); ++i)
        {
            // Widths and AllowSize are filled in step, one entry per section in collection order.
            THeaderSection* section = FSections->GetItem(i);
            row.Widths.push_back(section->GetWidth());
            row.AllowSize.push_back(section->GetAllowSize());
        }
    return row;
}

THeaderSection* THeaderControl::GetSectionAt(int X, int Y)
{
    if (!FSections)
        return nullptr;
    const int index = HeaderSectionAt(Row(), GetHeight(), X, Y);
    return index < 0 ? nullptr : FSections->GetItem(index);
}

THeaderSection* THeaderControl::SizeZoneAt(int X)
{
    if (!FSections)
        return nullptr;
    const int index = HeaderSizeZoneAt(Row(), X);
    return index < 0 ? nullptr : FSections->GetItem(index);
}

void THeaderControl::InvalidateSection(THeaderSection* Section)
{
    if (!FSections || !Section)
        return;
    // A section of another collection gets -1 and is ignored, as its index would mean nothing in
    // this row.
    const int index = Section->GetCollection() == FSections ? Section->GetIndex() : -1;
    if (index < 0)
        return;
    InvalidateRect(HeaderSectionArea(Row(), index, GetWidth(), GetHeight()));
    Update();
}

void THeaderControl::SectionClick(THeaderSection* Section)
{
    if (OnSectionClick)
        OnSectionClick(this, Section);
}

void THeaderControl::SectionResize(THeaderSection* Section)
{
    if (OnSectionResize)
        OnSectionResize(this, Section);
}

void THeaderControl::SectionTrack(THeaderSection* Section, int Width, TSectionTrackState State)
{
    if (OnSectionTrack)
        OnSectionTrack(this, Section, Width, State);
}

// The block

void THeaderControl::ReadSCUResource(const std::string& name, const void* data, size_t length)
{
    // Only the block of this name is read here; others go to the base class.
    if (name != "rnHeaders")
    {
        TCustomControl::ReadSCUResource(name, data, length);
        return;
    }
    AddSectionRecords(ReadHeaderSectionsBlock(data, length));
}

void THeaderControl::AddSectionRecords(const std::vector<THeaderSectionRecord>& records)
{
    THeaderSections* sections = GetSections();
    // Records are appended to the sections already there, and the many setter calls are grouped
    // into one update.
    sections->WithinUpdate(
        [&]
        {
            for (const THeaderSectionRecord& record : records)
            {
                THeaderSection* section = sections->Add();
                section->SetText(record.Text);
                section->SetStyle(static_cast<THeaderSectionStyle>(record.Style));
                section->SetAlignment(static_cast<TAlignment>(record.Alignment));
                // The width is first clamped by the new section's initial limits, then again as
                // each limit arrives. If the limits conflict the minimum wins: with 80 accepted as
                // minimum, a maximum of 60 becomes 80.
                section->SetWidth(record.Width);
                section->SetMinWidth(record.MinWidth);
                section->SetMaxWidth(record.MaxWidth);
                section->SetAllowClick(record.AllowClick);
                section->SetAllowSize(record.AllowSize);
            }
        });
}

std::vector<THeaderSectionRecord> THeaderControl::SectionRecords()
{
    std::vector<THeaderSectionRecord> records;
    if (!FSections)
        return records;
    for (int i = 0; i < FSections->Count(); ++i)
    {
        const THeaderSection* section = FSections->GetItem(i);
        THeaderSectionRecord record;
        record.Text = section->GetText();
        record.Style = static_cast<std::int32_t>(section->GetStyle());
        record.Width = section->GetWidth();
        record.MinWidth = section->GetMinWidth();
        record.MaxWidth = section->GetMaxWidth();
        record.AllowClick = section->GetAllowClick();
        record.AllowSize = section->GetAllowSize();
        record.Alignment = static_cast<std::int32_t>(section->GetAlignment());
        records.push_back(std::move(record));
    }
    return records;
}

bool THeaderControl::WriteSCUResource(TResourceWriter& writer)
{
    if (!TCustomControl::WriteSCUResource(writer))
        return false;
    // An empty header writes no block and still counts as success.
    if (!FSections || FSections->Count() == 0)
        return true;
    const std::string block = WriteHeaderSectionsBlock(SectionRecords());
    writer.WriteBlock("rnHeaders", block.data(), block.size());
    return true;
}

// Section references

THeaderControl::TSectionWatch::TSectionWatch(THeaderControl* header, THeaderSection* section)
    : FHeader(header), FSection(section)
{
    // Registers the watch so that SectionRemoving can null its section; the header must outlive
    // it, because the destructor unregisters there.
    FHeader->FWatches.push_back(this);
}

THeaderControl::TSectionWatch::~TSectionWatch()
{
    std::erase(FHeader->FWatches, this);
}

void THeaderControl::SectionRemoving(THeaderSection* section)
{
    for (TSectionWatch* watch : FWatches)
        if (watch->FSection == section)
            watch->FSection = nullptr;
    if (FPressedSection == section)
        FPressedSection = nullptr;
    // The capture taken for the press is given back too, since no release will find a click to
    // finish.
    if (FClickSection == section)
    {
        FClickSection = nullptr;
        SetMouseCapture(false);
    }
    if (FSizingSection == section)
    {
        // During a drag this erases the line and frees the mouse. After HeaderMouseUp has called
        // EndDrag the state is already End, which keeps the line from being inverted a second
        // time.
        if (FTrackState != TSectionTrackState::End)
            EndDrag();
        FSizingSection = nullptr;
    }
}

// The drag line

void THeaderControl::InvertDragLine()
{
    TCanvas* canvas = GetCanvas();
    TPen& pen = canvas->GetPen();
    const TColor color = pen.GetColor();
    // Inverting twice at the same place restores the pixels, so one call draws the line and the
    // next erases it. FDragPosition must not change between the two.
    pen.SetMode(TPenMode::Invert);
    pen.SetColor(clBlack);
    canvas->Line(FDragPosition, 0, FDragPosition, GetHeight());
    pen.SetMode(TPenMode::Overpaint);
    pen.SetColor(color);
}

void THeaderControl::EndDrag()
{
    // A leftover clip region would leave part of the line on the screen. FDragPosition is kept, as
    // HeaderMouseUp still needs it for the new width.
    GetCanvas()->DeleteClipRegion();
    InvertDragLine();
    SetMouseCapture(false);
    SetCursor(crDefault);
    FShownPointer = crDefault;
    FTrackState = TSectionTrackState::End;
}

void THeaderControl::Paint(const TRect& rect)
{
    TCustomControl::Paint(rect);
    if (FTrackState == TSectionTrackState::End || !FSizingSection)
        return;
    // The paint wiped the line where it painted, and only there.
    TCanvas* canvas = GetCanvas();
    // Outside rect the old line still stands, and inverting it there would erase it.
    canvas->SetClipRect(rect);
    InvertDragLine();
    canvas->DeleteClipRegion();
}

// The mouse

void THeaderControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    HeaderMouseDown(Button, X, Y);
}

void THeaderControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    HeaderMouseUp(Button, X, Y);
}

void THeaderControl::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    HeaderMouseMove(X, Y);
}

void THeaderControl::MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDblClick(Button, Shift, X, Y);
    HeaderMouseDblClick(Button, X, Y);
}

void THeaderControl::HeaderMouseDown(TMouseButton Button, int X, int Y)
{
    if (Button != TMouseButton::Left)
        return;
    // The size zone is tested before the click area and before Designing(), so sections can be
    // sized at design time but not clicked.
    if (THeaderSection* section = SizeZoneAt(X))
    {
        SetCursor(crSize);
        FShownPointer = crSize;
        SetMouseHandled();
        FSizingSection = section;
        FDragStart = section->GetRight();
        FDragPosition = FDragStart;
        GetCanvas()->DeleteClipRegion();
        InvertDragLine();
        SetMouseCapture(true);
        FTrackState = TSectionTrackState::Begin;
        // Handlers get the width as the distance from the section's left edge to the line.
        SectionTrack(section, FDragPosition - section->GetLeft(), TSectionTrackState::Begin);
        return;
    }
    if (Designing())
        return;
    THeaderSection* section = GetSectionAt(X, Y);
    if (!section || !section->GetAllowClick())
        return;
    // FClickSection stays set for the whole press, while FPressedSection is null whenever the
    // pointer is off the section.
    FClickSection = section;
    FPressedSection = section;
    TSectionWatch watch(this, section);
    InvalidateSection(section);
    // If the repaint led to the section's removal, the click is already dropped and the mouse must
    // not be captured for it.
    if (watch.Section())
        SetMouseCapture(true);
}

void THeaderControl::HeaderMouseMove(int X, int Y)
{
    if (FTrackState != TSectionTrackState::End && FSizingSection)
    {
        SetMouseHandled();
        GetCanvas()->DeleteClipRegion();
        // Erases the line at its old position before FDragPosition moves; the second call draws it
        // at the new one.
        InvertDragLine();
        const int left = FSizingSection->GetLeft();
        // The line stays between the section's left edge and the control's right edge; std::max
        // keeps the range valid for a section that starts beyond that edge. With left 103, X 180
        // reports a width of 77, while the section itself keeps its width until the release.
        FDragPosition = std::clamp(X, left, std::max(left, GetWidth()));
        InvertDragLine();
        FTrackState = TSectionTrackState::Move;
        SectionTrack(FSizingSection, FDragPosition - left, TSectionTrackState::Move);
        return;
    }
    if (FClickSection)
    {
        THeaderSection* section = GetSectionAt(X, Y);
        // Leaving the clicked section releases its pressed look and returning restores it; no
        // other section is pressed meanwhile.
        if (section != FPressedSection)
        {
            if (FPressedSection)
            {
                THeaderSection* former = FPressedSection;
                FPressedSection = nullptr;
                InvalidateSection(former);
            }
            else if (section == FClickSection)
            {
                FPressedSection = section;
                InvalidateSection(section);
            }
        }
    }
    else if (SizeZoneAt(X))
    {
        FShownPointer = crSize;
        SetShownPointer(crSize);
        SetMouseHandled();
        return;
    }
    // FShownPointer remembers the last pointer set, so the default is restored once and not on
    // each move.
    if (FShownPointer != crDefault)
    {
        FShownPointer = crDefault;
        SetShownPointer(crDefault);
    }
}

void THeaderControl::HeaderMouseUp(TMouseButton Button, int X, int Y)
{
    if (Button != TMouseButton::Left)
        return;
    if (FTrackState != TSectionTrackState::End && FSizingSection)
    {
        SetMouseHandled();
        TSectionWatch watch(this, FSizingSection);
        // The line is erased before the width changes, while the pixels under it are still those
        // it inverted.
        EndDrag();
        THeaderSection* section = FSizingSection;
        const int left = section->GetLeft();
        if (FDragPosition < left)
            FDragPosition = left;
        section->SetWidth(FDragPosition - left);
        // Both SetWidth and the track handler can lead to the section's removal, so the watch is
        // asked before each call. The width is read back because SetWidth clamps it: a drag to 20
        // with a minimum of 40 reports 40.
        if (watch.Section())
            SectionTrack(section, section->GetWidth(), TSectionTrackState::End);
        if (watch.Section())
            SectionResize(section);
        FSizingSection = nullptr;
    }
    if (!FClickSection)
        return;
    THeaderSection* section = GetSectionAt(X, Y);
    SetMouseCapture(false);
    THeaderSection* clicked = FClickSection;
    // Cleared before the repaint and the handler, so the section is drawn released and the click
    // is over when OnSectionClick runs; from here the watch alone tells whether it still exists.
    FPressedSection = nullptr;
    FClickSection = nullptr;
    TSectionWatch watch(this, clicked);
    InvalidateSection(clicked);
    // Releasing elsewhere cancels the click.
    if (section == clicked && watch.Section())
        SectionClick(clicked);
}

void THeaderControl::HeaderMouseDblClick(TMouseButton Button, int X, int Y)
{
    if (Button != TMouseButton::Left)
        return;
    THeaderSection* section = GetSectionAt(X, Y);
    if (!section || !section->GetAllowClick())
        return;
    // A double click fires a click of its own at once. FClickSection is left alone, so the release
    // that follows does not fire another.
    TSectionWatch watch(this, section);
    FPressedSection = section;
    InvalidateSection(section);
    if (!watch.Section())
        return;
    // Holds the pressed look briefly so that it can be seen; the thread is blocked meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (FPressedSection == section)
        FPressedSection = nullptr;
    InvalidateSection(section);
    if (watch.Section())
        SectionClick(section);
}
