#pragma once
// Window font, form placement in the settings file, scaling of dialogs to the current font,
// and the link pointer.

#include "TFont.h"

class TControl;
class TForm;
class TMyIniFile;

// The window font: the override from KIP_OVERRIDE_FONT_NAME / KIP_OVERRIDE_FONT_SIZE, else
// "WarpSans" 9, else "Helv" 8, else the screen's default font.
PFont ChooseDefaultFont();

// Keys X, Y, Width, Height, Maximised in the section named after the form.
void SaveFormPlacement(TForm* Form, TMyIniFile* IniFile);
void LoadFormPlacement(TForm* Form, TMyIniFile* IniFile);
void QueryFormPlacement(TForm* Form, int& X, int& Y, int& Width, int& Height, bool& Maximised);
void ApplyFormPlacement(TForm* Form, int X, int Y, int Width, int Height, bool Maximised);

// Scales a form and everything on it, once in the form's life, by the ratio of its "M"
// glyph to the design cell (the callers pass 11 x 16), damped.
void ScaleFormToFont(TForm* Form, int DesignWidth, int DesignHeight);
void ScaleControl(TControl* Control, bool ScalePosition, double Sx, double Sy);
void ScaleChildControls(TControl* Control, double Sx, double Sy);
// The rule for a control class of the controls library, which lies above this one (the
// multi-column list box's header height): its unit fills the slot at initialisation.
// ScaleControl runs it after the tabbed-notebook rule, before the internal-part stop.
using TScaleControlRule = void (*)(TControl* Control, double Sx, double Sy);
void SetScaleControlRule(TScaleControlRule rule);
// Shrinking as it is; enlargements below 1.2 ignored; 0.2 off larger ones.
double DampScaleFactor(double X);

// The hand pointer's index in the screen's cursor list (for a control's Cursor).
int LinkPointerCursor();

// Loads the link pointer and prepares the scaled-forms list.
void KIPFormUtilityInitialization();
