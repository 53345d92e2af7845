// The editing control: the page keys with Ctrl and Shift, the height of the whole text, and
// whether the text is set aside when the window goes.

#include "CustomMemo.h"
#include "ClassRegistry.h"
#include "TApplication.h"
#include "TForm.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Numbered(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "line " + std::to_string(100 + i) + "\n";
    return text;
}

void SetText(TMemo& memo, const std::string& text)
{
    // The format decides how line ends are read during the import, so it is set first.
    memo.SetFormat(TMemoFormat::NoTrans);
    int ipt = 0;
    // Import reports how many bytes it took, and fewer than given is a failure. As ASSERT returns
    // only from this helper, the calling test goes on even then.
    ASSERT_EQ(memo.Import(text.data(), text.size(), ipt), text.size());
}

// A key press (or release) as the platform reports it.
void Press(TMemo& memo, std::uint16_t flags, std::uint16_t virtualKey)
{
    // The virtual key flag is added here, so callers pass only the modifiers or the key-up flag.
    // Sending instead of posting means the key has taken effect on return.
    TMessage message = MakeCharMessage(flags | KC_VIRTUALKEY, 0, virtualKey);
    memo.SendMsg(message);
}

// Two memos of the same size and settings share one form, so the plain one can supply the position
// that a page key should reach in the other.
class TCustomMemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.SetWindowPos(100, 100, 420, 320);
        Memo = Place(new TCustomMemo(&Form));
        Plain = Place(new TMemo(&Form));
        Form.Show();
        Application->ProcessMessages();
    }

    // A page depends on the control's height and on wrapping, so both memos must be set up alike
    // for their positions to be comparable. They overlap, which does not matter because keys are
    // sent to them directly.
    template <class T> T* Place(T* memo)
    {
        memo->SetWindowPos(10, 10, 300, 200);
        memo->SetWordWrap(false);
        memo->SetParent(&Form);
        return memo;
    }

    // Owner of both memos, which are therefore not deleted by the fixture.
    TForm Form{nullptr};
    TCustomMemo* Memo = nullptr;
    // The platform memo, for what a key does without the fix.
    TMemo* Plain = nullptr;
};

TEST_F(TCustomMemoTest, PageKeysWithCtrlAndShift)
{
    const std::string text = Numbered(200);
    SetText(*Memo, text);
    SetText(*Plain, text);
    const int end = Memo->QueryTextLength();

    // Where the platform memo's own Page Up or Page Down takes the cursor from a point.
    auto plainGoes = [&](std::uint16_t virtualKey, int from)
    {
        Plain->SetSel(from, from);
        Press(*Plain, 0, virtualKey);
        return Plain->QuerySel(MLFQS_CURSORSEL);
    };

    struct TCase
    {
        const char* Name;
        std::uint16_t Flags;
        std::uint16_t VirtualKey;
        int Anchor;
        int Cursor;
        int WantedAnchor;
        int WantedCursor;
    };
    // How far a page reaches depends on the font, so the targets are measured instead of written
    // down. The assertions make sure the keys really move the cursor; otherwise the Shift cases
    // could pass without selecting anything.
    const int down = plainGoes(VK_PAGEDOWN, 40);
    const int up = plainGoes(VK_PAGEUP, 1500);
    ASSERT_GT(down, 40);
    ASSERT_LT(up, 1500);
    const TCase cases[] = {
        {"Ctrl+Page Down goes to the end", KC_CTRL, VK_PAGEDOWN, 40, 40, end, end},
        {"Ctrl+Page Up goes to the start", KC_CTRL, VK_PAGEUP, 40, 45, 0, 0},
        {"Ctrl+Shift+Page Up selects to the start", KC_CTRL | KC_SHIFT, VK_PAGEUP, 40, 40, 40, 0},
        {"Ctrl+Shift+Page Down extends to the end", KC_CTRL | KC_SHIFT, VK_PAGEDOWN, 40, 45, 40,
         end},
        {"Shift+Page Down from no selection", KC_SHIFT, VK_PAGEDOWN, 40, 40, 40, down},
        {"Shift+Page Up keeps the old anchor", KC_SHIFT, VK_PAGEUP, 1600, 1500, 1600, up},
        {"Page Down alone", 0, VK_PAGEDOWN, 10, 40, down, down},
        {"a key-up of Page Down", KC_KEYUP, VK_PAGEDOWN, 10, 40, 10, 40},
        {"a key-up of Ctrl+Page Up", KC_KEYUP | KC_CTRL, VK_PAGEUP, 10, 40, 10, 40},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Set anew for each case, so the order of the cases does not matter.
        Memo->SetSel(c.Anchor, c.Cursor);
        Press(*Memo, c.Flags, c.VirtualKey);
        // Anchor and cursor are asked for separately because a selection has a direction:
        // extending from 40 to the start must leave the anchor at 40 and the cursor at 0.
        EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), c.WantedAnchor);
        EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), c.WantedCursor);
    }
}

TEST_F(TCustomMemoTest, AltPageUpPassesUnchanged)
{
    const std::string text = Numbered(200);
    SetText(*Memo, text);
    SetText(*Plain, text);
    // What Alt+Page Up does is left open; both memos get the same start and the same key, and only
    // their agreement is checked.
    for (TMemo* memo : {static_cast<TMemo*>(Memo), Plain})
    {
        memo->SetSel(1500, 1500);
        Press(*memo, KC_ALT, VK_PAGEUP);
    }
    EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), Plain->QuerySel(MLFQS_ANCHORSEL));
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), Plain->QuerySel(MLFQS_CURSORSEL));
}

TEST_F(TCustomMemoTest, TheKeyEventSeesTheReplacedKey)
{
    SetText(*Memo, Numbered(20));
    std::vector<TKeyCode> codes;
    // The exchange happens before the event: a handler sees Ctrl+Page Down as Ctrl+End and
    // Ctrl+Shift+Page Up as Ctrl+Shift+Home, while a bare Page Down arrives as pressed.
    Memo->OnScan = [&](TObject*, TKeyCode& code) { codes.push_back(code); };
    Press(*Memo, KC_CTRL, VK_PAGEDOWN);
    Press(*Memo, KC_CTRL | KC_SHIFT, VK_PAGEUP);
    Press(*Memo, 0, VK_PAGEDOWN);
    EXPECT_EQ(codes, (std::vector<TKeyCode>{kbVirtualKey | VK_END | kbCtrl,
                                            kbVirtualKey | VK_HOME | kbCtrl | kbShift,
                                            kbVirtualKey | VK_PAGEDOWN}));
}

TEST_F(TCustomMemoTest, TextHeightCountsDisplayLines)
{
    Memo->SetWordWrap(true);
    const int height = Memo->FontHeight();
    // With a height of 0 the multiples compared below would agree whatever the number of lines.
    ASSERT_GT(height, 0);
    EXPECT_EQ(Memo->TextHeight(), height) << "an empty control is one line high";

    SetText(*Memo, "one\ntwo\n");
    EXPECT_EQ(Memo->TextHeight(), 3 * height) << "the empty line after a final line end counts";
    // Measuring must leave the import format that SetText chose.
    EXPECT_EQ(Memo->GetFormat(), TMemoFormat::NoTrans);

    // One paragraph that just reaches a third display line.
    std::string paragraph;
    // The old text already reaches line index 2, so without clearing it the loop would end before
    // adding a word.
    Memo->GetLines()->Clear();
    // Lines count from 0, so index 2 is the third. Growing the text word by word gets there with
    // any font width.
    for (int words = 0; Memo->LineFromChar(Memo->QueryTextLength()) < 2; ++words)
    {
        ASSERT_LT(words, 300) << "the paragraph never wrapped";
        paragraph += "word ";
        Memo->GetLines()->SetText(paragraph);
    }
    EXPECT_EQ(Memo->GetLines()->Count(), 1);
    // The list holds one line but the display shows three, and it is the display that counts.
    // Without wrapping the same paragraph is one line high again.
    EXPECT_EQ(Memo->TextHeight(), 3 * height);
    Memo->SetWordWrap(false);
    EXPECT_EQ(Memo->TextHeight(), height);
}

TEST(TCustomMemo, TextHeightIsRightWhileItsFormIsBeingSetUp)
{
    // As a message box does it: the text is set and measured before the form shows.
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 400, 300);
    auto* memo = new TCustomMemo(&form);
    memo->SetWindowPos(55, 160, 120, 105);
    memo->SetReadOnly(true);
    memo->SetBorderStyle(TBorderStyle::None);
    memo->SetParent(&form);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "word ";
    int before = 0;
    int lines = 0;
    // Runs inside Show, before the form is on the screen, so wrapping has to be worked out by then
    // for the measured height to be right.
    form.OnSetupShow = [&](TObject*)
    {
        memo->GetLines()->SetText(text + "\r\nlast");
        before = memo->TextHeight();
        lines = memo->LineFromChar(memo->QueryTextLength()) + 1;
        // The memo takes on the measured height, and the last check confirms that this does not
        // change the measurement.
        memo->SetHeight(before);
    };
    form.Show();
    Application->ProcessMessages();
    EXPECT_GT(lines, 3) << "the paragraph wraps in a memo 120 pixels wide";
    EXPECT_EQ(before, lines * memo->FontHeight());
    EXPECT_EQ(memo->TextHeight(), before)
        << "the same once the form is on the screen, with the memo made that high";
}

TEST(TCustomMemo, StoreLinesDecidesWhetherTheTextIsSetAside)
{
    for (bool store : {true, false})
    {
        SCOPED_TRACE(store ? "StoreLines true" : "StoreLines false");
        TForm form(nullptr);
        auto* memo = new TCustomMemo(&form);
        EXPECT_TRUE(memo->GetStoreLines()) << "the default";
        memo->SetStoreLines(store);
        memo->SetParent(&form);
        form.Show();
        memo->GetLines()->SetText("first\nsecond");
        // Only the window goes, not the object. From here on GetLines answers from the list kept
        // in memory, which holds the text only if it was copied there in time.
        memo->DestroyWindow();
        EXPECT_FALSE(memo->HandleAllocated());
        TStrings* lines = memo->GetLines();
        if (store)
        {
            ASSERT_EQ(lines->Count(), 2);
            EXPECT_EQ(lines->Strings(1), "second");
        }
        else
            EXPECT_EQ(lines->Count(), 0) << "the retained list stays as it was: empty";
    }
}

TEST(TCustomMemo, DefaultsAreTheMemosPlusStoreLines)
{
    TForm form(nullptr);
    auto* memo = new TCustomMemo(&form);
    EXPECT_TRUE(memo->GetWordWrap());
    EXPECT_EQ(memo->GetBorderStyle(), TBorderStyle::Single);
    EXPECT_EQ(memo->GetColor(), clEntryField);
    EXPECT_TRUE(memo->GetStoreLines());
}

TEST(TCustomMemo, IsKnownToTheFormReaderWithItsPublishedSwitch)
{
    // Registration comes first, since FindClass looks the class up by name.
    CustomMemoInitialization();
    const TClassInfo* info = FindClass("TCustomMemo");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->InheritsFrom(TMemo::ClassInfo()));
    const TPropertyInfo* storeLines = info->FindProperty("StoreLines");
    ASSERT_NE(storeLines, nullptr);
    TForm form(nullptr);
    // Created through the class information alone, with the form as owner, so the form deletes it.
    TComponent* created = info->Create(&form);
    auto* memo = dynamic_cast<TCustomMemo*>(created);
    ASSERT_NE(memo, nullptr);
    memo->SetStoreLines(false);
    // The switch is set through its method and read through the published property, which shows
    // that both reach the same value.
    EXPECT_EQ(storeLines->Get(memo), ToResource(false));
    EXPECT_NE(info->FindProperty("WordWrap"), nullptr) << "the memo's own properties too";
}
} // namespace
