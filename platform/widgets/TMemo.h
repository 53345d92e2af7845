#pragma once
// The multi-line entry field: the program's text control.
//
// Its text is bytes: UTF-8 where valid, but any byte (a NUL, a byte that is no UTF-8, a lone
// CR) is kept as it came. The control holds LF line ends. Positions ("insertion points")
// count characters from 0, an invalid byte counts as one character, and a line end is one
// position. Text moves in and out in one of two exchange formats (SetFormat), in pieces:
// Import at an insertion point that it advances, Export from one, with the byte count known
// beforehand (QueryFormatTextLength).
//
// Besides its window the memo keeps a retained line list: DestroyWindow copies the window's
// lines into it, and the set-up of a new window puts them back. While no window exists,
// Lines reads and writes that list.

#include "TControl.h"
#include "TByteBlock.h"
#include "TDragDrop.h"
#include "TStringList.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The character message: one for every key press and every key release.
// Param1: the key flags (low 16 bits), the repeat count (bits 16..23), the scan code (24..31).
// Param2: the character (low 16 bits), the virtual key (high 16 bits).
constexpr std::uint32_t WM_CHAR = 0x007A;

constexpr std::uint16_t KC_CHAR = 0x0001;
constexpr std::uint16_t KC_VIRTUALKEY = 0x0002;
constexpr std::uint16_t KC_SCANCODE = 0x0004;
constexpr std::uint16_t KC_SHIFT = 0x0008;
constexpr std::uint16_t KC_CTRL = 0x0010;
constexpr std::uint16_t KC_ALT = 0x0020;
constexpr std::uint16_t KC_KEYUP = 0x0040;
constexpr std::uint16_t KC_PREVDOWN = 0x0080;

constexpr std::uint16_t VK_BACKSPACE = 0x05;
constexpr std::uint16_t VK_TAB = 0x06;
constexpr std::uint16_t VK_BACKTAB = 0x07;
constexpr std::uint16_t VK_NEWLINE = 0x08;
constexpr std::uint16_t VK_SHIFT = 0x09;
constexpr std::uint16_t VK_CTRL = 0x0A;
constexpr std::uint16_t VK_ALT = 0x0B;
constexpr std::uint16_t VK_ESC = 0x0F;
constexpr std::uint16_t VK_SPACE = 0x10;
constexpr std::uint16_t VK_PAGEUP = 0x11;
constexpr std::uint16_t VK_PAGEDOWN = 0x12;
constexpr std::uint16_t VK_END = 0x13;
constexpr std::uint16_t VK_HOME = 0x14;
constexpr std::uint16_t VK_LEFT = 0x15;
constexpr std::uint16_t VK_UP = 0x16;
constexpr std::uint16_t VK_RIGHT = 0x17;
constexpr std::uint16_t VK_DOWN = 0x18;
constexpr std::uint16_t VK_INSERT = 0x1A;
constexpr std::uint16_t VK_DELETE = 0x1B;
constexpr std::uint16_t VK_ENTER = 0x1E;
constexpr std::uint16_t VK_F1 = 0x20; // VK_F1 + n - 1 is Fn, up to F24
constexpr std::uint16_t VK_F2 = 0x21;
constexpr std::uint16_t VK_F3 = 0x22;
constexpr std::uint16_t VK_F12 = 0x2B;

// A character-message record, as the platform builds it for a key.
TMessage MakeCharMessage(std::uint16_t flags, std::uint16_t character, std::uint16_t virtualKey);

// The key code of the OnScan event: a virtual key (kbVirtualKey + the VK_ value) or a
// character (its code point; a letter typed with Ctrl is the letter itself, lower case
// unless Shift is down), plus the shift keys that were down.
using TKeyCode = std::uint32_t;
constexpr TKeyCode kbVirtualKey = 0x01000000;
constexpr TKeyCode kbShift = 0x02000000;
constexpr TKeyCode kbCtrl = 0x04000000;
constexpr TKeyCode kbAlt = 0x08000000;
constexpr TKeyCode kbF2 = kbVirtualKey | VK_F2;
constexpr TKeyCode kbF3 = kbVirtualKey | VK_F3;
constexpr TKeyCode kbCtrlZ = kbCtrl | 'z';

// The key code of a character message.
TKeyCode KeyCodeOf(const TMessage& message);

// Seen for every key press before the control acts on it. Setting KeyCode to 0 withholds
// the key from the control.
using TScanEvent = std::function<void(TObject* Sender, TKeyCode& KeyCode)>;

// How transferred bytes are read and written. CFText: a line end is CR LF (a CR LF imported
// becomes one line end; each line end is exported as CR LF). NoTrans: bytes as they are; LF
// ends a line.
enum class TMemoFormat
{
    CFText = 0,
    NoTrans = 1
};

// Selection queries.
constexpr int MLFQS_MINSEL = 1;
constexpr int MLFQS_MAXSEL = 2;
constexpr int MLFQS_ANCHORSEL = 3;
constexpr int MLFQS_CURSORSEL = 4;

enum class TScrollStyle
{
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Both = 3
};

enum class TSearchStart
{
    Top,
    Cursor
};

// The process-wide insert mode (false: overwrite). The Insert key toggles it in every
// editing control.
bool SystemInsertMode();
void SetSystemInsertMode(bool value);

struct TMemoPrivate;
class TTextStore;

// A control's whole text while it moves from one control to another (TMemo::ReleaseText,
// TMemo::TakeText): the bytes themselves, never a copy of them.
class TMemoText
{
public:
    TMemoText();
    ~TMemoText();
    TMemoText(TMemoText&&) noexcept;
    TMemoText& operator=(TMemoText&&) noexcept;

private:
    friend class TMemo;
    std::unique_ptr<TTextStore> FStore;
};

class TMemo : public TControl
{
public:
    // Word wrap on, scroll bars both ways (each shown when the text needs it; none across
    // while wrapping), a border, the entry-field colour, Tab moves the focus.
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;

    static const class TClassInfo& ClassInfo();

    // The text as lines, from the window when it exists, else from the retained list.
    TStrings* GetLines() const;
    void SetLines(const TStrings* value);

    bool GetWordWrap() const;
    void SetWordWrap(bool value);
    TScrollStyle GetScrollBars() const;
    void SetScrollBars(TScrollStyle value);
    // None or Single (any other value is Single).
    TBorderStyle GetBorderStyle() const;
    void SetBorderStyle(TBorderStyle value);
    // The user (and undo, cut, paste, insert) cannot change the text; import and Lines can.
    bool GetReadOnly() const;
    void SetReadOnly(bool value);
    // The Tab key inserts a tab; otherwise it moves the focus.
    bool GetWantTabs() const;
    void SetWantTabs(bool value);

    // Repainting off and on; pairs nest, and the last EndUpdate repaints once.
    void BeginUpdate();
    void EndUpdate();

    // Text transfer.
    TMemoFormat GetFormat() const;
    void SetFormat(TMemoFormat format);
    // Makes room for a text of this many bytes, so that a series of imports does not copy
    // the text again and again as it grows. Imports without it grow the room by doubling.
    void ReserveText(size_t bytes);
    // Takes over a block that holds the text about to be imported: imports of its bytes,
    // from its start on and in order, then keep them where they lie instead of copying them,
    // so that the control and its caller do not both hold the text. The caller imports them
    // through the address it had; it must not change them.
    void AdoptText(TByteBlock block);
    // The whole text taken out, leaving the control empty; and a text taken in place of the
    // control's, with nothing to undo afterwards. Neither copies the text, so a text moves
    // into a fresh control without being held twice.
    TMemoText ReleaseText();
    void TakeText(TMemoText text);
    // Inserts the bytes at insertionPoint in the current format and advances it past them;
    // answers the number of bytes taken (size, unless something went wrong).
    size_t Import(const char* bytes, size_t size, int& insertionPoint);
    // Copies text from insertionPoint into buffer in the current format, at most count
    // bytes and never part of a character or of a CR LF; advances insertionPoint and answers
    // the number of bytes copied.
    size_t Export(int& insertionPoint, char* buffer, size_t count);
    // The bytes that count positions from start take in the current format.
    size_t QueryFormatTextLength(int start, int count) const;
    // The length of the text in positions (the position of its end).
    int QueryTextLength() const;
    // The longest text in bytes that the control can hold: its positions are ints. An edit
    // that would make the text longer (typing, paste, a drop, Insert, ReplaceAll) is refused
    // as a read-only control refuses it: nothing changes.
    // SetTextLimit puts a lower limit in its place (0 takes it away again), so that what
    // happens to a text too long can be tried with a short one.
    static size_t TextLimit() { return FTextLimit ? FTextLimit : size_t(INT_MAX); }
    static void SetTextLimit(size_t bytes) { FTextLimit = bytes; }

    // Selection: MLFQS_MINSEL, MLFQS_MAXSEL, MLFQS_ANCHORSEL or MLFQS_CURSORSEL.
    int QuerySel(int which) const;
    // The cursor stands at the second point; equal points collapse the selection.
    void SetSel(int anchor, int cursor);
    void SelectAll();

    // Lines are display lines, counted from 0: a wrapped paragraph is several lines; the
    // position after a final line end lies on a further, empty line.
    int LineFromChar(int position) const;
    // The first position of a display line.
    int CharFromLine(int line) const;

    // Finds the first occurrence at or after the start and before the end of the text (no
    // wrap-around); selects it with the cursor at its end. False, with the selection left
    // alone, when there is none or the text is empty.
    bool Search(const std::string& text, bool caseSensitive, TSearchStart start);
    // Replaces the selection (or inserts at the cursor) and puts the cursor after the text.
    // False when the control is read-only or the text would grow past TextLimit().
    bool Insert(const std::string& text);
    // Replaces every occurrence from the start point to the end of the text, comparing as
    // Search does, each search resuming after the text just put in; one undo step and one
    // OnChange; the cursor ends after the last replacement. Answers how many were replaced
    // (0, and nothing changed, for an empty text, a read-only control, or replacements that
    // would make the text grow past TextLimit()).
    int ReplaceAll(const std::string& text, bool caseSensitive, TSearchStart start,
                   const std::string& replacement);

    // False when there was nothing to undo or the control is read-only.
    bool Undo();
    void ResetUndo();

    // The changed flag: set by every change of the text, cleared only by SetChanged.
    bool QueryChanged() const;
    void SetChanged(bool value);

    // The system clipboard; cut and paste do nothing while read-only.
    void Cut();
    void Copy();
    void Paste();

    // The height in pixels of the control's font: the extent from the highest ascent to the
    // lowest descent, as the control lays out a line.
    int FontHeight() const;

    void SetupShow() override;
    // Copies the window's lines into the retained list, then lets the window go.
    void DestroyWindow() override;

    TNotifyEvent OnChange;
    TScanEvent OnScan;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

protected:
    // The character message: the key events (OnScan, for presses), then, unless one of them
    // withheld the key, the control's own processing of the key the record now holds.
    // Overrides may rewrite the record before calling the inherited one.
    virtual void KeyMessage(TMessage& Msg);

    TStringList& RetainedLines();

    void ApplyColors() override;

private:
    friend struct TMemoPrivate;
    friend class TMemoWidget;
    friend class TMemoLines;
    friend class TPaletteWatcher;
    void WMChar(TMessage& message);

    static inline size_t FTextLimit = 0;
    std::unique_ptr<TMemoPrivate> FMemo;
};
