/*
 * Checks the message box that the dialog helpers open: where its parts land, which symbol and
 * buttons it shows, and what each way of closing it returns. The calls that open a box are modal,
 * so each test first registers a handler with WhenModalFormShows and only then opens the box. The
 * handler runs while the box is up, reads or drives it, and closes it so that the call can return.
 * Most tests let the fixture's handler copy the geometry into Layout and compare it afterwards;
 * the others drive the form from their own handler. Bottom coordinates are measured upwards from
 * the lower edge.
 */
#include "KIPDialogs.h"
#include "KIPMessageForm.h"

#include "CustomMemo.h"
#include "SystemIconUnit.h"
#include "TButton.h"
#include "TListBox.h"
#include "TStringList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Plain copies of the box's measurements, so the tests can check them after the modal call has
// returned. The zero defaults make a handler that never ran visible: h would be 0, and a
// ClientHeight of 0 fails against the expected 60.
struct TBoxLayout
{
    int ClientHeight = 0;
    int ClientWidth = 0;
    int MemoBottom = 0;
    int MemoLeft = 0;
    int MemoHeight = 0;
    int TextHeight = 0;
    int ImageBottom = 0;
    int ImageHeight = 0;
    int ImageID = 0;
    int OKLeft = 0;
    int CancelLeft = 0;
    int HelpLeft = 0;
    bool CancelVisible = false;
    bool HelpVisible = false;
    bool ListVisible = false;
    std::string OKCaption;
    bool OKFocused = false;
};

class KIPMessageFormTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once before the first test of the suite, so the tests share one
    // initialisation of both units.
    static void SetUpTestSuite()
    {
        KIPMessageFormInitialization();
        KIPDialogsInitialization();
    }

    // Reads the laid-out box once it is up, then presses key in it.
    void ReadAndPress(const std::string& key)
    {
        WhenModalFormShows(
            [this, key](TForm* form)
            {
                auto* box = dynamic_cast<TMessageForm*>(form);
                ASSERT_NE(box, nullptr);
                Layout.ClientHeight = box->GetClientHeight();
                Layout.ClientWidth = box->GetClientWidth();
                Layout.MemoBottom = box->MessageMemo->GetBottom();
                Layout.MemoLeft = box->MessageMemo->GetLeft();
                Layout.MemoHeight = box->MessageMemo->GetHeight();
                // Stored with 10 added to the memo's text height, so it can be compared directly
                // with the image height: the larger of the two is the expected height h of the
                // text area.
                Layout.TextHeight = box->MessageMemo->TextHeight() + 10;
                Layout.ImageBottom = box->Image->GetBottom();
                Layout.ImageHeight = box->Image->GetHeight();
                Layout.ImageID = box->Image->GetID();
                Layout.OKLeft = box->OKButton->GetLeft();
                Layout.CancelLeft = box->CancelButton->GetLeft();
                Layout.HelpLeft = box->HelpButton->GetLeft();
                Layout.CancelVisible = box->CancelButton->GetVisible();
                Layout.HelpVisible = box->HelpButton->GetVisible();
                Layout.ListVisible = box->ListBox->GetVisible();
                Layout.OKCaption = box->OKButton->GetCaption();
                Layout.OKFocused = box->OKButton->Focused();
                // The key goes last because it may close the box, and every value above has to be
                // read before that.
                SendKey(box, key);
            });
    }

    // Each test starts with a fresh Layout, but a second box in the same test overwrites it, so
    // check the first box before opening another.
    TBoxLayout Layout;
};
} // namespace

TEST_F(KIPMessageFormTest, InfoBoxLaysOutOneLineAndEscClosesItLikeOK)
{
    ReadAndPress("Esc");
    ShowInfoMessage("Caption", "One line");
    const int h = std::max(Layout.ImageHeight, Layout.TextHeight);
    EXPECT_EQ(Layout.MemoHeight, h);
    // From the bottom up: 30 for the button row, three gaps of 10 and the text area h. The memo
    // therefore starts at 50, and the whole is h + 60.
    EXPECT_EQ(Layout.ClientHeight, 30 + 10 + 10 + h + 10);
    EXPECT_EQ(Layout.MemoBottom, 50);
    // Centres the symbol on the text area. With h = 52 and an image 32 high, the bottom is 50 + 20
    // / 2 = 60; when the image sets h, the offset is 0.
    EXPECT_EQ(Layout.ImageBottom, 50 + (h - Layout.ImageHeight) / 2);
    EXPECT_EQ(Layout.ImageID, 10);
    EXPECT_EQ(Layout.OKLeft, Layout.ClientWidth / 2 - 40);
    EXPECT_FALSE(Layout.CancelVisible);
    EXPECT_FALSE(Layout.HelpVisible);
    EXPECT_FALSE(Layout.ListVisible);
    EXPECT_EQ(Layout.OKCaption, "~OK");
    EXPECT_TRUE(Layout.OKFocused);
}

TEST_F(KIPMessageFormTest, ThreeLinesGrowTheTextAreaAndCentreTheSymbolOnIt)
{
    ReadAndPress("Enter");
    ShowErrorMessage("Caption", "First\r\nSecond\r\nThird");
    const int h = std::max(Layout.ImageHeight, Layout.TextHeight);
    EXPECT_GT(Layout.TextHeight, 3 * 10) << "three lines of text";
    EXPECT_EQ(Layout.ClientHeight, h + 60);
    EXPECT_EQ(Layout.ImageBottom, 50 + (h - Layout.ImageHeight) / 2);
    EXPECT_EQ(Layout.ImageID, 12);
}

TEST_F(KIPMessageFormTest, AskOKCancelCentresTheRowAndAnswersByButton)
{
    ReadAndPress("Esc");
    EXPECT_FALSE(AskOKCancel("Question", "Sure?"));
    EXPECT_EQ(Layout.ImageID, 11);
    EXPECT_TRUE(Layout.CancelVisible);
    // Two buttons whose left edges are 90 apart form a row 170 wide if each is 80 wide, so the row
    // starts 85 left of the middle. A lone button starts 40 left of it.
    EXPECT_EQ(Layout.OKLeft, Layout.ClientWidth / 2 - 85);
    EXPECT_EQ(Layout.CancelLeft, Layout.OKLeft + 90);
    EXPECT_TRUE(Layout.OKFocused);

    ReadAndPress("Enter");
    EXPECT_TRUE(AskOKCancel("Question", "Sure?"));
}

TEST_F(KIPMessageFormTest, ClosingTheFrameAnswersCancel)
{
    // Closes the form without pressing a button, which has to count as a refusal.
    WhenModalFormShows([](TForm* form) { form->Close(); });
    EXPECT_FALSE(AskOKCancel("Question", "Sure?"));
}

TEST_F(KIPMessageFormTest, ListGoesBetweenTextAndButtons)
{
    TStringList list;
    list.Add("one");
    list.Add("two");
    ReadAndPress("Esc");
    EXPECT_EQ(RunMessageDialog("Caption", "Text", &list, false, 3, false, false, nullptr), mrOK);
    const int h = std::max(Layout.ImageHeight, Layout.TextHeight);
    EXPECT_TRUE(Layout.ListVisible);
    // A visible list lifts the memo by 120, from 50 to 170, and the client height grows by the
    // same amount, from h + 60 to h + 180.
    EXPECT_EQ(Layout.MemoBottom, 170);
    EXPECT_EQ(Layout.ClientHeight, h + 180);
    EXPECT_EQ(Layout.ImageID, 13);
}

TEST_F(KIPMessageFormTest, YesNoWithoutCancelIsASingleYesButtonThatEscPresses)
{
    ReadAndPress("Esc");
    // With no Cancel button to answer for, Esc yields the result of the only button, here mrYes.
    EXPECT_EQ(RunMessageDialog("Caption", "Text", nullptr, false, 0, false, true, nullptr), mrYes);
    EXPECT_EQ(Layout.OKCaption, "~Yes");
}

TEST_F(KIPMessageFormTest, IconKindOutsideTheTableShowsInformation)
{
    ReadAndPress("Esc");
    // Kind 3 gives image 13 in the list test; 4 is past the last entry and falls back to image 10,
    // the one ShowInfoMessage uses.
    RunMessageDialog("Caption", "Text", nullptr, false, 4, false, false, nullptr);
    EXPECT_EQ(Layout.ImageID, 10);
}

namespace
{
// Kept at namespace scope because RecordHelp is a plain function and cannot capture a test's
// locals. The contents outlive a test, so a test that uses it clears it first.
std::vector<void*> HelpCalls;
void RecordHelp(void* data)
{
    HelpCalls.push_back(data);
}
} // namespace

TEST_F(KIPMessageFormTest, HelpPassesTheSelectedItemsObjectAndKeepsTheBoxOpen)
{
    HelpCalls.clear();
    TStringList list;
    int first = 0;
    int second = 0;
    // The addresses of two local ints serve only as distinct markers; the test compares them and
    // never reads through them as TObject.
    list.AddObject("one", reinterpret_cast<TObject*>(&first));
    list.AddObject("two", reinterpret_cast<TObject*>(&second));
    int helpLeft = -1;
    int okLeft = -1;
    WhenModalFormShows(
        [&](TForm* form)
        {
            auto* box = dynamic_cast<TMessageForm*>(form);
            helpLeft = box->HelpButton->GetLeft();
            okLeft = box->OKButton->GetLeft();
            // The first click comes before any item is selected and must pass nullptr; the second
            // follows the selection of index 1 and must pass the object stored with "two".
            box->HelpButton->Click();
            box->ListBox->SetItemIndex(1);
            box->HelpButton->Click();
            EXPECT_TRUE(box->Showing()) << "help leaves the box open";
            box->OKButton->Click();
        });
    EXPECT_EQ(RunMessageDialog("Caption", "Text", &list, true, 0, true, false, RecordHelp), mrOK);
    // Stops the test here if the count is wrong, since the lines below index both entries.
    ASSERT_EQ(HelpCalls.size(), 2u);
    EXPECT_EQ(HelpCalls[0], nullptr);
    EXPECT_EQ(HelpCalls[1], &second);
    EXPECT_EQ(okLeft, helpLeft + 90) << "left to right: Help, OK, Cancel";
}

// The box opens centred over the window the user works in, wherever that stands, and stays on
// the screen when that window is near an edge.
TEST_F(KIPMessageFormTest, OpensCentredOverTheActiveWindow)
{
    struct TCase
    {
        int Left, Bottom, Width, Height;
    };
    // The last window is small and sits in the corner, so a box larger than it would get a
    // negative position: a box 300 wide over a width of 200 gives 0 + (200 - 300) / 2 = -50, which
    // is clamped to 0.
    const TCase cases[] = {{40, 60, 500, 400}, {420, 300, 300, 200}, {0, 0, 200, 150}};
    for (const TCase& place : cases)
    {
        TForm owner(nullptr);
        owner.SetWindowPos(place.Left, place.Bottom, place.Width, place.Height);
        owner.SetVisible(true);
        owner.Activate();
        // Activation has to be processed before the box opens, because the box is placed over
        // whichever window is active at that moment.
        ProcessPendingEvents();
        ASSERT_TRUE(owner.IsActive());
        TBounds box;
        WhenModalFormShows(
            [&box](TForm* form)
            {
                box = TBounds{form->GetLeft(), form->GetBottom(), form->GetWidth(),
                              form->GetHeight()};
                SendKey(form, "Esc");
            });
        ShowInfoMessage("Caption", "Placed");
        const int expectedLeft = std::max(0, place.Left + (place.Width - box.Width) / 2);
        const int expectedBottom = std::max(0, place.Bottom + (place.Height - box.Height) / 2);
        EXPECT_EQ(box.Left, expectedLeft) << "over " << place.Left << "," << place.Bottom;
        EXPECT_EQ(box.Bottom, expectedBottom) << "over " << place.Left << "," << place.Bottom;
        owner.SetVisible(false);
    }
}
