#pragma once
// What the two section editors (the header's and the cool bar's) have in common: their
// controls placed on the dialog from a table, and the mappings between a section's settings
// and the dialog's fields.

#include "THeaderControl.h"

#include <initializer_list>
#include <string>
#include <vector>

class TBitBtn;
class TButton;
class TComboBox;
class TControl;
class TDialog;
class TEdit;
class TLabel;

enum class TEditorPart
{
    GroupBox,
    ListBox,
    Button,
    Label,
    Edit,
    NumberEdit,
    ComboBox, // a drop-down list, not editable
    CheckBox,
    OkButton,
    CancelButton,
    HelpButton
};

// One control of an editor: left, bottom, width and height from the dialog's lower-left
// corner; its caption (a combination box's entries, separated by "|"); its hint.
struct TEditorPartEntry
{
    TEditorPart Kind;
    const char* Caption;
    int Left;
    int Bottom;
    int Width;
    int Height;
    const char* Hint = "";
};

// Creates the control, owned by and parented to the dialog.
TControl* PlaceEditorPart(TDialog* dialog, const TEditorPartEntry& entry);
// Each of the table's controls, in order.
std::vector<TControl*> PlaceEditorParts(TDialog* dialog, std::initializer_list<TEditorPartEntry> entries);

// A whole number as StrToInt reads it, else the fallback.
int WholeNumberOr(const std::string& text, int fallback);
bool ReadWholeNumber(const std::string& text, int& value);

// The combination boxes' texts: "Text" / "OwnerDraw"; "Left justify", "Right justify",
// "Center". A text shown that is none of them reads as the first.
std::string StyleText(THeaderSectionStyle style);
THeaderSectionStyle StyleOfText(const std::string& text);
std::string AlignmentText(TAlignment alignment);
TAlignment AlignmentOfText(const std::string& text);
