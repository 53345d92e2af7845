// The cool bar sections editor, opened through the property editors' registry and driven
// inside its modal loop as a user would.

#include "CoolBarTestSupport.h"
#include "EditorTestSupport.h"
#include "TClassPropertyEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using TTexts = std::vector<std::string>;

// Adds the editor to the shown bar: Edit opens it and acts inside it, Describe turns the resulting
// sections into one line to compare.
struct TCoolEditorFixture : TCoolBarFixture
{
    // The base fixture has already built and shown the bar here. Its class is the test's own, so
    // it is registered separately from those of coolbar2.
    TCoolEditorFixture()
    {
        coolbar2Initialization();
        RegisterClasses({&TTestCoolBar::ClassInfo()});
    }

    // Runs the editor on the bar's sections with action inside its modal loop; close ends it
    // ("Enter", "Esc", or "frame").
    int Edit(std::function<void(TCoolSectionsPropEditDialog&)> action, std::string close)
    {
        // The checks in action run only if the dialog appears. Without this flag a test whose
        // dialog never opened would pass.
        bool ran = false;
        // Has to be set up before the editor is opened, because that call does not return until
        // the dialog has closed.
        WhenModalFormShows(
            [&, action, close](TForm* form)
            {
                ran = true;
                auto* dialog = dynamic_cast<TCoolSectionsPropEditDialog*>(form);
                EXPECT_NE(dialog, nullptr) << "the modal form is the sections editor";
                if (dialog)
                    action(*dialog);
                // The form is closed even if it is not the expected dialog; otherwise the modal
                // loop would not end and the test would hang.
                if (close == "frame")
                    form->Close();
                else
                    SendKey(form, close);
            });
        const int result = EditComponentProperty(Bar, "Sections");
        EXPECT_TRUE(ran);
        // Lets the bar paint after the edit, so a section that was freed but still referred to
        // would be met here and not in a later test.
        Settle();
        return result;
    }

    // Writes each section as text:width/min/max/style/alignment/image,hot,disabled, then d for
    // disabled, c for click and s for size, then the hint. "B:80/10/90/1/0/2,-1,3dcs[] " is an
    // owner-drawn, left-justified B with all three flags and no hint. Each section ends in a
    // space, the last one too.
    std::string Describe()
    {
        std::string out;
        for (int i = 0; i < Bar->GetSections()->Count(); ++i)
        {
            TCoolSection2* s = Section(i);
            out += s->GetText() + ":" + std::to_string(s->GetWidth()) + "/" +
                   std::to_string(s->GetMinWidth()) + "/" + std::to_string(s->GetMaxWidth()) + "/" +
                   std::to_string(static_cast<int>(s->GetStyle())) + "/" +
                   std::to_string(static_cast<int>(s->GetAlignment())) + "/" +
                   std::to_string(s->GetImage()) + "," + std::to_string(s->GetHotImage()) + "," +
                   std::to_string(s->GetDisabledImage()) + (s->GetDisabled() ? "d" : "") +
                   (s->GetAllowClick() ? "c" : "") + (s->GetAllowSize() ? "s" : "") + "[" +
                   s->GetHint() + "] ";
        }
        return out;
    }
};

// The list as shown, each entry being the section's index and text, such as "0 - A"; this makes a
// wrong renumbering visible.
TTexts Entries(TCoolSectionsPropEditDialog& d)
{
    TTexts entries;
    for (int i = 0; i < d.SectionList->Items().Count(); ++i)
        entries.push_back(d.SectionList->Items().Strings(i));
    return entries;
}

// The buttons by their place in the dialog's components.
enum TButtonIndex
{
    // Positions in the order the layout test lists: the group box and the list box are 0 and 1, so
    // New is 2. Adding a control to the dialog shifts those after it, and these values must
    // follow.
    NewButton = 2,
    DeleteButton = 3,
    UpButton = 4,
    DownButton = 5,
    UpdateButton = 27
};
// The cast is not checked, so the index must belong to a button.
void Press(TCoolSectionsPropEditDialog& d, TButtonIndex button)
{
    static_cast<TButton*>(d.Components(button))->Click();
}

// Empties the field first, so the typed text replaces the old one. The section itself does not
// change until the dialog applies its fields.
void SetField(TEdit* edit, const std::string& text)
{
    Clear(edit);
    Type(edit, text);
}
} // namespace

// Compares the whole dialog in the order of its components, the order on which the button
// positions used by the other tests depend.
TEST(CoolSectionsEditor, LayoutOfTheDialogAndTheFirstSectionShown)
{
    TCoolEditorFixture f;
    TTestHelp help;
    // An empty text must still give an entry, "1 - ", with nothing after the dash.
    f.Section(1)->SetText("");
    f.Section(0)->SetImage(2);
    f.Section(0)->SetDisabled(true);
    const int result = f.Edit(
        [&](TCoolSectionsPropEditDialog& d)
        {
            EXPECT_EQ(d.GetCaption(), "CoolBar sections editor");
            EXPECT_EQ(d.GetWidth(), 445);
            EXPECT_EQ(d.GetHeight(), 380);
            EXPECT_EQ(d.GetOwner(), nullptr);
            // The dialog works on the bar's own collection and not on a copy, so edits reach the
            // bar while it is open and Cancel has to undo them.
            EXPECT_EQ(d.Sections, f.Bar->GetSections());
            const TTexts want = {
                "TGroupBox|Sections|10,50,180,290|",
                "TListBox|0 - A|1 - |2 - C|20,140,160,180|",
                "TButton|&New|20,60,70,30|New Section",
                "TButton|&Delete|100,60,70,30|Delete Section",
                "TButton|&Up|100,100,70,30|Move Section Up",
                "TButton|Do&wn|20,100,70,30|Move Section Down",
                "TGroupBox|Section Properties|200,50,230,290|",
                "TLabel|Text|210,290,50,20|",
                "TEdit|A|280,295,140,20|",
                "TLabel|Width|210,260,100,20|",
                "TEdit numbers|60|280,265,140,20|",
                "TLabel|Min/Max|210,230,60,20|",
                "TEdit numbers|0|280,235,65,20|",
                "TEdit numbers|10000|355,235,65,20|",
                "TLabel|Style|210,200,100,20|",
                "TComboBox list|Text|OwnerDraw|280,205,140,20|",
                "TLabel|Alignment|210,170,100,20|",
                "TComboBox list|Left justify|Right justify|Center|280,175,140,20|",
                "TCheckBox|Allow Click|210,135,100,20|",
                "TCheckBox|Allow Size|210,115,100,20|",
                "TCheckBox|Disabled|210,95,100,20|",
                "TLabel|Image|300,133,100,20|",
                "TEdit numbers|2|400,138,20,20|",
                "TLabel|HotImage|300,113,100,20|",
                "TEdit numbers|-1|400,118,20,20|",
                "TLabel|DisabledImage|300,93,100,20|",
                "TEdit numbers|-1|400,98,20,20|",
                "TButton|Update|210,60,200,30|Update Section",
                "TBitBtn OK|~Ok|10,10,90,30|Click here to accept",
                "TBitBtn Cancel|~Cancel|110,10,90,30|Click here to cancel",
                "TBitBtn Help|~Help|210,10,90,30|Click here to get help",
            };
            EXPECT_EQ(Layout(d), want);
            EXPECT_EQ(d.SectionList->Items().Objects(1), f.Section(1)) << "entries carry their sections";
            EXPECT_EQ(d.SectionList->GetItemIndex(), 0);
            EXPECT_EQ(d.GetSelectedSection(), f.Section(0));
            EXPECT_EQ(d.StyleCombo->GetText(), "Text");
            EXPECT_EQ(d.AlignmentCombo->GetText(), "Center");
            EXPECT_TRUE(d.DisabledCheckBox->GetChecked());
            EXPECT_TRUE(d.AllowClickCheckBox->GetChecked());
            EXPECT_FALSE(d.AllowSizeCheckBox->GetChecked());
            // Component 30 is the last in the list above, the Help button.
            auto* help = static_cast<TBitBtn*>(d.Components(30));
            help->Click();
            EXPECT_EQ(ActiveModalForm(), &d) << "Help leaves the dialog open";
        },
        "Enter");
    EXPECT_EQ(result, cpeOK);
}

// Each row gives the number of sections to start with, the actions in the dialog, the way it is
// closed, and the result and sections expected afterwards.
TEST(CoolSectionsEditor, TheEdgeCasesInsideTheModalLoop)
{
    struct TCase
    {
        const char* What;
        int Sections;
        std::function<void(TCoolEditorFixture&, TCoolSectionsPropEditDialog&)> Act;
        std::string Close;
        int Result;
        std::string After; // Describe() of the bar afterwards
    };
    const TCase cases[] = {
        {"an empty bar: nothing listed or selected, New adds section 0", 0,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             EXPECT_TRUE(Entries(d).empty());
             EXPECT_EQ(d.GetSelectedSection(), nullptr);
             // With no entry to work on, New must still add a section, select it and fill the
             // fields with its defaults.
             Press(d, NewButton);
             EXPECT_EQ(Entries(d), (TTexts{"0 - "}));
             EXPECT_EQ(d.SectionList->GetItemIndex(), 0);
             EXPECT_EQ(d.WidthEdit->GetText(), "60");
             EXPECT_EQ(d.AlignmentCombo->GetText(), "Center");
             EXPECT_EQ(d.ImageEdit->GetText(), "-1");
             EXPECT_TRUE(d.TextEdit->Focused()) << "the text field becomes active";
         },
         "Enter", cpeOK, ":60/0/10000/0/2/-1,-1,-1c[] "},
        {"only the text of section 2 changed, then Update", 3,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             d.SectionList->SetItemIndex(2);
             SetField(d.TextEdit, "third");
             // Update writes all fields back, not only the changed one, so the others must still
             // hold the values of section 2 for "third" to keep them.
             Press(d, UpdateButton);
             EXPECT_EQ(Entries(d), (TTexts{"0 - A", "1 - B", "2 - third"}));
             EXPECT_EQ(d.SectionList->GetItemIndex(), 2);
             EXPECT_EQ(d.GetSelectedSection()->GetText(), "third");
         },
         "Enter", cpeOK, "A:60/0/10000/0/2/0,4,-1c[hint of A] B:80/10/90/1/0/2,-1,3dcs[] third:60/0/10000/0/2/-1,-1,-1c[] "},
        {"empty number fields: width 100, image indexes 10000", 1,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             // An empty number field is not an error: it is read as a fixed value, 100 for the
             // width and 10000 for the images. The 4 typed into the third image field shows that
             // filled ones are still used.
             Clear(d.WidthEdit);
             Clear(d.ImageEdit);
             Clear(d.HotImageEdit);
             SetField(d.DisabledImageEdit, "4");
             Press(d, UpdateButton);
         },
         "Enter", cpeOK, "A:100/0/10000/0/2/10000,10000,4c[] "},
        {"Up on section 0 and Down on the last apply the fields, move nothing", 2,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             SetField(d.WidthEdit, "70");
             // There is no place above section 0, but the button applies the fields first, so the
             // width of 70 is kept.
             Press(d, UpButton);
             EXPECT_EQ(d.SectionList->GetItemIndex(), 0);
             d.SectionList->SetItemIndex(1);
             // The same at the other end: Down cannot move B, yet the cleared box is applied and B
             // loses its d in the result.
             d.DisabledCheckBox->SetChecked(false);
             Press(d, DownButton);
             EXPECT_EQ(Entries(d), (TTexts{"0 - A", "1 - B"}));
         },
         "Enter", cpeOK, "A:70/0/10000/0/2/0,4,-1c[hint of A] B:80/10/90/1/0/2,-1,3cs[] "},
        {"Up and Down move the section and its entry", 3,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             d.SectionList->SetItemIndex(2);
             // The selection goes with the section that moved, C from 2 to 1. Moving A down
             // afterwards gives C, A, B, each entry with a new number.
             Press(d, UpButton);
             EXPECT_EQ(Entries(d), (TTexts{"0 - A", "1 - C", "2 - B"}));
             EXPECT_EQ(d.SectionList->GetItemIndex(), 1);
             d.SectionList->SetItemIndex(0);
             Press(d, DownButton);
             EXPECT_EQ(Entries(d), (TTexts{"0 - C", "1 - A", "2 - B"}));
             EXPECT_EQ(d.GetSelectedSection()->GetText(), "A");
         },
         "Enter", cpeOK, "C:60/0/10000/0/2/-1,-1,-1c[] A:60/0/10000/0/2/0,4,-1c[hint of A] B:80/10/90/1/0/2,-1,3dcs[] "},
        {"Delete of the last of three selects the new last", 3,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             d.SectionList->SetItemIndex(2);
             // Index 2 is gone after this, so the selection falls back to 1 and the fields show B.
             Press(d, DeleteButton);
             EXPECT_EQ(Entries(d), (TTexts{"0 - A", "1 - B"}));
             EXPECT_EQ(d.SectionList->GetItemIndex(), 1);
             EXPECT_EQ(d.TextEdit->GetText(), "B");
         },
         "Enter", cpeOK, "A:60/0/10000/0/2/0,4,-1c[hint of A] B:80/10/90/1/0/2,-1,3dcs[] "},
        {"Delete of section 0 selects the new section 0; unapplied fields are dropped", 3,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             // Not applied before the Delete, so the 99 must go with section 0 and not end up in
             // B, which takes its place.
             SetField(d.WidthEdit, "99");
             Press(d, DeleteButton);
             EXPECT_EQ(Entries(d), (TTexts{"0 - B", "1 - C"}));
             EXPECT_EQ(d.SectionList->GetItemIndex(), 0);
             EXPECT_EQ(d.WidthEdit->GetText(), "80") << "B's own";
         },
         "Enter", cpeOK, "B:80/10/90/1/0/2,-1,3dcs[] C:60/0/10000/0/2/-1,-1,-1c[] "},
        {"Delete of the only section: nothing selected, then Delete does nothing", 1,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             Press(d, DeleteButton);
             EXPECT_TRUE(Entries(d).empty());
             EXPECT_EQ(d.GetSelectedSection(), nullptr);
             EXPECT_EQ(d.TextEdit->GetText(), "A") << "the fields keep their contents";
             // Nothing is selected any more, although the fields still show A; neither button may
             // use them or a section that is gone.
             Press(d, DeleteButton);
             Press(d, UpButton);
         },
         "Enter", cpeOK, ""},
        {"OK without Update keeps the fields shown", 2,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             // No Update here: closing with OK applies the shown fields itself. The image 0 and
             // the hint were not touched and stay.
             SetField(d.TextEdit, "bee");
             SetField(d.HotImageEdit, "3");
             d.AllowSizeCheckBox->SetChecked(true);
             d.StyleCombo->SetText("OwnerDraw");
             d.AlignmentCombo->SetText("Right justify");
         },
         "Enter", cpeOK, "bee:60/0/10000/1/1/0,3,-1cs[hint of A] B:80/10/90/1/0/2,-1,3dcs[] "},
        {"Cancel after adding, deleting and editing gives the sections back", 3,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             // Changes, deletes and adds sections, so the restore has to bring back both values
             // and the list itself. The expected A has an empty hint, in line with section copies
             // leaving hints out; all its other settings return.
             SetField(d.TextEdit, "changed");
             SetField(d.MinWidthEdit, "5");
             Press(d, UpdateButton);
             d.SectionList->SetItemIndex(1);
             Press(d, DeleteButton);
             Press(d, NewButton);
             Press(d, NewButton);
         },
         "Esc", cpeCancel,
         "A:60/0/10000/0/2/0,4,-1c[] B:80/10/90/1/0/2,-1,3dcs[] C:60/0/10000/0/2/-1,-1,-1c[] "},
        {"closed from the frame: as Cancel", 3,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d) { Press(d, NewButton); }, "frame",
         cpeCancel,
         "A:60/0/10000/0/2/0,4,-1c[] B:80/10/90/1/0/2,-1,3dcs[] C:60/0/10000/0/2/-1,-1,-1c[] "},
        {"a changed text, then another entry chosen: that entry is shown and highlighted", 3,
         [](TCoolEditorFixture&, TCoolSectionsPropEditDialog& d)
         {
             // Choosing another entry applies the fields to the section being left. That rewrites
             // its entry in the list, which must not pull the selection or the fields back from C.
             SetField(d.TextEdit, "first");
             d.SectionList->SetItemIndex(2);
             EXPECT_EQ(Entries(d), (TTexts{"0 - first", "1 - B", "2 - C"}));
             EXPECT_EQ(d.GetSelectedSection()->GetText(), "C");
             EXPECT_EQ(d.TextEdit->GetText(), "C");
             EXPECT_EQ(d.SectionList->GetItemIndex(), 2);
         },
         "Enter", cpeOK, "first:60/0/10000/0/2/0,4,-1c[hint of A] B:80/10/90/1/0/2,-1,3dcs[] C:60/0/10000/0/2/-1,-1,-1c[] "},
    };
    // Every case gets its own fixture, so no bar, dialog or selection is left over from the one
    // before.
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        TCoolEditorFixture f;
        // The fixture starts with three sections; they are removed so the case can begin with its
        // own number, including none.
        f.Bar->GetSections()->Clear();
        for (int i = 0; i < c.Sections; ++i)
            f.Bar->GetSections()->Add()->SetText(std::string(1, static_cast<char>('A' + i)));
        // The settings below need sections A and B, so the cases with one section or none run with
        // the defaults.
        if (c.Sections >= 2)
        {
            // Settings of every kind, to see them come back after a Cancel.
            TCoolSection2* a = f.Section(0);
            a->SetImage(0);
            a->SetHotImage(4);
            a->SetHint("hint of A");
            TCoolSection2* b = f.Section(1);
            b->SetWidth(80);
            b->SetMinWidth(10);
            b->SetMaxWidth(90);
            b->SetStyle(THeaderSectionStyle::OwnerDraw);
            b->SetAlignment(TAlignment::LeftJustify);
            b->SetImage(2);
            b->SetDisabledImage(3);
            b->SetDisabled(true);
            b->SetAllowSize(true);
        }
        const int result = f.Edit([&](TCoolSectionsPropEditDialog& d) { c.Act(f, d); }, c.Close);
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(f.Describe(), c.After);
    }
}

// Cancel replaces the section objects, so a pointer to a section that was hot before the dialog
// opened would be left hanging.
TEST(CoolSectionsEditor, AfterCancelTheNextMoveTouchesNoFreedSection)
{
    TCoolEditorFixture f;
    // The sections are 60 pixels wide with gaps between them: B covers 62 to 122, so x = 90 lies
    // in it, and y = 25 is halfway down the bar.
    MouseMove(f.Bar, 90, 25);
    ASSERT_EQ(f.Bar->GetHotSection(), f.Section(1));
    f.Edit([](TCoolSectionsPropEditDialog& d) { Press(d, NewButton); }, "Esc");
    EXPECT_EQ(f.Bar->GetHotSection(), nullptr) << "the hot section went with the restore";
    // Drops the repaints caused by the dialog, so the list shows only what the next move asks for.
    f.Bar->Repainted.clear();
    MouseMove(f.Bar, 30, 25);
    EXPECT_EQ(f.Bar->GetHotSection(), f.Section(0));
    // Only A, which became hot. A second entry would mean the bar also tried to repaint the
    // section that was hot before.
    EXPECT_EQ(f.Bar->Repainted, (TTexts{"A"}));
    // Called directly instead of waiting for the timer, to show that the tick also copes with the
    // replaced sections.
    f.Bar->HotTrackTimer(nullptr);
}

TEST(CoolSectionsEditor, SectionsOfNoControlShowNothing)
{
    coolbar2Initialization();
    TCoolSectionsPropertyEditor editor;
    // A collection made without a bar: the pointer is valid, but there is no control behind it.
    TCoolSections2 loose(nullptr);
    // The refusal has to come before the dialog is shown. No action is set up to close it here, so
    // an opened dialog would keep this call from returning.
    EXPECT_EQ(editor.Execute(&loose), cpeRefused);
    EXPECT_EQ(editor.Execute(nullptr), cpeRefused);
    EXPECT_EQ(ActiveModalForm(), nullptr);
}
