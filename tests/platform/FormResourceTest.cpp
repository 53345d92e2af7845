/*
 * Loads forms from a textual object tree and checks the result: components with owner and parent,
 * property values, bound events, filled fields and raw data blocks, or a precise error. Class
 * descriptions are registered first, because the reader makes components from the class names in
 * the text. A form's constructor publishes its methods and fields by name, and the reader matches
 * event lines and component names against them. Writing a loaded form gives text that a second
 * form reads, so the two directions check each other.
 */
#include "ClassRegistry.h"
#include "FormResources.h"
#include "TForm.h"
#include "TScreen.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
// A control with a data block of its own, as composite controls keep their sections.
class TBlockControl : public TControl
{
public:
    using TControl::TControl;
    // The function-local static is built on the first call and keeps one address for the rest of
    // the run, which registration needs because it takes a pointer. Passing the parent's
    // description ties the class to what TControl already describes.
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TBlockControl>("TBlockControl", &TControl::ClassInfo());
        return info;
    }
    std::string Sections;
    // Takes its own block and hands other names to the base class, so inherited blocks still
    // arrive. The length matters because a block may contain zeros: 00010203FF starts with one,
    // and copying up to it would give an empty string.
    void ReadSCUResource(const std::string& name, const void* data, size_t length) override
    {
        if (name == "rnSections")
            Sections.assign(static_cast<const char*>(data), length);
        else
            TControl::ReadSCUResource(name, data, length);
    }
    // The base class writes first, and a false from it ends the writing here. An empty Sections
    // writes no block, so a control without data reads back with Sections still empty.
    bool WriteSCUResource(TResourceWriter& writer) override
    {
        if (!TControl::WriteSCUResource(writer))
            return false;
        if (!Sections.empty())
            writer.WriteBlock("rnSections", Sections.data(), Sections.size());
        return true;
    }
};

class TSampleForm : public TForm
{
public:
    // A resource can refer to these names, so they must be published before the form is read.
    // WrongShape is published too: a resource naming it then gets past the name lookup and fails
    // on the extra bool& parameter, which OnCreate does not pass.
    explicit TSampleForm(TComponent* owner) : TForm(owner)
    {
        PublishMethod("SampleFormOnCreate", &TSampleForm::SampleFormOnCreate);
        PublishMethod("OkOnClick", &TSampleForm::OkOnClick);
        PublishMethod("WrongShape", &TSampleForm::WrongShape);
        PublishField("Panel", Panel);
        PublishField("Ok", Ok);
        PublishField("Blocks", Blocks);
    }
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TSampleForm>("TSampleForm", &TForm::ClassInfo());
        return info;
    }

    void SampleFormOnCreate(TObject*) { ++Created; }
    void OkOnClick(TObject* sender) { LastClicked = sender; }
    void WrongShape(TObject*, bool&) {}

    TControl* Panel = nullptr;
    TControl* Ok = nullptr;
    TBlockControl* Blocks = nullptr;
    int Created = 0;
    TObject* LastClicked = nullptr;
};

void RegisterSampleClasses()
{
    // Several tests in one process call this, so they depend on registering the same classes again
    // being accepted.
    RegisterClasses({&TControl::ClassInfo(), &TBlockControl::ClassInfo(),
                     &TSampleForm::ClassInfo()});
}

// In the caption, a doubled quote inside quotes stands for one quote, and #13#10 between the
// quoted parts adds a carriage return and a line feed. The block's ten hexadecimal digits make
// five bytes.
const char* const SampleResource = R"(object SampleForm: TSampleForm
  Caption = 'Sample ''quoted'''#13#10'second line'
  ClientWidth = 300
  ClientHeight = 200
  BorderStyle = bsDialog
  HelpContext = 5
  Color = $8000001A
  OnCreate = SampleFormOnCreate
  object Panel: TControl
    Left = 10
    Bottom = 20
    Width = 200
    Height = 100
    Font = '8.Helv'
    object Ok: TControl
      Left = 5
      Bottom = 6
      Width = 50
      Height = 20
      Hint = 'Press me'
      OnClick = OkOnClick
    end
  end
  object Blocks: TBlockControl
    Width = 10
    Height = 10
    data 'rnSections' = {00010203FF}
  end
end
)";
} // namespace

TEST(FormResources, ReadsComponentsPropertiesEventsFieldsAndBlocks)
{
    RegisterSampleClasses();
    TSampleForm form(nullptr);
    ReadFormResourceText(form, SampleResource, "SampleForm");

    EXPECT_EQ(form.GetName(), "SampleForm");
    EXPECT_EQ(form.GetCaption(), "Sample 'quoted'\r\nsecond line");
    EXPECT_EQ(form.GetClientWidth(), 300);
    EXPECT_EQ(form.GetClientHeight(), 200);
    EXPECT_EQ(form.GetBorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(form.GetHelpContext(), 5);
    ASSERT_NE(form.Panel, nullptr);
    ASSERT_NE(form.Ok, nullptr);
    ASSERT_NE(form.Blocks, nullptr);
    // Nesting in the text decides the parent, while the owner of a nested control is still the
    // form.
    EXPECT_EQ(form.Ok->GetParent(), form.Panel);
    EXPECT_EQ(form.Panel->GetParent(), &form);
    EXPECT_EQ(form.Ok->GetOwner(), &form);
    EXPECT_EQ(form.Ok->GetLeft(), 5);
    EXPECT_EQ(form.Ok->GetBottom(), 6);
    // The face the screen answers for "Helv": itself or its stand-in.
    EXPECT_EQ(form.Panel->GetFont()->GetFaceName(),
              Screen->GetFontFromPointSize("Helv", 8)->GetFaceName());
    EXPECT_EQ(form.Panel->GetFont()->GetPointSize(), 8);
    // The length 5 is needed because the literal starts with a zero byte; without it the expected
    // string would be empty.
    EXPECT_EQ(form.Blocks->Sections, std::string("\x00\x01\x02\x03\xFF", 5));
    // Resource order: depth first, a parent before its children.
    ASSERT_EQ(form.ComponentCount(), 3);
    EXPECT_EQ(form.Components(0), form.Panel);
    EXPECT_EQ(form.Components(1), form.Ok);
    EXPECT_EQ(form.Components(2), form.Blocks);

    form.Ok->Click();
    EXPECT_EQ(form.LastClicked, form.Ok);
}

TEST(FormResources, WrittenResourceReadsBackTheSame)
{
    RegisterSampleClasses();
    TSampleForm form(nullptr);
    ReadFormResourceText(form, SampleResource, "SampleForm");
    const std::string written = WriteFormResource(form);

    TSampleForm again(nullptr);
    ReadFormResourceText(again, written, "written");
    EXPECT_EQ(again.GetCaption(), form.GetCaption());
    EXPECT_EQ(again.GetClientHeight(), 200);
    ASSERT_NE(again.Ok, nullptr);
    EXPECT_EQ(again.Ok->GetParent(), again.Panel);
    EXPECT_EQ(again.Ok->GetHint(), "Press me");
    EXPECT_EQ(again.Blocks->Sections, form.Blocks->Sections);
    EXPECT_EQ(again.Ok->BoundHandlers().at("OnClick"), "OkOnClick");
    // Writing is stable: the second text equals the first.
    EXPECT_EQ(WriteFormResource(again), written);
}

// Name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. Expected is searched for within the message, so a case can pin down one word or the
// whole text.
struct TBadResourceCase
{
    const char* Name;
    const char* Text;
    const char* Expected;
};

class FormResourcesRejects : public ::testing::TestWithParam<TBadResourceCase>
{
};

TEST_P(FormResourcesRejects, WithAMessageThatSaysWhich)
{
    RegisterSampleClasses();
    TSampleForm form(nullptr);
    try
    {
        ReadFormResourceText(form, GetParam().Text, "Bad");
        // FAIL returns from the test body, so the checks after the catch run only when an
        // exception was thrown.
        FAIL() << "the resource loaded";
    }
    catch (const Exception& error)
    {
        EXPECT_NE(error.Message().find(GetParam().Expected), std::string::npos)
            << error.Message();
    }
    // A failed load must clear the loading state on the form and on components made before the
    // error. In FailureAfterAComponentWasRead, Panel is already complete when B's unknown property
    // stops the reader.
    EXPECT_FALSE(form.Loading());
    for (int i = 0; i < form.ComponentCount(); ++i)
        EXPECT_FALSE(form.Components(i)->Loading()) << form.Components(i)->GetName();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormResourcesRejects,
    ::testing::Values(
        TBadResourceCase{"UnknownHandler",
                         "object SampleForm: TSampleForm\n OnCreate = NoSuchHandler\nend\n",
                         "unknown handler NoSuchHandler"},
        TBadResourceCase{"UnknownClass",
                         "object SampleForm: TSampleForm\n object X: TNoSuchClass\n end\nend\n",
                         "unknown class TNoSuchClass"},
        TBadResourceCase{"UnknownProperty",
                         "object SampleForm: TSampleForm\n Colour = 5\nend\n",
                         "unknown property Colour"},
        TBadResourceCase{"HandlerOfWrongShape",
                         "object SampleForm: TSampleForm\n OnCreate = WrongShape\nend\n",
                         "WrongShape"},
        TBadResourceCase{"WrongValueKind",
                         "object SampleForm: TSampleForm\n ClientWidth = 'wide'\nend\n",
                         "ClientWidth"},
        TBadResourceCase{"UnknownBlock",
                         "object SampleForm: TSampleForm\n data 'rnNothing' = {00}\nend\n",
                         "rnNothing"},
        TBadResourceCase{"MissingEnd", "object SampleForm: TSampleForm\n Caption = 'x'\n",
                         "'end' is missing"},
        TBadResourceCase{"UnterminatedText",
                         "object SampleForm: TSampleForm\n Caption = 'x\nend\n",
                         "unterminated text"},
        TBadResourceCase{"OddBinary",
                         "object SampleForm: TSampleForm\n object B: TBlockControl\n"
                         "  data 'rnSections' = {012}\n end\nend\n",
                         "odd number"},
        TBadResourceCase{"FailureAfterAComponentWasRead",
                         "object SampleForm: TSampleForm\n object Panel: TControl\n end\n"
                         " object B: TBlockControl\n  Colour = 5\n end\nend\n",
                         "unknown property Colour"},
        TBadResourceCase{"OtherFormsResource", "object Other: TForm\nend\n", "class TForm"},
        TBadResourceCase{"NumberBeyondSixtyFourBitsInHexadecimal",
                         "object SampleForm: TSampleForm\n ClientWidth = $8000000000000000\nend\n",
                         "Bad, line 2: ClientWidth: number out of range"},
        TBadResourceCase{"NumberBeyondSixtyFourBits",
                         "object SampleForm: TSampleForm\n\n ClientWidth = -9223372036854775808\nend\n",
                         "Bad, line 3: ClientWidth: number out of range"},
        TBadResourceCase{"NumberBeyondTheProperty",
                         "object SampleForm: TSampleForm\n ClientWidth = 2147483648\nend\n",
                         "Bad, line 2: ClientWidth: number out of range"},
        TBadResourceCase{"ColourBeyondThirtyTwoBits",
                         "object SampleForm: TSampleForm\n Color = $100000000\nend\n",
                         "Bad, line 2: Color: number out of range"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FormResources, NumbersAtTheEdgesOfTheirPropertiesLoad)
{
    RegisterSampleClasses();
    TSampleForm form(nullptr);
    ReadFormResourceText(form,
                         "object SampleForm: TSampleForm\n HelpContext = 2147483647\n"
                         " Color = $FFFFFFFF\nend\n",
                         "Edges");
    EXPECT_EQ(form.GetHelpContext(), 2147483647);
    EXPECT_EQ(form.GetColor(), 0xFFFFFFFFu);
    // The second read into the same form replaces the values of the first. As a 32-bit pattern,
    // -2147483640 is 4294967296 - 2147483640 = 2147483656, which is 0x80000008.
    ReadFormResourceText(form,
                         "object SampleForm: TSampleForm\n HelpContext = -2147483648\n"
                         " Color = -2147483640\nend\n",
                         "Edges");
    EXPECT_EQ(form.GetHelpContext(), INT_MIN);
    EXPECT_EQ(form.GetColor(), 0x80000008u) << "the signed form of a system colour";
}

TEST(FormResources, NestingBeyondAFixedDepthIsALoadError)
{
    RegisterSampleClasses();
    // Deep enough to take the stack of a reader that goes down one call per level.
    std::string text = "object SampleForm: TSampleForm\n";
    constexpr int Levels = 50000;
    for (int i = 0; i < Levels; ++i)
        text += "object Level" + std::to_string(i) + ": TControl\n";
    // One more end than there are levels, because the form's own object needs closing too; depth
    // is then the one thing wrong with the text.
    for (int i = 0; i <= Levels; ++i)
        text += "end\n";
    TSampleForm form(nullptr);
    try
    {
        ReadFormResourceText(form, text, "Deep");
        FAIL() << "the resource loaded";
    }
    catch (const Exception& error)
    {
        EXPECT_EQ(error.Message(),
                  "Form resource Deep, line 65: the object Level63 is nested more than 64 "
                  "levels deep");
    }
}

TEST(FormResources, ADialogInsideAFormsResourceStaysATopLevelWindow)
{
    RegisterClasses({&TDialog::ClassInfo()});
    RegisterSampleClasses();
    TSampleForm form(nullptr);
    ReadFormResourceText(form,
                         "object SampleForm: TSampleForm\n"
                         "  object Panel: TControl\n"
                         "  end\n"
                         "  object Inner: TDialog\n"
                         "    Caption = 'Inner'\n"
                         "  end\n"
                         "end\n",
                         "SampleForm");
    // The dialog is looked up among the owned components, since it is not a child control. The
    // cast also gives null for a component of another class.
    auto* inner = dynamic_cast<TDialog*>(form.FindComponent("Inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetOwner(), &form);
    // Unlike the panel, the dialog gets no parent from its place in the text; a parent would make
    // it part of the form's surface.
    EXPECT_EQ(inner->GetParent(), nullptr);
    EXPECT_EQ(form.ControlCount(), 1) << "only the panel lies on the form";
    EXPECT_TRUE(inner->Widget()->isWindow());
    EXPECT_EQ(form.Panel->GetParent(), &form);

    // Written back, it stands directly under the form and reads back the same way.
    const std::string written = WriteFormResource(form);
    TSampleForm again(nullptr);
    ReadFormResourceText(again, written, "written");
    auto* innerAgain = dynamic_cast<TDialog*>(again.FindComponent("Inner"));
    ASSERT_NE(innerAgain, nullptr);
    EXPECT_EQ(innerAgain->GetParent(), nullptr);
    EXPECT_EQ(innerAgain->GetCaption(), "Inner");
}

TEST(FormResources, LoadAndCreateFiresOnCreateAfterTheResourceIsRead)
{
    RegisterSampleClasses();
    RegisterFormResource("SampleForm", SampleResource, std::string(SampleResource).size());
    TSampleForm form(nullptr);
    // With OnCreate cleared, the single call counted below can come only from the handler that the
    // resource binds.
    form.OnCreate = nullptr;
    form.LoadAndCreate("SampleForm");
    EXPECT_EQ(form.Created, 1);
    EXPECT_NE(form.Ok, nullptr);
}

namespace
{
// Controls that name themselves, as controls made in code do; one refers to another.
class TDial : public TControl
{
public:
    // Naming in the constructor means the component already has its name when the reader handles
    // an entry without one.
    explicit TDial(TComponent* owner) : TControl(owner) { SetName("Dial"); }
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TDial>("TDial", &TControl::ClassInfo())
                .ReferenceProperty("Needle", &TDial::GetNeedle, &TDial::SetNeedle);
        return info;
    }
    TControl* GetNeedle() const { return FNeedle; }
    void SetNeedle(TControl* value) { FNeedle = value; }

private:
    TControl* FNeedle = nullptr;
};

class TNeedle : public TControl
{
public:
    explicit TNeedle(TComponent* owner) : TControl(owner) { SetName("Needle"); }
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TNeedle>("TNeedle", &TControl::ClassInfo());
        return info;
    }
};

class TGaugeForm : public TForm
{
public:
    explicit TGaugeForm(TComponent* owner) : TForm(owner)
    {
        PublishField("Dial", Dial);
        PublishField("Needle", Needle);
    }
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TGaugeForm>("TGaugeForm", &TForm::ClassInfo());
        return info;
    }
    TDial* Dial = nullptr;
    TNeedle* Needle = nullptr;
};
} // namespace

TEST(FormResources, ANamelessEntryBindsToTheFieldOfTheNameItsClassGivesIt)
{
    RegisterClasses({&TControl::ClassInfo(), &TDial::ClassInfo(), &TNeedle::ClassInfo(),
                     &TGaugeForm::ClassInfo()});
    TGaugeForm form(nullptr);
    // With nothing before the colon, a component keeps the name its constructor set. Needle =
    // Needle is read while no such component exists yet, so the reader has to remember the name
    // and resolve it once the later objects are made.
    ReadFormResourceText(form, R"(object GaugeForm: TGaugeForm
  object : TDial
    Needle = Needle
  end
  object : TNeedle
    Width = 7
  end
  object : TControl
  end
end
)",
                         "GaugeForm");
    ASSERT_NE(form.Dial, nullptr);
    ASSERT_NE(form.Needle, nullptr);
    EXPECT_EQ(form.Dial->GetName(), "Dial");
    EXPECT_EQ(form.Needle->GetWidth(), 7);
    EXPECT_EQ(form.Dial->GetNeedle(), form.Needle) << "the reference resolves forward";
    // A nameless entry whose class gives it no name binds to nothing.
    ASSERT_EQ(form.ComponentCount(), 3);
    EXPECT_EQ(form.Components(2)->GetName(), "");
}
