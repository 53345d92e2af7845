// The header control: sections, layout, change notices, the "rnHeaders" block and painting.

#include "ClassRegistry.h"
#include "Exception.h"
#include "FormResources.h"
#include "HeaderSectionsBlock.h"
#include "HeaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// InkBox() tells text from bare surface by colour alone, so these two must stay different from
// each other and from the frame colours 0xFFFFFF and 0x808080.
constexpr TColor Background = 0x3050A0;
constexpr TColor Ink = 0x000000;

// Records the repaints the sections ask for.
class TRecordingHeader : public TCustomHeaderControl
{
public:
    using TCustomHeaderControl::TCustomHeaderControl;
    void Invalidate() override
    {
        // The entry is logged ahead of the base call. Had the base InvalidateSection() gone on to
        // Invalidate(), an additional "all" would follow the section entry and break the exact
        // lists the test compares.
        Repaints.push_back("all");
        TCustomHeaderControl::Invalidate();
    }
    void InvalidateSection(THeaderSection* section) override
    {
        Repaints.push_back("section " + std::to_string(section->GetIndex()));
        TCustomHeaderControl::InvalidateSection(section);
    }
    // Entries are in call order and pile up until cleared; the test empties the list before
    // running a case.
    std::vector<std::string> Repaints;
};

TEST(HeaderSection, DefaultsAndClampingAsTheSettersKeepThem)
{
    TCustomHeaderControl header(nullptr);
    THeaderSection* s = header.GetSections()->Add();
    EXPECT_EQ(s->GetWidth(), 100);
    EXPECT_EQ(s->GetMinWidth(), 0);
    EXPECT_EQ(s->GetMaxWidth(), 10000);
    EXPECT_EQ(s->GetAlignment(), TAlignment::LeftJustify);
    EXPECT_EQ(s->GetStyle(), THeaderSectionStyle::Text);
    EXPECT_TRUE(s->GetAllowClick());
    EXPECT_TRUE(s->GetAllowSize());
    EXPECT_FALSE(s->HasText());
    EXPECT_TRUE(Is<TCustomHeaderSection>(s));

    struct TCase
    {
        const char* What;
        // Both limits and the width are set up before the setter under test runs.
        int Min, Max, Width; // the section before
        enum { SetWidth, SetMin, SetMax } Setter;
        int Value;
        int WantMin, WantMax, WantWidth;
    };
    // A limit that would cross the other one stops at it and takes the width along. Minimum 60
    // against maximum 50 becomes 50, and the width rises from 20 to 50. Maximum 5 against minimum
    // 10 becomes 10, and the width falls from 20 to 10.
    const TCase cases[] = {
        {"width below the minimum", 10, 50, 20, TCase::SetWidth, 5, 10, 50, 10},
        {"width above the maximum", 10, 50, 20, TCase::SetWidth, 80, 10, 50, 50},
        {"minimum above the maximum", 10, 50, 20, TCase::SetMin, 60, 50, 50, 50},
        {"negative minimum", 10, 50, 20, TCase::SetMin, -5, 0, 50, 20},
        {"maximum above 10000", 10, 50, 20, TCase::SetMax, 20000, 10, 10000, 20},
        {"maximum below the minimum", 10, 50, 20, TCase::SetMax, 5, 10, 10, 10},
    };
    for (const TCase& c : cases)
    {
        // The section carries its state from case to case, so the limits are opened to 0..10000
        // first. The third case leaves 50..50; without this reset the next SetWidth(20) would be
        // clamped to 50. The limits are narrowed after the width is in place.
        s->SetMinWidth(0);
        s->SetMaxWidth(10000);
        s->SetWidth(c.Width);
        s->SetMaxWidth(c.Max);
        s->SetMinWidth(c.Min);
        switch (c.Setter)
        {
        case TCase::SetWidth:
            s->SetWidth(c.Value);
            break;
        case TCase::SetMin:
            s->SetMinWidth(c.Value);
            break;
        case TCase::SetMax:
            s->SetMaxWidth(c.Value);
            break;
        }
        EXPECT_EQ(s->GetMinWidth(), c.WantMin) << c.What;
        EXPECT_EQ(s->GetMaxWidth(), c.WantMax) << c.What;
        EXPECT_EQ(s->GetWidth(), c.WantWidth) << c.What;
    }

    // Spacing has a floor of 0, and the bevel width is held within 1..20: 0 is raised to 1, 21 is
    // lowered to 20.
    header.SetSpacing(-4);
    EXPECT_EQ(header.GetSpacing(), 0);
    header.SetBevelWidth(0);
    EXPECT_EQ(header.GetBevelWidth(), 1);
    header.SetBevelWidth(21);
    EXPECT_EQ(header.GetBevelWidth(), 20);
}

TEST(HeaderSection, TextsAreCutAt255BytesOnACharacterBoundary)
{
    TCustomHeaderControl header(nullptr);
    THeaderSection* s = header.GetSections()->Add();
    s->SetText("");
    EXPECT_TRUE(s->HasText()) << "an empty text is a text";
    // The limit counts bytes: 300 one-byte characters lose the last 45.
    s->SetText(std::string(300, 'x'));
    EXPECT_EQ(s->GetText(), std::string(255, 'x'));
    // 254 ASCII bytes and a two-byte character that does not fit.
    s->SetText(std::string(254, 'x') + "\xC3\xA9" + "y");
    EXPECT_EQ(s->GetText(), std::string(254, 'x'));
    // 253 bytes plus the two-byte character make exactly 255, so the character stays whole and the
    // "y" after it is dropped.
    s->SetText(std::string(253, 'x') + "\xC3\xA9" + "y");
    EXPECT_EQ(s->GetText(), std::string(253, 'x') + "\xC3\xA9");
}

TEST(HeaderSection, ChangesRepaintTheSectionOrTheWholeHeader)
{
    TRecordingHeader header(nullptr);
    THeaderSections* sections = header.GetSections();
    THeaderSection* a = sections->Add();
    THeaderSection* b = sections->Add();
    EXPECT_EQ(header.Repaints, (std::vector<std::string>{"all", "all"})) << "adding";

    struct TCase
    {
        const char* What;
        // The lambdas capture the header and its sections by reference, so a case works on
        // whatever state the cases before it left behind.
        std::function<void()> Change;
        // The complete list of repaints, in order; an empty list means the change must not
        // repaint.
        std::vector<std::string> Want;
    };
    // Order matters here. The "same" cases repeat the value set just before. The minimum of 80
    // lifts the width from 70, the maximum of 90 then leaves 80 alone, and the update block's 85
    // lies inside 80..90. Removing comes last because b dangles afterwards.
    const TCase cases[] = {
        {"an empty text where there was none", [&] { b->SetText(""); }, {"section 1"}},
        {"the same empty text", [&] { b->SetText(""); }, {}},
        {"a new text", [&] { b->SetText("B"); }, {"section 1"}},
        {"the same text", [&] { b->SetText("B"); }, {}},
        {"a new alignment", [&] { b->SetAlignment(TAlignment::Center); }, {"section 1"}},
        {"the same alignment", [&] { b->SetAlignment(TAlignment::Center); }, {}},
        {"a new style", [&] { a->SetStyle(THeaderSectionStyle::OwnerDraw); }, {"section 0"}},
        {"the same style", [&] { a->SetStyle(THeaderSectionStyle::OwnerDraw); }, {}},
        {"a new width", [&] { a->SetWidth(70); }, {"all"}},
        {"the same width", [&] { a->SetWidth(70); }, {}},
        {"a minimum that moves the width", [&] { a->SetMinWidth(80); }, {"all"}},
        {"a maximum that keeps it", [&] { a->SetMaxWidth(90); }, {}},
        {"the permissions", [&] { a->SetAllowClick(false); a->SetAllowSize(false); }, {}},
        {"spacing, also unchanged", [&] { header.SetSpacing(0); }, {"all"}},
        {"bevel width", [&] { header.SetBevelWidth(2); }, {"all"}},
        {"inside an update block, then its end",
         [&]
         {
             // Outside a block these two changes would log "section 1" and "all". Between
             // BeginUpdate() and EndUpdate() they are held back and end as a single "all".
             sections->BeginUpdate();
             b->SetText("C");
             a->SetWidth(85);
             sections->EndUpdate();
         },
         {"all"}},
        {"removing", [&] { delete b; }, {"all"}},
    };
    for (const TCase& c : cases)
    {
        // Drops the entries of the earlier cases, and of the two Add() calls before the first one.
        header.Repaints.clear();
        c.Change();
        EXPECT_EQ(header.Repaints, c.Want) << c.What;
    }
}

TEST(HeaderSection, AssignCopiesLimitsFirstThenWidthAndText)
{
    TCustomHeaderControl header(nullptr);
    THeaderSection* source = header.GetSections()->Add();
    source->SetText("Name");
    // The new section is 100 wide, so this maximum first pulls it to 60; the next line then sets
    // 40, which the minimum of 30 leaves alone.
    source->SetMaxWidth(60);
    source->SetWidth(40);
    source->SetMinWidth(30);
    source->SetAlignment(TAlignment::RightJustify);
    source->SetStyle(THeaderSectionStyle::OwnerDraw);
    source->SetAllowClick(false);
    THeaderSection* target = header.GetSections()->Add();
    // 5000 is allowed under the default maximum of 10000 but lies far outside the source's 30..60,
    // so Assign() has to replace limits and width together to end at 40.
    target->SetWidth(5000);
    target->Assign(source);
    EXPECT_EQ(target->GetText(), "Name");
    EXPECT_EQ(target->GetWidth(), 40);
    EXPECT_EQ(target->GetMinWidth(), 30);
    EXPECT_EQ(target->GetMaxWidth(), 60);
    EXPECT_EQ(target->GetAlignment(), TAlignment::RightJustify);
    EXPECT_EQ(target->GetStyle(), THeaderSectionStyle::OwnerDraw);
    EXPECT_FALSE(target->GetAllowClick());
    EXPECT_TRUE(target->GetAllowSize());
    // Assigning null leaves the section as it was; it neither throws nor resets the text.
    target->Assign(nullptr);
    EXPECT_EQ(target->GetText(), "Name");

    // Sections write copies a collection; the caller keeps its own.
    TCustomHeaderControl other(nullptr);
    // The copy holds new section objects with the same settings, which is why item 0 differs from
    // source as a pointer but shares its maximum of 60.
    other.SetSections(header.GetSections());
    ASSERT_EQ(other.GetSections()->Count(), 2);
    EXPECT_NE(other.GetSections()->GetItem(0), source);
    EXPECT_EQ(other.GetSections()->GetItem(0)->GetMaxWidth(), 60);
    EXPECT_EQ(header.GetSections()->Count(), 2);
}

TEST(HeaderLayout, EdgesHitsZonesAndAreasWithAndWithoutTheExtraColumn)
{
    struct TCase
    {
        int Extra;
        int Spacing;
        int SecondLeft, SecondRight, ThirdLeft;
    };
    // A left edge is the previous left edge plus width, extra column and spacing; a right edge is
    // left plus width. With extra 1 and spacing 1 the second section starts at 0 + 100 + 1 + 1 =
    // 102, its right edge is 102 + 50 = 152, and the third starts at 152 + 1 + 1 = 154.
    for (const TCase& c : {TCase{0, 0, 100, 150, 150}, TCase{0, 3, 103, 153, 156},
                           TCase{1, 0, 101, 151, 152}, TCase{1, 1, 102, 152, 154}})
    {
        // The row is plain data: widths, the permission to resize per section, spacing and extra
        // column. The layout functions can therefore be tested without a control.
        THeaderRow row{{100, 50, 80}, {true, true, true}, c.Spacing, c.Extra};
        const std::string what = "extra " + std::to_string(c.Extra) + ", spacing " +
                                 std::to_string(c.Spacing);
        EXPECT_EQ(HeaderSectionLeft(row, 0), 0) << what;
        EXPECT_EQ(HeaderSectionLeft(row, 1), c.SecondLeft) << what;
        EXPECT_EQ(HeaderSectionRight(row, 1), c.SecondRight) << what;
        EXPECT_EQ(HeaderSectionLeft(row, 2), c.ThirdLeft) << what;
        // Hits: strictly inside, less the first two columns and the last.
        EXPECT_EQ(HeaderSectionAt(row, 30, c.SecondLeft + 1, 15), -1) << what;
        EXPECT_EQ(HeaderSectionAt(row, 30, c.SecondLeft + 2, 15), 1) << what;
        EXPECT_EQ(HeaderSectionAt(row, 30, c.SecondRight - 2, 15), 1) << what;
        EXPECT_EQ(HeaderSectionAt(row, 30, c.SecondRight - 1, 15), -1) << what;
        // Vertically the same margins hold: in a header 30 high, rows 2 to 28 hit and rows 1 and
        // 29 miss.
        EXPECT_EQ(HeaderSectionAt(row, 30, c.SecondLeft + 2, 1), -1) << what;
        EXPECT_EQ(HeaderSectionAt(row, 30, c.SecondLeft + 2, 2), 1) << what;
        EXPECT_EQ(HeaderSectionAt(row, 30, c.SecondLeft + 2, 28), 1) << what;
        EXPECT_EQ(HeaderSectionAt(row, 30, c.SecondLeft + 2, 29), -1) << what;
        // Zones: the three columns around the right edge; the first section wins.
        EXPECT_EQ(HeaderSizeZoneAt(row, 97), -1) << what;
        // The first section's right edge is at 100 whatever the spacing or extra column, so its
        // zone is 99..101 in all four cases.
        EXPECT_EQ(HeaderSizeZoneAt(row, 99), 0) << what;
        EXPECT_EQ(HeaderSizeZoneAt(row, 101), 0) << what;
        EXPECT_EQ(HeaderSizeZoneAt(row, 102), -1) << what;
        EXPECT_EQ(HeaderSizeZoneAt(row, c.SecondRight + 1), 1) << what;
        // Repaint areas: Width + extra columns; the last section's to the edge.
        EXPECT_EQ(HeaderSectionArea(row, 1, 400, 30),
                  (TRect{c.SecondLeft, 0, c.SecondLeft + 49 + c.Extra, 29}))
            << what;
        // TRect is Left, Bottom, Right, Top with inclusive edges. With no extras the third
        // section's own 80 columns would end at 229, but its area runs to 399, the last column of
        // a header 400 wide.
        EXPECT_EQ(HeaderSectionArea(row, 2, 400, 30), (TRect{c.ThirdLeft, 0, 399, 29})) << what;
    }
    THeaderRow fixed{{100, 50}, {false, true}, 0, 0};
    EXPECT_EQ(HeaderSizeZoneAt(fixed, 100), -1) << "no zone without AllowSize";
    // A fixed section blocks just its own zone; the edge at 150 still belongs to section 1.
    EXPECT_EQ(HeaderSizeZoneAt(fixed, 150), 1);
}

TEST(HeaderLayout, SectionEdgesAndHitsOfTheControl)
{
    TCustomHeaderControl header(nullptr);
    header.SetWindowPos(0, 0, 300, 30);
    header.SetSpacing(3);
    THeaderSection* a = header.GetSections()->Add();
    THeaderSection* b = header.GetSections()->Add();
    b->SetWidth(50);
    EXPECT_EQ(a->GetLeft(), 0);
    // The control must agree with the plain row functions: 0 + 100 + 3 = 103, with the right edge
    // at 103 + 50 = 153.
    EXPECT_EQ(b->GetLeft(), 103);
    EXPECT_EQ(b->GetRight(), 153);
    EXPECT_EQ(header.GetSectionAt(b->GetLeft() + 1, 10), nullptr);
    EXPECT_EQ(header.GetSectionAt(b->GetRight() - 1, 10), nullptr);
    EXPECT_EQ(header.GetSectionAt(b->GetLeft() + 2, 1), nullptr);
    EXPECT_EQ(header.GetSectionAt(b->GetLeft() + 2, 2), b);
    TCustomHeaderControl none(nullptr);
    EXPECT_EQ(none.GetSectionAt(10, 10), nullptr);
    // GetSections() makes the collection on demand, so calling it here would spoil the check;
    // ExistingSections() reports what is there.
    EXPECT_EQ(none.ExistingSections(), nullptr) << "asking for a hit makes no collection";
}

TEST(HeaderEngine, ThePlatformsHeaderHasItsOwnDefaults)
{
    THeaderControl engine(nullptr);
    EXPECT_EQ(engine.GetSpacing(), 1);
    EXPECT_EQ(engine.GetHeight(), 50);
    EXPECT_EQ(engine.GetAlign(), TAlign::Top);
    EXPECT_EQ(engine.GetColor(), clDlgWindow);
    EXPECT_EQ(engine.GetBevelWidth(), 1);
    EXPECT_EQ(engine.GetExtraColumn(), 1);
    EXPECT_FALSE(engine.AcceptsChildren());
    THeaderSection* a = engine.GetSections()->Add();
    THeaderSection* b = engine.GetSections()->Add();
    // Left edge 0, width 100, extra column 1 and spacing 1 put the second section at 102.
    EXPECT_EQ(b->GetLeft(), a->GetWidth() + 2) << "a column more and a gap of one";
    EXPECT_FALSE(Is<TCustomHeaderSection>(a));

    TCustomHeaderControl header(nullptr);
    EXPECT_EQ(header.GetSpacing(), 0);
    EXPECT_EQ(header.GetExtraColumn(), 0);
    EXPECT_EQ(header.GetName(), "HeaderControl");
    EXPECT_EQ(header.GetSections()->GetName(), "HeaderSections");
    EXPECT_TRUE(header.AcceptsChildren());
    EXPECT_EQ(header.GetSections()->GetHeader(), &header);
    // The property is declared again with a narrower class, so the type information of this header
    // and that of its base must name different collection classes while the getter returns the
    // live collection.
    const TPropertyInfo* sections = TCustomHeaderControl::ClassInfo().FindProperty("Sections");
    ASSERT_NE(sections, nullptr);
    EXPECT_EQ(sections->ObjectClass, &TCustomHeaderSections::ClassInfo());
    EXPECT_EQ(sections->GetObject(&header), header.GetSections());
    EXPECT_EQ(THeaderControl::ClassInfo().FindProperty("Sections")->ObjectClass,
              &THeaderSections::ClassInfo());
}

// The block

std::string Block(const std::vector<THeaderSectionRecord>& records)
{
    return WriteHeaderSectionsBlock(records);
}

// The fields are text, style, width, minimum, maximum, AllowClick, AllowSize and alignment. The
// records differ in style, alignment and flags, so fields swapped while reading would show.
const std::vector<THeaderSectionRecord> ThreeSections = {
    {"Name", 0, 120, 10, 300, true, true, 0},
    {"Size", 1, 60, 0, 10000, false, true, 1},
    {"", 0, 80, 20, 90, true, false, 2},
};

std::string ResourceWithBlock(const std::string& block)
{
    return "object HeaderForm: TForm\n"
           "  object Header: TCustomHeaderControl\n"
           "    data 'rnHeaders' = {" +
           Hex(block) +
           "}\n"
           "  end\n"
           "end\n";
}

TCustomHeaderControl* HeaderOf(TForm& form)
{
    // Null if there is no such component or it has another class, so callers assert on the result
    // before using it.
    return dynamic_cast<TCustomHeaderControl*>(form.FindComponent("Header"));
}

TEST(HeaderBlock, ResourceReadsAndWritesBackByteForByte)
{
    // The resource names its classes as text, so they are made known before it is read.
    CustomHeaderControlInitialization();
    RegisterClasses({&TForm::ClassInfo()});
    const std::string block = Block(ThreeSections);
    // 4 bytes of count, 23 bytes per section besides its text, and 8 text bytes from "Name" and
    // "Size": 81 in total.
    EXPECT_EQ(block.size(), 4u + 3 * 23 + 8);
    TForm form(nullptr);
    ReadFormResourceText(form, ResourceWithBlock(block), "HeaderForm");
    TCustomHeaderControl* header = HeaderOf(form);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->GetSections()->Count(), 3);
    THeaderSection* size = header->GetSections()->GetItem(1);
    EXPECT_EQ(size->GetText(), "Size");
    EXPECT_EQ(size->GetStyle(), THeaderSectionStyle::OwnerDraw);
    EXPECT_EQ(size->GetAlignment(), TAlignment::RightJustify);
    EXPECT_FALSE(size->GetAllowClick());
    EXPECT_EQ(header->GetSections()->GetItem(0)->GetWidth(), 120);
    EXPECT_EQ(header->GetSections()->GetItem(2)->GetMaxWidth(), 90);
    EXPECT_FALSE(header->GetSections()->GetItem(2)->GetAllowSize());

    const std::string written = WriteFormResource(form);
    // The hex of the original block must turn up unchanged, which shows that reading and writing
    // lose nothing.
    EXPECT_NE(written.find("data 'rnHeaders' = {" + Hex(block) + "}"), std::string::npos)
        << written;
    EXPECT_EQ(written.find("Sections ="), std::string::npos) << "the collection is not a value";

    // A header without sections writes no block.
    header->GetSections()->Clear();
    EXPECT_EQ(WriteFormResource(form).find("rnHeaders"), std::string::npos);
}

TEST(HeaderBlock, RecordsGoThroughTheSettersInOrder)
{
    TCustomHeaderControl header(nullptr);
    // Three records whose values break the limits: a width above its maximum, a minimum above its
    // maximum, and values outside 0..10000.
    const std::string block = Block({{"", 0, 500, 10, 200, true, true, 0},
                                     {"", 0, 50, 300, 100, true, true, 0},
                                     {"", 0, -5, -7, 20000, true, true, 0}});
    header.ReadSCUResource("rnHeaders", block.data(), block.size());
    ASSERT_EQ(header.GetSections()->Count(), 3);
    EXPECT_EQ(header.GetSections()->GetItem(0)->GetWidth(), 200);
    // The result depends on the minimum being set before the maximum. 300 is accepted against the
    // default 10000, then the maximum of 100 is raised to 300 and the width follows. In the other
    // order both limits would end at 100.
    EXPECT_EQ(header.GetSections()->GetItem(1)->GetMinWidth(), 300);
    EXPECT_EQ(header.GetSections()->GetItem(1)->GetMaxWidth(), 300);
    EXPECT_EQ(header.GetSections()->GetItem(1)->GetWidth(), 300);
    EXPECT_EQ(header.GetSections()->GetItem(2)->GetWidth(), 0);
    EXPECT_EQ(header.GetSections()->GetItem(2)->GetMinWidth(), 0);
    EXPECT_EQ(header.GetSections()->GetItem(2)->GetMaxWidth(), 10000);

    // A count below 1 gives none; a non-zero flag is true.
    std::string flags = Block({{"x", 0, 10, 0, 100, true, true, 0}});
    // Index 22 is the AllowClick byte: 4 bytes of count, 1 of text length, 1 for "x" and 16 of
    // settings come before it.
    flags[4 + 1 + 1 + 16] = 7;
    header.ReadSCUResource("rnHeaders", flags.data(), flags.size());
    ASSERT_EQ(header.GetSections()->Count(), 1);
    EXPECT_TRUE(header.GetSections()->GetItem(0)->GetAllowClick());
    // As a signed 32-bit count these bytes are -1. The read succeeds and replaces the section from
    // the previous read with none, unlike a count that is too large, which is refused.
    const std::string negative("\xFF\xFF\xFF\xFF", 4);
    header.ReadSCUResource("rnHeaders", negative.data(), negative.size());
    EXPECT_EQ(header.GetSections()->Count(), 0);
}

TEST(HeaderBlock, ThePlatformsHeaderAppendsTheProgramsReplaces)
{
    const std::string block = Block(ThreeSections);
    THeaderControl engine(nullptr);
    engine.GetSections()->Add()->SetText("Before");
    engine.ReadSCUResource("rnHeaders", block.data(), block.size());
    // One section from before plus three from the block; the derived header below ends with three
    // because its old section is dropped.
    ASSERT_EQ(engine.GetSections()->Count(), 4);
    EXPECT_EQ(engine.GetSections()->GetItem(0)->GetText(), "Before");
    EXPECT_EQ(engine.GetSections()->GetItem(3)->GetText(), "");

    TCustomHeaderControl header(nullptr);
    header.GetSections()->Add()->SetText("Before");
    header.ReadSCUResource("rnHeaders", block.data(), block.size());
    ASSERT_EQ(header.GetSections()->Count(), 3);
    EXPECT_EQ(header.GetSections()->GetItem(0)->GetText(), "Name");
    // A block under another name is an error even when its bytes are well formed.
    EXPECT_THROW(header.ReadSCUResource("rnOther", block.data(), block.size()), Exception);
}

TEST(HeaderBlock, DamagedBlocksAreRefusedWithTheirFaultAndChangeNothing)
{
    CustomHeaderControlInitialization();
    RegisterClasses({&TForm::ClassInfo()});
    const std::string good = Block(ThreeSections);
    // Texts of 60 bytes make records of 83 bytes. A block cut inside its second section then still
    // has room for three smallest records, so the cut is found in the section and not by the count
    // check.
    const std::string longTexts = Block({{std::string(60, 'a'), 0, 10, 0, 100, true, true, 0},
                                         {std::string(60, 'b'), 0, 10, 0, 100, true, true, 0},
                                         {std::string(60, 'c'), 0, 10, 0, 100, true, true, 0}});
    // The low byte comes first, which gives the count of 1000000 that the expected message names;
    // the sections behind it stay valid.
    std::string huge = good;
    huge[0] = '\x40';
    huge[1] = '\x42';
    huge[2] = '\x0F';
    huge[3] = '\x00';
    struct TCase
    {
        const char* What;
        std::string Bytes;
        std::string Message;
    };
    // Three sections need at least 3 * 23 = 69 bytes after the count. The text cut leaves 93 and
    // the settings cut 76, so both get as far as a section. The early cut leaves 30 and fails
    // before a section is read.
    const TCase cases[] = {
        {"empty", "", "\"rnHeaders\": the block ends inside its count"},
        {"short count", std::string("\x03\x00", 2), "\"rnHeaders\": the block ends inside its count"},
        {"cut in a text", longTexts.substr(0, 4 + 83 + 10), "\"rnHeaders\": the block ends inside section 2 of 3"},
        {"cut in the settings", good.substr(0, good.size() - 1),
         "\"rnHeaders\": the block ends inside section 3 of 3"},
        {"cut early, no room for the count", good.substr(0, 4 + 27 + 3),
         "\"rnHeaders\": the block has no room for 3 sections"},
        {"huge count", huge, "\"rnHeaders\": the block has no room for 1000000 sections"},
        {"trailing bytes", good + "xy", "\"rnHeaders\": the block has 2 bytes after its last section"},
    };
    for (const TCase& c : cases)
    {
        try
        {
            // The reader is tried alone first, then through the control, then through a form
            // resource, so the same fault is checked at three levels.
            ReadHeaderSectionsBlock(c.Bytes.data(), c.Bytes.size());
            ADD_FAILURE() << c.What << ": accepted";
        }
        catch (const Exception& error)
        {
            EXPECT_EQ(error.Message(), c.Message) << c.What;
        }

        TCustomHeaderControl header(nullptr);
        header.GetSections()->Add()->SetText("Kept");
        EXPECT_THROW(header.ReadSCUResource("rnHeaders", c.Bytes.data(), c.Bytes.size()), Exception);
        // This header replaces its sections on a good read, so the old ones must not be cleared
        // until the whole block has proved valid.
        ASSERT_EQ(header.GetSections()->Count(), 1) << c.What;
        EXPECT_EQ(header.GetSections()->GetItem(0)->GetText(), "Kept") << c.What;

        // The form reader names the resource and the line.
        TForm form(nullptr);
        try
        {
            ReadFormResourceText(form, ResourceWithBlock(c.Bytes), "HeaderForm");
            ADD_FAILURE() << c.What << ": the resource was accepted";
        }
        catch (const Exception& error)
        {
            EXPECT_EQ(error.Message(), "Form resource HeaderForm, line 3: " + c.Message) << c.What;
        }
    }
}

TEST(HeaderBlock, ASectionsValueInAResourceIsAnError)
{
    CustomHeaderControlInitialization();
    RegisterClasses({&TForm::ClassInfo()});
    TForm form(nullptr);
    // Sections is a known property, but it holds an object; giving it a text value must throw
    // instead of being ignored.
    EXPECT_THROW(ReadFormResourceText(form,
                                      "object HeaderForm: TForm\n"
                                      "  object Header: TCustomHeaderControl\n"
                                      "    Sections = 'x'\n"
                                      "  end\n"
                                      "end\n",
                                      "HeaderForm"),
                 Exception);
}

// Painting

struct TPaintFixture : THeaderFixture
{
    explicit TPaintFixture(std::vector<int> widths = {100, 50, 80}) : THeaderFixture(widths)
    {
        // The texts are emptied so that pixel checks meet nothing but frame and background; tests
        // that need letters set their own.
        Header->SetColor(Background);
        Header->SetPenColor(Ink);
        for (int i = 0; i < Header->GetSections()->Count(); ++i)
            Section(i)->SetText("");
        Settle();
    }

    // The bounding box of the pixels inside area that are neither background nor frame.
    TRect InkBox(const TRect& area)
    {
        // The box starts inside out, with Left far above Right. If no pixel is found it stays that
        // way, and callers see it as empty.
        TRect box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (int x = area.Left; x <= area.Right; ++x)
            for (int y = area.Bottom; y <= area.Top; ++y)
            {
                const TColor c = Pixel(x, y);
                // The two literals are the light and dark frame colours. Whatever else differs
                // from the background counts as ink, including the blended edges of letters.
                if (c == Background || c == 0xFFFFFF || c == 0x808080)
                    continue;
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Bottom = std::min(box.Bottom, y);
                box.Top = std::max(box.Top, y);
            }
        return box;
    }
};

// White is the light side of a bevel and Grey the dark side; a pressed section swaps them.
constexpr TColor White = 0xFFFFFF;
constexpr TColor Grey = 0x808080;

struct TPixelCase
{
    int X, Y;
    TColor Want;
};

void ExpectPixels(TPaintFixture& f, const std::vector<TPixelCase>& cases, const std::string& what)
{
    for (const TPixelCase& c : cases)
        EXPECT_EQ(f.Pixel(c.X, c.Y), c.Want) << what << " at " << c.X << "," << c.Y;
}

TEST(HeaderPainting, BevelOfOnePixel)
{
    TPaintFixture f;
    // Rows count upwards, so y 29 is the top edge and y 0 the bottom. At this width the left edge
    // keeps both its corners, (0,0) and (0,29), and the right edge keeps its own.
    ExpectPixels(f,
                 {{50, 29, White}, {50, 0, Grey}, {0, 15, White}, {99, 15, Grey},
                  {0, 0, White}, {99, 29, Grey}, {0, 29, White}, {99, 0, Grey},
                  {1, 1, Background}, {50, 15, Background}, {98, 28, Background}},
                 "raised");
    // The button stays down while the pixels are read, since the sunken look lasts as long as the
    // press.
    MousePress(f.Header, 50, 15);
    f.Settle();
    ExpectPixels(f,
                 {{50, 29, Grey}, {50, 0, White}, {0, 15, Grey}, {99, 15, White},
                  {0, 0, Grey}, {99, 29, White}, {1, 1, Background}},
                 "pressed");
    MouseRelease(f.Header, 50, 15);
}

TEST(HeaderPainting, BevelOfFourPixels)
{
    TPaintFixture f;
    f.Header->SetBevelWidth(4);
    f.Settle();
    // Four pixels cover columns 0..3 and 96..99 and rows 0..3 and 26..29, so 4, 95 and 25 are the
    // first background positions inside. Unlike the one-pixel bevel, the shared diagonal is dark:
    // (2,2) and (98,28) are grey.
    ExpectPixels(f,
                 {{3, 15, White}, {4, 15, Background}, {96, 15, Grey}, {95, 15, Background},
                  {50, 26, White}, {50, 25, Background}, {50, 3, Grey}, {50, 4, Background},
                  // The bands meet on the diagonals, the dark one drawn last.
                  {0, 3, White}, {3, 0, Grey}, {2, 2, Grey}, {96, 29, White}, {99, 26, Grey},
                  {98, 28, Grey}},
                 "raised");
    MousePress(f.Header, 50, 15);
    f.Settle();
    ExpectPixels(f, {{3, 15, Grey}, {96, 15, White}, {50, 26, Grey}, {50, 3, White}},
                 "pressed");
    MouseRelease(f.Header, 50, 15);
}

TEST(HeaderPainting, PressedTextMovesOneRightAndOneDown)
{
    TPaintFixture f;
    f.Section(0)->SetText("Wg");
    f.Settle();
    // The section without its one-pixel frame.
    const TRect inner{1, 1, 98, 28};
    const TRect up = f.InkBox(inner);
    ASSERT_FALSE(up.IsEmpty());
    // The distance to the first inked column depends on the font, hence a range here; the shift
    // below is compared exactly, since both boxes come from the same letters.
    EXPECT_GE(up.Left, 3) << "the left margin";
    EXPECT_LE(up.Left, 5);
    MousePress(f.Header, 50, 15);
    f.Settle();
    const TRect down = f.InkBox(inner);
    EXPECT_EQ(down.Left, up.Left + 1);
    EXPECT_EQ(down.Right, up.Right + 1);
    // One down is one less, because rows count upwards.
    EXPECT_EQ(down.Top, up.Top - 1);
    EXPECT_EQ(down.Bottom, up.Bottom - 1);
    MouseRelease(f.Header, 50, 15);
}

TEST(HeaderPainting, TheLastSectionReachesTheRightEdge)
{
    TPaintFixture f;
    // By its own width the last section would end at 229. Background at 229 and 230 shows that no
    // edge is drawn there; the dark edge is at 299.
    ExpectPixels(f, {{299, 15, Grey}, {229, 15, Background}, {230, 15, Background}},
                 "the last section 150..299");
    // A right-aligned text set later shows at the edge: its repaint reaches there too.
    f.Section(2)->SetAlignment(TAlignment::RightJustify);
    // If the repaint covered just the section's own 150..229, the letter near column 296 would not
    // appear.
    f.Section(2)->SetText("W");
    const TRect box = f.InkBox({151, 1, 298, 28});
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_LE(box.Right, 299 - 3) << "3 pixels from the edge";
    EXPECT_GT(box.Right, 285);
}

TEST(HeaderPainting, SpacingGapsArePaintedAndNoneCrossesTheLastSection)
{
    TPaintFixture f;
    f.Header->SetSpacing(3);
    f.Settle();
    // Something stale in the gaps before the paint.
    f.Header->GetCanvas()->FillRect(TRect{100, 0, 102, 29}, 0xFF0000);
    f.Header->Invalidate();
    f.Settle();
    // The sections lie at 0..99, 103..152 and 156..299, with gaps at 100..102 and 153..155. The
    // third one's own width ends at 235, so a stripe after it would cover 236..238; column 237
    // must show the frame's top and bottom instead.
    ExpectPixels(f,
                 {{99, 15, Grey}, {100, 15, Background}, {102, 29, Background},
                  {103, 15, White}, {152, 15, Grey}, {154, 0, Background}, {156, 15, White},
                  // Where a stripe after the last section would cross its frame.
                  {237, 29, White}, {237, 0, Grey}, {299, 15, Grey}},
                 "spacing 3");
}

TEST(HeaderPainting, OwnerDrawnSectionsUseTheHandlerWhenThereIsOne)
{
    TPaintFixture f;
    f.Section(1)->SetStyle(THeaderSectionStyle::OwnerDraw);
    f.Settle();
    ExpectPixels(f, {{100, 29, White}, {149, 0, Grey}, {120, 15, Background}},
                 "without a handler: as style 0");

    std::vector<std::string> calls;
    // The handler gets the section's full inclusive area and fills it. No frame may be drawn over
    // it afterwards, so even the corner (100,29) must come out in the fill colour.
    f.Header->OnDrawSection = [&](TObject* sender, THeaderSection* s, const TRect& r, bool pressed)
    {
        calls.push_back(s->GetText() + std::to_string(r.Left) + "," + std::to_string(r.Bottom) +
                        "," + std::to_string(r.Right) + "," + std::to_string(r.Top) +
                        (pressed ? " pressed" : ""));
        EXPECT_EQ(sender, f.Header);
        f.Header->GetCanvas()->FillRect(r, 0xFF0000);
    };
    // The new text repaints section 1 alone, which gives exactly one call; assigning the handler
    // is not relied on to repaint.
    f.Section(1)->SetText("B");
    f.Settle();
    EXPECT_EQ(calls, std::vector<std::string>{"B100,0,149,29"});
    // Columns 99 and 150 belong to the neighbours and must keep their frames.
    ExpectPixels(f, {{100, 29, 0xFF0000}, {120, 15, 0xFF0000}, {99, 15, Grey}, {150, 29, White}},
                 "with a handler");
    calls.clear();
    MousePress(f.Header, 120, 15);
    f.Settle();
    EXPECT_EQ(calls, std::vector<std::string>{"B100,0,149,29 pressed"});
    MouseRelease(f.Header, 120, 15);
}

TEST(HeaderPainting, AnEmptyCollectionIsOneRaisedPanelAndNoneIsNothing)
{
    TPaintFixture f;
    f.Header->GetSections()->Clear();
    f.Settle();
    // One frame spans the full 300 columns; background at (100,15) shows that no old section edge
    // is left.
    ExpectPixels(f, {{0, 15, White}, {150, 29, White}, {299, 15, Grey}, {150, 0, Grey},
                     {150, 15, Background}, {100, 15, Background}},
                 "empty");

    THeaderFixture none(std::vector<int>{});
    // Made with the form as its owner, so it is not deleted here. GetSections() is not called on
    // it, because that would create the collection this case must lack.
    TCustomHeaderControl* bare = new TCustomHeaderControl(&none.Form);
    bare->SetParent(&none.Form);
    bare->SetAlign(TAlign::None);
    bare->SetWindowPos(10, 60, 100, 20);
    bare->SetColor(Background);
    none.Settle();
    // The fill is a marker: if the paint drew even a plain background, it would cover the pixel
    // read below.
    bare->GetCanvas()->FillRect(TRect{0, 0, 99, 19}, 0xFF0000);
    bare->Invalidate();
    none.Settle();
    bare->Update();
    EXPECT_EQ(bare->GetCanvas()->GetPixel(50, 10), 0xFF0000u) << "nothing painted";
    // Painting, like hit testing, must not create the collection.
    EXPECT_EQ(bare->ExistingSections(), nullptr);
}

TEST(HeaderPainting, ALongTextStartsInsideTheLeftEdgeAndIsCutAtTheRight)
{
    TPaintFixture f;
    f.Section(0)->SetAlignment(TAlignment::Center);
    f.Section(0)->SetText(std::string(40, 'W'));
    f.Settle();
    const TRect box = f.InkBox({1, 1, 98, 28});
    ASSERT_FALSE(box.IsEmpty());
    // Forty letters are far wider than 100 columns, so centring would start them left of the
    // section. The start is held at the margin, column 3, and the excess is cut on the right.
    EXPECT_EQ(box.Left, 3);
    EXPECT_TRUE(f.InkBox({100, 1, 148, 28}).IsEmpty()) << "nothing runs into the next section";
    // The frame's right edge must survive too, so the text may not overwrite column 99.
    EXPECT_EQ(f.Pixel(99, 1), Grey);
}
} // namespace
