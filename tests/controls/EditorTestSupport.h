/*
 * Drives edit fields key by key and turns a form's controls into text lines that a test can
 * compare with a table. Layout walks the form's components in index order and builds one line for
 * each control, taking the first part from Kind and the second from Text. Type and Clear go
 * through SendKey, so the field sees keystrokes rather than a text set from code.
 */
#pragma once
// What the tests of the two section editors use alike: typing into a field, and a control's
// kind and texts as one line.

#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline void Type(TEdit* edit, const std::string& text)
{
    // One SendKey per character, so a field that reacts to each change sees the growing text:
    // "150" arrives as "1", "15" and "150".
    for (char c : text)
        SendKey(edit, std::string(1, c));
}

// Selects the whole field and deletes it, as one change.
inline void Clear(TEdit* edit)
{
    SendKey(edit, "Ctrl+A");
    SendKey(edit, "Backspace");
    EXPECT_EQ(edit->GetText(), "");
}

// TBitBtn is tested before TButton because it is a TButton too: Text gets a bit button's caption
// through the TButton cast. An unlisted class gives "?", so Layout still writes its line.
inline std::string Kind(TComponent* c)
{
    if (Is<TBitBtn>(c))
    {
        switch (static_cast<TBitBtn*>(c)->GetKind())
        {
        case TBitBtnKind::OK:
            return "TBitBtn OK";
        case TBitBtnKind::Cancel:
            return "TBitBtn Cancel";
        case TBitBtnKind::Help:
            return "TBitBtn Help";
        default:
            return "TBitBtn";
        }
    }
    if (Is<TButton>(c))
        return "TButton";
    if (Is<TGroupBox>(c))
        return "TGroupBox";
    if (Is<TListBox>(c))
        return "TListBox";
    if (Is<TLabel>(c))
        return "TLabel";
    if (auto* edit = dynamic_cast<TEdit*>(c))
        return edit->GetNumbersOnly() ? "TEdit numbers" : "TEdit";
    if (auto* combo = dynamic_cast<TComboBox*>(c))
        return combo->GetStyle() == TComboBoxStyle::DropDownList ? "TComboBox list" : "TComboBox";
    if (Is<TCheckBox>(c))
        return "TCheckBox";
    return "?";
}

inline std::string Text(TComponent* c)
{
    if (auto* b = dynamic_cast<TButton*>(c))
        return b->GetCaption();
    if (auto* g = dynamic_cast<TGroupBox*>(c))
        return g->GetCaption();
    if (auto* l = dynamic_cast<TLabel*>(c))
        return l->GetCaption();
    if (auto* k = dynamic_cast<TCheckBox*>(c))
        return k->GetCaption();
    if (auto* e = dynamic_cast<TEdit*>(c))
        return e->GetText();
    // A list's entries are joined with the sign that also separates the fields in Layout, so two
    // entries read as "Text|OwnerDraw". An empty list, or a class not handled here, gives an empty
    // text.
    std::string items;
    if (auto* combo = dynamic_cast<TComboBox*>(c))
        for (int i = 0; i < combo->Items().Count(); ++i)
            items += (i ? "|" : "") + combo->Items().Strings(i);
    if (auto* list = dynamic_cast<TListBox*>(c))
        for (int i = 0; i < list->Items().Count(); ++i)
            items += (i ? "|" : "") + list->Items().Strings(i);
    return items;
}

// Each component of the dialog as "kind|texts|left,bottom,width,height|hint"; each must be a
// control whose parent is the dialog.
inline std::vector<std::string> Layout(TForm& dialog)
{
    std::vector<std::string> lines;
    for (int i = 0; i < dialog.ComponentCount(); ++i)
    {
        auto* c = dynamic_cast<TControl*>(dialog.Components(i));
        if (!c)
        {
            ADD_FAILURE() << "component " << i << " is no control";
            continue;
        }
        EXPECT_EQ(c->GetParent(), &dialog) << i;
        lines.push_back(Kind(c) + "|" + Text(c) + "|" + std::to_string(c->GetLeft()) + "," +
                        std::to_string(c->GetBottom()) + "," + std::to_string(c->GetWidth()) + "," +
                        std::to_string(c->GetHeight()) + "|" + c->GetHint());
    }
    return lines;
}
