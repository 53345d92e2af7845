#pragma once
// The font dialog: the screen's fonts grouped into families and styles, the sizes of the
// chosen face, the attributes, and an example text in the resulting font. Built in code; the
// main window holds one as a component of its form resource.

#include "CustomFontDialogNames.h"
#include "TForm.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;
class TStringList;

// The point sizes offered for outline faces.
constexpr int StandardFontSizes[] = {4, 5, 6, 8, 10, 12, 15, 18, 24, 36, 48, 72};

// The font list the dialog groups and takes sizes from: the screen's installed fonts.
const std::vector<PFont>& DialogFontList();

// For as long as it lives, dialogs made from then on read this table instead of the
// screen's fonts (bitmap faces, say, which this desktop does not install).
class TDialogFontListOverride
{
  public:
    explicit TDialogFontListOverride(std::vector<PFont> fonts);
    ~TDialogFontListOverride();
    TDialogFontListOverride(const TDialogFontListOverride&) = delete;
    TDialogFontListOverride& operator=(const TDialogFontListOverride&) = delete;

  private:
    std::vector<PFont> FFonts;
    const std::vector<PFont>* FPrevious;
};

class TCustomFontDialog : public TDialog
{
  public:
    explicit TCustomFontDialog(TComponent* AOwner);
    ~TCustomFontDialog() override;
    static const TClassInfo& ClassInfo();

    TListBox* NameList = nullptr;
    TLabel* NameLabel = nullptr;
    TComboBox* SizeCombo = nullptr;
    TLabel* SizeLabel = nullptr;
    TLabel* StyleLabel = nullptr;
    TListBox* StyleListBox = nullptr;
    TEdit* ExampleText = nullptr;
    TCheckBox* ItalicCheck = nullptr;
    TCheckBox* BoldCheck = nullptr;
    TCheckBox* OutlineCheck = nullptr;
    TCheckBox* UnderscoreCheck = nullptr;
    TCheckBox* StrikeOutCheck = nullptr;
    TLabel* ActualFaceLabel = nullptr;
    TButton* OKButton = nullptr;
    TButton* CancelButton = nullptr;
    // The font shown, and after OK the one chosen: shared with whoever takes it, and
    // replaced by a new object for every change, never changed in place.
    PFont EditFont;
    // Offer simulated bold and italic.
    bool AllowSimulations = true;
    // The style and size lists are being refilled: their change events do nothing.
    bool Updating = false;
    // A font was given before the window existed: no example until the dialog shows.
    bool FontPending = false;

    // None means the screen's default font. Selects it at once when the window exists.
    void SetEditFont(const PFont& Font);
    TFontAttributes GetAttributes() const;
    // Bold and italic only with AllowSimulations.
    void SetAttributeChecks(TFontAttributes Attributes);
    // The size text as a whole number, blanks around it ignored; 0 when it is none.
    std::int32_t GetSize() const;

    void SelectFamily(const std::string& Name);
    void SelectStyle(const std::string& Name);
    void SelectSize(int Size);
    void FillStyles();
    void FillSizes();
    // The selected style's font; the screen's default font when no style is selected.
    PFont GetStyleFont() const;
    void UpdateExample();
    // Places every control for the current client size.
    void LayoutControls();

    void NameListOnItemFocus(TObject* Sender, int Index);
    void StyleListBoxOnItemFocus(TObject* Sender, int Index);
    void AttributeCheckOnClick(TObject* Sender);
    void SizeComboOnChange(TObject* Sender);
    void SizeComboOnItemFocus(TObject* Sender, int Index);

    void SetupShow() override;
    void SetVisible(bool value) override;

  protected:
    void Resize() override;

  private:
    void SetupDefaults();
    void GroupFonts();
    // What every showing starts with: the focus, the simulation boxes, the font selected.
    void PrepareShowing();

    std::vector<std::unique_ptr<TStringList>> FStyleLists;
    std::vector<std::unique_ptr<TObject>> FFontEntries;
};

// Registers the dialog's class for form loading.
void CustomFontDialogInitialization();
