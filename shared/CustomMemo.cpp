/*
 * Works by stepping in around TMemo's own handling. Page keys are altered on the way into the base
 * handler and the selection is repaired after it, while FStoreLines picks whose DestroyWindow
 * runs.
 */
#include "CustomMemo.h"

#include "ClassRegistry.h"

TCustomMemo::TCustomMemo(TComponent* AOwner) : TMemo(AOwner)
{
    FStoreLines = true;
}

const TClassInfo& TCustomMemo::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TCustomMemo>("TCustomMemo", &TMemo::ClassInfo())
            .Property("StoreLines", &TCustomMemo::GetStoreLines, &TCustomMemo::SetStoreLines);
    return info;
}

int TCustomMemo::TextHeight()
{
    // The line holding the end of the text is the last one, counted from 0: index 4 at a font
    // height of 16 gives 80.
    SetFormat(TMemoFormat::NoTrans);
    const int length = QueryTextLength();
    const int line = LineFromChar(length);
    return (line + 1) * FontHeight();
}

void TCustomMemo::DestroyWindow()
{
    if (FStoreLines)
        TMemo::DestroyWindow();
    else
        TControl::DestroyWindow();
}

void TCustomMemo::KeyMessage(TMessage& Msg)
{
    const std::uint16_t flags = Msg.Param1Lo();
    const std::uint16_t virtualKey = Msg.Param2Hi();
    if ((flags & KC_KEYUP) || (virtualKey != VK_PAGEUP && virtualKey != VK_PAGEDOWN))
    {
        TMemo::KeyMessage(Msg);
        return;
    }
    if (flags & KC_CTRL)
    {
        const std::uint16_t replacement = virtualKey == VK_PAGEUP ? VK_HOME : VK_END;
        Msg.Param2 = (Msg.Param2 & 0xFFFF) | (static_cast<std::uint32_t>(replacement) << 16);
    }
    int anchor = 0;
    // Read before the base class moves the cursor, as the move can lose the old anchor.
    if (flags & KC_SHIFT)
        anchor = QuerySel(MLFQS_ANCHORSEL);
    TMemo::KeyMessage(Msg);
    if (flags & KC_SHIFT)
    {
        const int cursor = QuerySel(MLFQS_CURSORSEL);
        SetSel(anchor, cursor);
    }
}

void CustomMemoInitialization()
{
    RegisterClasses({&TCustomMemo::ClassInfo()});
}
