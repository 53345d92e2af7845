#pragma once
// A small control that shows one of the system's standard pointer images, chosen by ID:
// 10 information, 11 question, 12 error, 13 warning (0..18 in all).

#include "TCustomControl.h"

class TSystemIcon : public TCustomControl
{
public:
    explicit TSystemIcon(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    int GetID() const { return FID; }
    // A new value fetches its image and sizes the control to it; the current value, or one
    // outside 0..18, changes nothing.
    void SetID(int value);

    void Redraw(const TRect& rect) override;

private:
    int FID = -1;
};

// Registers the control with the form reader.
void SystemIconUnitInitialization();
