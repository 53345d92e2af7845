/*
 * Translates Qt key events into WM_CHAR messages and back, so that handlers can inspect or rewrite
 * a key as a plain message. CharMessageOf collects the character, virtual key and modifier flags
 * and has MakeCharMessage pack them; KeyEventOf unpacks the same words to build a Qt event again.
 * KeyCodeOf reduces a message to one comparable code. The key table serves both directions, and a
 * virtual key of 0 means that the character alone identifies the key.
 */
#include "MemoKeys.h"

#include <algorithm>

namespace
{
// One value shared by the whole process, read and written through SystemInsertMode and
// SetSystemInsertMode; it starts in insert mode.
bool InsertMode = true;

struct TKeyPair
{
    int QtKey;
    std::uint16_t VirtualKey;
};

// Searched from the top in both directions, and the first match wins, so an entry that repeats a
// key on either side would be hidden by the earlier one.
const TKeyPair VirtualKeys[] = {
    {Qt::Key_Backspace, VK_BACKSPACE},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_BACKTAB},
    {Qt::Key_Return, VK_NEWLINE},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CTRL},
    {Qt::Key_Alt, VK_ALT},
    {Qt::Key_Pause, 0x0D},
    {Qt::Key_CapsLock, 0x0E},
    {Qt::Key_Escape, VK_ESC},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PAGEUP},
    {Qt::Key_PageDown, VK_PAGEDOWN},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, 0x19},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_ScrollLock, 0x1C},
    {Qt::Key_NumLock, 0x1D},
    {Qt::Key_Enter, VK_ENTER},
    {Qt::Key_SysReq, 0x1F},
};

// Maps function keys by their offset from F1 and looks up the rest in the table. The result 0
// makes CharMessageOf leave out KC_VIRTUALKEY.
std::uint16_t VirtualKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<std::uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
    for (const TKeyPair& pair : VirtualKeys)
        if (pair.QtKey == qtKey)
            return pair.VirtualKey;
    return 0;
}

// The inverse of VirtualKeyOf, with the same 24 function keys; a key outside both the range and
// the table becomes Qt::Key_unknown.
int QtKeyOf(std::uint16_t virtualKey)
{
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24)
        return Qt::Key_F1 + (virtualKey - VK_F1);
    for (const TKeyPair& pair : VirtualKeys)
        if (pair.VirtualKey == virtualKey)
            return pair.QtKey;
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers ModifiersOf(std::uint16_t flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & KC_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (flags & KC_CTRL)
        modifiers |= Qt::ControlModifier;
    if (flags & KC_ALT)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

bool IsLetterKey(int qtKey)
{
    return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
}

} // namespace

TMessage CharMessageOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const std::uint16_t virtualKey = VirtualKeyOf(event->key());
    std::uint16_t character = 0;
    // With Ctrl or Alt held, the event's text may be a control character or empty, so the letter
    // is taken from the key itself: Ctrl+C gives 'c' (97 + 2), Ctrl+Shift+C gives 'C' (65 + 2).
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier)) && IsLetterKey(event->key()))
        character = static_cast<std::uint16_t>(((modifiers & Qt::ShiftModifier) ? 'A' : 'a') +
                                               (event->key() - Qt::Key_A));
    else if (!event->text().isEmpty())
        character = event->text().at(0).unicode();
    std::uint16_t flags = KC_SCANCODE;
    if (virtualKey)
        flags |= KC_VIRTUALKEY;
    if (character)
        flags |= KC_CHAR;
    if (modifiers & Qt::ShiftModifier)
        flags |= KC_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= KC_CTRL;
    if (modifiers & Qt::AltModifier)
        flags |= KC_ALT;
    if (event->type() == QEvent::KeyRelease)
        flags |= KC_KEYUP;
    if (event->isAutoRepeat())
        flags |= KC_PREVDOWN;
    TMessage message = MakeCharMessage(flags, character, virtualKey);
    message.Param1 |= (static_cast<std::uint32_t>(std::clamp(event->count(), 1, 255)) << 16) |
                      ((event->nativeScanCode() & 0xFF) << 24);
    return message;
}

QKeyEvent KeyEventOf(const TMessage& message)
{
    const std::uint16_t flags = message.Param1Lo();
    const std::uint16_t character = message.Param2Lo();
    const std::uint16_t virtualKey = message.Param2Hi();
    const Qt::KeyboardModifiers modifiers = ModifiersOf(flags);
    int key = Qt::Key_unknown;
    QString text;
    // The virtual key wins over the character, so a changed character has an effect here only when
    // the virtual key is 0. Keys that type something get their text back from the switch.
    if (virtualKey)
    {
        key = QtKeyOf(virtualKey);
        switch (virtualKey)
        {
        case VK_SPACE:
            text = QStringLiteral(" ");
            break;
        case VK_NEWLINE:
        case VK_ENTER:
            text = QStringLiteral("\r");
            break;
        case VK_TAB:
            text = QStringLiteral("\t");
            break;
        case VK_BACKSPACE:
            text = QStringLiteral("\b");
            break;
        case VK_ESC:
            text = QStringLiteral("\x1b");
            break;
        default:
            break;
        }
    }
    else if (character)
    {
        const QChar c(character);
        const bool letter =
            (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
        key = letter ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.toUpper().unicode();
        // Ctrl with a letter carries the control character as its text, as Qt does: 'c' becomes
        // 'C' - 'A' + 1 = 3. The key stays Qt::Key_C.
        if ((flags & KC_CTRL) && letter)
            text = QChar(static_cast<char16_t>(c.toUpper().unicode() - 'A' + 1));
        else
            text = c;
    }
    const QEvent::Type type = (flags & KC_KEYUP) ? QEvent::KeyRelease : QEvent::KeyPress;
    return QKeyEvent(type, key, modifiers, text, (flags & KC_PREVDOWN) != 0);
}

// The character goes into the low word of Param2 and the virtual key into the high word: 0x20 with
// virtual key 0x05 gives 0x00050020. KeyEventOf and KeyCodeOf rely on this packing.
TMessage MakeCharMessage(std::uint16_t flags, std::uint16_t character, std::uint16_t virtualKey)
{
    TMessage message;
    message.Msg = WM_CHAR;
    message.Param1 = flags | (1u << 16);
    message.Param2 = character | (static_cast<std::uint32_t>(virtualKey) << 16);
    return message;
}

TKeyCode KeyCodeOf(const TMessage& message)
{
    const std::uint16_t flags = message.Param1Lo();
    const std::uint16_t virtualKey = message.Param2Hi();
    // kbVirtualKey keeps the two number ranges apart, so a virtual key cannot equal a character
    // with the same number.
    TKeyCode code = virtualKey ? (kbVirtualKey | virtualKey) : message.Param2Lo();
    if (flags & KC_SHIFT)
        code |= kbShift;
    if (flags & KC_CTRL)
        code |= kbCtrl;
    if (flags & KC_ALT)
        code |= kbAlt;
    return code;
}

bool SystemInsertMode()
{
    return InsertMode;
}

void SetSystemInsertMode(bool value)
{
    InsertMode = value;
}

