// The memo's own view: long lines laid out in segments (a click and the caret keys in the
// middle of a long line, wrapped and not), scrolling a wrapped document to its end and back,
// the mouse, input methods, what a line shows, and the caret events accessibility tools get.

#include "TApplication.h"
#include "TForm.h"
#include "TMemo.h"
#include "memo/MemoLayout.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QClipboard>
#include <QKeySequence>
#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Puts text in at position 0 and checks that every byte was taken. Nothing here clears what the
// memo already holds, so a test that loads twice has to empty it first. A failed ASSERT leaves
// only this helper, not the calling test.
void SetText(TMemo& memo, const std::string& text)
{
    memo.SetFormat(TMemoFormat::NoTrans);
    int ipt = 0;
    ASSERT_EQ(memo.Import(text.data(), text.size(), ipt), text.size());
}

// Reads the whole document back as raw bytes. The buffer is sized from the formatted length, then
// Export fills it piece by piece, with ipt carrying the position from one call to the next.
std::string Text(TMemo& memo)
{
    memo.SetFormat(TMemoFormat::NoTrans);
    std::string buffer(memo.QueryFormatTextLength(0, memo.QueryTextLength()), '\0');
    int ipt = 0;
    size_t done = 0;
    while (done < buffer.size())
    {
        const size_t n = memo.Export(ipt, buffer.data() + done, buffer.size() - done);
        // An export that yields nothing ends the loop instead of spinning. The rest of the buffer
        // then stays NUL, so a comparison with the expected text fails visibly.
        if (n == 0)
            break;
        done += n;
    }
    return buffer;
}

// One line of words far longer than a segment: each word tells its place.
std::string LongLine(int words)
{
    // Each word takes 8 characters ("w", six digits, a space), so character k lies in word k / 8
    // and 100000 words give 800,000 characters. This holds for up to 900,000 words, after which
    // the number grows a digit.
    std::string line;
    for (int i = 0; i < words; ++i)
        line += "w" + std::to_string(100000 + i) + " ";
    return line;
}

// Shows a real form with a focused memo for each test, then drives it through Qt events. Keys and
// input method events go to the scroll area, mouse events to its viewport, and results are read
// back through QuerySel and the exported text.
class TMemoViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The typing tests expect characters to be inserted; in overwrite mode they would replace
        // the ones after the caret.
        SetSystemInsertMode(true);
        Form.SetWindowPos(100, 100, 420, 320);
        // The form is passed as owner, and the fixture never deletes the memo itself.
        Memo = new TMemo(&Form);
        Memo->SetWindowPos(10, 10, 400, 300);
        Memo->SetParent(&Form);
        Form.Show();
        // Caret rectangles and mouse points mean little before the window is on screen. A fatal
        // failure here makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.Widget()->window()));
        Memo->SetFocus();
        Application->ProcessMessages();
    }

    // The cast is unchecked: every helper and test below relies on the memo's widget being a
    // QAbstractScrollArea.
    QAbstractScrollArea* Area() const { return static_cast<QAbstractScrollArea*>(Memo->Widget()); }
    QWidget* Viewport() const { return Area()->viewport(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Area(), static_cast<Qt::Key>(key), modifiers);
    }
    // Where the caret stands, in viewport coordinates: the middle of its height.
    QPoint CaretPoint() const
    {
        // The input method query answers in the scroll area's coordinates, while clicks are sent
        // to the viewport, hence the mapping.
        const QRect rect = Area()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return Viewport()->mapFrom(Area(), rect.center());
    }
    // Judged by the middle of the caret alone, so a caret cut off at its top or bottom edge still
    // counts as shown.
    bool CaretShown() const { return Viewport()->rect().contains(CaretPoint()); }

    TForm Form{nullptr};
    TMemo* Memo = nullptr;
};

TEST_F(TMemoViewTest, AClickAndTheCaretKeysInTheMiddleOfALongLineLandOnTheirCharacter)
{
    const std::string line = LongLine(100000); // 800,000 characters, one line
    for (bool wrap : {true, false})
    {
        SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
        Memo->GetLines()->Clear();
        Memo->SetWordWrap(wrap);
        SetText(*Memo, line);
        // The line has 800,000 characters, so this is 400003, offset 3 in the word that starts at
        // 400000.
        const int middle = static_cast<int>(line.size() / 2) + 3; // inside a word
        Memo->SetSel(middle, middle);
        Application->ProcessMessages();
        ASSERT_TRUE(CaretShown()) << "the caret is scrolled into view";

        // A click a little right of the caret's left edge lands on it.
        const QPoint at = CaretPoint() + QPoint(1, 0);
        // Takes the caret off the target, so that only the click can bring it back to middle.
        Memo->SetSel(middle + 2, middle + 2);
        Memo->SetSel(middle + 2, middle + 2);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), middle);

        Key(Qt::Key_Right);
        EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), middle + 1) << at.x() << "," << at.y();
        Key(Qt::Key_Left);
        Key(Qt::Key_Left);
        EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), middle - 1);
        // The caret is at 400002 here, so the next word starts at 400008 and the space before it
        // is at 400007.
        Key(Qt::Key_Right, Qt::ControlModifier);
        const int wordStart = Memo->QuerySel(MLFQS_CURSORSEL);
        EXPECT_EQ(line[static_cast<size_t>(wordStart)], 'w') << "the start of the next word";
        EXPECT_EQ(line[static_cast<size_t>(wordStart) - 1], ' ');

        if (wrap)
        {
            // A display line down and up again: back on the same character.
            Memo->SetSel(middle, middle);
            Key(Qt::Key_Down);
            const int below = Memo->QuerySel(MLFQS_CURSORSEL);
            EXPECT_GT(below, middle);
            EXPECT_LT(below, middle + 200) << "one display line, not more";
            // Up has to return to the same column, not merely to the same display line.
            Key(Qt::Key_Up);
            EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), middle);
        }

        // Typing there changes that place only.
        Memo->SetSel(middle, middle);
        QTest::keyClicks(Area(), QStringLiteral("XY"));
        std::string expected = line;
        expected.insert(static_cast<size_t>(middle), "XY");
        EXPECT_EQ(Text(*Memo), expected);
        EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), middle + 2);
    }
}

TEST_F(TMemoViewTest, AWrappedDocumentScrollsToItsEndAndBack)
{
    // The filler runs from 0 to 138 characters with i % 7, so short lines mix with ones long
    // enough to wrap. No wrap mode is set here, so the test depends on the memo's default.
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 23, 'x') +
                " end\n";
    text += "the last line";
    SetText(*Memo, text);
    QScrollBar* bar = Area()->verticalScrollBar();
    Application->ProcessMessages();
    // There are 601 document lines. The maximum may fall somewhat short of that, because the last
    // lines share one view.
    EXPECT_GT(bar->maximum(), 580) << "the bar counts document lines";

    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), Memo->QueryTextLength());
    EXPECT_TRUE(CaretShown());
    EXPECT_EQ(bar->value(), bar->maximum());

    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(CaretShown());

    // Page Down walks every display line to the end, and Page Up all the way back.
    int pages = 0;
    while (Memo->QuerySel(MLFQS_CURSORSEL) < Memo->QueryTextLength() && pages < 10000)
    {
        const int before = Memo->QuerySel(MLFQS_CURSORSEL);
        Key(Qt::Key_PageDown);
        // Every page must move the caret forward. A view stuck on a wrapped line fails at once
        // instead of running to the 10000 limit.
        ASSERT_GT(Memo->QuerySel(MLFQS_CURSORSEL), before) << "page " << pages;
        ++pages;
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(pages, 600 / 20);
    // Counting pages down allows Page Up no more presses than Page Down needed; if it moves by
    // less, the caret does not get back to 0.
    while (Memo->QuerySel(MLFQS_CURSORSEL) > 0 && pages > 0)
    {
        Key(Qt::Key_PageUp);
        --pages;
    }
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 0);
    EXPECT_EQ(bar->value(), 0);

    // The wheel too, as far as the end goes and no further.
    for (int i = 0; i < 20000 && bar->value() < bar->maximum(); ++i)
    {
        // One wheel notch is 120 units, and a negative value scrolls towards the end. The loop
        // limit keeps a bar that never reaches its maximum from hanging the test.
        QWheelEvent wheel(QPointF(50, 50), Viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &wheel);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 0) << "the wheel leaves the caret";
}

TEST_F(TMemoViewTest, ALongWrappedLineHasABarToDragThrough)
{
    const std::string line = LongLine(20000); // 160,000 characters: 40 segments of 4096
    SetText(*Memo, line);
    Application->ProcessMessages();
    QScrollBar* bar = Area()->verticalScrollBar();
    // 160,000 / 4096 is a little over 39, which makes 40 segments. The bound of 30 leaves room for
    // the segments that fit in the last view.
    ASSERT_GE(bar->maximum(), 30) << "the bar counts the line's segments";
    bar->setValue(20);
    // Half a line height down hits the first display line. With the bar at 20 that line belongs to
    // segment 20, so the caret must land from 81920 up to but not including 86016.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(10, Memo->FontHeight() / 2));
    const int caret = Memo->QuerySel(MLFQS_CURSORSEL);
    EXPECT_GE(caret, 20 * 4096);
    EXPECT_LT(caret, 21 * 4096);
    EXPECT_EQ(bar->value(), 20) << "the click did not move the view";
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(CaretShown());
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(TMemoViewTest, TheMouseSelectsByClickShiftClickDragAndDoubleClick)
{
    // Without wrapping, each document line is one display line, so the points below do not depend
    // on the width.
    Memo->SetWordWrap(false);
    SetText(*Memo, "alpha beta gamma\nsecond line here\n");
    // Finds the point of a position by putting the caret there, so it changes the selection. All
    // points are therefore collected before the first click.
    auto pointOf = [&](int position)
    {
        Memo->SetSel(position, position);
        return CaretPoint() + QPoint(1, 0);
    };
    const QPoint b = pointOf(6);
    const QPoint g = pointOf(11);
    // The first line with its LF takes 17 positions, and "second " takes 7 more, so 24 is the "l"
    // of "line".
    const QPoint s = pointOf(17 + 7);

    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, b);
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 6);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, s);
    EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), 6);
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 24);

    // A plain click drops the selection from 6 to 24 before the drag begins.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, s);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, g);
    // Built by hand so that the event reports the left button as held, which marks the move as
    // part of a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(b), Viewport()->mapToGlobal(QPointF(b)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, b);
    // The drag runs backwards, so the anchor stays at 11 and the cursor ends before it, at 6.
    EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), 11);
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 6);

    // Four pixels further right puts the point within the word and not on its edge. The
    // selection's end is exclusive: "gamma" fills 11 to 15, so the maximum is 16.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, g + QPoint(4, 0));
    EXPECT_EQ(Memo->QuerySel(MLFQS_MINSEL), 11);
    EXPECT_EQ(Memo->QuerySel(MLFQS_MAXSEL), 16) << "the word gamma";
}

TEST_F(TMemoViewTest, TheInputMethodComposesInPlaceAndItsCommitInserts)
{
    SetText(*Memo, "ab\ncd");
    Memo->SetSel(1, 1);
    const QPoint before = CaretPoint();
    // Two letters are being composed, with a visible cursor after the second. They are preedit
    // text only, so the document must not change yet.
    QInputMethodEvent preedit(QStringLiteral("\u3131\u314F"),
                              {{QInputMethodEvent::Cursor, 2, 1, QVariant()}});
    QApplication::sendEvent(Area(), &preedit);
    EXPECT_EQ(Text(*Memo), "ab\ncd") << "the composition is not in the text";
    // The surrounding text is the caret's line alone, without the line end or the second line.
    EXPECT_EQ(Area()->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\uAC00"));
    QApplication::sendEvent(Area(), &commit);
    // The syllable is three bytes in UTF-8 but one character, so the caret moves from 1 to 2. The
    // literal is split because "b" would otherwise be read as part of the hex escape.
    EXPECT_EQ(Text(*Memo), "a\xEA\xB0\x80" "b\ncd");
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 2);
    EXPECT_GT(CaretPoint().x(), before.x());
    EXPECT_EQ(Area()->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);

    // A composition given up leaves the text alone.
    QInputMethodEvent again(QStringLiteral("x"), {});
    QApplication::sendEvent(Area(), &again);
    // An empty preedit with no commit string ends the composition without inserting anything.
    QInputMethodEvent cancel(QString(), {});
    QApplication::sendEvent(Area(), &cancel);
    EXPECT_EQ(Text(*Memo), "a\xEA\xB0\x80" "b\ncd");
}

TEST_F(TMemoViewTest, NoCombinationWithCtrlOrAltChangesTheTextOrTheClipboard)
{
    // With tabs wanted, Tab counts as input to the memo, so this makes sure that Tab with Ctrl or
    // Alt is still not typed.
    Memo->SetWantTabs(true);
    std::vector<int> keys = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Enter,
                             Qt::Key_Tab,       Qt::Key_Insert, Qt::Key_Space,  Qt::Key_Home,
                             Qt::Key_End,       Qt::Key_Left,   Qt::Key_Up,     Qt::Key_PageDown,
                             Qt::Key_BracketLeft, Qt::Key_Slash, Qt::Key_Plus,  Qt::Key_Minus,
                             Qt::Key_0,         Qt::Key_9};
    for (int letter = Qt::Key_A; letter <= Qt::Key_Z; ++letter)
        keys.push_back(letter);
    const Qt::KeyboardModifiers combinations[] = {
        Qt::ControlModifier, Qt::AltModifier, Qt::ControlModifier | Qt::ShiftModifier,
        Qt::AltModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::AltModifier};
    const std::string text = "one two\nthree four\nfive";
    SetText(*Memo, text);
    for (const Qt::KeyboardModifiers modifiers : combinations)
        for (const int key : keys)
        {
            // Ctrl+X, Ctrl+C and Ctrl+V are the clipboard's own.
            if (modifiers == Qt::ControlModifier &&
                (key == Qt::Key_X || key == Qt::Key_C || key == Qt::Key_V))
                continue;
            SCOPED_TRACE(QKeySequence(static_cast<int>(modifiers) | key).toString().toStdString());
            // Selects "two\nthr", so a key that deletes, replaces, cuts or copies has something to
            // act on and shows up in the text or the clipboard.
            Memo->SetSel(4, 11);
            QApplication::clipboard()->setText(QStringLiteral("clip"));
            Key(key, modifiers);
            ASSERT_EQ(Text(*Memo), text);
            ASSERT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
        }
    // Shift alone is no such combination: Shift+Backspace deletes as Backspace does.
    Memo->SetSel(3, 3);
    Key(Qt::Key_Backspace, Qt::ShiftModifier);
    EXPECT_EQ(Text(*Memo), "on two\nthree four\nfive");
}

// The first position of every line of ASCII bytes, lines ending at LF, CR LF and a lone CR.
std::vector<int> LineStarts(const std::string& text)
{
    // A CR followed by LF is passed over and the LF ends the line, so the pair counts once.
    // "a\rb\nc\r\nd" gives 0, 2, 4, 7. Text that finishes with a line end gets one more, empty
    // line.
    std::vector<int> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            starts.push_back(static_cast<int>(i + 1));
    return starts;
}

TEST_F(TMemoViewTest, LineEndsStayRightWhileCrAndLfMeetAndPart)
{
    Memo->SetWordWrap(false);
    // The model is edited in step with the memo and serves as the reference. It holds ASCII only,
    // so byte indexes and memo positions agree.
    std::string model = "a\rb\nc\r\nd";
    SetText(*Memo, model);
    // A fixed seed makes the sequence of edits the same on every run, so a failing step can be
    // repeated. The unsigned arithmetic wraps by definition.
    unsigned state = 7;
    auto next = [&](unsigned range)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    // Two of three letters are line end characters, so edits often join a CR to an LF or split a
    // pair. An "a" put between the two turns one line end into two.
    const char alphabet[] = {'a', '\r', '\n'};
    for (int step = 0; step < 300; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        // The range includes the end of the text. There, and in an empty model, nothing can be
        // deleted, so the step inserts instead.
        const int at = static_cast<int>(next(static_cast<unsigned>(model.size()) + 1));
        if (next(3) == 0 && at < static_cast<int>(model.size()))
        {
            Memo->SetSel(at, at + 1);
            Memo->Insert("");
            model.erase(static_cast<size_t>(at), 1);
        }
        else
        {
            const std::string piece(1, alphabet[next(3)]);
            Memo->SetSel(at, at);
            Memo->Insert(piece);
            model.insert(static_cast<size_t>(at), piece);
        }
        const std::vector<int> starts = LineStarts(model);
        // The position after the last character belongs to the last line, which also checks the
        // number of lines.
        ASSERT_EQ(Memo->LineFromChar(static_cast<int>(model.size())),
                  static_cast<int>(starts.size()) - 1);
        for (size_t line = 0; line < starts.size(); ++line)
            ASSERT_EQ(Memo->CharFromLine(static_cast<int>(line)), starts[line]) << line;
        for (size_t i = 0; i <= model.size(); ++i)
        {
            const auto line = std::upper_bound(starts.begin(), starts.end(), static_cast<int>(i)) -
                              starts.begin() - 1;
            ASSERT_EQ(Memo->LineFromChar(static_cast<int>(i)), line) << i;
        }
    }
    EXPECT_EQ(Text(*Memo), model);
    // A line's text holds no part of its line end.
    Memo->GetLines()->SetText("one\r\ntwo\rthree");
    EXPECT_EQ(Memo->GetLines()->Strings(0), "one");
}

// Events that accessibility tools receive, recorded.
std::vector<std::pair<QAccessible::Event, int>> Events;

// Qt takes a plain function as handler, which cannot capture anything, so the events go into a
// namespace variable. The event type decides which cast is valid; other types are stored with
// offset -1.
void Record(QAccessibleEvent* event)
{
    int offset = -1;
    if (event->type() == QAccessible::TextCaretMoved)
        offset = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
    else if (event->type() == QAccessible::TextInserted)
        offset = static_cast<QAccessibleTextInsertEvent*>(event)->changePosition();
    Events.emplace_back(event->type(), offset);
}

TEST_F(TMemoViewTest, ToolsHearOfTheCaretAfterEveryMoveTypingAndCommitsIncluded)
{
    SetText(*Memo, "\xF0\x9F\x98\x80z");
    QAccessible::installUpdateHandler(Record);
    ASSERT_NE(QAccessible::queryAccessibleInterface(Area()), nullptr) << "a tool asks";
    {
        // A trial event shows whether updates reach the handler on this platform. If none arrives,
        // the handler is removed before the skip, since GTEST_SKIP leaves the test.
        QAccessibleTextCursorEvent probe(Area(), 0);
        QAccessible::updateAccessibility(&probe);
    }
    if (Events.empty())
    {
        QAccessible::installUpdateHandler(nullptr);
        GTEST_SKIP() << "this platform passes no accessibility events on (no bridge)";
    }
    // Position 1 counts characters and lies just after the emoji; the recorded events count UTF-16
    // units, where the same place is 2. Clearing afterwards drops the events of the probe and of
    // this move.
    Memo->SetSel(1, 1);
    Events.clear();

    QTest::keyClicks(Area(), QStringLiteral("a"));
    Key(Qt::Key_Right);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e9"));
    QApplication::sendEvent(Area(), &commit);
    // Lets pending messages run while the handler is still installed, so that events sent late are
    // recorded too.
    Application->ProcessMessages();
    QAccessible::installUpdateHandler(nullptr);

    std::vector<std::pair<QAccessible::Event, int>> seen;
    for (const auto& event : Events)
        if (event.first == QAccessible::TextCaretMoved || event.first == QAccessible::TextInserted)
            seen.push_back(event);
    // UTF-16 offsets: the emoji is two units.
    const std::vector<std::pair<QAccessible::Event, int>> expected = {
        {QAccessible::TextInserted, 2},  {QAccessible::TextCaretMoved, 3},
        {QAccessible::TextCaretMoved, 4}, {QAccessible::TextInserted, 4},
        {QAccessible::TextCaretMoved, 5},
    };
    EXPECT_EQ(seen, expected);
}

TEST(TMemoDisplayText, InvalidBytesAndControlCharactersShowAsMarks)
{
    struct TCase
    {
        const char* Name;
        std::string Bytes;
        QString Shown;
    };
    // Control characters show as the symbol at U+2400 plus their code, so escape (1B) becomes
    // U+241B; delete has its own, U+2421. Each byte of a broken sequence gets its own mark. The
    // NUL case passes a length, since a plain literal would end at the NUL.
    const TCase cases[] = {
        {"letters", "a\xC3\xA9", QStringLiteral("a\u00e9")},
        {"an invalid byte", "a\xFF" "b", QStringLiteral("a\uFFFDb")},
        {"a truncated sequence", "\xE2\x82", QStringLiteral("\uFFFD\uFFFD")},
        {"NUL and escape", std::string("\0\x1B", 2), QStringLiteral("\u2400\u241B")},
        {"delete", "\x7F", QStringLiteral("\u2421")},
        {"a tab stays a tab", "\t", QStringLiteral("\t")},
        {"a lone CR", "\r", QStringLiteral("\u240D")},
        {"a line separator would break the line", "\xE2\x80\xA8", QStringLiteral("\uFFFD")},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        const TDisplayText display = MakeDisplayText(c.Bytes);
        EXPECT_EQ(display.Text, c.Shown);
        // An empty Units stands for a one-to-one mapping between characters and UTF-16 units.
        EXPECT_TRUE(display.Units.empty()) << "one unit a character";
    }
    const TDisplayText wide = MakeDisplayText("a\xF0\x9F\x98\x80" "b");
    // Units holds the offset at which each character starts, plus the end of the text. Unit 3 is
    // where "b" starts, so it maps back to character 2.
    EXPECT_EQ(wide.Units, (std::vector<int>{0, 1, 3, 4})) << "the emoji is two units";
    EXPECT_EQ(wide.CharacterOf(3), 2);
}
} // namespace
