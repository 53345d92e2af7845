#pragma once
// The screen: its size, the global mouse pointer, the installed fonts and the cursor list.

#include "TFont.h"
#include "Types.h"

#include <string>
#include <vector>

class TScreen
{
public:
    int GetWidth() const;
    int GetHeight() const;

    // The pointer shown over every window of the program: crHourGlass while busy,
    // crDefault otherwise.
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor value);

    // The installed fonts: one entry per family and style (outline fonts), or per nominal
    // size (bitmap fonts), in a stable order. The list is read once.
    const std::vector<PFont>& Fonts();
    // The screen font of that face at that size, or nullptr when the face is absent. The
    // stand-in faces ("WarpSans", "Helv", "Helvetica", "System VIO", "Courier",
    // "Courier New") answer the desktop's general or fixed-pitch font.
    PFont GetFontFromPointSize(const std::string& faceName, int pointSize);
    // Always exists: the desktop's general font.
    PFont DefaultFont();
    // The font the system uses for menus.
    PFont MenuFont();

    // Adds a pointer image (image file bytes, hot spot from the lower-left corner) to the
    // cursor list and answers its index, usable as a control's Cursor.
    int AddCursor(const std::string& imageBytes, int hotX, int hotY);

private:
    TCursor FCursor = crDefault;
    std::vector<PFont> FFonts;
    bool FFontsRead = false;
};

extern TScreen* Screen;

// The hourglass while long work runs: shown for as long as the object lives (Hide before a
// box or dialog, Show again after); the pointer it found comes back at the end.
class TBusyPointer
{
public:
    TBusyPointer() : FPrevious(Screen->GetCursor()) { Show(); }
    ~TBusyPointer() { Hide(); }
    TBusyPointer(const TBusyPointer&) = delete;
    TBusyPointer& operator=(const TBusyPointer&) = delete;
    void Show() { Screen->SetCursor(crHourGlass); }
    void Hide() { Screen->SetCursor(FPrevious); }

private:
    TCursor FPrevious;
};
