// The multi-column list box on a shown form: its parts and layout, its cells drawn on the
// list's canvas (read back pixel by pixel), images and their errors, the header's drag, the
// translation walker and the scaler, focus, resources and the list's mouse.

#include "MultiColumnListBox.h"

#include "ClassRegistry.h"
#include "FormResources.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TClassPropertyEditor.h"
#include "TEdit.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TImageList.h"
#include "TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr TColor White = 0xFFFFFF;
constexpr TColor Ink = 0x000000;
// Kept as a string of its own because a hexadecimal escape swallows the hex digits after it:
// "\x0B3" would be the single character 0xB3, not a vertical tab and a 3.
const std::string VT = "\x0B";

// Error boxes that reach the loop while it lives: their texts, each box closed at once.
class TErrorBoxes
{
public:
    TErrorBoxes()
    {
        // A modal box runs its own event loop, and the code that opened it does not go on until
        // the box closes. A timer still fires inside that loop, so it can read and close the box
        // from there.
        FPoll = new QTimer(qApp);
        QObject::connect(FPoll, &QTimer::timeout, qApp,
                         [this]
                         {
                             auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                             // The cast gives null both when no modal widget is up and when the
                             // one that is up is not a message box; either way this tick does
                             // nothing.
                             if (!box)
                                 return;
                             Texts.push_back(box->text().toStdString());
                             box->done(QMessageBox::Ok);
                         });
        FPoll->start(2);
    }
    // Deleting the timer also drops its connection, so the lambda cannot run with a dangling this.
    ~TErrorBoxes() { delete FPoll; }
    std::vector<std::string> Texts;

private:
    QTimer* FPoll;
};

struct TBoxFixture
{
    TForm Form{nullptr};
    TMultiColumnListBox* Box = nullptr;

    explicit TBoxFixture(int width = 300, int height = 200)
    {
        Form.SetWindowPos(100, 100, width + 60, height + 60);
        // The form is passed as the owner and the fixture does not delete the box itself.
        Box = new TMultiColumnListBox(&Form);
        Box->SetParent(&Form);
        Box->SetWindowPos(10, 10, width, height);
        // InkColumns counts any pixel that differs from White, so the list's background has to be
        // exactly this colour for the ink checks to mean anything.
        Box->List->SetColor(White);
        Box->List->SetPenColor(Ink);
        // Rows tall enough for the whole text of the font.
        Box->SetItemHeight(32);
        Form.Show();
        Settle();
    }

    void Settle()
    {
        // The first pass delivers what is waiting, Update then paints the list, and the second
        // pass handles whatever that painting queued, so a test looks at a state at rest.
        Application->ProcessMessages();
        Box->List->Update();
        Application->ProcessMessages();
    }

    // Row and Pixel are used in the same coordinates, those of the list's canvas, where y grows
    // upwards: Bottom is the smaller value and both edges belong to the row.
    TColor Pixel(int x, int y) { return Box->List->GetCanvas()->GetPixel(x, y); }
    TRect Row(int index) { return Box->List->ItemRect(index); }

    // The columns between left and right (inclusive) of row index that hold ink: anything but
    // the background, since text is drawn with smoothed edges.
    std::vector<int> InkColumns(int index, int left, int right)
    {
        const TRect r = Row(index);
        std::vector<int> columns;
        for (int x = left; x <= right; ++x)
            for (int y = r.Bottom; y <= r.Top; ++y)
                if (Pixel(x, y) != White)
                {
                    columns.push_back(x);
                    // One inked pixel is enough for a column. Leaving here lists each x once and
                    // in rising order, so front() is the leftmost ink; a blank range gives an
                    // empty vector.
                    break;
                }
        return columns;
    }
    bool HasInk(int index, int left, int right) { return !InkColumns(index, left, right).empty(); }

    // Sections of these widths, set after the layout (which would stretch the last).
    void SetColumnWidths(const std::vector<int>& widths)
    {
        THeaderSections* sections = Box->Header->GetSections();
        // Clearing first removes the two default columns, so afterwards there are exactly as many
        // sections as widths. With {80, 60} the first column begins at the row's left edge, the
        // second 80 further on, and a third cell has no section of its own.
        sections->Clear();
        for (int width : widths)
            sections->Add()->SetWidth(width);
        Box->List->Invalidate();
        Settle();
    }
};

// An image list of solid squares, one colour each.
std::unique_ptr<TImageList> SolidImages(const std::vector<TColor>& colours)
{
    auto images = std::make_unique<TImageList>(nullptr);
    for (TColor colour : colours)
    {
        // The order of the colours is the order of the images, so image n is a 12 by 12 square of
        // colours[n], counted from 0.
        TBitmap bitmap(12, 12);
        for (int x = 0; x < 12; ++x)
            for (int y = 0; y < 12; ++y)
                bitmap.SetPixel(x, y, colour);
        images->Add(bitmap, nullptr);
    }
    return images;
}
} // namespace

TEST(MultiColumnListBox, ANewBoxHasTwoColumnsAHeaderAndAListBelowIt)
{
    TMultiColumnListBox box(nullptr);
    EXPECT_EQ(box.GetName(), "MultiColumnListBox");
    EXPECT_EQ(box.GetWidth(), 100);
    EXPECT_EQ(box.GetHeight(), 100);
    EXPECT_TRUE(box.GetParentColor());
    // The box itself is no tab stop; the list inside it is, and it is asked for through a separate
    // property.
    EXPECT_FALSE(box.TControl::GetTabStop());
    EXPECT_TRUE(box.GetListTabStop());
    EXPECT_EQ(box.GetHeaderHeight(), 22);
    EXPECT_EQ(box.Header->GetBevelWidth(), 1);
    EXPECT_TRUE(box.Header->IsInternalPart());
    EXPECT_TRUE(box.List->IsInternalPart());
    EXPECT_EQ(box.List->GetStyle(), TListBoxStyle::OwnerDrawFixed);
    ASSERT_EQ(box.GetHeaderColumns()->Count(), 2);
    THeaderSection* first = box.GetHeaderColumns()->GetItem(0);
    THeaderSection* second = box.GetHeaderColumns()->GetItem(1);
    EXPECT_EQ(first->GetText(), "Column 1");
    EXPECT_FALSE(first->GetAllowClick());
    EXPECT_EQ(second->GetText(), "Column 2");
    EXPECT_TRUE(second->GetAllowClick());
    EXPECT_EQ(first->GetWidth(), 100);
    // The second column starts at 100, where the first ends. It would be stretched only if that
    // were less than the box's width, also 100, so it keeps its own width.
    EXPECT_EQ(second->GetWidth(), 100) << "its left edge is not left of the width";
    // Box height less header height plus 2: 100 - 22 + 2 = 80.
    EXPECT_EQ(box.List->GetHeight(), 80);
    EXPECT_EQ(box.List->GetWidth(), 100);
    EXPECT_EQ(box.List->GetBottom(), 0);
    EXPECT_EQ(box.GetImageList(), nullptr);
}

TEST(MultiColumnListBox, LayoutStretchesTheLastColumnAndFollowsTheHeadersHeightLater)
{
    TMultiColumnListBox box(nullptr);
    box.SetWidth(300);
    // The last column starts at 100 and is stretched to the right edge: 300 - 100 = 200.
    EXPECT_EQ(box.GetHeaderColumns()->GetItem(1)->GetWidth(), 200);
    box.SetWidth(90);
    EXPECT_EQ(box.GetHeaderColumns()->GetItem(1)->GetWidth(), 200)
        << "narrower than the last column's left edge: unchanged";

    // At 100 the last column's left edge is again not left of the width, so no stretching happens.
    // The header's new height alone does not start a layout; the change of the box's height below
    // does, and gives 120 - 30 + 2 = 92.
    box.SetWidth(100);
    box.SetHeaderHeight(30);
    EXPECT_EQ(box.GetHeaderHeight(), 30);
    EXPECT_EQ(box.List->GetHeight(), 80) << "the list follows at the next layout";
    box.SetHeight(120);
    EXPECT_EQ(box.List->GetHeight(), 92);

    // The same sum would be 10 - 30 + 2 = -18, so the height is held at 0.
    box.SetHeight(10);
    EXPECT_EQ(box.List->GetHeight(), 0) << "a box lower than its header: no list";
}

TEST(MultiColumnListBox, CellsStandInTheirColumnsEachCutOneShortOfItsWidth)
{
    TBoxFixture f;
    f.Box->GetItems().Add("Name\tSize\tDate");
    f.Box->GetItems().Add("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\tx");
    // A cell whose column starts at s and is w wide may draw from s + 1 to s + w - 1, which leaves
    // s + w blank. Here that is 1 to 79 for the first cell and 81 to 139 for the second.
    f.SetColumnWidths({80, 60});
    const int left = f.Row(0).Left;

    // A glyph's ink starts a pixel or two inside its box.
    const int name = f.InkColumns(0, left, left + 200).front();
    EXPECT_GE(name, left + 1) << "Name from R.Left + 1";
    EXPECT_LE(name, left + 3);
    EXPECT_FALSE(f.HasInk(0, left + 80, left + 80)) << "the column after a cell";
    EXPECT_TRUE(f.HasInk(0, left + 81, left + 139)) << "Size from R.Left + 81";
    EXPECT_FALSE(f.HasInk(0, left + 140, left + 140));
    // Only two sections exist, so the third cell falls back on a width of 50: it starts at 80 + 60
    // = 140 and its ink is looked for from 141 to 190.
    EXPECT_TRUE(f.HasInk(0, left + 141, left + 190)) << "Date in a 50-pixel column";

    // A long first cell is cut at R.Left + 79.
    EXPECT_TRUE(f.HasInk(1, left + 70, left + 79));
    EXPECT_FALSE(f.HasInk(1, left + 80, left + 80));
    const int x = f.InkColumns(1, left + 80, left + 200).front();
    EXPECT_GE(x, left + 81) << "x in column 1";
    EXPECT_LE(x, left + 84);
}

struct TCellCase
{
    const char* Name;
    std::string Item;
    bool InkInSecondColumn;
};

// Empty on purpose: it only ties the parameter type to the suite, and each test builds its own
// TBoxFixture in its body.
class MultiColumnListBoxCells : public ::testing::TestWithParam<TCellCase>
{
};

TEST_P(MultiColumnListBoxCells, TextsAreTrimmedAndUnquoted)
{
    const TCellCase& c = GetParam();
    TBoxFixture f;
    f.Box->GetItems().Add(c.Item);
    f.SetColumnWidths({80, 60});
    const int left = f.Row(0).Left;
    EXPECT_EQ(f.HasInk(0, left + 81, left + 139), c.InkInSecondColumn) << c.Name;
    // None of the items has a third cell, so nothing may be drawn right of the second column,
    // whatever the second cell holds.
    EXPECT_FALSE(f.HasInk(0, left + 140, f.Row(0).Right)) << c.Name;
}

// The quotes decide how a vertical tab is read. Without them it is trimmed away like a blank and
// the 3 left over is drawn as text; inside them it marks an image number. The cases are named by
// index because a test name may not contain the blanks found in Name.
INSTANTIATE_TEST_SUITE_P(
    Table, MultiColumnListBoxCells,
    ::testing::Values(TCellCase{"empty item", "", false},
                      TCellCase{"one cell", "a", false},
                      TCellCase{"quotes dropped", "a\t\"b\"", true},
                      TCellCase{"blanks dropped", "a\t   ", false},
                      TCellCase{"unquoted VT is trimmed: the number is text", "a\t" + VT + "3", true},
                      TCellCase{"empty quotes", "a\t\"\"", false}),
    [](const ::testing::TestParamInfo<TCellCase>& info) { return "Case" + std::to_string(info.index); });

TEST(MultiColumnListBox, AQuotedVerticalTabCellShowsThatImage)
{
    TBoxFixture f;
    // Declared after the fixture, so the images are destroyed first, while the box still refers to
    // them; the box has to let go of a freed list by itself. Image 3 is the only one in 0x0000FF,
    // so a wrong index shows as a wrong colour.
    auto images = SolidImages({0x110000, 0x220000, 0x330000, 0x0000FF, 0x550000});
    f.Box->SetImageList(images.get());
    f.Box->GetItems().Add("a\t\"" + VT + "3\"");
    f.SetColumnWidths({80, 60});
    const TRect r = f.Row(0);
    EXPECT_EQ(f.Pixel(r.Left + 81, r.Bottom), 0x0000FFu) << "lower-left corner at (X, T.Bottom)";
    // The image is 12 pixels wide and starts at 81, so 92 is its last column: 81 + 11.
    EXPECT_EQ(f.Pixel(r.Left + 92, r.Bottom + 5), 0x0000FFu);
}

struct TImageErrorCase
{
    const char* Name;
    std::string Cell;
    int Images; // -1: no image list
    const char* Error;
};

class MultiColumnListBoxImageErrors : public ::testing::TestWithParam<TImageErrorCase>
{
};

TEST_P(MultiColumnListBoxImageErrors, AreReportedOnceWithTheirText)
{
    const TImageErrorCase& c = GetParam();
    // Created before the fixture so that the timer is already polling when the list first paints.
    // Without it an error box would stay open and the test would wait on it.
    TErrorBoxes boxes;
    TBoxFixture f;
    std::unique_ptr<TImageList> images;
    if (c.Images >= 0)
    {
        // With n images the valid numbers are 0 to n - 1, so the cell "3" is the first one out of
        // range for three images.
        images = SolidImages(std::vector<TColor>(static_cast<size_t>(c.Images), 0x00FF00));
        f.Box->SetImageList(images.get());
    }
    f.Box->GetItems().Add("a\t\"" + VT + c.Cell + "\"");
    f.SetColumnWidths({80, 60});
    // Repaints that follow the box (focus coming back, say) do not bring it again.
    for (int i = 0; i < 3; ++i)
    {
        // This asks Qt for a plain repaint and goes round the list's own Invalidate, which is what
        // makes the box report an error again. The three rounds must therefore add no text.
        f.Box->List->Widget()->update();
        f.Settle();
    }
    ASSERT_EQ(boxes.Texts.size(), 1u) << c.Name;
    EXPECT_EQ(boxes.Texts[0], c.Error) << c.Name;
    const TRect r = f.Row(0);
    // The point lies 4 pixels into where an image would stand, 81 to 92, so a wrongly drawn image
    // would colour it.
    EXPECT_EQ(f.Pixel(r.Left + 85, r.Bottom + 2), White) << "the cell keeps the background";

    // A change of the list by the program reports it again.
    f.Box->List->Invalidate();
    f.Settle();
    EXPECT_EQ(boxes.Texts.size(), 2u) << c.Name;
}

// 65539 is 65536 + 3: cut down to 16 bits it would turn into 3, a valid number among five images,
// so this case shows that the number is refused and not wrapped. -1 is the lower bound's case.
INSTANTIATE_TEST_SUITE_P(
    Table, MultiColumnListBoxImageErrors,
    ::testing::Values(
        TImageErrorCase{"no image list", "3", -1, "No imagelist assigned in MultiColumnListBox"},
        TImageErrorCase{"three images", "3", 3, "Bitmap index out of range in MultiColumnListBox"},
        TImageErrorCase{"a letter", "x", 5, "Bitmap index out of range in MultiColumnListBox"},
        TImageErrorCase{"beyond 16 bits", "65539", 5,
                        "Bitmap index out of range in MultiColumnListBox"},
        TImageErrorCase{"negative", "-1", 5, "Bitmap index out of range in MultiColumnListBox"}),
    [](const ::testing::TestParamInfo<TImageErrorCase>& info)
    { return "Case" + std::to_string(info.index); });

// Text that is no whole number, or one outside -32768 to 32767, gives -1. Negative numbers in
// range come back as they are, so -1 can mean either case and whoever uses the result still has to
// check it against 0 as well as against the image count.
TEST(MultiColumnListBox, CellImageNumbersAreSixteenBitsOrNone)
{
    EXPECT_EQ(CellImageIndex("3"), 3);
    EXPECT_EQ(CellImageIndex("32767"), 32767);
    EXPECT_EQ(CellImageIndex("32768"), -1);
    EXPECT_EQ(CellImageIndex("-32768"), -32768);
    EXPECT_EQ(CellImageIndex("65539"), -1);
    EXPECT_EQ(CellImageIndex(""), -1);
    EXPECT_EQ(CellImageIndex("1.5"), -1);
}

TEST(MultiColumnListBox, ASelectedItemIsPaintedInTheHighlightWithTheBoxsOwnColour)
{
    TBoxFixture f;
    f.Box->SetParentColor(false);
    f.Box->SetColor(0x00AA00);
    f.Box->GetItems().Add("WWWW");
    f.Box->List->SetItemIndex(0);
    f.Box->List->Invalidate();
    f.Settle();
    const TRect r = f.Row(0);
    // The highlight as the palette resolves it now.
    TCanvas probe;
    probe.SetSize(1, 1, 1.0);
    probe.FillRect(TRect{0, 0, 0, 0}, clHighlight);
    const TColor highlight = probe.GetPixel(0, 0);
    // Sampled near the far right end of the row, away from the short text, so that the pixel is
    // pure background.
    EXPECT_EQ(f.Pixel(r.Right - 2, r.Top - 2), highlight);
    // Smoothed edges mix the text colour with the highlight, so one pixel of the exact colour
    // within the first 40 columns is enough.
    bool ownColour = false;
    for (int x = r.Left + 1; x < r.Left + 40 && !ownColour; ++x)
        for (int y = r.Bottom; y <= r.Top && !ownColour; ++y)
            ownColour = f.Pixel(x, y) == 0x00AA00u;
    EXPECT_TRUE(ownColour) << "the text in the box's own colour";
}

TEST(MultiColumnListBox, DraggingAHeadingsEdgeMovesTheCells)
{
    TBoxFixture f;
    f.Box->GetItems().Add("A\tB");
    f.SetColumnWidths({80, 60});
    const int left = f.Row(0).Left;
    // Makes sure that B stands in its old place first; otherwise its absence there after the drag
    // would prove nothing.
    ASSERT_TRUE(f.HasInk(0, left + 81, left + 90));

    // The first heading's right edge from 80 to 120.
    TCustomHeaderControl* header = f.Box->Header;
    const int y = header->GetHeight() / 2;
    // Pressing exactly on the border at 80 takes hold of the first heading's edge. The pointer
    // then travels 40 pixels, so the width becomes 80 + 40 = 120 and B's ink starts from 121
    // instead of 81.
    MousePress(header, 80, y);
    MouseMove(header, 100, y);
    MouseMove(header, 120, y);
    MouseRelease(header, 120, y);
    // The test does not invalidate the list, so the repaint with the new columns has to follow
    // from the resize itself.
    f.Settle();
    EXPECT_EQ(f.Box->GetHeaderColumns()->GetItem(0)->GetWidth(), 120);
    EXPECT_FALSE(f.HasInk(0, left + 81, left + 119)) << "B moved";
    EXPECT_TRUE(f.HasInk(0, left + 121, left + 140));
}

TEST(MultiColumnListBox, TheWalkerReadsAndWritesTheColumnsAndNotTheInnerHeader)
{
    // Several tests call this and may run in one process, so it has to bear being called again.
    MultiColumnListBoxInitialization();
    TTemporaryDirectory dir;
    TForm form(nullptr);
    form.SetName("ListForm");
    auto* box = new TMultiColumnListBox(&form);
    box->SetName("Files");
    auto* plain = new TCustomHeaderControl(&form);
    plain->SetName("Plain");
    // The plain header gets a section with a text, so its absence from the file cannot be put down
    // to having nothing to write.
    plain->GetSections()->Add()->SetText("P");

    const std::string written = dir.File("written.lng");
    {
        TLanguageFile language(written);
        language.StartRewrite();
        language.WalkComponent(&form, "", false);
        language.FinishRewrite();
    }
    const std::string lines = ReadFileBytes(written);
    const size_t first = lines.find("ListForm.Files.Column0 \"Column 1\"");
    const size_t second = lines.find("ListForm.Files.Column1 \"Column 2\"");
    EXPECT_NE(first, std::string::npos) << lines;
    EXPECT_NE(second, std::string::npos) << lines;
    EXPECT_LT(first, second);
    EXPECT_EQ(lines.find("Plain"), std::string::npos) << "a plain header has no items";
    EXPECT_EQ(lines.find("HeaderControl"), std::string::npos) << "nor has the inner one";

    const std::string translation = dir.File("de.lng");
    // Only the first column has an entry, so the second must keep the text it had.
    WriteFileBytes(translation, "ListForm.Files.Column0 \"Name\"\r\n");
    TLanguageFile language(translation);
    language.WalkComponent(&form, "", true);
    EXPECT_EQ(box->GetHeaderColumns()->GetItem(0)->GetText(), "Name");
    EXPECT_EQ(box->GetHeaderColumns()->GetItem(1)->GetText(), "Column 2");
}

TEST(MultiColumnListBox, TheScalerScalesTheHeadersHeightAndTheListFollows)
{
    MultiColumnListBoxInitialization();
    TMultiColumnListBox box(nullptr);
    ScaleControl(&box, false, 1.0, 1.3);
    // 22 * 1.3 = 28.6, rounded to 29.
    EXPECT_EQ(box.GetHeaderHeight(), 29);
    // Scaling changes the header's height but does not lay the box out, so the layout is asked for
    // here before the list is measured.
    box.LayoutChildren();
    EXPECT_EQ(box.List->GetHeight(), box.GetHeight() - 29 + 2);
}

TEST(MultiColumnListBox, FocusGoesToTheListAndAFreedImageListIsForgotten)
{
    TBoxFixture f;
    f.Box->SetFocus();
    Application->ProcessMessages();
    EXPECT_TRUE(f.Box->List->Focused());

    auto images = SolidImages({0x112233});
    f.Box->SetImageList(images.get());
    EXPECT_EQ(f.Box->GetImageList(), images.get());
    // The box is still pointing at the list when it is destroyed, so it must learn of that and
    // drop its pointer; otherwise the next line would return a dangling one.
    images.reset();
    EXPECT_EQ(f.Box->GetImageList(), nullptr);
}

TEST(MultiColumnListBox, AFormResourceWithTheBoxReadsBackAndWritesTheSame)
{
    MultiColumnListBoxInitialization();
    RegisterClasses({&TForm::ClassInfo()});
    TForm source(nullptr);
    source.SetName("ListForm");
    auto* box = new TMultiColumnListBox(&source);
    box->SetName("Files");
    box->SetParent(&source);
    box->GetItems().Add("a\tb");
    box->GetHeaderColumns()->GetItem(0)->SetText("Name");
    // Three columns, a height of 25 and a changed text all differ from a new box's values, so none
    // of them could come back right by default.
    box->GetHeaderColumns()->Add()->SetText("Date");
    box->SetHeaderHeight(25);
    const std::string written = WriteFormResource(source);
    EXPECT_NE(written.find("data 'rnHeaders'"), std::string::npos) << written;
    EXPECT_EQ(written.find("object Header"), std::string::npos) << "inner parts are not written";

    TForm copy(nullptr);
    ReadFormResourceText(copy, written, "ListForm");
    auto* read = dynamic_cast<TMultiColumnListBox*>(copy.FindComponent("Files"));
    ASSERT_NE(read, nullptr);
    // Had the resource's columns been added to the two a new box creates, there would be five.
    ASSERT_EQ(read->GetHeaderColumns()->Count(), 3) << "the block replaces the default columns";
    EXPECT_EQ(read->GetHeaderColumns()->GetItem(0)->GetText(), "Name");
    EXPECT_EQ(read->GetItems().Strings(0), "a\tb");
    EXPECT_EQ(read->GetHeaderHeight(), 25);
    // Writing the copy again compares everything the resource holds, including properties that are
    // not checked one by one above.
    EXPECT_EQ(WriteFormResource(copy), written);
}

TEST(MultiColumnListBox, TheClassCarriesAPalettePicture)
{
    const TPaletteBitmap* picture = TMultiColumnListBox::ClassInfo().PaletteBitmap();
    ASSERT_NE(picture, nullptr);
    for (const char* row : *picture)
    {
        ASSERT_EQ(std::string(row).size(), 24u);
        // Lowercase digits fail as well: npos comes back only if every character is in the given
        // set.
        EXPECT_EQ(std::string(row).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
}

TEST(MultiColumnListBox, AResourceBindsTheListsEvents)
{
    MultiColumnListBoxInitialization();
    const TEventInfo* click = TMultiColumnListBox::ClassInfo().FindEvent("OnItemFocus");
    ASSERT_NE(click, nullptr);
    TMultiColumnListBox box(nullptr);
    int focused = -1;
    // std::any hands back only the exact type put in, so the lambda is turned into a TItemEvent
    // first. The event is found on the box's class, yet binding it sets the handler of the inner
    // list.
    click->Bind(&box, std::any(TItemEvent([&](TObject*, int index) { focused = index; })));
    ASSERT_TRUE(static_cast<bool>(box.List->OnItemFocus));
    box.List->OnItemFocus(box.List, 4);
    EXPECT_EQ(focused, 4);
    EXPECT_FALSE(static_cast<bool>(box.OnClick)) << "the box's own event is not touched";
}

TEST(MultiColumnListBox, AClickOnARowReachesTheListsMouseFocusAndClickOnceEach)
{
    TBoxFixture f;
    for (const char* item : {"one", "two", "three"})
        f.Box->GetItems().Add(item);
    // Settling before the handlers are attached keeps anything caused by filling the list out of
    // events.
    f.Settle();
    std::vector<std::string> events;
    f.Box->List->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y)
    { events.push_back("down " + std::to_string(x) + "," + std::to_string(y)); };
    f.Box->List->OnItemFocus = [&](TObject*, int index)
    { events.push_back("focus " + std::to_string(index)); };
    f.Box->List->OnClick = [&](TObject*) { events.push_back("click"); };

    const TRect r = f.Row(1);
    const int x = r.Left + 10;
    // Aiming at the middle of the row leaves room on both sides for the frame's offset, so the
    // click still lands on row 1.
    const int y = (r.Bottom + r.Top) / 2;
    // The list's coordinates include its frame: the row's rectangle is the viewport's.
    MousePress(f.Box->List, x, y);
    MouseRelease(f.Box->List, x, y);
    Application->ProcessMessages();
    // An assertion, since the lines below index three entries; it also catches an event that
    // arrives twice.
    ASSERT_EQ(events.size(), 3u) << ::testing::PrintToString(events);
    // Only the kind of event is compared, not the position, and it has to come before the focus
    // and the click.
    EXPECT_EQ(events[0].rfind("down ", 0), 0u);
    EXPECT_EQ(events[1], "focus 1");
    EXPECT_EQ(events[2], "click");
}

TEST(MultiColumnListBox, TheHeadersSectionsEditorEditsTheColumns)
{
    CustomHeaderControlInitialization();
    MultiColumnListBoxInitialization();
    TBoxFixture f;
    std::vector<std::string> entries;
    // Set up before the editor is opened, because EditComponentProperty does not return until its
    // dialog closes.
    WhenModalFormShows(
        [&](TForm* form)
        {
            if (auto* dialog = dynamic_cast<TCustomHeaderSectionsPropEditDialog*>(form))
            {
                TStrings& items = dialog->SectionList->Items();
                // The entries are copied before the text is changed, so they show the columns as
                // the editor found them.
                for (int i = 0; i < items.Count(); ++i)
                    entries.push_back(items.Strings(i));
                // No entry is chosen first, so the new text goes to the one the dialog starts on,
                // the first column.
                dialog->TextEdit->SetText("Name");
            }
            // Sent to whichever form came up, not only to the expected dialog; an unexpected one
            // then shows as empty entries.
            SendKey(form, "Enter");
        });
    EXPECT_EQ(EditComponentProperty(f.Box, "HeaderColumns"), 0);
    EXPECT_EQ(entries, (std::vector<std::string>{"0 - Column 1", "1 - Column 2"}));
    EXPECT_EQ(f.Box->GetHeaderColumns()->GetItem(0)->GetText(), "Name")
        << "the editor worked on the inner header's own sections";
}
