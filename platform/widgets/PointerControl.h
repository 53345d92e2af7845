#pragma once
// Which of the program's controls the pointer is over, as the window system reports it by
// its enter and leave notices (a global pointer position can be stale: under Wayland a
// program only learns where the pointer is while it is over one of its windows).

class TControl;

// The control whose window the pointer is over, or nullptr over no window of the program.
TControl* ControlUnderPointer();

// For the platform: starts following the notices (once; every control's window calls it).
void TrackPointerControl();
