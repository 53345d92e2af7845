#pragma once
// The header control of the program's forms: the platform's header engine laid out without
// its extra column and without spacing, with sections painted as raised 3-D panels (pressed
// in while clicked), its own section classes, and a reader that replaces every section.

#include "TClassPropertyEditor.h"
#include "TForm.h"
#include "THeaderControl.h"

class TBitBtn;
class TButton;
class TCanvas;
class TCheckBox;
class TComboBox;
class TEdit;
class TListBox;

class TCustomHeaderSection : public THeaderSection
{
public:
    explicit TCustomHeaderSection(TCollection* collection);
};

class TCustomHeaderSections : public THeaderSections
{
public:
    explicit TCustomHeaderSections(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    TCustomHeaderSection* Add() { return static_cast<TCustomHeaderSection*>(THeaderSections::Add()); }
    TCustomHeaderSection* GetItem(int index) const
    {
        return static_cast<TCustomHeaderSection*>(THeaderSections::GetItem(index));
    }
};

class TCustomHeaderControl : public THeaderControl
{
public:
    explicit TCustomHeaderControl(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    TCustomHeaderSections* GetSections()
    {
        return static_cast<TCustomHeaderSections*>(THeaderControl::GetSections());
    }

    // "rnHeaders" replaces every section; a damaged block changes nothing.
    void ReadSCUResource(const std::string& name, const void* data, size_t length) override;

    void Redraw(const TRect& rect) override;
    // The default painting of one section: its text, its frame, its background.
    virtual void DrawSection(THeaderSection* Section, const TRect& Rect, bool Pressed);
};

// A frame of width pixels inside rect: light at the top and left, dark at the bottom and
// right (pressed: the other way round).
void DrawBevel(TCanvas* Canvas, const TRect& Rect, int Width, bool Pressed);

// The design-time editor of a header's sections: a dialog that edits the collection in place
// (the header shows every change at once) and restores it from a copy when cancelled.
class TCustomHeaderSectionsPropEditDialog : public TDialog
{
public:
    explicit TCustomHeaderSectionsPropEditDialog(TComponent* AOwner);

    // The collection being edited, set before the dialog is shown.
    TCustomHeaderSections* Sections = nullptr;
    TListBox* SectionList = nullptr;
    TEdit* TextEdit = nullptr;
    TEdit* WidthEdit = nullptr;
    TEdit* MinWidthEdit = nullptr;
    TEdit* MaxWidthEdit = nullptr;
    TComboBox* StyleCombo = nullptr;
    TComboBox* AlignmentCombo = nullptr;
    // The section whose fields are shown, and its entry; none and -1 without one.
    THeaderSection* SelectedSection = nullptr;
    int SelectedIndex = -1;
    TCheckBox* AllowClickCheckBox = nullptr;
    TCheckBox* AllowSizeCheckBox = nullptr;

    // The list entry of a section: "i - text", or "i - (Untitled)" for an empty text.
    static std::string EntryText(int index, const std::string& text);

    void SectionListOnItemFocus(TObject* Sender, int Index);
    void NewButtonOnClick(TObject* Sender);
    void DeleteButtonOnClick(TObject* Sender);
    void UpdateButtonOnClick(TObject* Sender);
    void TextEditOnChange(TObject* Sender);
    void WidthEditOnChange(TObject* Sender);
    void MinWidthEditOnChange(TObject* Sender);
    void MaxWidthEditOnChange(TObject* Sender);
    void StyleComboOnItemSelect(TObject* Sender, int Index);
    void AlignmentComboOnItemSelect(TObject* Sender, int Index);
    // Writes every field into the selected section and rewrites its entry.
    void ApplySectionFields();
};

class TCustomHeaderSectionsPropertyEditor : public TClassPropertyEditor
{
public:
    // 3 for anything but the sections of a header; else the dialog: 0 for OK, 1 otherwise
    // (the sections restored as they were).
    int Execute(TObject* value) override;
};

// Registers the header control for form loading and its sections editor.
void CustomHeaderControlInitialization();
