// The fixture itself: whatever a test leaves behind, the next one starts where the program
// started.

#include "MainFormFixture.h"

#include "CustomMemo.h"
#include "FindFormUnit.h"
#include "TScreen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unistd.h>

namespace
{
// Checks that the fixture undoes what a test does to the shared main window. Seen takes a snapshot
// of the window, its editing control and whether the settings file exists; the test changes these,
// runs the fixture's TearDown and SetUp by hand and compares the snapshots. A new member needs its
// value in Seen at the same position, since the struct is filled in order.
struct TSeen
{
    TBounds Bounds;
    bool WordWrap;
    bool F3Exits;
    TColor TextColor;
    TColor BackgroundColor;
    int FontSize;
    std::string FindText;
    bool SettingsFile;
    bool operator==(const TSeen&) const = default;
};

TSeen Seen(TMainForm& w)
{
    return {{w.GetLeft(), w.GetBottom(), w.GetWidth(), w.GetHeight()},
            w.WordWrap,
            w.F3Exits,
            w.Editor->GetPenColor(),
            w.Editor->GetColor(),
            w.Editor->GetFont()->GetPointSize(),
            w.FindText,
            access(GetSettingsFilePath("qe.ini").c_str(), F_OK) == 0};
}
} // namespace

class StartState : public MainFormFixture
{
};

TEST_F(StartState, WhatATestChangesIsUndoneBeforeTheNext)
{
    const TSeen start = Seen(Window());
    Window().SetWindowPos(start.Bounds.Left + 7, start.Bounds.Bottom + 5, start.Bounds.Width - 40,
                          start.Bounds.Height - 30);
    Window().SetWordWrap(!start.WordWrap);
    Window().SetF3Exits(!start.F3Exits);
    // Flipping the low eight bits gives a different colour whatever the start was: 0 becomes 255.
    Window().Editor->SetPenColor(start.TextColor ^ 0xFF);
    Window().Editor->SetColor(start.BackgroundColor ^ 0xFF);
    Window().Editor->SetFont(Screen->GetFontFromPointSize("Helv", start.FontSize + 4));
    Window().FindText = "left behind";
    Window().WriteSettings();
    FindForm->Show();
    ProcessPendingEvents();
    // Without a real difference here, the comparison at the end would prove nothing.
    ASSERT_NE(Seen(Window()), start) << "the changes took";

    // TearDown comes first, as between two tests. The framework calls it once more after this
    // body.
    TearDown();
    SetUp();
    EXPECT_EQ(Seen(Window()), start);
    EXPECT_FALSE(FindForm->Showing());
}
