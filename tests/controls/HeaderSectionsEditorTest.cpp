// The header sections editor, through the property editors' registry, driven inside its
// modal loop as a user would; and the registry itself.

#include "ClassRegistry.h"
#include "EditorTestSupport.h"
#include "Exception.h"
#include "HeaderTestSupport.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TClassPropertyEditor.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TStrings = std::vector<std::string>;

// The registry

class TProbeBase : public TCollection
{
public:
    using TCollection::TCollection;
    // The static is built on the first call, and its initialiser calls the parent's ClassInfo, so
    // a class's ancestors are described before it whatever the order of use. The probe classes
    // below follow the same pattern.
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TProbeBase>("TProbeBase", &TCollection::ClassInfo());
        return info;
    }
};
// The middle of three levels: TProbeComponent declares its property with this class but holds an
// object of the class derived from it, and the first registration is for the class above. That
// lets the test tell the declared class, the object's class and an ancestor apart.
class TProbeMiddle : public TProbeBase
{
public:
    using TProbeBase::TProbeBase;
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TProbeMiddle>("TProbeMiddle", &TProbeBase::ClassInfo());
        return info;
    }
};
class TProbeDerived : public TProbeMiddle
{
public:
    using TProbeMiddle::TProbeMiddle;
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TProbeDerived>("TProbeDerived", &TProbeMiddle::ClassInfo());
        return info;
    }
};

// Holds a TProbeDerived in a property declared as TProbeMiddle.
class TProbeComponent : public TComponent
{
public:
    explicit TProbeComponent(TComponent* owner) : TComponent(owner), Items(new TProbeDerived(this))
    {
    }
    static const TClassInfo& ClassInfo()
    {
        // Three properties for three outcomes: Items holds an object, Missing is declared as an
        // object but its getter gives null, and Tag is no object at all. The editor call accepts
        // the first and reports a different error for each of the others.
        static const TClassInfo info =
            TClassInfo::Describe<TProbeComponent>("TProbeComponent", &ComponentClassInfo())
                .ObjectProperty("Items", &TProbeComponent::GetItems, TProbeMiddle::ClassInfo())
                .ObjectProperty("Missing", &TProbeComponent::GetMissing, TProbeBase::ClassInfo())
                .Property("Tag", &TProbeComponent::GetTag, &TProbeComponent::SetTag);
        return info;
    }
    TProbeDerived* GetItems() { return Items; }
    TProbeBase* GetMissing() { return nullptr; }
    int GetTag() const { return 0; }
    void SetTag(int) {}
    TProbeDerived* Items;
};
// Publishes nothing itself; Items is found through the parent's class information, while the error
// texts name this class, the class of the component.
class TProbeChild : public TProbeComponent
{
public:
    using TProbeComponent::TProbeComponent;
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TProbeChild>("TProbeChild", &TProbeComponent::ClassInfo());
        return info;
    }
};

TStrings EditorLog;

// Result is both what Execute returns and the mark in the log, so the log tells which registration
// was used. "made 1", an edit line and "freed 1" in this order show that the editor is created for
// the call and freed after it.
template <int Result> class TProbeEditor : public TClassPropertyEditor
{
public:
    TProbeEditor() { EditorLog.push_back("made " + std::to_string(Result)); }
    ~TProbeEditor() override { EditorLog.push_back("freed " + std::to_string(Result)); }
    int Execute(TObject* value) override
    {
        EditorLog.push_back(std::string("edit ") + (Is<TProbeDerived>(value) ? "derived" : "?"));
        return Result;
    }
};

std::string ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Exception& error)
    {
        return error.Message();
    }
    return "no error";
}

TEST(PropertyEditors, RegistryLookupAndTheOneCallADesignerMakes)
{
    RegisterClasses({&TProbeComponent::ClassInfo(), &TProbeChild::ClassInfo()});
    TProbeChild component(nullptr);

    struct TStep
    {
        const char* What;
        std::function<void()> Register;
        std::string Property;
        std::string Want; // the result, or the error
        TStrings Log;
    };
    // Order matters, because each registration stays for the later steps. The lookup starts at the
    // declared TProbeMiddle and goes up: editor 1 at TProbeBase is found, editor 3 at
    // TProbeDerived lies below and is passed over, editor 0 at TProbeMiddle is nearer than 1, and
    // a second registration for TProbeMiddle then replaces it with 3.
    const TStep steps[] = {
        {"no editor yet", nullptr, "Items",
         "TProbeChild.Items has no property editor for TProbeMiddle", {}},
        {"the nearest registered ancestor's",
         [] { RegisterClassPropertyEditor(TProbeBase::ClassInfo(), &MakeClassPropertyEditor<TProbeEditor<1>>); },
         "Items", "1", {"made 1", "edit derived", "freed 1"}},
        {"the declared class, not the object's",
         [] { RegisterClassPropertyEditor(TProbeDerived::ClassInfo(), &MakeClassPropertyEditor<TProbeEditor<3>>); },
         "Items", "1", {"made 1", "edit derived", "freed 1"}},
        {"the declared class's own",
         [] { RegisterClassPropertyEditor(TProbeMiddle::ClassInfo(), &MakeClassPropertyEditor<TProbeEditor<0>>); },
         "Items", "0", {"made 0", "edit derived", "freed 0"}},
        {"a later registration replaces",
         [] { RegisterClassPropertyEditor(TProbeMiddle::ClassInfo(), &MakeClassPropertyEditor<TProbeEditor<3>>); },
         "Items", "3", {"made 3", "edit derived", "freed 3"}},
        {"an unknown property", nullptr, "Nope", "TProbeChild.Nope is no published object property", {}},
        {"a property that is no object", nullptr, "Tag",
         "TProbeChild.Tag is no published object property", {}},
        {"a property holding no object", nullptr, "Missing", "TProbeChild.Missing holds no object", {}},
    };
    for (const TStep& step : steps)
    {
        if (step.Register)
            step.Register();
        // After Register and before the edit, so the log holds the lines of the one call below.
        EditorLog.clear();
        std::string got;
        try
        {
            got = std::to_string(EditComponentProperty(&component, step.Property));
        }
        catch (const Exception& error)
        {
            got = error.Message();
        }
        EXPECT_EQ(got, step.Want) << step.What;
        EXPECT_EQ(EditorLog, step.Log) << step.What;
    }
    // Editors registered for descendants do not count for TCollection: the search goes up from the
    // class asked for, not down.
    EXPECT_NE(FindClassPropertyEditor(TProbeDerived::ClassInfo()), nullptr);
    EXPECT_EQ(FindClassPropertyEditor(TCollection::ClassInfo()), nullptr);
    EXPECT_EQ(ErrorOf([] { EditComponentProperty(nullptr, "Items"); }),
              "The class of nothing is not registered");
}

// The dialog

constexpr TColor Background = 0x3050A0;

TCustomHeaderSectionsPropEditDialog* DialogOf(TForm* form)
{
    auto* dialog = dynamic_cast<TCustomHeaderSectionsPropEditDialog*>(form);
    EXPECT_NE(dialog, nullptr) << "the modal form is the sections editor";
    return dialog;
}

struct TEditorFixture : THeaderFixture
{
    TEditorFixture() : THeaderFixture({100, 50, 80})
    {
        CustomHeaderControlInitialization();
        Header->SetColor(Background);
        Settle();
    }

    // Runs the editor on the header's sections, with action inside its modal loop; close
    // ends it ("Enter", "Esc", or "frame").
    int Edit(std::function<void(TCustomHeaderSectionsPropEditDialog&)> action, std::string close)
    {
        bool ran = false;
        // Must be set up before EditComponentProperty, which returns only after the dialog has
        // closed. ran is captured by reference and is still alive, as the callback runs inside
        // that call; action and close are copied.
        WhenModalFormShows(
            [&, action, close](TForm* form)
            {
                ran = true;
                if (auto* dialog = DialogOf(form))
                {
                    // An exception from action is turned into a failure here, so the closing step
                    // below is still reached; otherwise it would leave the callback with the
                    // dialog open. A failed ASSERT in action likewise returns from action alone.
                    try
                    {
                        action(*dialog);
                    }
                    catch (const std::exception& error)
                    {
                        ADD_FAILURE() << error.what();
                    }
                }
                if (close == "frame")
                    form->Close();
                else
                    SendKey(form, close);
            });
        const int result = EditComponentProperty(Header, "Sections");
        EXPECT_TRUE(ran);
        Settle();
        return result;
    }

    TStrings Entries(TCustomHeaderSectionsPropEditDialog& d)
    {
        TStrings entries;
        for (int i = 0; i < d.SectionList->Items().Count(); ++i)
            entries.push_back(d.SectionList->Items().Strings(i));
        return entries;
    }

    // One line for all sections: text, width, minimum, maximum, style and alignment numbers, then
    // "c" if clicks and "s" if sizing are allowed. "C:80/0/10000/0/0cs " is C, 80 wide, with
    // limits 0 and 10000, style 0, alignment 0 and both allowed. Two states compare with one
    // string, also after sections were added or deleted.
    std::string Describe()
    {
        std::string out;
        for (int i = 0; i < Header->GetSections()->Count(); ++i)
        {
            THeaderSection* s = Section(i);
            out += s->GetText() + ":" + std::to_string(s->GetWidth()) + "/" +
                   std::to_string(s->GetMinWidth()) + "/" + std::to_string(s->GetMaxWidth()) +
                   "/" + std::to_string(static_cast<int>(s->GetStyle())) + "/" +
                   std::to_string(static_cast<int>(s->GetAlignment())) +
                   (s->GetAllowClick() ? "c" : "") + (s->GetAllowSize() ? "s" : "") + " ";
        }
        return out;
    }

    // The header's right frame column of the section that ends at x.
    bool EdgeAt(int x) { return Pixel(x, 2) == 0x808080 && Pixel(x + 1, 2) == 0xFFFFFF; }
};

TEST(HeaderSectionsEditor, LayoutOfTheDialog)
{
    TEditorFixture f;
    TTestHelp help;
    f.Section(1)->SetText("");
    const int result = f.Edit(
        [&](TCustomHeaderSectionsPropEditDialog& d)
        {
            EXPECT_EQ(d.GetCaption(), "Header sections");
            EXPECT_EQ(d.GetWidth(), 435);
            EXPECT_EQ(d.GetHeight(), 350);
            EXPECT_EQ(d.GetOwner(), nullptr);
            const TStrings want = {
                "TGroupBox|Sections|10,50,180,260|",
                "TListBox|0 - A|1 - (Untitled)|2 - C|20,100,160,190|",
                "TButton|New|20,60,70,30|Create a new section",
                "TButton|Delete|100,60,70,30|Delete section",
                "TGroupBox|Section properties|200,50,220,260|",
                "TLabel|Text|210,260,50,20|",
                "TEdit|A|280,265,130,20|",
                "TLabel|Width|210,230,100,20|",
                "TEdit numbers|100|280,235,130,20|",
                "TLabel|Min/max|210,200,60,20|",
                "TEdit numbers|0|280,205,60,20|",
                "TEdit numbers|10000|350,205,60,20|",
                "TLabel|Style|210,170,100,20|",
                "TComboBox list|Text|OwnerDraw|280,175,130,20|",
                "TLabel|Alignment|210,140,100,20|",
                "TComboBox list|Left justify|Right justify|Center|280,145,130,20|",
                "TCheckBox|Allow click|210,115,180,20|",
                "TCheckBox|Allow size|210,95,180,20|",
                "TButton|Update|210,60,170,30|Update the section",
                "TBitBtn OK|OK|10,10,90,30|",
                "TBitBtn Cancel|Cancel|110,10,90,30|",
                "TBitBtn Help|Help|210,10,90,30|",
            };
            // The position in this table is the component's index. Other tests reach New at 2,
            // Delete at 3 and Update at 18 by index, with a static_cast that checks nothing at run
            // time, so a control inserted earlier in the dialog means changing those numbers
            // together with the table.
            EXPECT_EQ(Layout(d), want);
            auto* ok = static_cast<TBitBtn*>(d.Components(19));
            auto* cancel = static_cast<TBitBtn*>(d.Components(20));
            auto* help = static_cast<TBitBtn*>(d.Components(21));
            EXPECT_TRUE(ok->GetDefault());
            EXPECT_TRUE(cancel->GetCancel());
            EXPECT_EQ(help->GetModalResult(), mrNone);
            EXPECT_EQ(d.SectionList->GetItemIndex(), 0);
            EXPECT_EQ(d.SelectedSection, f.Section(0));
            EXPECT_EQ(d.SelectedIndex, 0);
            EXPECT_EQ(d.StyleCombo->GetText(), "Text");
            EXPECT_EQ(d.AlignmentCombo->GetText(), "Left justify");
            EXPECT_TRUE(d.AllowClickCheckBox->GetChecked());
            EXPECT_TRUE(d.AllowSizeCheckBox->GetChecked());
            help->Click();
            EXPECT_EQ(ActiveModalForm(), &d) << "Help leaves the dialog open";
        },
        "Enter");
    EXPECT_EQ(result, cpeOK);
}

TEST(HeaderSectionsEditor, FieldsOfTheFocusedSection)
{
    TEditorFixture f;
    f.Section(2)->SetStyle(THeaderSectionStyle::OwnerDraw);
    f.Section(2)->SetAlignment(TAlignment::Center);
    f.Section(2)->SetMinWidth(20);
    f.Section(2)->SetMaxWidth(90);
    f.Section(2)->SetAllowClick(false);
    f.Section(1)->SetAlignment(TAlignment::RightJustify);
    f.Edit(
        [&](TCustomHeaderSectionsPropEditDialog& d)
        {
            d.SectionList->SetItemIndex(2);
            EXPECT_EQ(d.TextEdit->GetText(), "C");
            EXPECT_EQ(d.WidthEdit->GetText(), "80");
            EXPECT_EQ(d.MinWidthEdit->GetText(), "20");
            EXPECT_EQ(d.MaxWidthEdit->GetText(), "90");
            EXPECT_EQ(d.StyleCombo->GetText(), "OwnerDraw");
            EXPECT_EQ(d.AlignmentCombo->GetText(), "Center");
            EXPECT_FALSE(d.AllowClickCheckBox->GetChecked());
            // C and B differ in style, alignment and clicks, so a field left over from C would
            // show here.
            d.SectionList->SetItemIndex(1);
            EXPECT_EQ(d.AlignmentCombo->GetText(), "Right justify");
            EXPECT_EQ(d.StyleCombo->GetText(), "Text");
            EXPECT_TRUE(d.AllowClickCheckBox->GetChecked());
        },
        "Esc");
}

TEST(HeaderSectionsEditor, TypedWidthsShowAtOnceClamped)
{
    TEditorFixture f;
    // With this minimum the typed prefixes below end differently: "1" is raised to 10, "15" and
    // "150" are taken as they are.
    f.Section(0)->SetMinWidth(10);
    f.Edit(
        [&](TCustomHeaderSectionsPropEditDialog& d)
        {
            Clear(d.WidthEdit);
            EXPECT_EQ(f.Section(0)->GetWidth(), 100) << "an empty field is ignored";
            TStrings seen;
            for (char c : std::string("150"))
            {
                SendKey(d.WidthEdit, std::string(1, c));
                f.Settle();
                const int w = f.Section(0)->GetWidth();
                // A starts at column 0, so with width w its last column is w - 1. EdgeAt looks for
                // the frame there, which shows that the header was repainted and not just the
                // section changed.
                seen.push_back(std::to_string(w) + (f.EdgeAt(w - 1) ? " shown" : " not shown"));
            }
            EXPECT_EQ(seen, (TStrings{"10 shown", "15 shown", "150 shown"}));

            // A sign is a number, clamped; a full stop is not, and is ignored.
            Clear(d.WidthEdit);
            Type(d.WidthEdit, "-5");
            EXPECT_EQ(f.Section(0)->GetWidth(), 10);
            Clear(d.WidthEdit);
            // The prefixes give "2", raised to 10, then "20"; "20." and "20.5" are ignored, so 20
            // stays. If the field dropped the full stop, the text would be "205" and the width
            // with it.
            Type(d.WidthEdit, "20.5");
            EXPECT_EQ(f.Section(0)->GetWidth(), 20);
            Clear(d.WidthEdit);
            Type(d.WidthEdit, "+-3");
            EXPECT_EQ(f.Section(0)->GetWidth(), 20) << "\"\", \"+\", \"+-\" and \"+-3\" are no numbers";
            Clear(d.WidthEdit);
            // Five digits, 99999, are already over the maximum of 10000, so the width stands there
            // before the number grows too long; the text that is too long to count then changes
            // nothing.
            Type(d.WidthEdit, "99999999999");
            EXPECT_EQ(f.Section(0)->GetWidth(), 10000) << "up to 10 digits it was a number";
            Type(d.WidthEdit, "x");
            EXPECT_EQ(d.WidthEdit->GetText(), "99999999999") << "letters are dropped";

            // Limits typed live.
            Clear(d.MaxWidthEdit);
            // "6" puts the maximum at the minimum, 10, and that pulls the width from 10000 down to
            // 10. "60" then raises the maximum, but a width once cut does not grow back.
            Type(d.MaxWidthEdit, "60"); // "6" is below the minimum 10
            EXPECT_EQ(f.Section(0)->GetMaxWidth(), 60);
            EXPECT_EQ(f.Section(0)->GetWidth(), 10);
            Clear(d.MinWidthEdit);
            // "7" is taken, "70" is over the maximum and is cut to 60; the raised minimum lifts
            // the width from 10 to 60.
            Type(d.MinWidthEdit, "70");
            EXPECT_EQ(f.Section(0)->GetMinWidth(), 60);
            EXPECT_EQ(f.Section(0)->GetWidth(), 60);

            // An emptied width field gives 100 on Update, clamped to the limits.
            Clear(d.WidthEdit);
            Clear(d.MaxWidthEdit);
            Type(d.MaxWidthEdit, "500");
            Clear(d.MinWidthEdit);
            // Clearing the minimum field has no effect yet, and the width still stands at 60.
            // Update then reads the empty field as a minimum of 0, as the checks below show.
            EXPECT_EQ(f.Section(0)->GetWidth(), 60);
            static_cast<TButton*>(d.Components(18))->Click();
            EXPECT_EQ(f.Section(0)->GetWidth(), 100);
            EXPECT_EQ(f.Section(0)->GetMinWidth(), 0);
            EXPECT_EQ(f.Section(0)->GetMaxWidth(), 500);
        },
        "Enter");
    EXPECT_EQ(f.Section(0)->GetWidth(), 100);
    f.Settle();
    EXPECT_TRUE(f.EdgeAt(99));
}

TEST(HeaderSectionsEditor, DeleteKeepsTheNumbersUntilAnEntryIsRewritten)
{
    TEditorFixture f;
    const int result = f.Edit(
        [&](TCustomHeaderSectionsPropEditDialog& d)
        {
            d.SectionList->SetItemIndex(1);
            static_cast<TButton*>(d.Components(3))->Click(); // Delete
            // B's section is gone, yet C's entry keeps its 2 although C is now section 1. The row
            // in the list, not the number in its text, matches the section's index.
            EXPECT_EQ(f.Entries(d), (TStrings{"0 - A", "2 - C"}));
            EXPECT_EQ(d.SectionList->GetItemIndex(), 0);
            EXPECT_EQ(d.SelectedSection, f.Section(0));
            EXPECT_EQ(d.TextEdit->GetText(), "A");
            ASSERT_EQ(f.Header->GetSections()->Count(), 2);
            EXPECT_EQ(f.Section(1)->GetText(), "C");
            // Choosing another row applies and rewrites the row being left. Here that is A, whose
            // number was right, so C keeps its 2; going back to A leaves C's row, which then
            // becomes "1 - C".
            d.SectionList->SetItemIndex(1);
            EXPECT_EQ(f.Entries(d), (TStrings{"0 - A", "2 - C"}));
            d.SectionList->SetItemIndex(0);
            EXPECT_EQ(f.Entries(d), (TStrings{"0 - A", "1 - C"}));

            static_cast<TButton*>(d.Components(2))->Click(); // New
            EXPECT_EQ(f.Entries(d), (TStrings{"0 - A", "1 - C", "2 - (Untitled)"}));
            EXPECT_EQ(d.SelectedIndex, 2);
            EXPECT_EQ(d.WidthEdit->GetText(), "100");
            // The text reaches the section while typing; the list entry is checked only after its
            // row has been left.
            Type(d.TextEdit, "nu");
            EXPECT_EQ(f.Section(2)->GetText(), "nu");
            d.SectionList->SetItemIndex(0);
            EXPECT_EQ(f.Entries(d), (TStrings{"0 - A", "1 - C", "2 - nu"}));
            // Deleting the first entry shows the new first one's fields.
            static_cast<TButton*>(d.Components(3))->Click();
            // The sections now have the indexes 0 and 1, while the entries still say 1 and 2, as
            // no row has been left since the delete.
            EXPECT_EQ(f.Entries(d), (TStrings{"1 - C", "2 - nu"}));
            EXPECT_EQ(d.TextEdit->GetText(), "C");
            EXPECT_EQ(d.SelectedSection, f.Section(0));
        },
        "Enter");
    EXPECT_EQ(result, cpeOK);
    EXPECT_EQ(f.Describe(), "C:80/0/10000/0/0cs nu:100/0/10000/0/0cs ");
}

TEST(HeaderSectionsEditor, AnEmptyCollectionChangesNothingUntilNew)
{
    TEditorFixture f;
    f.Header->GetSections()->Clear();
    f.Edit(
        [&](TCustomHeaderSectionsPropEditDialog& d)
        {
            EXPECT_TRUE(f.Entries(d).empty());
            EXPECT_EQ(d.SelectedSection, nullptr);
            EXPECT_EQ(d.TextEdit->GetText(), "");
            EXPECT_EQ(d.WidthEdit->GetText(), "");
            // With no section selected the typed values have nowhere to go, and Update and Delete
            // must cope with that: the count stays 0.
            Type(d.TextEdit, "X");
            Type(d.WidthEdit, "40");
            static_cast<TButton*>(d.Components(18))->Click(); // Update
            static_cast<TButton*>(d.Components(3))->Click();  // Delete
            EXPECT_EQ(f.Header->GetSections()->Count(), 0);
            static_cast<TButton*>(d.Components(2))->Click(); // New
            EXPECT_EQ(f.Entries(d), TStrings{"0 - (Untitled)"});
            EXPECT_EQ(f.Header->GetSections()->Count(), 1);
            // New loads the fields from the new section, so the "X" typed before is gone and does
            // not become its text.
            EXPECT_EQ(d.TextEdit->GetText(), "");
        },
        "Enter");
    EXPECT_EQ(f.Describe(), ":100/0/10000/0/0cs ");
}

TEST(HeaderSectionsEditor, CancelRestoresEverythingTheHeaderShowed)
{
    TEditorFixture f;
    // Values other than the defaults, so a cancel that rebuilt the sections with default settings
    // would show in Describe.
    f.Section(1)->SetMinWidth(5);
    f.Section(1)->SetAllowSize(false);
    f.Settle();
    const std::string before = f.Describe();
    std::vector<TColor> pixels;
    for (int x = 0; x < 300; ++x)
        pixels.push_back(f.Pixel(x, 15));

    // Both ways out run on the same header; the second starts from what the first restored, so the
    // two must each bring back the full state.
    for (const char* close : {"Esc", "frame"})
    {
        const int result = f.Edit(
            [&](TCustomHeaderSectionsPropEditDialog& d)
            {
                Clear(d.TextEdit);
                Type(d.TextEdit, "Changed");
                Clear(d.WidthEdit);
                Type(d.WidthEdit, "33");
                d.AllowClickCheckBox->SetChecked(false);
                // New moves the selection from A to the new section, and this applies A's cleared
                // check box. The new section is appended, so row 1 is still B for the delete
                // below.
                static_cast<TButton*>(d.Components(2))->Click(); // New
                d.SectionList->SetItemIndex(1);
                static_cast<TButton*>(d.Components(3))->Click(); // Delete B
                f.Settle();
                EXPECT_NE(f.Describe(), before);
                EXPECT_EQ(f.Section(0)->GetWidth(), 33) << "live on the header";
                EXPECT_FALSE(f.Section(0)->GetAllowClick()) << "applied on leaving the entry";
            },
            close);
        EXPECT_EQ(result, cpeCancel) << close;
        EXPECT_EQ(f.Describe(), before) << close;
        std::vector<TColor> after;
        for (int x = 0; x < 300; ++x)
            after.push_back(f.Pixel(x, 15));
        EXPECT_EQ(after, pixels) << close;
        EXPECT_EQ(f.Header->GetPressedSection(), nullptr);
    }
}

TEST(HeaderSectionsEditor, OkKeepsATextTypedWithoutLeavingTheField)
{
    TEditorFixture f;
    const int result = f.Edit(
        [&](TCustomHeaderSectionsPropEditDialog& d)
        {
            d.SectionList->SetItemIndex(1);
            Clear(d.TextEdit);
            // The row is not left and Update is not clicked; Enter goes to the dialog, where OK is
            // the default button.
            Type(d.TextEdit, "typed");
        },
        "Enter");
    EXPECT_EQ(result, cpeOK);
    EXPECT_EQ(f.Section(1)->GetText(), "typed");
}

TEST(HeaderSectionsEditor, CheckBoxesAreTakenOnlyWhenTheFieldsAreApplied)
{
    TEditorFixture f;
    f.Edit(
        [&](TCustomHeaderSectionsPropEditDialog& d)
        {
            // Text and widths act while typing, check boxes do not: they wait until the row is
            // left or the dialog is confirmed.
            d.AllowClickCheckBox->SetChecked(false);
            d.AllowSizeCheckBox->SetChecked(false);
            EXPECT_TRUE(f.Section(0)->GetAllowClick()) << "not while toggling";
        },
        "Enter");
    EXPECT_FALSE(f.Section(0)->GetAllowClick());
    EXPECT_FALSE(f.Section(0)->GetAllowSize());

    // Opens on the same header, with both boxes off from the first run. Leaving A sets its click
    // flag, and Esc has to take back even such an applied value.
    f.Edit(
        [&](TCustomHeaderSectionsPropEditDialog& d)
        {
            d.AllowClickCheckBox->SetChecked(true);
            d.SectionList->SetItemIndex(1); // applies A
            EXPECT_TRUE(f.Section(0)->GetAllowClick());
        },
        "Esc");
    EXPECT_FALSE(f.Section(0)->GetAllowClick()) << "cancelled";
}

TEST(HeaderSectionsEditor, SectionsWithoutAHeaderAreRefused)
{
    TEditorFixture f;
    TCustomHeaderSections loose(nullptr);
    loose.Add();
    // Called directly, since EditComponentProperty raises an error for a property without an
    // object before an editor is made.
    TCustomHeaderSectionsPropertyEditor editor;
    EXPECT_EQ(editor.Execute(&loose), cpeRefused);
    EXPECT_EQ(editor.Execute(nullptr), cpeRefused);
    EXPECT_EQ(editor.Execute(f.Header), cpeRefused) << "a value of another class";
    // A refusal comes before a dialog is shown; a modal form here would have waited for input with
    // no callback to close it.
    EXPECT_EQ(ActiveModalForm(), nullptr);
    EXPECT_EQ(loose.Count(), 1);
}

TEST(HeaderSectionsEditor, OpenedDuringADragAndCancelledLeavesNoReference)
{
    TEditorFixture f;
    int result = -1;
    const TColor before = f.Pixel(100, 15);
    f.Header->OnSectionTrack = [&](TObject*, THeaderSection* s, int w, TSectionTrackState st)
    {
        f.Events.push_back("track " + s->GetText() + " " + std::to_string(w) + " " +
                           std::to_string(static_cast<int>(st)));
        // The editor opens for the first event only; a later track event would otherwise open
        // another one.
        if (st != TSectionTrackState::Begin)
            return;
        WhenModalFormShows([](TForm* form) { SendKey(form, "Esc"); });
        result = EditComponentProperty(f.Header, "Sections");
    };
    // The dialog opens and closes inside this call, in the middle of the header's press handling.
    // When it returns, result is set and the drag must already be over, although the button has
    // not been released.
    MousePress(f.Header, 100, 15);
    EXPECT_EQ(result, cpeCancel);
    EXPECT_EQ(f.Header->GetTrackState(), TSectionTrackState::End);
    EXPECT_EQ(f.Header->GetSizingSection(), nullptr);
    EXPECT_EQ(f.Header->GetCursor(), crDefault);
    EXPECT_FALSE(f.Header->GetMouseCapture());
    // No event with state 1 or 2 and no resize may follow, so the log keeps just the line from the
    // press.
    MouseMove(f.Header, 130, 15);
    MouseRelease(f.Header, 130, 15);
    f.Settle();
    EXPECT_EQ(f.Events, TStrings{"track A 100 0"});
    EXPECT_EQ(f.Pixel(100, 15), before) << "the line erased";
    EXPECT_EQ(f.Describe(), "A:100/0/10000/0/0cs B:50/0/10000/0/0cs C:80/0/10000/0/0cs ");
}
} // namespace
