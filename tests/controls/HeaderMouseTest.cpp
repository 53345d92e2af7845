// The header's mouse: clicks, size drags with the inverted line, the size pointer.

#include "HeaderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using TStrings = std::vector<std::string>;

// Sections A 0..99 (right edge 100), B 100..149 (150), C 150..229 (230) of a 300-wide
// header; the size zones are the columns 99..101, 149..151 and 229..231.
struct TMouseCase
{
    const char* What;
    std::function<void(THeaderFixture&)> Prepare;
    std::function<void(THeaderFixture&)> Act;
    // Each entry is "click" with the section's text, "track" with text, width and state number, or
    // "resize" with text and final width. The state is 0 at the press, 1 for a move and 2 at the
    // release, so "track A 130 2" ends a drag of A at width 130.
    TStrings Events;
    std::vector<int> Widths;
};

const TMouseCase MouseCases[] = {
    {"click", nullptr,
     [](THeaderFixture& f)
     {
         MousePress(f.Header, 50, 15);
         EXPECT_EQ(f.Header->GetPressedSection(), f.Section(0));
         MouseRelease(f.Header, 50, 15);
     },
     {"click A"}, {100, 50, 80}},
    {"released over another section", nullptr,
     [](THeaderFixture& f)
     {
         // A click needs press and release on the same section. The pressed state follows the
         // pointer, out at 120 over B and in again at 60, but the release at 120 is over B, so
         // neither A nor B is clicked.
         MousePress(f.Header, 50, 15);
         MouseMove(f.Header, 120, 15);
         EXPECT_EQ(f.Header->GetPressedSection(), nullptr) << "popped out";
         MouseMove(f.Header, 60, 15);
         EXPECT_EQ(f.Header->GetPressedSection(), f.Section(0)) << "pressed again";
         MouseMove(f.Header, 120, 15);
         MouseRelease(f.Header, 120, 15);
     },
     {}, {100, 50, 80}},
    {"released outside the control", nullptr,
     [](THeaderFixture& f)
     {
         // The column stays inside A; only the row leaves the header, whose top row is 29. The
         // release at row 40 therefore gives no click.
         MousePress(f.Header, 50, 15);
         MouseMove(f.Header, 50, 40);
         MouseRelease(f.Header, 50, 40);
     },
     {}, {100, 50, 80}},
    {"double click", nullptr, [](THeaderFixture& f) { MouseDoubleClick(f.Header, 120, 15); },
     {"click B", "click B"}, {100, 50, 80}},
    {"drag right", nullptr,
     [](THeaderFixture& f)
     {
         // Column 101 is the last one of A's size zone. The tracked width still starts at A's own
         // 100, and then is the pointer's column less the section's left edge: 120 - 0 = 120, not
         // 119 as an offset from the press would give.
         MousePress(f.Header, 101, 15);
         EXPECT_EQ(f.Header->GetCursor(), crSize);
         MouseMove(f.Header, 120, 15);
         MouseMove(f.Header, 130, 15);
         EXPECT_EQ(f.Section(0)->GetWidth(), 100) << "no width while dragging";
         MouseRelease(f.Header, 130, 15);
         EXPECT_EQ(f.Header->GetCursor(), crDefault);
     },
     {"track A 100 0", "track A 120 1", "track A 130 1", "track A 130 2", "resize A 130"},
     {130, 50, 80}},
    {"left past the section's left edge", [](THeaderFixture& f) { f.Section(1)->SetMinWidth(20); },
     [](THeaderFixture& f)
     {
         // B starts at 100, so the pointer at 40 would mean a width of -60. The drag position
         // stops at 100, giving 0 during the move; the minimum of 20 counts only at the release,
         // where the last track and the resize report 20.
         MousePress(f.Header, 150, 15);
         MouseMove(f.Header, 40, 15);
         EXPECT_EQ(f.Header->GetDragPosition(), 100);
         MouseRelease(f.Header, 40, 15);
     },
     {"track B 50 0", "track B 0 1", "track B 20 2", "resize B 20"}, {100, 20, 80}},
    {"past the control's right edge", nullptr,
     [](THeaderFixture& f)
     {
         // C starts at 150 and the header ends at 300, so the pointer at 380 is held at 300 and
         // the width becomes 300 - 150 = 150.
         MousePress(f.Header, 230, 15);
         MouseMove(f.Header, 380, 15);
         MouseRelease(f.Header, 380, 15);
     },
     {"track C 80 0", "track C 150 1", "track C 150 2", "resize C 150"}, {100, 50, 150}},
    {"pressed and released on the edge", nullptr,
     [](THeaderFixture& f)
     {
         // Without a move there is no event with state 1, but the release still ends the drag and
         // reports a resize with the unchanged width.
         MousePress(f.Header, 100, 15);
         MouseRelease(f.Header, 100, 15);
     },
     {"track A 100 0", "track A 100 2", "resize A 100"}, {100, 50, 80}},
    {"AllowSize false", [](THeaderFixture& f) { f.Section(0)->SetAllowSize(false); },
     [](THeaderFixture& f)
     {
         // Column 100 already lies in B, and a press there released at 130 would look like a click
         // on B. The empty event list shows that it counts neither as a drag of A nor as a click.
         MousePress(f.Header, 100, 15);
         MouseMove(f.Header, 130, 15);
         MouseRelease(f.Header, 130, 15);
         MousePress(f.Header, 99, 15); // A's last column: no zone, no hit
         MouseRelease(f.Header, 99, 15);
     },
     {}, {100, 50, 80}},
    {"AllowClick false", [](THeaderFixture& f) { f.Section(0)->SetAllowClick(false); },
     [](THeaderFixture& f)
     {
         MousePress(f.Header, 50, 15);
         EXPECT_EQ(f.Header->GetPressedSection(), nullptr);
         MouseRelease(f.Header, 50, 15);
         MouseDoubleClick(f.Header, 50, 15);
     },
     {}, {100, 50, 80}},
    {"other buttons", nullptr,
     [](THeaderFixture& f)
     {
         MousePress(f.Header, 100, 15, TMouseButton::Right);
         MouseMove(f.Header, 130, 15);
         MouseRelease(f.Header, 130, 15, TMouseButton::Right);
         MousePress(f.Header, 50, 15, TMouseButton::Middle);
         MouseRelease(f.Header, 50, 15, TMouseButton::Middle);
         MouseDoubleClick(f.Header, 50, 15, TMouseButton::Right);
         EXPECT_EQ(f.Header->GetPressedSection(), nullptr);
     },
     {}, {100, 50, 80}},
    {"right button during a drag", nullptr,
     [](THeaderFixture& f)
     {
         // The right button must neither start a second drag nor end the running one. No MouseMove
         // is called, yet arriving at 110 gives one event with state 1; state 2 and the resize
         // come once, from the left release.
         MousePress(f.Header, 100, 15);
         MousePress(f.Header, 110, 15, TMouseButton::Right);
         MouseRelease(f.Header, 110, 15, TMouseButton::Right);
         MouseRelease(f.Header, 110, 15);
     },
     {"track A 100 0", "track A 110 1", "track A 110 2", "resize A 110"}, {110, 50, 80}},
    {"designing", [](THeaderFixture& f) { f.Header->SetDesigning(true); },
     [](THeaderFixture& f)
     {
         // While designing, a click on A reports nothing, but dragging an edge still works: B
         // starts at 100, so the pointer at 160 makes it 60 wide.
         MousePress(f.Header, 50, 15);
         MouseRelease(f.Header, 50, 15);
         MousePress(f.Header, 150, 15);
         MouseMove(f.Header, 160, 15);
         MouseRelease(f.Header, 160, 15);
     },
     {"track B 50 0", "track B 60 1", "track B 60 2", "resize B 60"}, {100, 60, 80}},
};

TEST(HeaderMouse, ClicksAndDragsReportTheirEventsInOrder)
{
    for (const TMouseCase& c : MouseCases)
    {
        THeaderFixture f;
        if (c.Prepare)
            c.Prepare(f);
        c.Act(f);
        f.Settle();
        EXPECT_EQ(f.Events, c.Events) << c.What;
        std::vector<int> widths;
        for (int i = 0; i < f.Header->GetSections()->Count(); ++i)
            widths.push_back(f.Section(i)->GetWidth());
        EXPECT_EQ(widths, c.Widths) << c.What;
        // End is also the state at rest, so this holds for the cases that never started a drag.
        EXPECT_EQ(f.Header->GetTrackState(), TSectionTrackState::End) << c.What;
        EXPECT_EQ(f.Header->GetClickSection(), nullptr) << c.What;
        EXPECT_EQ(f.Header->GetSizingSection(), nullptr) << c.What;
        EXPECT_FALSE(f.Header->GetMouseCapture()) << c.What;
    }
}

TEST(HeaderMouse, TheMouseEventsFireFirst)
{
    THeaderFixture f;
    f.Header->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y)
    { f.Events.push_back("down " + std::to_string(x) + "," + std::to_string(y)); };
    f.Header->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y)
    { f.Events.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };
    // OnMouseDown comes before the first track event, and OnMouseUp before the click or the last
    // track event, so a handler sees the mouse event before the header reports what it led to.
    MousePress(f.Header, 50, 12);
    MouseRelease(f.Header, 50, 12);
    MousePress(f.Header, 100, 12);
    MouseRelease(f.Header, 100, 12);
    EXPECT_EQ(f.Events, (TStrings{"down 50,12", "up 50,12", "click A", "down 100,12",
                                  "track A 100 0", "up 100,12", "track A 100 2", "resize A 100"}));
}

TEST(HeaderMouse, TheDragLineIsInvertedAndRestoredAlsoAcrossARepaint)
{
    THeaderFixture f;
    const TColor before100 = f.Pixel(100, 15);
    const TColor before130 = f.Pixel(130, 15);
    const TColor before130Top = f.Pixel(130, 29);
    MousePress(f.Header, 100, 15);
    // The XOR with 0xFFFFFF flips all 24 colour bits. Flipping twice gives the old colour back, so
    // a line drawn again over pixels that were not repainted would vanish instead of staying.
    EXPECT_EQ(f.Pixel(100, 15), before100 ^ 0xFFFFFF) << "drawn at the press";
    MouseMove(f.Header, 130, 15);
    EXPECT_EQ(f.Pixel(100, 15), before100) << "erased at the move";
    EXPECT_EQ(f.Pixel(130, 15), before130 ^ 0xFFFFFF);
    // No earlier colour was kept for this row, so the column beside the line serves as the
    // reference; both must have the same colour without the line.
    EXPECT_EQ(f.Pixel(130, 0), f.Pixel(131, 0) ^ 0xFFFFFF) << "from the bottom row";
    EXPECT_EQ(f.Pixel(130, 29), before130Top ^ 0xFFFFFF) << "to the top row";

    // A repaint wipes the line where it paints; the header draws it again there.
    f.Header->Invalidate();
    f.Settle();
    EXPECT_EQ(f.Pixel(130, 15), before130 ^ 0xFFFFFF);
    f.Section(1)->SetText("New"); // repaints B alone, across the line
    EXPECT_EQ(f.Pixel(130, 29), before130Top ^ 0xFFFFFF);
    EXPECT_EQ(f.Pixel(130, 2), f.Pixel(131, 2) ^ 0xFFFFFF);

    // Back to the start and released there: the width stays, the pixels come back.
    MouseMove(f.Header, 100, 15);
    MouseRelease(f.Header, 100, 15);
    f.Settle();
    EXPECT_EQ(f.Pixel(100, 15), before100);
    EXPECT_EQ(f.Pixel(130, 29), before130Top);
}

TEST(HeaderMouse, TheSizePointerShowsOverAZone)
{
    THeaderFixture f;
    MouseMove(f.Header, 50, 15);
    EXPECT_EQ(f.Header->GetShownPointer(), crDefault);
    MouseMove(f.Header, 149, 15);
    EXPECT_EQ(f.Header->GetShownPointer(), crSize);
    // Hovering sets the forced pointer and leaves Cursor alone, whereas a drag changes Cursor
    // itself, as the case "drag right" checks.
    EXPECT_EQ(f.Header->GetForcedPointer(), crSize);
    EXPECT_EQ(f.Header->GetCursor(), crDefault) << "Cursor unchanged";
    MouseMove(f.Header, 151, 15);
    EXPECT_EQ(f.Header->GetShownPointer(), crSize);
    MouseMove(f.Header, 160, 15);
    EXPECT_EQ(f.Header->GetShownPointer(), crDefault);
    EXPECT_EQ(f.Header->GetForcedPointer(), crDefault);

    // While a click is held the pointer goes back to the default over a zone.
    MouseMove(f.Header, 100, 15);
    EXPECT_EQ(f.Header->GetShownPointer(), crSize);
    MousePress(f.Header, 50, 15);
    MouseMove(f.Header, 100, 15);
    EXPECT_EQ(f.Header->GetShownPointer(), crDefault);
    MouseRelease(f.Header, 100, 15);
}

TEST(HeaderMouse, SectionsClearedByAHandlerMidDragEndTheDrag)
{
    THeaderFixture f;
    f.Header->GetCanvas(); // the picture exists
    const TColor panel = f.Pixel(130, 15);
    f.Header->OnSectionTrack = [&](TObject*, THeaderSection* s, int w, TSectionTrackState st)
    {
        // The text is read before Clear below, because s is no longer one of the header's sections
        // afterwards.
        f.Events.push_back("track " + s->GetText() + " " + std::to_string(w) + " " +
                           std::to_string(static_cast<int>(st)));
        if (st == TSectionTrackState::Move)
            f.Header->GetSections()->Clear();
    };
    MousePress(f.Header, 100, 15);
    MouseMove(f.Header, 130, 15);
    EXPECT_EQ(f.Header->GetTrackState(), TSectionTrackState::End);
    EXPECT_EQ(f.Header->GetSizingSection(), nullptr);
    EXPECT_FALSE(f.Header->GetMouseCapture());
    EXPECT_EQ(f.Header->GetCursor(), crDefault);
    EXPECT_EQ(f.Header->GetForcedPointer(), crDefault);
    // The button has not been released yet, but the drag is over: these two calls add no track
    // with state 2 and no resize.
    MouseMove(f.Header, 140, 15);
    MouseRelease(f.Header, 140, 15);
    f.Settle();
    EXPECT_EQ(f.Events, (TStrings{"track A 100 0", "track A 130 1"}));
    EXPECT_EQ(f.Pixel(130, 15), panel) << "no line left on the empty panel";
}

TEST(HeaderMouse, SectionsClearedByAHandlerMidClickLeaveNoReference)
{
    THeaderFixture f;
    f.Header->OnDrawSection = [&](TObject*, THeaderSection*, const TRect&, bool pressed)
    {
        if (pressed)
            f.Header->GetSections()->Clear();
    };
    // Owner drawing makes the header call the handler above for A. The press draws A as pressed,
    // so the sections vanish inside MousePress, while the press is still being handled.
    f.Section(0)->SetStyle(THeaderSectionStyle::OwnerDraw);
    MousePress(f.Header, 50, 15);
    EXPECT_EQ(f.Header->GetSections()->Count(), 0);
    EXPECT_EQ(f.Header->GetPressedSection(), nullptr);
    EXPECT_EQ(f.Header->GetClickSection(), nullptr);
    EXPECT_FALSE(f.Header->GetMouseCapture());
    MouseRelease(f.Header, 50, 15);
    EXPECT_TRUE(f.Events.empty());
}
} // namespace
