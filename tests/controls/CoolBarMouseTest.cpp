// The cool bar's mouse: presses handed on to the header, and the hot section following the
// pointer.

#include "CoolBarTestSupport.h"
#include "PointerControl.h"
#include "TTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using TStrings = std::vector<std::string>;

// Lets the loop run until done says so, for a few seconds at most (the caller then fails on
// the state it expected).
void WaitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until)
    {
        Application->ProcessMessages();
        // The pause keeps the wait from spinning a processor core while a timer interval runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A 0..60 (clicks at 2..58), B 62..122, C 124..184; the bar is 50 high. "down 0 x" is a left
// press, "down 1 x" a right one.
struct TMouseCase
{
    const char* What;
    // May be null when the case needs the fixture just as it is built.
    std::function<void(TCoolBarFixture&)> Prepare;
    std::function<void(TCoolBarFixture&)> Act;
    // A track entry holds the section, its width and the stage of the drag: 0 at the press, 1 at a
    // move, 2 at the release.
    TStrings Events;
};

// The whole event list is compared, so an event too many fails a case just as a missing one does.
// The disabled case expects the down alone and so also states that no click came.
const TMouseCase MouseCases[] = {
    {"click", nullptr,
     [](TCoolBarFixture& f)
     {
         MousePress(f.Bar, 30, 25);
         // Read between press and release, because the pressed section is null again once the case
         // is over.
         EXPECT_EQ(f.Bar->GetPressedSection(), f.Section(0));
         MouseRelease(f.Bar, 30, 25);
     },
     {"down 0 30", "click A"}},
    {"click at the first and last column that hit", nullptr,
     [](TCoolBarFixture& f)
     {
         // B spans 62..122 and clicks hit from two columns inside either edge, 64..120. So 63 and
         // 121 give a down without a click.
         for (int x : {63, 64, 120, 121})
         {
             MousePress(f.Bar, x, 25);
             MouseRelease(f.Bar, x, 25);
         }
     },
     {"down 0 63", "down 0 64", "click B", "down 0 120", "click B", "down 0 121"}},
    {"disabled", [](TCoolBarFixture& f) { f.Section(0)->SetDisabled(true); },
     [](TCoolBarFixture& f)
     {
         MousePress(f.Bar, 30, 25);
         EXPECT_EQ(f.Bar->GetPressedSection(), nullptr);
         MouseRelease(f.Bar, 30, 25);
     },
     {"down 0 30"}},
    {"not clickable", [](TCoolBarFixture& f) { f.Section(1)->SetAllowClick(false); },
     [](TCoolBarFixture& f)
     {
         MousePress(f.Bar, 90, 25);
         MouseRelease(f.Bar, 90, 25);
     },
     {"down 0 90"}},
    {"beside every section", nullptr,
     [](TCoolBarFixture& f)
     {
         MousePress(f.Bar, 250, 25);
         MouseRelease(f.Bar, 250, 25);
     },
     {"down 0 250"}},
    {"edge - 1 of a sizable section", [](TCoolBarFixture& f) { f.Section(0)->SetAllowSize(true); },
     [](TCoolBarFixture& f)
     {
         // A's right edge is column 60, and 59 still grabs it. The new width is the pointer's
         // column less the section's left: 80 - 0 = 80, with no correction for having pressed one
         // column beside the edge.
         MousePress(f.Bar, 59, 25);
         MouseMove(f.Bar, 80, 25);
         MouseRelease(f.Bar, 80, 25);
     },
     {"down 0 59", "track A 60 0", "track A 80 1", "track A 80 2"}},
    {"edge + 1 of a sizable disabled section",
     [](TCoolBarFixture& f)
     {
         f.Section(0)->SetAllowSize(true);
         f.Section(0)->SetDisabled(true);
     },
     [](TCoolBarFixture& f)
     {
         // Column 61 is the gap, yet it counts as A's edge. Being disabled stops clicks on A but
         // not the sizing, here down to 50.
         MousePress(f.Bar, 61, 25);
         MouseMove(f.Bar, 50, 25);
         MouseRelease(f.Bar, 50, 25);
     },
     {"down 0 61", "track A 60 0", "track A 50 1", "track A 50 2"}},
    {"edge + 2 is no edge", [](TCoolBarFixture& f) { f.Section(0)->SetAllowSize(true); },
     [](TCoolBarFixture& f)
     {
         // Column 62 is too far from A's edge to size it and lies before B's first clickable
         // column 64, so the down stands alone.
         MousePress(f.Bar, 62, 25);
         MouseRelease(f.Bar, 62, 25);
     },
     {"down 0 62"}},
    {"right button", nullptr,
     [](TCoolBarFixture& f)
     {
         MousePress(f.Bar, 30, 25, TMouseButton::Right);
         EXPECT_EQ(f.Bar->GetPressedSection(), nullptr);
         MouseRelease(f.Bar, 30, 25, TMouseButton::Right);
     },
     {"down 1 30"}},
    {"double click", nullptr, [](TCoolBarFixture& f) { MouseDoubleClick(f.Bar, 30, 25); },
     {"down 0 30", "click A", "click A"}},
    {"double click on a disabled section", [](TCoolBarFixture& f) { f.Section(0)->SetDisabled(true); },
     [](TCoolBarFixture& f) { MouseDoubleClick(f.Bar, 30, 25); }, {"down 0 30"}},
    {"designing: no click, a size drag still", [](TCoolBarFixture& f)
     {
         f.Bar->SetDesigning(true);
         f.Section(1)->SetAllowSize(true);
     },
     [](TCoolBarFixture& f)
     {
         MousePress(f.Bar, 30, 25);
         MouseRelease(f.Bar, 30, 25);
         // 122 is B's right edge and B starts at 62, so the width stays 122 - 62 = 60. Without a
         // move between press and release there is no stage 1.
         MousePress(f.Bar, 122, 25);
         MouseRelease(f.Bar, 122, 25);
     },
     {"down 0 30", "down 0 122", "track B 60 0", "track B 60 2"}},
};
} // namespace

TEST(CoolBarMouse, PressesFireOnMouseDownOnceAndReachTheHeaderAsTheSectionAllows)
{
    for (const TMouseCase& c : MouseCases)
    {
        // A new fixture for each case, so that widths, flags and recorded events do not carry
        // over.
        TCoolBarFixture f;
        if (c.Prepare)
            c.Prepare(f);
        c.Act(f);
        f.Settle();
        EXPECT_EQ(f.Events, c.Events) << c.What;
        EXPECT_EQ(f.Bar->GetPressedSection(), nullptr) << c.What;
    }
}

TEST(CoolBarMouse, TheHotSectionFollowsThePointerWithItsHint)
{
    TCoolBarFixture f;
    f.Section(0)->SetHint("Open a file");
    f.Section(1)->SetDisabled(true);
    f.Section(1)->SetHint("never shown");
    // Drops the repaints caused by the setup; from here on the list names the sections repainted
    // since the last clear.
    f.Bar->Repainted.clear();

    MouseMove(f.Bar, 30, 25);
    EXPECT_EQ(f.Bar->GetHotSection(), f.Section(0));
    EXPECT_EQ(f.Bar->GetHint(), "Open a file");
    EXPECT_EQ(f.Bar->Repainted, (TStrings{"A"}));
    EXPECT_TRUE(f.Bar->GetHotTimer()->GetEnabled()) << "a flat bar watches the pointer";
    EXPECT_EQ(ControlUnderPointer(), f.Bar);
    EXPECT_EQ(f.Pixel(0, 25), 0x000000u) << "the hot section of a flat bar is framed";

    // Within the section: no repaint, the hint as it is, the timer running again.
    f.Bar->SetHint("kept");
    f.Bar->Repainted.clear();
    MouseMove(f.Bar, 40, 30);
    EXPECT_TRUE(f.Bar->Repainted.empty());
    EXPECT_EQ(f.Bar->GetHint(), "kept");
    EXPECT_TRUE(f.Bar->GetHotTimer()->GetEnabled());

    // A tick while the pointer is over the bar keeps the section hot.
    f.Bar->HotTrackTimer(nullptr);
    // The tick was called directly, so no interval has to pass. It must leave the timer running,
    // or a later departure of the pointer would go unnoticed.
    EXPECT_EQ(f.Bar->GetHotSection(), f.Section(0));
    EXPECT_TRUE(f.Bar->GetHotTimer()->GetEnabled());

    // Onto a disabled section: nothing hot, an empty hint, the section that was hot repainted.
    MouseMove(f.Bar, 90, 25);
    EXPECT_EQ(f.Bar->GetHotSection(), nullptr);
    EXPECT_EQ(f.Bar->GetHint(), "");
    EXPECT_EQ(f.Bar->Repainted, (TStrings{"A"}));
    // Column 0 is where the frame was and column 5 lies inside the section; equal colours mean the
    // outline has gone.
    EXPECT_EQ(f.Pixel(0, 25), f.Pixel(5, 25)) << "no frame any more";

    // Onto C and off the bar onto the control below it: cleared by the timer, hint kept.
    f.Section(2)->SetHint("C's hint");
    MouseMove(f.Bar, 150, 25);
    EXPECT_EQ(f.Bar->GetHotSection(), f.Section(2));
    f.Bar->Repainted.clear();
    // The pointer goes straight to another control, so the bar gets no move of its own that could
    // clear C.
    MouseMove(f.Beside, 150, 20);
    EXPECT_EQ(ControlUnderPointer(), f.Beside);
    WaitFor([&] { return f.Bar->GetHotSection() == nullptr; });
    EXPECT_EQ(f.Bar->GetHotSection(), nullptr);
    EXPECT_EQ(f.Bar->Repainted, (TStrings{"C"}));
    EXPECT_EQ(f.Bar->GetHint(), "C's hint");
    EXPECT_FALSE(f.Bar->GetHotTimer()->GetEnabled()) << "the timer stays stopped";

    // Off every window of the program: none under the pointer, and the hot section goes.
    MouseMove(f.Bar, 30, 25);
    EXPECT_EQ(f.Bar->GetHotSection(), f.Section(0));
    MouseLeaveWindows();
    EXPECT_EQ(ControlUnderPointer(), nullptr);
    WaitFor([&] { return f.Bar->GetHotSection() == nullptr; });
    EXPECT_EQ(f.Bar->GetHotSection(), nullptr);
}

TEST(CoolBarMouse, AHintOnShowFollowsTheHotSection)
{
    TCoolBarFixture f;
    f.Bar->SetShowHint(true);
    f.Section(0)->SetHint("Open a file");
    f.Section(2)->SetHint("Save it");
    MouseMove(f.Bar, 30, 25);
    RestPointer(f.Bar, 30, 25);
    WaitFor([] { return !ShownHint().empty(); });
    EXPECT_EQ(ShownHint(), "Open a file");
    MouseMove(f.Bar, 150, 25);
    // No wait here: with a hint already on show, the move itself has to switch the text.
    EXPECT_EQ(ShownHint(), "Save it");
    // Column 250 lies beyond C, which ends at 184, so the pointer is on the bar but over no
    // section.
    MouseMove(f.Bar, 250, 25);
    WaitFor([] { return ShownHint().empty(); });
    EXPECT_EQ(ShownHint(), "") << "no hot section: no hint";
}

TEST(CoolBarMouse, ANonFlatBarStaysHotAfterThePointerLeaves)
{
    TCoolBarFixture f;
    f.Bar->SetFlat(false);
    f.Settle();
    MouseMove(f.Bar, 30, 25);
    EXPECT_EQ(f.Bar->GetHotSection(), f.Section(0));
    EXPECT_FALSE(f.Bar->GetHotTimer()->GetEnabled()) << "never started on a non-flat bar";
    MouseMove(f.Beside, 30, 20);
    // With the timer off nothing tells the bar that the pointer has gone, so A stays hot through
    // this pass of the loop.
    Application->ProcessMessages();
    EXPECT_EQ(f.Bar->GetHotSection(), f.Section(0));
    // Back over the bar beside every section: the move changes it.
    MouseMove(f.Bar, 250, 25);
    EXPECT_EQ(f.Bar->GetHotSection(), nullptr);
}

TEST(CoolBarMouse, FreedSectionsLeaveNoHotReference)
{
    TCoolBarFixture f;
    MouseMove(f.Bar, 90, 25);
    ASSERT_EQ(f.Bar->GetHotSection(), f.Section(1));
    // Deletes the section that is hot, so the bar has to drop its pointer to it. The sections
    // after it move up one index, while A stays Section(0) and can be used below.
    delete f.Section(1);
    EXPECT_EQ(f.Bar->GetHotSection(), nullptr);
    MouseMove(f.Bar, 30, 25);
    EXPECT_EQ(f.Bar->GetHotSection(), f.Section(0));
    f.Bar->GetSections()->Clear();
    EXPECT_EQ(f.Bar->GetHotSection(), nullptr);
    f.Bar->Repainted.clear();
    MouseMove(f.Bar, 40, 25);
    // With no sections left, a move and a tick must both find nothing to make hot and nothing to
    // repaint.
    f.Bar->HotTrackTimer(nullptr);
    EXPECT_TRUE(f.Bar->Repainted.empty());
}

TEST(CoolBarMouse, TheDragLineSurvivesTheHotRepaintsDuringASizeDrag)
{
    TCoolBarFixture f;
    f.Section(0)->SetAllowSize(true);
    MouseMove(f.Bar, 30, 25);
    // Column 60 is A's right edge, so the press that follows starts a size drag instead of a
    // click.
    MouseMove(f.Bar, 60, 25);
    MousePress(f.Bar, 60, 25);
    const TColor background = 0x3050A0;
    // Over B the pointer makes B hot: B is repainted over the line, which comes back.
    MouseMove(f.Bar, 90, 25);
    EXPECT_EQ(f.Bar->GetHotSection(), f.Section(1));
    // The drag line is the background with its colour bits flipped: 0x3050A0 ^ 0xFFFFFF =
    // 0xCFAF5F. Column 91 beside it keeps the plain colour.
    EXPECT_EQ(f.Pixel(90, 25), background ^ 0xFFFFFF);
    EXPECT_EQ(f.Pixel(91, 25), background);
    MouseMove(f.Bar, 150, 25);
    EXPECT_EQ(f.Pixel(90, 25), background) << "moved: the old line is gone";
    EXPECT_EQ(f.Pixel(150, 25), background ^ 0xFFFFFF);
    MouseRelease(f.Bar, 150, 25);
    f.Settle();
    // A starts at column 0, so releasing at 150 makes it 150 wide.
    EXPECT_EQ(f.Section(0)->GetWidth(), 150);
}
