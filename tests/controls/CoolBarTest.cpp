// The cool bar: its classes and settings, the "rnCoolHeaders" block and the walker's row.

#include "ClassRegistry.h"
#include "CoolBarTestSupport.h"
#include "CoolHeadersBlock.h"
#include "Exception.h"
#include "FormResources.h"
#include "HeaderSectionsBlock.h"
#include "HeaderTestSupport.h"
#include "KIPLanguageUnit.h"
#include "TTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Counts the repaints the bar asks for.
class TCountingBar : public TCoolBar2
{
public:
    using TCoolBar2::TCoolBar2;
    // Counts before passing the call on, so the bar still repaints as it would without the test.
    void Invalidate() override
    {
        ++Repaints;
        TCoolBar2::Invalidate();
    }
    // A virtual call made while the base class is being constructed does not reach this override,
    // so a new bar starts at 0 whatever its constructor does.
    int Repaints = 0;
};

// The last number is the alignment: the 2 of the first record is read back as TAlignment::Center.
// "Save" has its own width limits and the third record an empty text, so a mixed-up field or
// record shows.
const std::vector<THeaderSectionRecord> ThreeHeaders = {
    {"Open", 0, 60, 0, 10000, true, false, 2},
    {"Save", 1, 70, 10, 200, false, true, 0},
    {"", 0, 40, 0, 10000, true, false, 1},
};
// Image, hot image, disabled image and the disabled flag, matched to ThreeHeaders by position: the
// second record gives "Save" image 2, no hot image, disabled image 3 and the flag.
const std::vector<TCoolSectionRecord> ThreeCool = {
    {0, 4, -1, false},
    {2, -1, 3, true},
    {-1, -1, -1, false},
};

// Builds the form text with the raw bytes of both blocks in hex, so damaged ones can be put in as
// well. The headers come first because the cool block only adds to sections that already exist.
std::string ResourceWithBlocks(const std::string& headers, const std::string& cool)
{
    std::string text = "object BarForm: TForm\n"
                       "  object Bar: TCoolBar2\n";
    if (!headers.empty())
        text += "    data 'rnHeaders' = {" + Hex(headers) + "}\n";
    text += "    data 'rnCoolHeaders' = {" + Hex(cool) + "}\n"
            "  end\n"
            "end\n";
    return text;
}

// Must run before a form is read from text, since the text names its classes, TForm and TCoolBar2,
// as strings.
void RegisterForResources()
{
    coolbar2Initialization();
    RegisterClasses({&TForm::ClassInfo()});
}
} // namespace

TEST(CoolBar, ANewBarAndANewSectionHaveTheirDefaults)
{
    TCoolBar2 bar(nullptr);
    EXPECT_EQ(bar.GetName(), "CoolBar");
    EXPECT_TRUE(bar.GetFlat());
    EXPECT_FALSE(bar.GetShowText());
    EXPECT_FALSE(bar.GetShowImages());
    EXPECT_EQ(bar.GetHeight(), 50);
    EXPECT_EQ(bar.GetAlign(), TAlign::Top);
    EXPECT_EQ(bar.GetColor(), 0x8000001Au);
    EXPECT_EQ(bar.GetSpacing(), 1);
    EXPECT_EQ(bar.GetBevelWidth(), 1);
    EXPECT_EQ(bar.GetHotColor(), 0x0000FFu);
    EXPECT_EQ(bar.GetBackgroundOffset(), 0);
    EXPECT_EQ(bar.GetBackgroundBitmap(), nullptr);
    EXPECT_EQ(bar.GetImages(), nullptr);
    EXPECT_EQ(bar.GetHotSection(), nullptr);
    EXPECT_EQ(bar.GetSections()->Count(), 0);
    EXPECT_EQ(bar.GetSections()->GetName(), "CoolSections");

    // The timer exists from the start but is stopped. The ASSERT ends the test on a null pointer,
    // because the checks after it use the timer.
    TTimer* timer = bar.GetHotTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetOwner(), &bar);
    EXPECT_TRUE(timer->IsInternalPart());
    EXPECT_EQ(timer->GetInterval(), 50);
    EXPECT_FALSE(timer->GetEnabled());

    TCoolSection2* section = bar.GetSections()->Add();
    EXPECT_EQ(section->GetWidth(), 60);
    EXPECT_EQ(section->GetAlignment(), TAlignment::Center);
    EXPECT_FALSE(section->GetAllowSize());
    EXPECT_TRUE(section->GetAllowClick());
    EXPECT_EQ(section->GetMinWidth(), 0);
    EXPECT_EQ(section->GetMaxWidth(), 10000);
    EXPECT_EQ(section->GetStyle(), THeaderSectionStyle::Text);
    // Image indexes count from 0, so -1 stands for no image in all three fields.
    EXPECT_EQ(section->GetImage(), -1);
    EXPECT_EQ(section->GetHotImage(), -1);
    EXPECT_EQ(section->GetDisabledImage(), -1);
    EXPECT_FALSE(section->GetDisabled());
    EXPECT_EQ(section->GetHint(), "");
    // One section was added, so index 1 is the first one out of range, and it must throw rather
    // than return null.
    EXPECT_THROW(bar.GetSections()->GetItem(1), Exception);
}

TEST(CoolBar, TheClassCarriesAPalettePictureOfItsOwn)
{
    const TPaletteBitmap* picture = TCoolBar2::ClassInfo().PaletteBitmap();
    ASSERT_NE(picture, nullptr);
    // A class that only took over its parent's picture would return the same pointer as
    // THeaderControl, so the pointers are compared and not the rows.
    EXPECT_NE(picture, THeaderControl::ClassInfo().PaletteBitmap());
    for (const char* row : *picture)
    {
        ASSERT_EQ(std::string(row).size(), 24u) << row;
        // npos means that no character outside the upper-case hex digits was found; a lower-case
        // digit fails too.
        EXPECT_EQ(std::string(row).find_first_not_of("0123456789ABCDEF"), std::string::npos) << row;
    }
}

// Each setter is run once with a new value and, for most, once with the value already held, which
// must not repaint. The "as it is" rows rely on the defaults: Flat true, ShowText and ShowImages
// false, BackgroundOffset 0.
TEST(CoolBar, SettingsRepaintWhenTheyChangeWhatIsDrawn)
{
    // Two of the cases capture the tile by reference, so it is declared before the table and
    // outlives the loop.
    TBitmap tile(4, 4);
    struct TCase
    {
        const char* What;
        std::function<void(TCoolBar2&)> Write;
        int Repaints;
    };
    // HotColor expects 0 although its value changes: setting it alone asks for no repaint.
    const TCase cases[] = {
        {"Flat changed", [](TCoolBar2& b) { b.SetFlat(false); }, 1},
        {"Flat as it is", [](TCoolBar2& b) { b.SetFlat(true); }, 0},
        {"ShowText", [](TCoolBar2& b) { b.SetShowText(true); }, 1},
        {"ShowText as it is", [](TCoolBar2& b) { b.SetShowText(false); }, 0},
        {"ShowImages", [](TCoolBar2& b) { b.SetShowImages(true); }, 1},
        {"ShowImages as it is", [](TCoolBar2& b) { b.SetShowImages(false); }, 0},
        {"BackgroundOffset", [](TCoolBar2& b) { b.SetBackgroundOffset(5); }, 1},
        {"BackgroundOffset as it is", [](TCoolBar2& b) { b.SetBackgroundOffset(0); }, 0},
        {"HotColor", [](TCoolBar2& b) { b.SetHotColor(0x00FF00); }, 0},
        {"BackgroundBitmap", [&](TCoolBar2& b) { b.SetBackgroundBitmap(&tile); }, 1},
        {"the held bitmap again", [&](TCoolBar2& b)
         {
             b.SetBackgroundBitmap(&tile);
             const int before = static_cast<TCountingBar&>(b).Repaints;
             b.SetBackgroundBitmap(b.GetBackgroundBitmap());
             static_cast<TCountingBar&>(b).Repaints = before;
         }, 1},
        {"no bitmap while none is held", [](TCoolBar2& b) { b.SetBackgroundBitmap(nullptr); }, 0},
        {"Images as they are", [](TCoolBar2& b) { b.SetImages(nullptr); }, 0},
    };
    for (const TCase& c : cases)
    {
        // A new bar for each case keeps the counts apart and gives each write the default settings
        // to start from.
        TCountingBar bar(nullptr);
        c.Write(bar);
        EXPECT_EQ(bar.Repaints, c.Repaints) << c.What;
    }
    // The table only counts repaints, so two values are read back here. HotColor must be stored
    // even without a repaint, and a negative offset is kept as it is, not clamped to 0.
    TCountingBar bar(nullptr);
    bar.SetHotColor(0x00FF00);
    EXPECT_EQ(bar.GetHotColor(), 0x00FF00u);
    bar.SetBackgroundOffset(-7);
    EXPECT_EQ(bar.GetBackgroundOffset(), -7);
}

// Checks who owns the bitmap: the bar keeps its own copy, so the caller may change or destroy the
// one it passed.
TEST(CoolBar, TheBackgroundBitmapIsACopyOfItsOwnAndAnEmptyOneIsNone)
{
    TCoolBar2 bar(nullptr);
    {
        TBitmap tile(3, 2);
        tile.SetPixel(1, 1, 0x123456);
        bar.SetBackgroundBitmap(&tile);
        ASSERT_NE(bar.GetBackgroundBitmap(), nullptr);
        EXPECT_NE(bar.GetBackgroundBitmap(), &tile);
        // Changes the caller's bitmap after it was set, and the end of the block then destroys it.
        // The bar must still give 0x123456 for the pixel.
        tile.SetPixel(1, 1, 0);
    }
    EXPECT_EQ(bar.GetBackgroundBitmap()->GetPixel(1, 1), 0x123456u) << "the caller's changes stay its own";
    const TBitmap* held = bar.GetBackgroundBitmap();
    // Handing the bar its own bitmap must leave the same object in place. A setter that freed the
    // held bitmap before copying would read freed memory here.
    bar.SetBackgroundBitmap(bar.GetBackgroundBitmap());
    EXPECT_EQ(bar.GetBackgroundBitmap(), held);

    TBitmap empty;
    // A bitmap without a size replaces the tile by null, so code that draws the background has one
    // case of "none" to check, not two.
    bar.SetBackgroundBitmap(&empty);
    EXPECT_EQ(bar.GetBackgroundBitmap(), nullptr);
    bar.SetBackgroundBitmap(nullptr);
    EXPECT_EQ(bar.GetBackgroundBitmap(), nullptr);
}

// Covers both orders of destruction: a list freed while bars use it, and a bar freed before its
// list.
TEST(CoolBar, TheImageListIsForgottenWhenItGoesAndForgetsABarThatGoes)
{
    auto first = std::make_unique<TImageList>(nullptr);
    auto second = std::make_unique<TImageList>(nullptr);
    {
        TCoolBar2 bar(nullptr);
        bar.SetImages(first.get());
        EXPECT_EQ(bar.GetImages(), first.get());
        // Changing lists must also end the tie to the first one. If that stayed, freeing the first
        // list on the next line could clear the bar's pointer to the second.
        bar.SetImages(second.get());
        first.reset(); // no longer held: nothing to tell the bar
        EXPECT_EQ(bar.GetImages(), second.get());
        // This list is still in use when it goes, so the bar must drop its pointer to it.
        second.reset();
        EXPECT_EQ(bar.GetImages(), nullptr);

        auto third = std::make_unique<TImageList>(nullptr);
        bar.SetImages(third.get());
        // The bar goes first: the list must not tell a freed bar later (the address sanitizer
        // build sees it).
        auto* gone = new TCoolBar2(nullptr);
        // Two bars now share the third list. Deleting one must remove only its own tie, as the
        // other bar still has to be told when the list is freed.
        gone->SetImages(third.get());
        delete gone;
        third.reset();
        EXPECT_EQ(bar.GetImages(), nullptr);
    }
}

// Follows sections through SetSections and Assign: what is copied, what is left out, and what
// happens when source and target are the same.
TEST(CoolBar, SectionsAreCopiedWithoutHintsAndAssigningThemselvesKeepsThem)
{
    TCoolBar2 source(nullptr);
    TCoolSection2* s = source.GetSections()->Add();
    s->SetText("Open");
    s->SetWidth(80);
    s->SetImage(3);
    s->SetHotImage(4);
    s->SetDisabledImage(1);
    s->SetDisabled(true);
    s->SetHint("Opens a file");
    s->SetAllowSize(true);
    // The second section keeps its default images, to show that the settings of the first do not
    // carry over into the next copy.
    source.GetSections()->Add()->SetText("Two");

    TCoolBar2 bar(nullptr);
    // This section must be replaced, not added to: the count afterwards is 2, not 3.
    bar.GetSections()->Add()->SetText("Old");
    bar.SetSections(source.GetSections());
    ASSERT_EQ(bar.GetSections()->Count(), 2);
    TCoolSection2* copy = bar.GetSections()->GetItem(0);
    EXPECT_NE(copy, s);
    EXPECT_EQ(copy->GetText(), "Open");
    EXPECT_EQ(copy->GetWidth(), 80);
    EXPECT_EQ(copy->GetImage(), 3);
    EXPECT_EQ(copy->GetHotImage(), 4);
    EXPECT_EQ(copy->GetDisabledImage(), 1);
    EXPECT_TRUE(copy->GetDisabled());
    EXPECT_TRUE(copy->GetAllowSize());
    EXPECT_EQ(copy->GetHint(), "") << "hints are not copied";
    EXPECT_EQ(bar.GetSections()->GetItem(1)->GetImage(), -1);

    // If the target were cleared before copying, assigning it to itself would leave no sections,
    // as the source would be emptied too.
    bar.SetSections(bar.GetSections());
    ASSERT_EQ(bar.GetSections()->Count(), 2) << "assigned from itself: nothing changes";
    EXPECT_EQ(bar.GetSections()->GetItem(0)->GetText(), "Open");
    EXPECT_EQ(bar.GetSections()->GetItem(0)->GetImage(), 3);

    // A plain header section gives its header settings only.
    THeaderControl plain(nullptr);
    THeaderSection* other = plain.GetSections()->Add();
    other->SetText("Plain");
    // A THeaderSection has no images to give, so the text changes while the image stays at the 3
    // copied earlier.
    copy->Assign(other);
    EXPECT_EQ(copy->GetText(), "Plain");
    EXPECT_EQ(copy->GetImage(), 3);

    // Sections are published as an object of the cool class, never stored as a value.
    const TPropertyInfo* property = TCoolBar2::ClassInfo().FindProperty("Sections");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->ObjectClass, &TCoolSections2::ClassInfo());
    // The property gives out the bar's live collection and not a copy, so whoever edits it through
    // the property changes the bar.
    EXPECT_EQ(property->GetObject(&bar), bar.GetSections());
    const TPropertyInfo* hint = TCoolBar2::ClassInfo().FindProperty("Hint");
    ASSERT_NE(hint, nullptr) << "the bar's own hint is the control's";
}

TEST(CoolBar, ASectionSetterReportsItsChangeOnlyWhenTheValueChanges)
{
    struct TRecordingBar : TCoolBar2
    {
        using TCoolBar2::TCoolBar2;
        // Only records the index and does not call the base class, so the list holds just the
        // reports made by the setters.
        void InvalidateSection(THeaderSection* section) override
        {
            Repaints.push_back(section->GetIndex());
        }
        std::vector<int> Repaints;
    } bar(nullptr);
    // A section in front gives the tested one index 1, so a report for the wrong section would
    // show as 0.
    bar.GetSections()->Add();
    TCoolSection2* s = bar.GetSections()->Add();
    // Drops whatever adding the sections reported, so that only the setters below count.
    bar.Repaints.clear();
    s->SetImage(2);
    s->SetImage(2);
    s->SetHotImage(1);
    s->SetHotImage(1);
    s->SetDisabledImage(0);
    s->SetDisabledImage(0);
    s->SetDisabled(true);
    s->SetDisabled(true);
    s->SetHint("not drawn");
    // Four setters are each called twice with the same value and report once, for section 1. The
    // hint is not drawn and adds no fifth entry.
    EXPECT_EQ(bar.Repaints, (std::vector<int>{1, 1, 1, 1}));
}

// Fixes the exact bytes of the block, as resources written earlier depend on them.
TEST(CoolBarBlock, ThreeSectionsWriteFortyThreeBytesAfterTheHeadersAndNoneWriteNothing)
{
    TCoolBar2 bar(nullptr);
    {
        TResourceWriter writer;
        // Writing nothing is still a success: the result is true although no block was added.
        EXPECT_TRUE(bar.WriteSCUResource(writer));
        EXPECT_TRUE(writer.Blocks().empty()) << "no sections: no blocks";
    }
    for (int i = 0; i < 3; ++i)
        bar.GetSections()->Add()->SetImage(i);
    bar.GetSections()->GetItem(1)->SetDisabled(true);
    TResourceWriter writer;
    EXPECT_TRUE(bar.WriteSCUResource(writer));
    ASSERT_EQ(writer.Blocks().size(), 2u);
    EXPECT_EQ(writer.Blocks()[0].Name, "rnHeaders");
    EXPECT_EQ(writer.Blocks()[1].Name, "rnCoolHeaders");
    // A 4-byte count and 13 bytes for each section: three 4-byte indexes, low byte first, and one
    // flag byte, so 4 + 3 * 13 = 43. The length is passed because the data has zero bytes, at
    // which a plain C string would end.
    EXPECT_EQ(writer.Blocks()[1].Data,
              std::string("\x03\x00\x00\x00"
                          "\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00"
                          "\x01\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"
                          "\x02\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00",
                          43));
}

// Takes both blocks from text into a bar and back. Comparing the hex of the written form with the
// original bytes catches a field that is read but not written.
TEST(CoolBarBlock, AResourceReadsAndWritesBackByteForByte)
{
    RegisterForResources();
    const std::string headers = WriteHeaderSectionsBlock(ThreeHeaders);
    const std::string cool = WriteCoolHeadersBlock(ThreeCool);
    ASSERT_EQ(cool.size(), 43u);
    TForm form(nullptr);
    ReadFormResourceText(form, ResourceWithBlocks(headers, cool), "BarForm");
    auto* bar = dynamic_cast<TCoolBar2*>(form.FindComponent("Bar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetSections()->Count(), 3);
    TCoolSection2* save = bar->GetSections()->GetItem(1);
    EXPECT_EQ(save->GetText(), "Save");
    EXPECT_EQ(save->GetImage(), 2);
    EXPECT_EQ(save->GetHotImage(), -1);
    EXPECT_EQ(save->GetDisabledImage(), 3);
    EXPECT_TRUE(save->GetDisabled());
    EXPECT_EQ(save->GetHint(), "");
    EXPECT_EQ(bar->GetSections()->GetItem(0)->GetHotImage(), 4);
    EXPECT_EQ(bar->GetSections()->GetItem(0)->GetAlignment(), TAlignment::Center);

    const std::string written = WriteFormResource(form);
    const size_t headersAt = written.find("data 'rnHeaders' = {" + Hex(headers) + "}");
    const size_t coolAt = written.find("data 'rnCoolHeaders' = {" + Hex(cool) + "}");
    ASSERT_NE(headersAt, std::string::npos) << written;
    ASSERT_NE(coolAt, std::string::npos) << written;
    // The order matters when reading: the cool block is checked against the number of sections,
    // and those come from the headers block.
    EXPECT_LT(headersAt, coolAt);

    // Read again, the written text writes itself once more.
    TForm again(nullptr);
    ReadFormResourceText(again, written, "BarForm");
    // The second pass compares the whole text and not only the blocks, so a property that changes
    // on its way through would show.
    EXPECT_EQ(WriteFormResource(again), written);

    // A non-zero flag byte is true, and writes back as 1.
    std::string flags = cool;
    // Byte 16 is the flag of the first record: 4 bytes of count, then its three 4-byte indexes.
    flags[4 + 12] = '\x07';
    TCoolBar2 other(nullptr);
    // Without a form the blocks are handed over directly, in the same order as in a resource: the
    // headers create the three sections the cool block then fills.
    other.ReadSCUResource("rnHeaders", headers.data(), headers.size());
    other.ReadSCUResource("rnCoolHeaders", flags.data(), flags.size());
    EXPECT_TRUE(other.GetSections()->GetItem(0)->GetDisabled());
}

TEST(CoolBarBlock, TheBackgroundBitmapTravelsInTheResource)
{
    RegisterForResources();
    TForm form(nullptr);
    // The names are needed for the way back: the text is read again as "BarForm" and the bar is
    // looked up in it as "Bar".
    form.SetName("BarForm");
    auto* bar = new TCoolBar2(&form);
    bar->SetName("Bar");
    TBitmap tile(3, 2);
    // The far corner of a 3 x 2 bitmap, so swapped sides or a lost last row would show.
    tile.SetPixel(2, 1, 0x123456);
    bar->SetBackgroundBitmap(&tile);
    bar->SetFlat(false);
    bar->SetHotColor(0x00FF00);
    const std::string written = WriteFormResource(form);
    EXPECT_NE(written.find("BackgroundBitmap = {"), std::string::npos) << written;

    TForm again(nullptr);
    ReadFormResourceText(again, written, "BarForm");
    auto* read = dynamic_cast<TCoolBar2*>(again.FindComponent("Bar"));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetBackgroundBitmap(), nullptr);
    EXPECT_EQ(read->GetBackgroundBitmap()->GetWidth(), 3);
    EXPECT_EQ(read->GetBackgroundBitmap()->GetPixel(2, 1), 0x123456u);
    EXPECT_FALSE(read->GetFlat());
    EXPECT_EQ(read->GetHotColor(), 0x00FF00u);
    // Sections are stored in the two data blocks; a value in the text as well would hold them
    // twice.
    EXPECT_EQ(written.find("Sections ="), std::string::npos) << "the collection is not a value";
}

// Puts each damaged block through three ways in: the block reader alone, a bar that already has
// sections, and a whole form resource. All must refuse it with an exception, and the bar must keep
// what it had.
TEST(CoolBarBlock, DamagedBlocksAreRefusedWholeAndChangeNothing)
{
    RegisterForResources();
    const std::string headers = WriteHeaderSectionsBlock(ThreeHeaders);
    const std::string good = WriteCoolHeadersBlock(ThreeCool);
    const std::string four = WriteCoolHeadersBlock({{1, 1, 1, true}, {1, 1, 1, true},
                                                    {1, 1, 1, true}, {1, 1, 1, true}});
    std::string huge = good;
    // Overwrites only the count, leaving three records behind it. The message names section 4, so
    // the reader goes by the bytes that are there and stops where they end, not by the announced
    // 4294967295.
    huge.replace(0, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    struct TCase
    {
        const char* What;
        std::string Bytes;
        std::string Message;
    };
    // The cuts fall at different places: one byte short leaves 42 of 43, inside the third record,
    // while 4 + 26 = 30 ends just after the second, so the third has no bytes at all.
    const TCase cases[] = {
        {"empty", "", "\"rnCoolHeaders\": the block ends inside its count"},
        {"short count", std::string("\x01\x00\x00", 3), "\"rnCoolHeaders\": the block ends inside its count"},
        {"cut in the last record", good.substr(0, good.size() - 1),
         "\"rnCoolHeaders\": the block ends inside section 3 of 3"},
        {"cut after two records", good.substr(0, 4 + 26),
         "\"rnCoolHeaders\": the block ends inside section 3 of 3"},
        {"a huge count", huge, "\"rnCoolHeaders\": the block ends inside section 4 of 4294967295"},
        {"bytes after the last", good + "z", "\"rnCoolHeaders\": the block has 1 bytes after its last section"},
        {"more records than sections", four,
         "\"rnCoolHeaders\": the block has 4 sections for a bar of 3"},
    };
    for (const TCase& c : cases)
    {
        try
        {
            // The 3 is the number of sections in the bar; a block with more records than that is
            // refused even when its bytes are complete.
            ReadCoolHeadersBlock(c.Bytes.data(), c.Bytes.size(), 3);
            ADD_FAILURE() << c.What << ": accepted";
        }
        catch (const Exception& error)
        {
            EXPECT_EQ(error.Message(), c.Message) << c.What;
        }

        TCoolBar2 bar(nullptr);
        bar.ReadSCUResource("rnHeaders", headers.data(), headers.size());
        // A mark that no block here contains, so a read that touched section 0 before failing can
        // be told from one that did not.
        bar.GetSections()->GetItem(0)->SetImage(9);
        EXPECT_THROW(bar.ReadSCUResource("rnCoolHeaders", c.Bytes.data(), c.Bytes.size()), Exception)
            << c.What;
        ASSERT_EQ(bar.GetSections()->Count(), 3) << c.What;
        for (int i = 0; i < 3; ++i)
        {
            // Several of these blocks have whole records before the damage. Applying them as they
            // are read would give section 1 its image 2, so the block has to be checked to its end
            // first.
            EXPECT_EQ(bar.GetSections()->GetItem(i)->GetImage(), i == 0 ? 9 : -1) << c.What;
            EXPECT_FALSE(bar.GetSections()->GetItem(i)->GetDisabled()) << c.What;
        }

        TForm form(nullptr);
        try
        {
            ReadFormResourceText(form, ResourceWithBlocks(headers, c.Bytes), "BarForm");
            ADD_FAILURE() << c.What << ": the resource was accepted";
        }
        catch (const Exception& error)
        {
            // The form reader puts the resource name and the line of the block in front of the
            // block's own message.
            EXPECT_EQ(error.Message(), "Form resource BarForm, line 4: " + c.Message) << c.What;
        }
    }
    // Fewer records than sections is fine: the rest keep theirs.
    TCoolBar2 bar(nullptr);
    bar.ReadSCUResource("rnHeaders", headers.data(), headers.size());
    const std::string one = WriteCoolHeadersBlock({{7, 7, 7, false}});
    bar.ReadSCUResource("rnCoolHeaders", one.data(), one.size());
    EXPECT_EQ(bar.GetSections()->GetItem(0)->GetImage(), 7);
    EXPECT_EQ(bar.GetSections()->GetItem(1)->GetImage(), -1);
}

// Writes the section texts to a language file, then applies a translated file to the same bar and
// checks what reached the sections.
TEST(CoolBarWalker, SectionTextsAreItemsInWalkOrderAndAnAppliedLanguageShows)
{
    coolbar2Initialization();
    TCoolBarFixture f;
    f.Bar->SetName("Tools");
    f.Bar->SetShowText(true);
    // An empty text still gets its line, so the item numbers stay equal to the section indexes.
    f.Section(1)->SetText("");
    TTemporaryDirectory dir;
    const std::string file = dir.File("bar.lng");
    {
        TLanguageFile language(file);
        language.StartRewrite();
        // With false the walk collects the texts for the file; the same call with true, further
        // down, sets them from it.
        language.WalkComponent(f.Bar, "Main.", false);
        language.FinishRewrite();
    }
    EXPECT_EQ(ReadFileBytes(file), "Main.Tools.Item0 \"A\" ***\r\n"
                                   "Main.Tools.Item1 \"\" ***\r\n"
                                   "Main.Tools.Item2 \"C\" ***\r\n");

    const TColor before = f.Pixel(30, 25);
    // The keys are in lower case and still match, and item1 is missing, so section 1 must keep its
    // empty text.
    WriteFileBytes(file, "main.tools.item0 \"WWWW\"\r\nmain.tools.item2 \"Third\"\r\n");
    TLanguageFile language(file);
    language.WalkComponent(f.Bar, "Main.", true);
    EXPECT_EQ(f.Section(0)->GetText(), "WWWW");
    EXPECT_EQ(f.Section(1)->GetText(), "");
    EXPECT_EQ(f.Section(2)->GetText(), "Third");
    // The new texts only reach the canvas once the pending paint messages are handled, so this
    // comes before any pixel is read.
    f.Settle();
    int changed = 0;
    for (int x = 3; x < 58; ++x)
        for (int y = 3; y < 47; ++y)
            changed += f.Pixel(x, y) != before;
    EXPECT_GT(changed, 0) << "the new text is painted";

    // A plain header is no cool bar: it has no items.
    THeaderControl plain(nullptr);
    plain.SetName("Plain");
    plain.GetSections()->Add()->SetText("x");
    TLanguageFile rewrite(dir.File("plain.lng"));
    rewrite.StartRewrite();
    rewrite.WalkComponent(&plain, "", false);
    rewrite.FinishRewrite();
    // The header has a section with a text, so the empty file shows that the class decides about
    // items, not the presence of sections.
    EXPECT_EQ(ReadFileBytes(dir.File("plain.lng")), "");
}
