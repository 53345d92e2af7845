/*
 * Chooses a window font, carries a form's rectangle and maximised state to and from the settings
 * file, and rescales forms whose font differs in size from the one they were laid out for. Scaling
 * starts in ScaleFormToFont, which notes the form in ScaledForms, turns the size of an "M" into
 * two factors and hands them to ScaleControl; that and ScaleChildControls call each other down the
 * control tree. The list, its watch, the class rule and the cursor index are shared by the unit,
 * and an exit procedure frees the first two.
 */
#include "KIPFormUtility.h"

#include "KIPStringUtility.h"
#include "MyIniFile.h"
#include "Runtime.h"
#include "SysUtils.h"
#include "TCanvas.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TLifetimeWatch.h"
#include "TScreen.h"
#include "TTabSet.h"
#include "TNoteBook.h"
#include "TTabbedNotebook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Holds addresses for comparison only; the forms are not owned here.
std::vector<const TComponent*>* ScaledForms = nullptr;
// Forgets a scaled form when it is destroyed, so that a new form at its address is scaled.
TLifetimeWatch* ScaledFormsWatch = nullptr;
// Stays 0 until KIPFormUtilityInitialization has added the image to the screen's cursors.
int LinkPointerIndex = 0;

// A hand with a pointing index finger; the finger tip is the hot spot.
const char* const LinkPointerImage = R"(/* XPM */
static const char* const link_pointer[] = {
"32 32 3 1",
"  c None",
". c #000000",
"X c #FFFFFF",
"                                ",
"    ..                          ",
"   .XX.                         ",
"   .XX.                         ",
"   .XX.                         ",
"   .XX.                         ",
"   .XX...                       ",
"   .XX.XX...                    ",
"   .XX.XX.XX..                  ",
"   .XX.XX.XX.X.                 ",
"...XX.XX.XX.XX.                 ",
".XX.XXXXXXXXXX.                 ",
".XXXXXXXXXXXXX.                 ",
" .XXXXXXXXXXXX.                 ",
"  .XXXXXXXXXXX.                 ",
"  .XXXXXXXXXX.                  ",
"   .XXXXXXXXX.                  ",
"    .XXXXXXX.                   ",
"    .XXXXXXX.                   ",
"    .........                   ",
"                                ",
"                                ",
"                                ",
"                                ",
"                                ",
"                                ",
"                                ",
"                                ",
"                                ",
"                                ",
"                                ",
"                                "};
)";

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return ShortString(value ? value : "");
}

// To the nearest integer, halves away from zero.
int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

void FormUtilityExitProc()
{
    // The watch goes before the list, because its callback erases from the list.
    delete ScaledFormsWatch;
    ScaledFormsWatch = nullptr;
    delete ScaledForms;
    ScaledForms = nullptr;
}
} // namespace

PFont ChooseDefaultFont()
{
    const std::string name = EnvironmentValue("KIP_OVERRIDE_FONT_NAME");
    const std::string size = EnvironmentValue("KIP_OVERRIDE_FONT_SIZE");
    // The name alone switches the override on. When the screen has no such font, the null result
    // falls through to the built-in choices.
    if (!name.empty())
    {
        try
        {
            if (PFont font = Screen->GetFontFromPointSize(name, StrToInt(size)))
                return font;
        }
        catch (...)
        {
            // A size that is not a number skips the override silently.
        }
    }
    if (PFont font = Screen->GetFontFromPointSize("WarpSans", 9))
        return font;
    if (PFont font = Screen->GetFontFromPointSize("Helv", 8))
        return font;
    return Screen->DefaultFont();
}

void QueryFormPlacement(TForm* Form, int& X, int& Y, int& Width, int& Height, bool& Maximised)
{
    X = Form->GetLeft();
    Y = Form->GetBottom();
    Width = Form->GetWidth();
    Height = Form->GetHeight();
    const TWindowState state = Form->GetWindowState();
    Maximised = state == TWindowState::Maximized;
    // A maximised or minimised window's current bounds are not its normal rectangle, so the
    // restore bounds replace them. Saving the current ones would lose the size to return to.
    if (Form->HandleAllocated() && state != TWindowState::Normal)
    {
        const TBounds restore = Form->GetRestoreBounds();
        X = restore.Left;
        Y = restore.Bottom;
        Width = restore.Width;
        Height = restore.Height;
    }
}

void SaveFormPlacement(TForm* Form, TMyIniFile* IniFile)
{
    const std::string section = Form->GetName();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximised = false;
    QueryFormPlacement(Form, x, y, width, height, maximised);
    IniFile->WriteInteger(section, "X", x);
    IniFile->WriteInteger(section, "Y", y);
    IniFile->WriteInteger(section, "Width", width);
    IniFile->WriteInteger(section, "Height", height);
    IniFile->WriteBool(section, "Maximised", maximised);
}

void LoadFormPlacement(TForm* Form, TMyIniFile* IniFile)
{
    const std::string section = Form->GetName();
    // A key that is not in the file falls back to the form's present value, so a first run leaves
    // the form where it is.
    const int x = IniFile->ReadInteger(section, "X", Form->GetLeft());
    const int y = IniFile->ReadInteger(section, "Y", Form->GetBottom());
    const int width = IniFile->ReadInteger(section, "Width", Form->GetWidth());
    const int height = IniFile->ReadInteger(section, "Height", Form->GetHeight());
    const bool maximised = IniFile->ReadBool(section, "Maximised",
                                             Form->GetWindowState() == TWindowState::Maximized);
    ApplyFormPlacement(Form, x, y, width, height, maximised);
}

void ApplyFormPlacement(TForm* Form, int X, int Y, int Width, int Height, bool Maximised)
{
    if (Form->HandleAllocated() && Form->GetWindowState() == TWindowState::Maximized)
    {
        // It stays maximised (the window system keeps it over the screen); the rectangle
        // becomes the one it returns to when restored.
        Form->SetRestoreBounds(X, Y, Width, Height);
        return;
    }
    // The rectangle is set before maximising, so that it is the one the window goes back to.
    Form->SetWindowPos(X, Y, Width, Height);
    if (Maximised)
        Form->SetWindowState(TWindowState::Maximized);
}

double DampScaleFactor(double X)
{
    // The step at 1.2 leaves no jump: 1.1 gives 1.0, 1.2 gives about 1.0 and 1.5 gives about 1.3,
    // while 0.8 stays 0.8.
    if (X <= 1.0)
        return X;
    if (X < 1.2)
        return 1.0;
    return X - 0.2;
}

void ScaleFormToFont(TForm* Form, int DesignWidth, int DesignHeight)
{
    if (!ScaledForms)
        ScaledForms = new std::vector<const TComponent*>();
    if (std::find(ScaledForms->begin(), ScaledForms->end(), Form) != ScaledForms->end())
        return;
    if (!ScaledFormsWatch)
        ScaledFormsWatch = new TLifetimeWatch(
            [](const TComponent* form)
            {
                if (ScaledForms)
                    std::erase(*ScaledForms, form);
            });
    ScaledFormsWatch->Watch(Form);
    // Noted before measuring, so a form that needs no scaling now is not scaled by a later call
    // either, even if its font has changed.
    ScaledForms->push_back(Form);

    TCanvas canvas(1, 1);
    canvas.SetFont(Form->GetFont());
    int width = 0;
    int height = 0;
    canvas.TextExtent("M", width, height);
    // An "M" of 15 x 20 against a cell of 11 x 16 gives 1.364 and 1.25, damped to 1.164 and 1.05;
    // a client area of 400 x 300 then becomes 465 x 315.
    const double sx = DampScaleFactor(static_cast<double>(width) / DesignWidth);
    const double sy = DampScaleFactor(static_cast<double>(height) / DesignHeight);
    // The exact comparison works because DampScaleFactor returns 1.0 itself for small
    // enlargements.
    if (sx == 1.0 && sy == 1.0)
        return;
    // The form keeps its position; only its size and its contents are scaled.
    ScaleControl(Form, false, sx, sy);
}

namespace
{
TScaleControlRule ControlsScaleRule = nullptr;
} // namespace

void SetScaleControlRule(TScaleControlRule rule)
{
    ControlsScaleRule = rule;
}

void ScaleControl(TControl* Control, bool ScalePosition, double Sx, double Sy)
{
    // Auto-sized controls fit themselves to their font, an edit in height and a label in both
    // directions, so those sizes are left alone. Their positions are still scaled.
    bool scaleWidth = true;
    bool scaleHeight = true;
    if (auto* edit = dynamic_cast<TEdit*>(Control); edit && edit->GetAutoSize())
        scaleHeight = false;
    if (auto* label = dynamic_cast<TLabel*>(Control); label && label->GetAutoSize())
    {
        scaleWidth = false;
        scaleHeight = false;
    }
    if (scaleWidth)
        Control->SetClientWidth(Round(Control->GetClientWidth() * Sx));
    if (scaleHeight)
        Control->SetClientHeight(Round(Control->GetClientHeight() * Sy));
    // Must follow the size changes, since it passes on the outer width and height that they
    // produced.
    if (ScalePosition)
        Control->SetWindowPos(Round(Control->GetLeft() * Sx), Round(Control->GetBottom() * Sy),
                              Control->GetWidth(), Control->GetHeight());
    if (auto* notebook = dynamic_cast<TTabbedNotebook*>(Control))
        notebook->SetTabHeight(Round(notebook->GetTabHeight() * Sy));
    if (ControlsScaleRule)
        ControlsScaleRule(Control, Sx, Sy);
    // An internal part has had its own size and class rule applied by now, but its children are
    // not visited.
    if (Control->IsInternalPart())
        return;
    if (Control->AcceptsChildren())
        ScaleChildControls(Control, Sx, Sy);
}

void ScaleChildControls(TControl* Control, double Sx, double Sy)
{
    const bool inTabbedNotebook = dynamic_cast<TTabbedNotebook*>(Control) != nullptr;
    for (int i = 0; i < Control->ControlCount(); ++i)
    {
        TControl* child = Control->Controls(i);
        // The tab set is passed over whole; ScaleControl has already scaled the tab height through
        // the notebook.
        if (inTabbedNotebook && dynamic_cast<TTabSet*>(child))
            continue;
        if ((inTabbedNotebook && dynamic_cast<TNoteBook*>(child)) || dynamic_cast<TPage*>(child))
        {
            // Pages and the inner notebook keep their own bounds, and the walk goes straight on to
            // what lies on them.
            ScaleChildControls(child, Sx, Sy);
            continue;
        }
        ScaleControl(child, true, Sx, Sy);
    }
}

int LinkPointerCursor()
{
    return LinkPointerIndex;
}

void KIPFormUtilityInitialization()
{
    AddExitProc(FormUtilityExitProc);
    // ScaleFormToFont may have made the list already, and replacing it would forget the forms
    // scaled so far.
    if (!ScaledForms)
        ScaledForms = new std::vector<const TComponent*>();
    // The hot spot is the finger tip: x 4, y 30 from the lower-left corner.
    LinkPointerIndex = Screen->AddCursor(LinkPointerImage, 4, 30);
}
