/*
 * A control whose FID picks the pointer image: SetID sizes the control to it and Redraw paints it.
 */
#include "SystemIconUnit.h"

#include "ClassRegistry.h"
#include "TPointers.h"

TSystemIcon::TSystemIcon(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetWidth(32);
    SetHeight(32);
    // FID is still -1 here, so SetID does not return early and the image's size replaces 32 by 32.
    SetID(spInformation);
    SetName("SystemIcon");
    SetParentColor(true);
    SetAcceptsChildren(false);
}

void TSystemIcon::SetID(int value)
{
    if (value == FID || !IsSystemPointer(value))
        return;
    FID = value;
    int width = 0;
    int height = 0;
    GetSystemPointerSize(value, width, height);
    // Passing the current left and bottom back keeps that corner fixed while the size changes.
    SetWindowPos(GetLeft(), GetBottom(), width, height);
    Invalidate();
}

void TSystemIcon::Redraw(const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    // The image is drawn from 0, 0 whatever rect is; the clip limits painting to the part being
    // redrawn.
    canvas->SetClipRect(rect);
    canvas->FillRect(rect, BackgroundColor());
    DrawSystemPointer(*canvas, FID, 0, 0);
}

const TClassInfo& TSystemIcon::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TSystemIcon>("TSystemIcon", &TCustomControl::ClassInfo())
            .Property("ID", &TSystemIcon::GetID, &TSystemIcon::SetID)
            // The size is stored after ID, so that a size of its own survives the resize
            // that setting ID does.
            .Property("Width", &TControl::GetWidth, &TControl::SetWidth)
            .Property("Height", &TControl::GetHeight, &TControl::SetHeight);
    return info;
}

void SystemIconUnitInitialization()
{
    RegisterClasses({&TSystemIcon::ClassInfo()});
}
