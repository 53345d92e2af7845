#pragma once
// The cool bar: a tool bar on the platform's header control. Each section shows an image of
// an image list and, optionally, its text; the section under the pointer is hot (its hot
// image, the hot text colour, in the flat look a raised frame), a disabled section is never
// hot or pressed, and the free area can show a tiled background bitmap. A click on a section
// reaches the program through the header's OnSectionClick.

#include "CoolHeadersBlock.h"
#include "TClassPropertyEditor.h"
#include "TForm.h"
#include "THeaderControl.h"

#include <functional>
#include <memory>
#include <string>

class TBitmap;
class TCanvas;
class TCheckBox;
class TComboBox;
class TEdit;
class TImageList;
class TListBox;
class TTimer;

class TCoolSection2 : public THeaderSection
{
public:
    // 60 wide, centred, not sizable, no images.
    explicit TCoolSection2(TCollection* collection);

    // Indexes into the bar's image list; -1 (or any index outside the list) is none.
    int GetImage() const { return FImage; }
    void SetImage(int value);
    int GetHotImage() const { return FHotImage; }
    void SetHotImage(int value);
    int GetDisabledImage() const { return FDisabledImage; }
    void SetDisabledImage(int value);
    bool GetDisabled() const { return FDisabled; }
    void SetDisabled(bool value);
    // Shown as the bar's hint while the section is hot; neither stored nor copied.
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& value);

    // The header section's settings, then (from another cool section) the image indexes and
    // the disabled flag.
    void Assign(TCollectionItem* source) override;

private:
    int FImage = -1;
    int FHotImage = -1;
    int FDisabledImage = -1;
    bool FDisabled = false;
    std::string FHint;
};

class TCoolSections2 : public THeaderSections
{
public:
    explicit TCoolSections2(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    TCoolSection2* Add() { return static_cast<TCoolSection2*>(THeaderSections::Add()); }
    TCoolSection2* GetItem(int index) const
    {
        return static_cast<TCoolSection2*>(THeaderSections::GetItem(index));
    }
};

using TCoolDrawSectionEvent =
    std::function<void(TObject* Sender, TCoolSection2* Section, const TRect& Rect, bool Pressed,
                       bool Hot, bool Enabled)>;

// Where a section's text and image go, as plain arithmetic on the section rectangle R (the
// program's coordinates: origin lower-left, y up). TW, TH: the text box (0, 0 without text);
// BW, BH: the image (0, 0 without one).
struct TCoolSectionPlace
{
    int ContentWidth = 0;  // CW
    int ContentHeight = 0; // CH
    int TextX = 0;         // left edge of the text box
    int TextY = 0;         // bottom of the text box
    int ImageX = 0;        // lower-left corner of the image
    int ImageY = 0;
};
TCoolSectionPlace CoolSectionPlace(const TRect& R, TAlignment alignment, bool showText, int TW,
                                   int TH, bool hasImage, int BW, int BH, bool pressed);
// A section is framed when the bar is not flat, or when it is hot and enabled.
bool CoolSectionFramed(bool flat, bool hot, bool enabled);
// The part of a section its background covers: inside the frame when framed.
TRect CoolBackgroundRect(const TRect& R, bool framed, int bevelWidth);
// The bitmap column (or row) that shows at x when the tiling is anchored at origin.
int CoolTileOffset(int x, int origin, int size);
// The rectangle of section index that InvalidateSection repaints: the whole section.
TRect CoolSectionRepaintRect(const THeaderRow& row, int index, int width, int height);

class TCoolBar2 : public THeaderControl
{
public:
    explicit TCoolBar2(TComponent* AOwner);
    ~TCoolBar2() override;
    static const TClassInfo& ClassInfo();

    TCoolSections2* GetSections()
    {
        return static_cast<TCoolSections2*>(THeaderControl::GetSections());
    }
    // Copies the given collection into the bar's own.
    void SetSections(TCoolSections2* value) { THeaderControl::SetSections(value); }

    // The bar's own copy, or nullptr.
    TBitmap* GetBackgroundBitmap() const { return FBackgroundBitmap.get(); }
    // Keeps a copy (the caller keeps its bitmap); the held copy again changes nothing.
    void SetBackgroundBitmap(TBitmap* value);
    // Referenced, not owned: the bar forgets the list when it goes.
    TImageList* GetImages() const { return FImages; }
    void SetImages(TImageList* value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value);
    // Stored; the drawing does not use it.
    int GetBackgroundOffset() const { return FBackgroundOffset; }
    void SetBackgroundOffset(int value);
    // Stored; the hot section shows it from its next repaint.
    TColor GetHotColor() const { return FHotColor; }
    void SetHotColor(TColor value) { FHotColor = value; }
    bool GetShowText() const { return FShowText; }
    void SetShowText(bool value);
    bool GetShowImages() const { return FShowImages; }
    void SetShowImages(bool value);

    TCoolSection2* GetHotSection() const { return FHotSection; }
    TTimer* GetHotTimer() const { return FHotTimer; }

    void Notification(TComponent* AComponent, TOperation Operation) override;

    // "rnCoolHeaders" gives the sections read before their images and disabled flags; other
    // names go to the header. A damaged block changes nothing.
    void ReadSCUResource(const std::string& name, const void* data, size_t length) override;
    // The header's blocks, then "rnCoolHeaders" when there are sections.
    bool WriteSCUResource(TResourceWriter& writer) override;

    void Redraw(const TRect& rect) override;
    // Repaints the whole section before returning.
    void InvalidateSection(THeaderSection* Section) override;
    virtual void DrawCoolSection(TCoolSection2* Section, const TRect& Rect, bool Pressed,
                                 bool Hot, bool Enabled);
    // Fills rect with the bar's colour, or tiles the background bitmap over it anchored at
    // (DX, DY).
    void DrawBackground(const TRect& rect, int DX, int DY);
    void DrawMaskedImage(const TBitmap* Bitmap, const TBitmap* Mask, int X, int Y);

    void HotTrackTimer(TObject* Sender);

    // Paints sections of style 1 in place of DrawCoolSection.
    TCoolDrawSectionEvent OnDrawSection;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void SectionRemoving(THeaderSection* section) override;

private:
    TCoolSection2* CoolSectionAt(int X, int Y);
    // The image a section shows now, copied with its mask (either may come out empty).
    bool TakeImage(TCoolSection2* Section, bool Hot, bool Enabled, TBitmap& Bitmap, TBitmap& Mask);

    std::unique_ptr<TBitmap> FBackgroundBitmap;
    // The background repeated to a bigger piece, for fewer copies of a small bitmap (the
    // pixels tiled are the same); nullptr when the bitmap is big enough itself.
    std::unique_ptr<TBitmap> FBackgroundTile;
    TCoolSection2* FHotSection = nullptr;
    TImageList* FImages = nullptr;
    bool FFlat = true;
    int FBackgroundOffset = 0;
    TTimer* FHotTimer = nullptr;
    TColor FHotColor = 0x0000FF;
    bool FShowText = false;
    bool FShowImages = false;
};

// The design-time editor of a cool bar's sections: a dialog that edits the bar's own
// collection (the bar shows each applied change at once); fields reach the section only when
// applied: on another entry's focus, New, Up, Down, Update and OK.
class TCoolSectionsPropEditDialog : public TDialog
{
public:
    explicit TCoolSectionsPropEditDialog(TComponent* AOwner);

    // The collection being edited, set before the dialog is shown.
    TCoolSections2* Sections = nullptr;
    TListBox* SectionList = nullptr;
    TEdit* TextEdit = nullptr;
    TEdit* WidthEdit = nullptr;
    TEdit* MinWidthEdit = nullptr;
    TEdit* MaxWidthEdit = nullptr;
    TEdit* ImageEdit = nullptr;
    TEdit* HotImageEdit = nullptr;
    TEdit* DisabledImageEdit = nullptr;
    TComboBox* StyleCombo = nullptr;
    TComboBox* AlignmentCombo = nullptr;
    TCheckBox* AllowClickCheckBox = nullptr;
    TCheckBox* AllowSizeCheckBox = nullptr;
    TCheckBox* DisabledCheckBox = nullptr;
    // The section whose fields the dialog shows, or none.
    TCoolSection2* SelectedSection = nullptr;

    // The list entry of a section: "i - text".
    static std::string EntryText(int index, const std::string& text);

    TCoolSection2* GetSelectedSection() const { return SelectedSection; }
    void SetupShow() override;
    void FillSectionList();
    void ApplySectionFields();
    void SectionListOnItemFocus(TObject* Sender, int Index);
    void NewButtonOnClick(TObject* Sender);
    void DeleteButtonOnClick(TObject* Sender);
    void UpButtonOnClick(TObject* Sender);
    void DownButtonOnClick(TObject* Sender);
    void UpdateButtonOnClick(TObject* Sender);

private:
    // Selects entry index, which shows its section's fields.
    void SelectEntry(int index);
    void MoveSelected(int by);
    bool FFilling = false;
};

class TCoolSectionsPropertyEditor : public TClassPropertyEditor
{
public:
    // 3 for sections of no control; else the dialog: 0 for OK, 1 otherwise (the sections
    // restored as they were).
    int Execute(TObject* value) override;
};

// Registers the cool bar for form loading, its sections editor, and its walker row.
void coolbar2Initialization();
