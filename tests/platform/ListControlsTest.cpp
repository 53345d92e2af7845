// List boxes and combination boxes: their item lists, the selection and its events.

#include "TApplication.h"
#include "TCanvas.h"
#include "TComboBox.h"
#include "TForm.h"
#include "TListBox.h"
#include "TStringList.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Reads the texts through the control's item list; ShownTexts reads them from the Qt widget.
// Comparing both with the same expectation shows that list and display agree.
std::vector<std::string> TextsOf(const TStrings& strings)
{
    std::vector<std::string> texts;
    for (int i = 0; i < strings.Count(); ++i)
        texts.push_back(strings.Strings(i));
    return texts;
}

// The cast is unchecked and relies on a list box being backed by a QListWidget.
std::vector<std::string> ShownTexts(const TListBox& list)
{
    const auto* widget = static_cast<const QListWidget*>(list.Widget());
    std::vector<std::string> texts;
    for (int i = 0; i < widget->count(); ++i)
        texts.push_back(widget->item(i)->text().toStdString());
    return texts;
}

// An object to attach to list entries; the tests compare its address and nothing else.
class TObjectTag : public TObject
{
};

// The form owns the control, so callers keep a plain pointer and must not use it after the form is
// gone. The position counts from the lower left, hence bottom instead of top.
template <class T> T* Place(TForm& form, int left, int bottom, int width, int height)
{
    auto* control = new T(&form);
    control->SetParent(&form);
    control->SetWindowPos(left, bottom, width, height);
    return control;
}
} // namespace

TEST(TListBox, ASortedListKeepsItsOrderAndItsDuplicatesRule)
{
    struct TCase
    {
        TDuplicates Duplicates;
        std::vector<std::string> Expected;
    };
    // Times is added twice. dupIgnore drops the second one and leaves three entries, while
    // dupAccept keeps both next to each other and gives four.
    for (const TCase& c : {TCase{TDuplicates::dupIgnore, {"Arial", "Courier", "Times"}},
                           TCase{TDuplicates::dupAccept, {"Arial", "Courier", "Times", "Times"}}})
    {
        TListBox list(nullptr);
        list.SetSorted(true);
        list.SetDuplicates(c.Duplicates);
        for (const char* text : {"Times", "Arial", "Times", "Courier"})
            list.Items().Add(text);
        EXPECT_EQ(TextsOf(list.Items()), c.Expected);
        EXPECT_EQ(ShownTexts(list), c.Expected);
    }

    TListBox strict(nullptr);
    strict.SetSorted(true);
    strict.SetDuplicates(TDuplicates::dupError);
    strict.Items().Add("Times");
    // The refused entry must leave no trace, so the widget is checked afterwards for a single
    // Times.
    EXPECT_THROW(strict.Items().Add("Times"), EListError);
    EXPECT_EQ(ShownTexts(strict), std::vector<std::string>{"Times"});
}

TEST(TListBox, AssigningAListTakesItsTextsAndObjects)
{
    TStringList source;
    TObjectTag first;
    TObjectTag second;
    source.AddObject("b", &first);
    source.AddObject("a", &second);
    TListBox list(nullptr);
    list.Items().Add("old");
    // Assign replaces the contents, so "old" disappears, and the unsorted list keeps the source's
    // order of b before a.
    list.Items().Assign(source);
    EXPECT_EQ(ShownTexts(list), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(list.Items().Objects(0), &first);
    EXPECT_EQ(list.Items().Objects(1), &second);

    list.Items().SetString(1, "c");
    EXPECT_EQ(ShownTexts(list), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(list.Items().Objects(1), &second) << "rewriting an entry keeps its object";
}

TEST(TListBox, ASelectionFromCodeBeforeTheWindowExistsFiresWhenItIsSetUp)
{
    TForm form(nullptr);
    auto* list = Place<TListBox>(form, 5, 5, 150, 100);
    std::vector<int> focused;
    list->OnItemFocus = [&](TObject* sender, int index)
    {
        EXPECT_EQ(sender, list);
        focused.push_back(index);
    };
    for (const char* text : {"Zero", "One", "Two"})
        list->Items().Add(text);
    // Before the window exists the index is stored and can be read back at once, but the event
    // waits. Show then delivers it a single time, with the index chosen earlier.
    list->SetItemIndex(1);
    EXPECT_TRUE(focused.empty());
    EXPECT_EQ(list->GetItemIndex(), 1);

    form.Show();
    EXPECT_EQ(focused, std::vector<int>{1});

    // Once the window exists, before the call returns.
    list->SetItemIndex(2);
    EXPECT_EQ(focused, (std::vector<int>{1, 2}));
    // Clearing the selection changes the index without firing, since there is no item to report.
    list->SetItemIndex(-1);
    EXPECT_EQ(focused, (std::vector<int>{1, 2}));
    EXPECT_EQ(list->GetItemIndex(), -1);
    form.Hide();
}

TEST(TListBox, AUserClickFocusesTheItemOnceAndDeletingTheSelectionLeavesNone)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 300, 250);
    auto* list = Place<TListBox>(form, 5, 5, 150, 150);
    for (const char* text : {"Zero", "One", "Two", "Three"})
        list->Items().Add(text);
    std::vector<int> focused;
    int clicks = 0;
    list->OnItemFocus = [&](TObject*, int index) { focused.push_back(index); };
    list->OnClick = [&](TObject*) { ++clicks; };
    form.Show();

    auto* widget = static_cast<QListWidget*>(list->Widget());
    // Item rectangles are in viewport coordinates, so the click below goes to the viewport and not
    // to the list widget around it.
    const QRect itemArea = widget->visualItemRect(widget->item(2));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, itemArea.center());
    EXPECT_EQ(focused, std::vector<int>{2});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->GetItemIndex(), 2);

    const TRect rect = list->ItemRect(2);
    // In these coordinates y grows upwards, so adding 1 to Left and Bottom steps from the lower
    // left corner into the item.
    EXPECT_EQ(list->ItemAtPos(rect.Left + 1, rect.Bottom + 1), 2);

    // "Two" is selected at index 2. Deleting "Zero" moves it to index 1, and deleting index 1 then
    // removes the selected entry itself, which leaves -1.
    list->Items().Delete(0);
    EXPECT_EQ(list->GetItemIndex(), 1) << "the selection follows its entry";
    list->Items().Delete(1);
    EXPECT_EQ(list->GetItemIndex(), -1);
    EXPECT_EQ(focused, std::vector<int>{2}) << "changes of the list fire nothing";
    form.Hide();
}

TEST(TListBox, TopIndexSetBeforeTheShowScrollsWhenShown)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 300, 250);
    auto* list = Place<TListBox>(form, 5, 5, 150, 80);
    for (int i = 0; i < 40; ++i)
        list->Items().Add("Family " + std::to_string(i));
    // The index is 6, with enough of the 40 rows below it that the end of the list does not limit
    // the scrolling. It can be read back before there is a window to scroll.
    list->SetTopIndex(10 - 4);
    EXPECT_EQ(list->GetTopIndex(), 6);
    form.Show();
    EXPECT_EQ(list->GetTopIndex(), 6);
    const auto* widget = static_cast<QListWidget*>(list->Widget());
    // Qt counts from the upper left, so this point lies in the topmost visible row and checks the
    // real scroll position.
    EXPECT_EQ(widget->indexAt(QPoint(2, 2)).row(), 6);
    form.Hide();
}

TEST(TListBox, OwnerDrawnItemsAreDrawnByTheProgramInLowerLeftCoordinates)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 300, 250);
    auto* list = Place<TListBox>(form, 5, 5, 150, 100);
    list->SetStyle(TListBoxStyle::OwnerDrawFixed);
    list->SetItemHeight(20);
    list->Items().Add("first");
    list->Items().Add("second");
    list->SetItemIndex(1);
    struct TDrawn
    {
        int Index;
        TRect Rect;
        TOwnerDrawState State;
        TRect Clip;
    };
    std::vector<TDrawn> drawn;
    // The clip rectangle is recorded at the time of drawing, because the canvas is set up for one
    // item at a time.
    list->OnDrawItem = [&](TObject*, int index, const TRect& rect, TOwnerDrawState state)
    {
        TCanvas* canvas = list->GetCanvas();
        drawn.push_back({index, rect, state, canvas->GetClipRect()});
        canvas->FillRect(rect, index == 0 ? 0x0000FFu : 0xFF0000u);
    };
    form.Show();
    // Grabbing renders the viewport and so runs the handler, whether or not the show has already
    // painted. The records may therefore hold more than two entries.
    const QImage shown = static_cast<QListWidget*>(list->Widget())->viewport()->grab().toImage();
    ASSERT_GE(drawn.size(), 2u);
    const int viewportHeight = static_cast<QListWidget*>(list->Widget())->viewport()->height();
    // The rows are told apart by index, so the test does not depend on which one is painted first.
    const TDrawn& first = drawn[0].Index == 0 ? drawn[0] : drawn[1];
    const TDrawn& second = drawn[0].Index == 0 ? drawn[1] : drawn[0];
    // Rows of pixels count from 0 at the bottom and rectangles include both edges. For a viewport
    // of height H the first item spans H - 1 down to H - 20, and the second starts at H - 21.
    EXPECT_EQ(first.Rect.Top, viewportHeight - 1) << "the first row lies at the top";
    EXPECT_EQ(first.Rect.Height(), 20);
    EXPECT_EQ(second.Rect.Top, first.Rect.Bottom - 1);
    EXPECT_EQ(first.Clip, first.Rect);
    EXPECT_EQ(first.State & odSelected, 0u);
    EXPECT_EQ(second.State & odSelected, odSelected);

    // The image counts from the top: y = 5 falls in the first item's rows 0 to 19 and y = 25 in
    // the second's 20 to 39. The colour 0x0000FF comes out blue, so red is the high byte.
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(5, 25), QColor(255, 0, 0));
    form.Hide();
}

TEST(TComboBox, SettingTheTextFiresOnChangeEachTime)
{
    for (TComboBoxStyle style : {TComboBoxStyle::Simple, TComboBoxStyle::DropDown})
    {
        TComboBox combo(nullptr);
        combo.SetStyle(style);
        std::vector<std::string> seen;
        combo.OnChange = [&](TObject*) { seen.push_back(combo.GetText()); };
        combo.SetText("10");
        // Setting the same text again still counts as a change. The handler reads the text while
        // it runs, so the new text has to be in place before the event fires.
        combo.SetText("10");
        combo.SetText("12");
        EXPECT_EQ(seen, (std::vector<std::string>{"10", "10", "12"}));
    }
}

TEST(TComboBox, TheSimpleStyleShowsItsListAndPutsAChosenItemsTextIntoTheField)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 200, 250);
    auto* combo = Place<TComboBox>(form, 5, 5, 60, 180);
    combo->SetStyle(TComboBoxStyle::Simple);
    for (const char* size : {"8", "10", "12"})
        combo->Items().Add(size);
    std::vector<std::string> events;
    combo->OnChange = [&](TObject*) { events.push_back("change " + combo->GetText()); };
    combo->OnItemFocus = [&](TObject*, int index)
    { events.push_back("focus " + std::to_string(index)); };
    form.Show();

    auto* edit = combo->Widget()->findChild<QLineEdit*>();
    auto* list = combo->Widget()->findChild<QListWidget*>();
    ASSERT_TRUE(edit && list);
    EXPECT_TRUE(list->isVisible());
    // The chosen text reaches the field before the focus event, so a focus handler already sees
    // "10".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(events, (std::vector<std::string>{"change 10", "focus 1"}));
    EXPECT_EQ(combo->GetItemIndex(), 1);

    events.clear();
    // The key is added behind the "10" left by the click, which gives "105".
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(events, std::vector<std::string>{"change 105"});

    events.clear();
    // A selection from code updates the text as well, but fires the focus event alone and no
    // change.
    combo->SetItemIndex(2);
    EXPECT_EQ(events, std::vector<std::string>{"focus 2"});
    EXPECT_EQ(combo->GetText(), "12");
    form.Hide();
}

TEST(TComboBox, AUserChoiceInADropDownListFiresFocusSelectAndChange)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 300, 150);
    auto* combo = Place<TComboBox>(form, 5, 100, 281, 24);
    combo->SetStyle(TComboBoxStyle::DropDownList);
    combo->SetDropDownCount(4);
    for (const char* printer : {"Laser", "Inkjet", "PDF"})
        combo->Items().Add(printer);
    EXPECT_EQ(combo->GetItemIndex(), -1) << "adding entries selects none";
    // Chosen before the handlers are attached and before the window exists, yet the focus event
    // still arrives at the show.
    combo->SetItemIndex(0);
    std::vector<std::string> events;
    combo->OnChange = [&](TObject*) { events.push_back("change " + combo->GetText()); };
    combo->OnItemFocus = [&](TObject*, int index)
    { events.push_back("focus " + std::to_string(index)); };
    combo->OnItemSelect = [&](TObject*, int index)
    { events.push_back("select " + std::to_string(index)); };
    form.Show();
    EXPECT_EQ(events, std::vector<std::string>{"focus 0"}) << "the selection made before the show";

    events.clear();
    auto* box = combo->Widget()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(combo->GetItemIndex(), 1);
    EXPECT_EQ(combo->GetText(), "Inkjet");
    // The select event has to come last; the order of focus and change before it is left open.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], "select 1");
    EXPECT_NE(std::find(events.begin(), events.end(), "focus 1"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "change Inkjet"), events.end());

    events.clear();
    // A text that matches an entry selects it. One that matches none clears the selection and
    // leaves the text empty, hence the bare "change ". Neither call fires focus or select.
    combo->SetText("PDF");
    EXPECT_EQ(combo->GetItemIndex(), 2);
    combo->SetText("missing");
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(events, (std::vector<std::string>{"change PDF", "change "}));
    form.Hide();
}
