/*
 * Draws and runs a header-style bar whose sections act as buttons with text, images, hot tracking
 * and a tiled background. Mouse moves choose FHotSection and repaint the sections that changed; on
 * a flat bar a timer then polls until the pointer has left and clears it. Redraw walks the
 * sections from left to right and paints each one through a handler or DrawCoolSection, which gets
 * its image from TakeImage and its positions from CoolSectionPlace. Code that can run handlers
 * holds sections in a TSectionWatch, and SectionRemoving drops the hot one, so a removed section
 * is not used afterwards. Image numbers and disabled flags are stored in a resource block of their
 * own beside the header's.
 */
#include "coolbar2.h"

#include "ClassRegistry.h"
#include "Exception.h"
#include "FormResources.h"
#include "KIPLanguageUnit.h"
#include "PointerControl.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TImageList.h"
#include "TTimer.h"

#include <algorithm>

namespace
{
constexpr TColor Grey = 0x808080;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Black = 0x000000;
constexpr int HotTrackInterval = 50;

// The class's picture in a designer's palette: a bar of three sections, the middle one hot.
const TPaletteBitmap CoolBarPalette = {
    "777777777777777777777777", "777777777777777777777777", "777777777777777777777777",
    "FFFFFFFFFFFFFFFFFFFFFFF8", "F7777777FFFFFFF877777778", "F7777777F777777877777778",
    "F7799999F7CCCCC87AAAAA78", "F7799999F7CCCCC87AAAAA78", "F7799999F7CCCCC87AAAAA78",
    "F7799999F7CCCCC87AAAAA78", "F7799999F7CCCCC87AAAAA78", "F7799999F7CCCCC87AAAAA78",
    "F7777777F777777877777778", "F7777777F777777877777778", "F7777777F777777877777778",
    "F7700000F799999870000078", "F7777777F777777877777778", "F7777777F777777877777778",
    "F7777777F888888877777778", "F77777777777777777777778", "F88888888888888888888888",
    "000000000000000000000000", "777777777777777777777777", "777777777777777777777777",
};

// Rectangles that do not meet come out with an edge past its opposite one, so callers test IsEmpty
// before they clip or draw.
TRect Overlap(const TRect& a, const TRect& b)
{
    return TRect{std::max(a.Left, b.Left), std::max(a.Bottom, b.Bottom), std::min(a.Right, b.Right),
                 std::min(a.Top, b.Top)};
}

TRect Shrunk(const TRect& rect, int by)
{
    return TRect{rect.Left + by, rect.Bottom + by, rect.Right - by, rect.Top - by};
}
} // namespace

// Arithmetic

TCoolSectionPlace CoolSectionPlace(const TRect& R, TAlignment alignment, bool showText, int TW,
                                   int TH, bool hasImage, int BW, int BH, bool pressed)
{
    // Y grows upwards. For a centred section 60 wide with R.Bottom 1 and R.Top 41, text 30 by 10
    // and an image 16 by 16, the content is 10 + 16 + 3 = 29 high. The text goes to X 15 and Y 1 +
    // (40 - 29) / 2 = 6, and the image to X 22 and Y 6 + 3 + 10 = 19, just above the text.
    TCoolSectionPlace place;
    int CW = TW;
    int CH = TH;
    if (hasImage)
    {
        // A centred image is stacked above the text and adds to the height; in the other
        // alignments it stands beside the text and adds to the width. The 3 extra pixels are the
        // gap, needed only when both are shown.
        int& grows = alignment == TAlignment::Center ? CH : CW;
        grows += alignment == TAlignment::Center ? BH : BW;
        if (showText)
            grows += 3;
    }
    place.ContentWidth = CW;
    place.ContentHeight = CH;
    int X = 0;
    if (alignment == TAlignment::LeftJustify)
        X = R.Left + (R.Right - R.Left - CW) / 2;
    else if (alignment == TAlignment::RightJustify)
        X = R.Left + (R.Right - R.Left - CW) / 2 + (hasImage ? BW : 0);
    else
        X = R.Left + (R.Right - R.Left - TW) / 2;
    // Content too large for the section keeps a 3-pixel margin at the left and bottom and runs
    // over at the right and top instead.
    place.TextX = std::max(X, R.Left + 3);
    place.TextY = std::max(R.Bottom + (R.Top - R.Bottom - CH) / 2, R.Bottom + 3);
    int IY = place.TextY;
    if (alignment == TAlignment::LeftJustify)
    {
        place.ImageX = place.TextX + TW + 2;
        place.ImageY = IY;
    }
    else if (alignment == TAlignment::RightJustify)
    {
        place.ImageX = place.TextX - 3 - BW;
        place.ImageY = IY;
    }
    else
    {
        int IX = std::max(R.Left + (R.Right - R.Left - BW) / 2, R.Left + 3);
        if (pressed)
        {
            // One pixel right and one down, the same step DrawCoolSection applies to the text of a
            // pressed section.
            ++IX;
            --IY;
        }
        if (showText)
            IY += 3;
        place.ImageX = IX;
        place.ImageY = IY + TH;
    }
    return place;
}

// A bar that is not flat frames its sections in every state; a flat one frames just the enabled
// section under the pointer.
bool CoolSectionFramed(bool flat, bool hot, bool enabled)
{
    return !flat || (hot && enabled);
}

// The frame takes one pixel for the black outline plus the bevel. With a bevel width of 2 the
// outline is at offset 0, the bevel at 1 and 2, and the background starts at 3.
TRect CoolBackgroundRect(const TRect& R, bool framed, int bevelWidth)
{
    return framed ? Shrunk(R, bevelWidth + 1) : R;
}

int CoolTileOffset(int x, int origin, int size)
{
    // The remainder is negative left of or below the origin, so it is moved up by one tile: x 0
    // with origin 1 and size 64 gives -1, then 63. The size must not be zero.
    const int offset = (x - origin) % size;
    return offset < 0 ? offset + size : offset;
}

// The index must be that of an existing section, since it is used unchecked on the row's widths.
// The rectangle reaches one column past the right edge Redraw uses, but stays inside the bar.
TRect CoolSectionRepaintRect(const THeaderRow& row, int index, int width, int height)
{
    const int left = HeaderSectionLeft(row, index);
    const int right = left + row.Widths[static_cast<size_t>(index)] + 1;
    return TRect{left, 0, std::min(right, width - 1), height - 1};
}

// Sections

TCoolSection2::TCoolSection2(TCollection* collection) : THeaderSection(collection)
{
    // A new section starts as a centred button of fixed width; these calls replace what the base
    // constructor set.
    SetAllowSize(false);
    SetWidth(60);
    SetAlignment(TAlignment::Center);
}

// Any number is accepted here. TakeImage compares it with the image list at painting time, so
// sections can be set up before the list is assigned.
void TCoolSection2::SetImage(int value)
{
    if (value == FImage)
        return;
    FImage = value;
    Changed(false);
}

void TCoolSection2::SetHotImage(int value)
{
    if (value == FHotImage)
        return;
    FHotImage = value;
    Changed(false);
}

// A negative number has a meaning of its own: a disabled section then shows its ordinary image
// dithered.
void TCoolSection2::SetDisabledImage(int value)
{
    if (value == FDisabledImage)
        return;
    FDisabledImage = value;
    Changed(false);
}

// A disabled section is also left out of hot tracking and ignores clicks, which the mouse methods
// check on each event.
void TCoolSection2::SetDisabled(bool value)
{
    if (value == FDisabled)
        return;
    FDisabled = value;
    Changed(false);
}

void TCoolSection2::SetHint(const std::string& value)
{
    // No change is reported because the hint is not painted; MouseMove hands it to the bar when
    // the section becomes the hot one.
    FHint = CutHeaderSectionText(value);
}

void TCoolSection2::Assign(TCollectionItem* source)
{
    THeaderSection::Assign(source);
    // The source may be a plain header section. The inherited settings are then taken over and the
    // image numbers and disabled flag stay as they are.
    auto* other = dynamic_cast<TCoolSection2*>(source);
    if (!other || other == this)
        return;
    SetImage(other->FImage);
    SetHotImage(other->FHotImage);
    SetDisabledImage(other->FDisabledImage);
    SetDisabled(other->FDisabled);
}

TCoolSections2::TCoolSections2(TComponent* AOwner) : THeaderSections(AOwner)
{
    SetName("CoolSections");
    // The bar casts its sections to TCoolSection2 without a check, so the items of this collection
    // must be of that class.
    SetItemClass(&CollectionItemOf<TCoolSection2>);
}

const TClassInfo& TCoolSections2::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TCoolSections2>("TCoolSections2", &THeaderSections::ClassInfo());
    return info;
}

// The bar

TCoolBar2::TCoolBar2(TComponent* AOwner) : THeaderControl(AOwner)
{
    // The bar owns the timer. It starts switched off and is first enabled by a mouse move over a
    // flat bar.
    FHotTimer = new TTimer(this);
    FHotTimer->SetEnabled(false);
    FHotTimer->SetInternalPart(true);
    FHotTimer->SetInterval(HotTrackInterval);
    FHotTimer->OnTimer = [this](TObject* sender) { HotTrackTimer(sender); };
    SetName("CoolBar");
    // GetSections, CoolSectionAt and Redraw rely on the collection being a TCoolSections2.
    SetSectionsClass(&HeaderSectionsOf<TCoolSections2>);
}

TCoolBar2::~TCoolBar2()
{
    // The timer is an owned component and can outlive this destructor's body, while its callback
    // holds a pointer to the bar. Stopping it and clearing the callback keeps a late tick from
    // reaching a half-destroyed object.
    FHotTimer->SetEnabled(false);
    FHotTimer->OnTimer = nullptr;
}

const TClassInfo& TCoolBar2::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TCoolBar2>("TCoolBar2", &THeaderControl::ClassInfo())
            .CustomProperty(
                "BackgroundBitmap",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    if (v.Kind != TResourceValue::TKind::Binary)
                        throw Exception("Expected image data in braces");
                    TBitmap bitmap;
                    if (!bitmap.LoadFromBytes(v.Text))
                        throw Exception("The background bitmap cannot be read");
                    // The setter keeps a copy, so the local bitmap may go out of scope here.
                    static_cast<TCoolBar2*>(c)->SetBackgroundBitmap(&bitmap);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    const TBitmap* bitmap = static_cast<TCoolBar2*>(c)->GetBackgroundBitmap();
                    // Without a picture there is no value to give, so nullopt is returned rather
                    // than empty binary data, which the reader above would have to load as an
                    // image.
                    if (!bitmap || bitmap->Empty())
                        return std::nullopt;
                    return TResourceValue::OfBinary(bitmap->SaveToBytes());
                })
            .Property("BackgroundOffset", &TCoolBar2::GetBackgroundOffset,
                      &TCoolBar2::SetBackgroundOffset)
            .ReferenceProperty("Images", &TCoolBar2::GetImages, &TCoolBar2::SetImages)
            .Property("Flat", &TCoolBar2::GetFlat, &TCoolBar2::SetFlat)
            .ObjectProperty("Sections", &TCoolBar2::GetSections, TCoolSections2::ClassInfo())
            .Property("HotColor", &TCoolBar2::GetHotColor, &TCoolBar2::SetHotColor)
            .Property("ShowText", &TCoolBar2::GetShowText, &TCoolBar2::SetShowText)
            .Property("ShowImages", &TCoolBar2::GetShowImages, &TCoolBar2::SetShowImages)
            .Event("OnDrawSection", &TCoolBar2::OnDrawSection)
            .Palette(CoolBarPalette);
    return info;
}

// The bar stores its own copy and the caller keeps the one passed in. Null removes the background,
// and passing the bar's own bitmap does nothing, which also avoids copying from an object about to
// be replaced.
void TCoolBar2::SetBackgroundBitmap(TBitmap* value)
{
    if (value == FBackgroundBitmap.get())
        return;
    // An empty bitmap counts as none: it would tile nothing (and divide by its size).
    FBackgroundBitmap = value && !value->Empty() ? value->Copy() : nullptr;
    // The old tile belongs to the old bitmap and must go even when the new one needs no enlarged
    // tile, because DrawBackground prefers the tile whenever there is one.
    FBackgroundTile = nullptr;
    constexpr int TileSide = 64;
    if (FBackgroundBitmap &&
        (FBackgroundBitmap->GetWidth() < TileSide || FBackgroundBitmap->GetHeight() < TileSide))
    {
        const int W = FBackgroundBitmap->GetWidth();
        const int H = FBackgroundBitmap->GetHeight();
        // Small pictures are repeated into a tile of at least 64 by 64 so that painting needs
        // fewer copies. Rounding up to whole repeats keeps the pattern seamless: a 20 by 50
        // picture gives 20 * 4 = 80 by 50 * 2 = 100.
        const int width = W * ((TileSide + W - 1) / W);
        const int height = H * ((TileSide + H - 1) / H);
        FBackgroundTile = std::make_unique<TBitmap>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                FBackgroundTile->SetPixel(x, y, FBackgroundBitmap->GetPixel(x % W, y % H));
    }
    Invalidate();
}

void TCoolBar2::SetImages(TImageList* value)
{
    if (value == FImages)
        return;
    // The list is not owned. Each registration is paired with a removal, so that Notification
    // hears of the current list being freed and no longer of a former one.
    if (FImages)
        RemoveFreeNotification(FImages);
    FImages = value;
    if (FImages)
        FreeNotification(FImages);
    Invalidate();
}

void TCoolBar2::SetFlat(bool value)
{
    if (value == FFlat)
        return;
    FFlat = value;
    Invalidate();
}

void TCoolBar2::SetBackgroundOffset(int value)
{
    if (value == FBackgroundOffset)
        return;
    FBackgroundOffset = value;
    Invalidate();
}

void TCoolBar2::SetShowText(bool value)
{
    if (value == FShowText)
        return;
    FShowText = value;
    Invalidate();
}

void TCoolBar2::SetShowImages(bool value)
{
    if (value == FShowImages)
        return;
    FShowImages = value;
    Invalidate();
}

// Forgets the image list when it is being removed, since painting would otherwise use a dangling
// pointer. TakeImage treats null as having no images.
void TCoolBar2::Notification(TComponent* AComponent, TOperation Operation)
{
    THeaderControl::Notification(AComponent, Operation);
    if (Operation == TOperation::Remove && AComponent == FImages)
        FImages = nullptr;
}

// The hot section is dropped before the base class continues, so that neither the timer nor a
// repaint started from there meets a section that is going away.
void TCoolBar2::SectionRemoving(THeaderSection* section)
{
    if (section == FHotSection)
        FHotSection = nullptr;
    THeaderControl::SectionRemoving(section);
}

// The block

void TCoolBar2::ReadSCUResource(const std::string& name, const void* data, size_t length)
{
    if (name != "rnCoolHeaders")
    {
        THeaderControl::ReadSCUResource(name, data, length);
        return;
    }
    TCoolSections2* sections = GetSections();
    // The records carry no section identity and are matched by position. The sections must
    // therefore exist before this block is read, and their count is passed to the reader.
    const std::vector<TCoolSectionRecord> records =
        ReadCoolHeadersBlock(data, length, static_cast<size_t>(sections->Count()));
    sections->WithinUpdate(
        [&]
        {
            for (size_t k = 0; k < records.size(); ++k)
            {
                TCoolSection2* section = sections->GetItem(static_cast<int>(k));
                section->SetImage(records[k].Image);
                section->SetHotImage(records[k].HotImage);
                section->SetDisabledImage(records[k].DisabledImage);
                section->SetDisabled(records[k].Disabled);
            }
        });
}

bool TCoolBar2::WriteSCUResource(TResourceWriter& writer)
{
    if (!THeaderControl::WriteSCUResource(writer))
        return false;
    // A bar without sections is complete with the header's own data, so success is returned and no
    // block is written.
    THeaderSections* existing = ExistingSections();
    if (!existing || existing->Count() == 0)
        return true;
    TCoolSections2* sections = GetSections();
    std::vector<TCoolSectionRecord> records;
    // The order of the records is the only link to the sections when they are read back, so it
    // must follow the index.
    for (int i = 0; i < sections->Count(); ++i)
    {
        const TCoolSection2* section = sections->GetItem(i);
        records.push_back(TCoolSectionRecord{section->GetImage(), section->GetHotImage(),
                                             section->GetDisabledImage(), section->GetDisabled()});
    }
    const std::string block = WriteCoolHeadersBlock(records);
    writer.WriteBlock("rnCoolHeaders", block.data(), block.size());
    return true;
}

// The mouse

TCoolSection2* TCoolBar2::CoolSectionAt(int X, int Y)
{
    // The unchecked cast holds because the constructor sets the sections class. A null result, for
    // a point on no section, stays null.
    return static_cast<TCoolSection2*>(GetSectionAt(X, Y));
}

void TCoolBar2::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Calls TCustomControl directly; the header's press handling is entered through
    // HeaderMouseDown below, once the section has been checked.
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::Left)
        return;
    // The sizing zone is tested first, so an edge can be dragged beside a disabled or unclickable
    // section and also while designing.
    if (HeaderSizeZoneAt(Row(), X) >= 0)
    {
        HeaderMouseDown(Button, X, Y);
        return;
    }
    if (Designing())
        return;
    TCoolSection2* section = CoolSectionAt(X, Y);
    if (section && section->GetAllowClick() && !section->GetDisabled())
        HeaderMouseDown(Button, X, Y);
}

// The section test applies to the left button alone: a double click on no section, or on a
// disabled or unclickable one, stops here. Other buttons go on to the header's handling regardless
// of the section.
void TCoolBar2::MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDblClick(Button, Shift, X, Y);
    if (Button == TMouseButton::Left)
    {
        TCoolSection2* section = CoolSectionAt(X, Y);
        if (!section || !section->GetAllowClick() || section->GetDisabled())
            return;
    }
    HeaderMouseDblClick(Button, X, Y);
}

void TCoolBar2::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    // The timer rests while the move is handled and is started afresh at the end, so a tick does
    // not clear the hot section halfway through.
    FHotTimer->SetEnabled(false);
    TSectionWatch previous(this, FHotSection);
    TCoolSection2* hot = CoolSectionAt(X, Y);
    if (hot && hot->GetDisabled())
        hot = nullptr;
    // Set before the header's handling and the repaints, because Redraw compares each section with
    // this field. A disabled section counts as none.
    FHotSection = hot;
    const bool changed = hot != previous.Section();
    if (changed)
        SetHint(hot ? hot->GetHint() : std::string());
    // HeaderMouseMove may lead to sections being removed. Both the former and the new section are
    // therefore watched and asked for again afterwards instead of using the raw pointers.
    TSectionWatch now(this, hot);
    HeaderMouseMove(X, Y);
    if (changed)
    {
        if (previous.Section())
            InvalidateSection(previous.Section());
        if (now.Section())
            InvalidateSection(now.Section());
    }
    if (FFlat)
        FHotTimer->SetEnabled(true);
}

// Polls for the pointer leaving, as the bar gets no ordinary mouse move once the pointer is
// elsewhere. While the pointer is still over the bar the timer is simply started again.
void TCoolBar2::HotTrackTimer(TObject*)
{
    FHotTimer->SetEnabled(false);
    if (ControlUnderPointer() == this)
    {
        FHotTimer->SetEnabled(true);
        return;
    }
    TCoolSection2* former = FHotSection;
    // Cleared before the repaint, which would otherwise still paint the section as hot.
    FHotSection = nullptr;
    if (former)
        InvalidateSection(former);
}

// The drawing

void TCoolBar2::InvalidateSection(THeaderSection* Section)
{
    THeaderSections* sections = ExistingSections();
    // The section must belong to this bar's collection, or its index would pick a wrong or
    // nonexistent width from the row.
    if (!sections || !Section || Section->GetCollection() != sections)
        return;
    InvalidateRect(CoolSectionRepaintRect(Row(), Section->GetIndex(), GetWidth(), GetHeight()));
    Update();
}

void TCoolBar2::Redraw(const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    const int width = GetWidth();
    canvas->SetClipRect(rect);
    TPen& pen = canvas->GetPen();
    pen.SetColor(Grey);
    // The grey line takes the lowest pixel row; the sections are laid out from the row above it.
    canvas->Line(0, 0, width - 1, 0);
    pen.SetColor(GetPenColor());

    TRect R = ClientRect();
    R.Bottom += 1;
    if (THeaderSections* sections = ExistingSections())
        for (int i = 0; i < sections->Count(); ++i)
        {
            // The draw handler may remove sections, so this one is watched until its painting is
            // done.
            TSectionWatch watch(this, sections->GetItem(i));
            auto* section = static_cast<TCoolSection2*>(watch.Section());
            const int sectionWidth = section->GetWidth();
            // Edges are inclusive: with width 60 and spacing 2 the first section covers 0 to 60,
            // the gap 61 and 62, and the next section starts at 63. The last visible section is
            // cut at the bar's edge.
            R.Right = std::min(R.Left + sectionWidth, width - 1);
            const bool pressed = section == GetPressedSection();
            const bool hot = section == FHotSection;
            const bool enabled = !section->GetDisabled();
            // Sections outside the area to repaint are skipped, but the loop still advances R past
            // them to keep the later positions right.
            const TRect area = Overlap(R, rect);
            if (!area.IsEmpty())
            {
                canvas->SetClipRect(area);
                if (section->GetStyle() == THeaderSectionStyle::OwnerDraw && OnDrawSection)
                    OnDrawSection(this, section, R, pressed, hot, enabled);
                else
                    DrawCoolSection(section, R, pressed, hot, enabled);
                // A handler that took the sections away ends the painting.
                if (!watch.Section())
                    break;
            }
            TRect gap = R;
            gap.Left = R.Right + 1;
            gap.Right = gap.Left + GetSpacing() - 1;
            const TRect gapArea = Overlap(gap, rect);
            if (GetSpacing() > 0 && !gapArea.IsEmpty())
            {
                canvas->SetClipRect(gapArea);
                DrawBackground(gapArea, 0, 0);
            }
            R.Left += sectionWidth + GetSpacing() + 1;
        }
    // R now starts after the last section and the background fills the rest of the bar. If the
    // loop was broken off, R still starts at the section in hand, so the fill begins there.
    R.Right = width - 1;
    const TRect rest = Overlap(R, rect);
    if (!rest.IsEmpty())
    {
        canvas->SetClipRect(TRect{rest.Left, rest.Bottom, rest.Right + 1, rest.Top});
        DrawBackground(R, 0, 0);
    }
    canvas->DeleteClipRegion();
}

// Picks the image for the section's state into Bitmap and Mask and tells whether there is one. It
// returns false when there is no list, images are switched off or the list is empty, and the
// section is then laid out as text alone.
bool TCoolBar2::TakeImage(TCoolSection2* Section, bool Hot, bool Enabled, TBitmap& Bitmap,
                          TBitmap& Mask)
{
    if (!FImages || !FShowImages || FImages->GetCount() < 1)
        return false;
    const int count = FImages->GetCount();
    const auto valid = [count](int index) { return index >= 0 && index < count; };
    bool taken = false;
    const auto take = [&](int index)
    {
        FImages->GetBitmap(index, Bitmap);
        FImages->GetMask(index, Mask);
        taken = !Bitmap.Empty();
    };
    if (!Enabled)
    {
        if (valid(Section->GetDisabledImage()))
            take(Section->GetDisabledImage());
        else if (Section->GetDisabledImage() < 0 && valid(Section->GetImage()))
        {
            take(Section->GetImage());
            // Every other pixel black, over the whole image: an image without a mask is
            // dithered as well.
            for (int y = 0; y < Bitmap.GetHeight(); ++y)
                for (int x = 0; x < Bitmap.GetWidth(); ++x)
                    if ((x + y) % 2 == 0)
                    {
                        Bitmap.SetPixel(x, y, Black);
                        if (!Mask.Empty())
                            Mask.SetPixel(x, y, Black);
                    }
        }
    }
    else if (Hot && valid(Section->GetHotImage()))
        take(Section->GetHotImage());
    // The ordinary image stands in for a hot or disabled one that is out of range or came out
    // empty. With 5 images, a disabled image number of 7 leads here and shows the ordinary image
    // undithered, while -1 is dithered above.
    if (!taken && valid(Section->GetImage()))
        take(Section->GetImage());
    return taken;
}

// Measures first, then paints from back to front: background, image, text and frame. Positions
// depend on both the text's and the image's size, so both must be known before anything is drawn.
void TCoolBar2::DrawCoolSection(TCoolSection2* Section, const TRect& Rect, bool Pressed, bool Hot,
                                bool Enabled)
{
    TCanvas* canvas = GetCanvas();
    const std::string text = Section->GetText();
    const bool showText = !text.empty() && FShowText;
    // The sizes stay zero when no text is shown, which lets the image be centred on its own.
    int TW = 0;
    int TH = 0;
    if (showText)
        canvas->TextExtent(text, TW, TH);
    TBitmap bitmap;
    TBitmap mask;
    const bool hasImage = TakeImage(Section, Hot, Enabled, bitmap, mask);
    const TCoolSectionPlace place =
        CoolSectionPlace(Rect, Section->GetAlignment(), showText, TW, TH, hasImage,
                         hasImage ? bitmap.GetWidth() : 0, hasImage ? bitmap.GetHeight() : 0, Pressed);
    const bool framed = CoolSectionFramed(FFlat, Hot, Enabled);
    const TRect back = CoolBackgroundRect(Rect, framed, GetBevelWidth());
    // Shifting the pattern's origin by the same step as the text makes the whole surface appear to
    // move when pressed.
    if (Pressed)
        DrawBackground(back, 1, -1);
    else
        DrawBackground(back, 0, 0);

    TPen& pen = canvas->GetPen();
    if (hasImage)
    {
        pen.SetColor(Black);
        DrawMaskedImage(&bitmap, mask.Empty() ? nullptr : &mask, place.ImageX, place.ImageY);
    }
    if (showText)
    {
        TBrush& brush = canvas->GetBrush();
        // Transparent mixing keeps the background visible between the letters. It is set back to
        // opaque afterwards because the canvas is shared with later drawing.
        brush.SetBackgroundMix(TBackgroundMix::Transparent);
        // Being disabled takes precedence over being hot, so the hot colour appears on enabled
        // sections only.
        pen.SetColor(!Enabled ? Grey : Hot ? FHotColor : GetPenColor());
        if (Pressed)
            canvas->TextOut(place.TextX + 1, place.TextY - 1, text);
        else
            canvas->TextOut(place.TextX, place.TextY, text);
        brush.SetBackgroundMix(TBackgroundMix::Opaque);
    }
    if (!framed)
        return;
    pen.SetColor(Black);
    canvas->Rectangle(Rect);
    const TRect F = Shrunk(Rect, 1);
    const int L = F.Left;
    const int B = F.Bottom;
    const int Rt = F.Right;
    const int T = F.Top;
    const int bevel = GetBevelWidth();
    if (bevel > 1)
    {
        // Two polygons meet at the lower-left and upper-right corners, one for the left and top
        // edges and one for the bottom and right. The inner edge lies bevel - 1 pixels in: a width
        // of 3 gives w = 2 and covers L, L + 1 and L + 2. Swapping the colours makes a pressed
        // section look sunken.
        const int w = bevel - 1;
        pen.SetColor(Pressed ? Grey : White);
        canvas->Polygon({{L, B}, {L + w, B + w}, {L + w, T - w}, {Rt - w, T - w}, {Rt, T}, {L, T}});
        pen.SetColor(Pressed ? White : Grey);
        canvas->Polygon({{L, B}, {L + w, B + w}, {Rt - w, B + w}, {Rt - w, T - w}, {Rt, T}, {Rt, B}});
        pen.SetColor(GetPenColor());
    }
    else
    {
        // A width of 1 or less leaves the polygons no thickness, so single lines are drawn. The
        // bottom and right lines come last and decide the colour of the corners they share.
        const TColor topLeft = Pressed ? Grey : White;
        const TColor bottomRight = Pressed ? White : Grey;
        pen.SetColor(topLeft);
        canvas->Line(L, T, Rt, T);
        canvas->Line(L, B, L, T);
        pen.SetColor(bottomRight);
        canvas->Line(L, B, Rt, B);
        canvas->Line(Rt, B, Rt, T);
    }
}

// Fills the rectangle, edges included, with the plain colour or the tiled picture. DX and DY are
// the pattern's origin on the bar rather than in the rectangle, so areas painted separately join
// without a seam.
void TCoolBar2::DrawBackground(const TRect& rect, int DX, int DY)
{
    TCanvas* canvas = GetCanvas();
    if (!FBackgroundBitmap || FBackgroundBitmap->Empty())
    {
        canvas->FillRect(rect, GetColor());
        return;
    }
    const TBitmap& tile = FBackgroundTile ? *FBackgroundTile : *FBackgroundBitmap;
    const int W = tile.GetWidth();
    const int H = tile.GetHeight();
    for (int y = rect.Bottom; y <= rect.Top;)
    {
        const int oy = CoolTileOffset(y, DY, H);
        const int h = std::min(H - oy, rect.Top - y + 1);
        for (int x = rect.Left; x <= rect.Right;)
        {
            // With a tile 64 wide and a rectangle from 10 to 100, the first copy starts at tile
            // column 10 and is 54 wide, and the second starts at column 0 and is min(64, 37) = 37
            // wide. The offset is below the tile's size, so each step advances by at least one
            // pixel.
            const int ox = CoolTileOffset(x, DX, W);
            const int v = std::min(W - ox, rect.Right - x + 1);
            canvas->CopyBitmap(tile, ox, oy, v, h, x, y, ROP_SRCCOPY);
            x += v;
        }
        y += h;
    }
}

void TCoolBar2::DrawMaskedImage(const TBitmap* Bitmap, const TBitmap* Mask, int X, int Y)
{
    DrawMaskedBitmap(*GetCanvas(), Bitmap, Mask, X, Y);
}

// The unit

namespace
{
bool IsCoolBar(const TComponent* component)
{
    return dynamic_cast<const TCoolBar2*>(component) != nullptr;
}

// Offers each section's text under its position, such as Item0, together with a way to set it. The
// cast relies on IsCoolBar having accepted the component. The setter captures the loop's section
// by reference, so it is valid only during that pass.
void WalkCoolBar(TComponent* component, TComponentTexts& texts)
{
    auto* bar = static_cast<TCoolBar2*>(component);
    TCoolSections2* sections = bar->GetSections();
    for (int i = 0; i < sections->Count(); ++i)
    {
        TCoolSection2* section = sections->GetItem(i);
        texts.Text("Item" + std::to_string(i), section->GetText(),
                   [&](const std::string& text) { section->SetText(text); });
    }
}
} // namespace

void coolbar2Initialization()
{
    // Makes the bar known by its class description, gives its sections their property editor and
    // registers the text walker along with the test that guards its cast.
    RegisterClasses({&TCoolBar2::ClassInfo()});
    RegisterClassPropertyEditor(TCoolSections2::ClassInfo(),
                                &MakeClassPropertyEditor<TCoolSectionsPropertyEditor>);
    SetWalkerSlot(TWalkerSlot::CoolBar, &IsCoolBar, &WalkCoolBar);
}
