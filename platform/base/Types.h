#pragma once
// Value types shared by the whole platform: colours, points, rectangles, results, keys.
// Coordinates have their origin at the lower-left corner, y upwards; a rectangle includes
// all four of its edges.

#include <cstdint>
#include <functional>

class TObject;

using TColor = std::uint32_t;

// An RGB colour is 0x00RRGGBB; 0x80000000 + index names a system colour, resolved when drawn.
constexpr TColor clSystemColor = 0x80000000u;
constexpr TColor clWindowText = 0x80000008u;
constexpr TColor clHighlight = 0x8000000Du;
constexpr TColor clHighlightText = 0x8000000Eu;
constexpr TColor clBtnShadow = 0x80000010u;
constexpr TColor clBtnHighlight = 0x80000014u;
constexpr TColor clDlgWindow = 0x8000001Au;
constexpr TColor clEntryField = 0x8000001Bu;
constexpr TColor clWindow = 0x80000005u;
constexpr TColor clBlack = 0x000000u;
constexpr TColor clWhite = 0xFFFFFFu;
constexpr TColor clBlue = 0x0000FFu;
constexpr TColor clGray = 0x808080u;

inline bool IsSystemColor(TColor color) { return (color & clSystemColor) != 0; }

struct TPoint
{
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left, Bottom, Right, Top: all four edges belong to the rectangle.
struct TRect
{
    int Left = 0;
    int Bottom = 0;
    int Right = -1;
    int Top = -1;
    int Width() const { return Right - Left + 1; }
    int Height() const { return Top - Bottom + 1; }
    bool IsEmpty() const { return Right < Left || Top < Bottom; }
    bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Bottom && y <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// A placement: left, bottom, width and height.
struct TBounds
{
    int Left = 0;
    int Bottom = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TBounds&, const TBounds&) = default;
};

// Modal results and button commands.
using TModalResult = std::int32_t;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrSave = 0x8005;
constexpr TModalResult mrOK = 0x8032;
constexpr TModalResult mrCancel = 0x8033;
constexpr TModalResult cmHelp = 0x8034;
constexpr TModalResult mrYes = 0x8035;
constexpr TModalResult mrNo = 0x8036;
constexpr TModalResult mrDiscard = 0x803D;

enum class TMouseButton
{
    Left,
    Right,
    Middle
};

// Shift state bits of mouse and key events.
using TShiftState = std::uint32_t;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssCtrl = 2;
constexpr TShiftState ssAlt = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;

enum class TAlign
{
    None,
    Top,
    Bottom,
    Left,
    Right,
    Client
};

enum class TAlignment
{
    LeftJustify = 0,
    RightJustify = 1,
    Center = 2
};

enum class TBorderStyle
{
    None,
    Single,
    Sizeable,
    Dialog
};

// Border icons of a form's frame.
using TBorderIcons = std::uint32_t;
constexpr TBorderIcons biSystemMenu = 1;
constexpr TBorderIcons biMinimize = 2;
constexpr TBorderIcons biMaximize = 4;

enum class TWindowState
{
    Normal,
    Minimized,
    Maximized
};

enum class TPosition
{
    Designed,
    // The platform's placement, a dialog's default: centred over the program's window that is
    // active when it is shown.
    Default,
    ScreenCenter
};

enum class TCloseAction
{
    None,
    Hide,
    Free,
    Minimize
};

enum class TOperation
{
    Insert,
    Remove
};

// Mouse pointers: 0 the default arrow; crSize the platform's size pointer; other values
// index the screen's cursor list.
using TCursor = std::int32_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crSize = -14;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TItemEvent = std::function<void(TObject* Sender, int Index)>;
