#pragma once
// The header control of the program's forms: the platform's header engine laid out without
// its extra column and without spacing, with sections painted as raised 3-D panels (pressed
// in while clicked), its own section classes, and a reader that replaces every section.

#include "THeaderControl.h"

class TCanvas;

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

void CustomHeaderControlInitialization();
