// The multi-line entry field: text in and out byte for byte, positions in characters,
// selection, lines, search, insert, undo, the changed flag, the clipboard, keys (each acting
// once), input methods, the mouse, drops from outside, fonts and colours, accessibility.

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"
#include "TForm.h"
#include "TMemo.h"
#include "TPopupMenu.h"
#include "TestSupport.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Load and Save move at most about this many bytes per call, and AwkwardFiles builds its boundary
// cases from the same constant, so those cases follow if the size changes. The noise case is
// 200000 bytes and spans several pieces only while this stays well below that.
constexpr size_t Piece = 65280;

using namespace std::string_literals;

// Imports bytes in pieces as the editor does: no piece ends inside a CR LF or a UTF-8
// sequence.
void Load(TMemo& memo, const std::string& bytes, TMemoFormat format)
{
    memo.BeginUpdate();
    memo.SetFormat(format);
    // Import moves ipt past what it has put in, so consecutive pieces line up. It starts at 0 and
    // nothing is cleared first, so a control that already holds text would get the bytes in front
    // of it.
    int ipt = 0;
    size_t p = 0;
    while (p < bytes.size())
    {
        // The limit says where a new character may still begin, not where the piece ends: q can
        // step past it to finish a sequence. With Piece - 1 letters before a euro sign, q stands
        // at 65279, takes all three bytes and ends the first piece at 65282.
        const size_t limit = std::min(p + Piece, bytes.size());
        size_t q = p;
        while (q < limit)
        {
            const auto c = static_cast<unsigned char>(bytes[q]);
            if (c == '\r' && q + 1 < bytes.size() && bytes[q + 1] == '\n')
                q += 2;
            else if (c < 0x80)
                ++q;
            else
            {
                // Takes up to three continuation bytes after the first byte without checking what
                // that byte announces. An invalid byte followed by ASCII goes alone, as C3 before
                // 28, and a sequence cut off by the end of the data stops there.
                size_t next = q + 1;
                while (next < bytes.size() && next < q + 4 &&
                       (static_cast<unsigned char>(bytes[next]) & 0xC0) == 0x80)
                    ++next;
                q = next;
            }
        }
        // Import answers with the bytes it took, while ipt counts characters. The fatal assertion
        // is possible because Load returns void; it leaves Load only, so the calling test goes on
        // after a failure.
        ASSERT_EQ(memo.Import(bytes.data() + p, q - p, ipt), q - p) << "a short import";
        p = q;
    }
    memo.EndUpdate();
}

// The whole text (or the selection), exported in pieces with the count asked first.
std::string Save(TMemo& memo, TMemoFormat format, bool selectionOnly = false)
{
    // The format stays set on the control after the export. A test that goes on with Import,
    // Export or QueryFormatTextLength has to set the format it needs again.
    memo.SetFormat(format);
    int start = 0;
    int count = memo.QueryTextLength();
    if (selectionOnly)
    {
        start = memo.QuerySel(MLFQS_MINSEL);
        count = memo.QuerySel(MLFQS_MAXSEL) - start;
    }
    // The start and count are in characters, the answer is in bytes of the current format. For a,
    // é, line end, b, line end the count is 5 and the length is 8 with CR LF, 6 with LF.
    const size_t length = memo.QueryFormatTextLength(start, count);
    std::string buffer(length, '\0');
    size_t done = 0;
    int ipt = start;
    while (done < length)
    {
        // Export advances ipt by characters and returns bytes, so done and ipt run apart as soon
        // as a character takes more than one byte. A return of 0 means no progress is possible,
        // and without the break below the loop would never end.
        const size_t n = memo.Export(ipt, buffer.data() + done, std::min(Piece, length - done));
        if (n == 0)
            break;
        done += n;
    }
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    // The buffer keeps its full length after a short export, with NUL bytes where nothing was
    // written.
    EXPECT_EQ(done, length) << "the export stopped short";
    return buffer;
}

// Reads the text with line ends as single LFs. It switches the control to NoTrans as a side
// effect, even when called from inside an event handler.
std::string Text(TMemo& memo)
{
    return Save(memo, TMemoFormat::NoTrans);
}

// Shows the first 200 bytes at most, so that a failure on the long noise case stays readable.
// Going through unsigned char keeps c >> 4 within 0 to 15; a negative char would index outside the
// digits.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes.substr(0, 200))
    {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

// What a CR LF round trip makes of bytes: a lone LF is a line end, written back as CR LF.
std::string LineEndsAsCrLf(const std::string& bytes)
{
    // Only an LF without a CR in front gets one: "one\ntwo" becomes "one\r\ntwo", while "a\r\r\nb"
    // and lone CRs stay as they are. The test for i == 0 keeps a leading LF from looking at the
    // byte before the string.
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    return out;
}

// Each test gets a fresh form with one focused memo on a window that is really on screen. The
// helpers act on whatever Memo points to at that moment, so they keep working after Replace.
class TMemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The insert mode is shared by the controls and outlives the fixture. Were it left off by
        // an earlier test, Type would overwrite instead of insert, so it is set here and again in
        // TearDown.
        SetSystemInsertMode(true);
        Form.SetWindowPos(100, 100, 420, 320);
        Memo = NewMemo();
        Form.Show();
        // Focus is given only once the window is exposed, since keyboard input needs a window that
        // is up. A failure here is fatal in SetUp, so the test body does not run. The events still
        // waiting are then worked off before the test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.Widget()->window()));
        Memo->SetFocus();
        Application->ProcessMessages();
    }
    void TearDown() override { SetSystemInsertMode(true); }

    // Memos made here have the same place and size, so a second one lies on the first. Tests with
    // two of them address each by focus or by its own widget, and can compare line breaks because
    // both wrap at the same width.
    TMemo* NewMemo()
    {
        auto* memo = new TMemo(&Form);
        memo->SetWindowPos(10, 10, 400, 300);
        memo->SetParent(&Form);
        return memo;
    }
    // Takes the pointer by reference so that the fixture's own Memo follows to the new control.
    // Event handlers, text, undo history and flags go with the old one; a pointer copied earlier
    // no longer points to anything.
    void Replace(TMemo*& memo)
    {
        delete memo;
        memo = NewMemo();
        memo->SetFocus();
    }

    QWidget* W() const { return Memo->Widget(); }
    // Mouse, drop and context menu events go to the viewport, since that is the child a scroll
    // area receives them on; keys and input method events go to the widget itself. The cast holds
    // only while the control is built on a QAbstractScrollArea.
    QWidget* Viewport() const { return static_cast<QAbstractScrollArea*>(W())->viewport(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(W(), static_cast<Qt::Key>(key), modifiers);
    }
    // Sends a press and a release for each character, so typing "abc" makes three separate
    // changes.
    void Type(const char* text) { QTest::keyClicks(W(), QString::fromUtf8(text)); }
    // Text dragged in from outside and dropped at a point of the viewport; answers
    // whether the drop was taken.
    bool DropText(const QString& text, QPoint at)
    {
        // The three events refer to this object without owning it, so it has to live until the
        // drop has been handled. The order enter, move, drop is the one Qt itself follows; only
        // the drop's acceptance is the answer.
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &drop);
        return drop.isAccepted();
    }
    void Commit(const QString& text)
    {
        // Carries a commit string and no composition text, as when an input method delivers a
        // finished character in one go.
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(W(), &event);
    }

    TForm Form{nullptr};
    TMemo* Memo = nullptr;
};

// Text in and out.

struct TAwkwardFile
{
    const char* Name;
    std::string Bytes;
};

// The bytes are std::string, and cases with NUL bytes use the s suffix, because a plain char
// pointer would end at the first NUL.
std::vector<TAwkwardFile> AwkwardFiles()
{
    std::string everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += static_cast<char>(i);
    std::string noise;
    // A fixed seed gives the same noise on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps without harm, and the shift by 23 takes higher bits of the state, which
    // vary better in such a generator than the lowest ones.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i)
    {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 23);
    }
    // The boundary cases differ by one byte. After Piece - 1 letters a CR LF or a euro sign starts
    // on the last byte of the first piece and would be cut by a plain split; after Piece letters
    // it starts the second piece.
    return {
        {"every byte value", everyByte},
        {"every byte value twice, backwards",
         std::string(everyByte.rbegin(), everyByte.rend()) +
             std::string(everyByte.rbegin(), everyByte.rend())},
        {"CR LF lines", "one\r\ntwo\r\n\r\nthree\r\n"},
        {"LF lines", "one\ntwo\n\nthree\n"},
        {"lone CRs", "one\rtwo\r\rthree\r"},
        {"CR before CR LF", "a\r\r\nb"},
        {"NUL bytes", "a\0b\0\0c\0"s},
        {"invalid UTF-8",
         "\xC3\x28 \xA0\xA1 \xF0\x28\x8C\xBC \xFF\xFE \xC0\xAF \xED\xA0\x80 \xEF\xBF\xBF \xE2\x82"},
        {"a 3-byte character across the piece boundary",
         std::string(Piece - 1, 'a') + "\xE2\x82\xAC" + "tail\r\n"},
        {"CR LF across the piece boundary", std::string(Piece - 1, 'b') + "\r\nc"},
        {"CR LF right at the piece boundary", std::string(Piece, 'b') + "\r\nc"},
        {"empty", ""},
        {"no final line end", "a\r\nb"},
        {"noise across several pieces", noise},
    };
}

TEST_F(TMemoTest, EveryByteComesBackOutOnlyLineEndsFollowTheFormat)
{
    for (const TAwkwardFile& file : AwkwardFiles())
        for (TMemoFormat format : {TMemoFormat::NoTrans, TMemoFormat::CFText})
        {
            SCOPED_TRACE(std::string(file.Name) +
                         (format == TMemoFormat::CFText ? " (CR LF)" : " (LF)"));
            // Each round starts from an empty control because Load only inserts. Reusing the old
            // one would leave the previous file's bytes behind the new ones.
            Replace(Memo);
            Load(*Memo, file.Bytes, format);
            // With NoTrans even CR LF pairs and lone CRs must come back as they went in. With
            // CFText the one permitted difference is that a lone LF gains a CR.
            const std::string expected =
                format == TMemoFormat::NoTrans ? file.Bytes : LineEndsAsCrLf(file.Bytes);
            const std::string exported = Save(*Memo, format);
            EXPECT_EQ(exported, expected) << Hex(exported) << "\n" << Hex(expected);
            // And once more: what was exported comes back unchanged.
            Replace(Memo);
            Load(*Memo, exported, format);
            EXPECT_EQ(Save(*Memo, format), exported);
        }
}

TEST_F(TMemoTest, ALineEndIsOnePositionAndExportsAsTheFormatsLineEnd)
{
    Load(*Memo, "a\xC3\xA9\r\nb\r\n", TMemoFormat::CFText);
    EXPECT_EQ(Memo->QueryTextLength(), 5) << "a, é, line end, b, line end";
    Memo->SetFormat(TMemoFormat::CFText);
    EXPECT_EQ(Memo->QueryFormatTextLength(0, 5), 8u);
    EXPECT_EQ(Memo->QueryFormatTextLength(1, 2), 4u) << "é and one line end";
    Memo->SetFormat(TMemoFormat::NoTrans);
    EXPECT_EQ(Memo->QueryFormatTextLength(0, 5), 6u);
    EXPECT_EQ(Save(*Memo, TMemoFormat::NoTrans), "a\xC3\xA9\nb\n");
    EXPECT_EQ(Save(*Memo, TMemoFormat::CFText), "a\xC3\xA9\r\nb\r\n");

    // Positions 1 to 3 cover é and the line end. In CR LF style that is 2 + 2 = 4 bytes for two
    // characters.
    Memo->SetSel(1, 3);
    EXPECT_EQ(Save(*Memo, TMemoFormat::CFText, true), "\xC3\xA9\r\n")
        << "a selected line end counts two bytes in CR LF style";
}

TEST_F(TMemoTest, ExportNeverSplitsACharacterOrACrLf)
{
    Load(*Memo, "a\xE2\x82\xAC\nb", TMemoFormat::NoTrans);
    Memo->SetFormat(TMemoFormat::NoTrans);
    char buffer[8] = {};
    int ipt = 0;
    // The a takes one byte and leaves two, but the euro sign needs three. The call returns what
    // fits, 1 byte, and ipt stops in front of the euro sign.
    EXPECT_EQ(Memo->Export(ipt, buffer, 3), 1u) << "the euro sign does not fit after a";
    EXPECT_EQ(ipt, 1);
    // When not even the next character fits, the result is 0 and ipt stays put, so the caller can
    // try again with a larger buffer.
    EXPECT_EQ(Memo->Export(ipt, buffer, 2), 0u);
    EXPECT_EQ(ipt, 1);
    EXPECT_EQ(Memo->Export(ipt, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "\xE2\x82\xAC");
    EXPECT_EQ(ipt, 2);

    // The format may change in the middle of an export because ipt counts characters, not bytes.
    // Position 2 is the line end in either format, but from here on it needs two bytes.
    Memo->SetFormat(TMemoFormat::CFText);
    EXPECT_EQ(Memo->Export(ipt, buffer, 1), 0u) << "half a CR LF is not exported";
    EXPECT_EQ(Memo->Export(ipt, buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer, 3), "\r\nb");
    EXPECT_EQ(ipt, 4);
}

TEST_F(TMemoTest, ImportGoesInAtTheCarriedInsertionPoint)
{
    Memo->SetFormat(TMemoFormat::CFText);
    int ipt = 0;
    // Five bytes make four positions, since CR LF counts as one. The next four bytes hold three
    // characters, which takes ipt from 4 to 7.
    EXPECT_EQ(Memo->Import("one\r\n", 5, ipt), 5u);
    EXPECT_EQ(ipt, 4);
    EXPECT_EQ(Memo->Import("tw\xC3\xB6", 4, ipt), 4u);
    EXPECT_EQ(ipt, 7);
    // An insertion point of its own, in the middle of the text: the dash goes between o and n, and
    // only this variable moves on.
    int middle = 1;
    EXPECT_EQ(Memo->Import("-", 1, middle), 1u);
    EXPECT_EQ(middle, 2);
    EXPECT_EQ(Text(*Memo), "o-ne\ntw\xC3\xB6");
}

TEST_F(TMemoTest, TheWholeTextMovesIntoAnotherControlAsItWas)
{
    std::string bytes;
    // Each seventh line mixes a CR, a NUL, an invalid byte and a euro sign and is longer than the
    // others, so the move is tried on awkward bytes and on wrapping alike.
    for (int i = 0; i < 300; ++i)
        bytes += "line " + std::to_string(i) + (i % 7 ? "\n" : " \r\0\xFF\xE2\x82\xAC a longer one that wraps in a narrow control\r\n"s);
    Load(*Memo, bytes, TMemoFormat::NoTrans);
    // Gives the source control an undo history, so that the later Undo on the other control would
    // show it if it had moved along with the text.
    Type("typed");
    const std::string text = Text(*Memo);
    TMemo* reference = NewMemo();
    Load(*reference, text, TMemoFormat::NoTrans);
    TMemo* other = NewMemo();
    // Pending events are worked off before the handler is set, so that the count holds nothing but
    // what TakeText causes.
    Application->ProcessMessages();
    int changes = 0;
    other->OnChange = [&](TObject*) { ++changes; };

    TMemoText moved = Memo->ReleaseText();
    EXPECT_EQ(Text(*Memo), "");
    EXPECT_EQ(Memo->QueryTextLength(), 0);
    // The text is handed over by move, so moved is not to be read afterwards. The source is
    // already empty at this point, as checked above.
    other->TakeText(std::move(moved));
    EXPECT_EQ(Text(*other), text);
    EXPECT_EQ(changes, 1) << "one change, as an import";
    EXPECT_FALSE(other->Undo()) << "nothing to undo";
    // Laid out as a control that imported the text: the same display lines.
    ASSERT_EQ(other->QueryTextLength(), reference->QueryTextLength());
    // Samples a position every 97 characters, which falls at varying places within the lines. The
    // last position is compared separately because the step may jump over it.
    for (int position = 0; position <= other->QueryTextLength(); position += 97)
        ASSERT_EQ(other->LineFromChar(position), reference->LineFromChar(position)) << position;
    EXPECT_EQ(other->LineFromChar(other->QueryTextLength()),
              reference->LineFromChar(reference->QueryTextLength()));
    // And edited as any text.
    other->SetSel(0, 0);
    EXPECT_TRUE(other->Insert("x"));
    EXPECT_EQ(Text(*other), "x" + text);
    EXPECT_TRUE(other->Undo());
    EXPECT_EQ(Text(*other), text);
    // The control left empty takes text again.
    Type("again");
    EXPECT_EQ(Text(*Memo), "again");
    delete other;
    delete reference;
}

TEST_F(TMemoTest, ImportAndLinesChangeAReadOnlyControl)
{
    // Read-only stops the user's edits and Insert, but not Import or the Lines object, so a
    // program can fill a control that the user may only read.
    Memo->SetReadOnly(true);
    Load(*Memo, "loaded", TMemoFormat::CFText);
    EXPECT_EQ(Text(*Memo), "loaded");
    Memo->GetLines()->Add("more");
    EXPECT_EQ(Text(*Memo), "loaded\nmore");
}

// Positions, selection, lines.

TEST_F(TMemoTest, TheColumnCountsCharactersNotBytes)
{
    // The literal can put x straight after \xFF only because x is no hexadecimal digit; a letter
    // from a to f there would become part of the escape.
    Load(*Memo, "first\na\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFx", TMemoFormat::CFText);
    Memo->SetSel(0, 0);
    Key(Qt::Key_Down);
    Key(Qt::Key_End);
    Memo->SetWordWrap(false);
    const int cursor = Memo->QuerySel(MLFQS_CURSORSEL);
    EXPECT_EQ(Memo->LineFromChar(cursor), 1);
    EXPECT_EQ(cursor - Memo->CharFromLine(1), 6)
        << "a, é, €, an emoji, an invalid byte and x are six characters";
}

TEST_F(TMemoTest, SelectionHasAnAnchorAndACursor)
{
    Load(*Memo, "0123456789", TMemoFormat::CFText);
    // The first argument is the anchor and the second the cursor, so this selects backwards.
    // MINSEL and MAXSEL give the same range in ascending order.
    Memo->SetSel(7, 2);
    EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), 7);
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 2);
    EXPECT_EQ(Memo->QuerySel(MLFQS_MINSEL), 2);
    EXPECT_EQ(Memo->QuerySel(MLFQS_MAXSEL), 7);

    // Extending with Shift moves the cursor end alone, from 2 to 1, and leaves the anchor at 7.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), 7);
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 1);

    Memo->SetSel(4, 4);
    EXPECT_EQ(Memo->QuerySel(MLFQS_MAXSEL) - Memo->QuerySel(MLFQS_MINSEL), 0);

    Memo->SelectAll();
    EXPECT_EQ(Memo->QuerySel(MLFQS_MINSEL), 0);
    EXPECT_EQ(Memo->QuerySel(MLFQS_MAXSEL), 10);
}

TEST_F(TMemoTest, LinesWithoutWrapAreTheTextsLines)
{
    Memo->SetWordWrap(false);
    // The positions are: "one" 0 to 2, LF 3, "two" 4 to 6, CR 7, "three" 8 to 12, LF 13, end 14.
    // The lone CR takes one position like an LF.
    Load(*Memo, "one\ntwo\rthree\n", TMemoFormat::NoTrans);
    EXPECT_EQ(Memo->LineFromChar(0), 0);
    EXPECT_EQ(Memo->LineFromChar(4), 1);
    EXPECT_EQ(Memo->LineFromChar(8), 2) << "a lone CR shows as a line end";
    EXPECT_EQ(Memo->LineFromChar(14), 3) << "after the final line end: a further, empty line";
    EXPECT_EQ(Memo->CharFromLine(1), 4);
    EXPECT_EQ(Memo->CharFromLine(2), 8);
    EXPECT_EQ(Memo->CharFromLine(3), 14);
}

TEST_F(TMemoTest, AWrappedParagraphIsSeveralDisplayLines)
{
    Memo->SetWindowPos(10, 10, 120, 300);
    std::string paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += "word ";
    Load(*Memo, paragraph + "\nlast", TMemoFormat::NoTrans);
    const int end = Memo->QueryTextLength();
    // The line number of the end position is the last line, counted from 0, so one more gives the
    // number of display lines.
    const int lines = Memo->LineFromChar(end) + 1;
    EXPECT_GT(lines, 3);
    int previous = -1;
    for (int line = 0; line < lines; ++line)
    {
        // The two queries must be each other's inverse at line starts. A position where the text
        // wraps therefore belongs to the line it begins, not to the one that ends there.
        const int first = Memo->CharFromLine(line);
        EXPECT_GT(first, previous);
        EXPECT_EQ(Memo->LineFromChar(first), line);
        previous = first;
    }
    EXPECT_EQ(Memo->CharFromLine(lines - 1), end - 4) << "the last line holds \"last\"";
    Memo->SetWordWrap(false);
    EXPECT_EQ(Memo->LineFromChar(end), 1);
}

TEST_F(TMemoTest, LinesReadAndWriteTheWindow)
{
    TStrings* lines = Memo->GetLines();
    // CR LF, a lone CR and LF each separate lines here, and the final LF adds no fourth line. The
    // text in the window then has no line end after c.
    lines->SetText("a\r\nb\rc\n");
    EXPECT_EQ(lines->Count(), 3);
    EXPECT_EQ(Text(*Memo), "a\nb\nc");
    EXPECT_EQ(lines->Strings(1), "b");
    // An added empty line leaves just a line end after c, yet counts as a line of its own. Text()
    // of the list ends each line with LF, including the last, which the window's text does not.
    lines->Add("");
    EXPECT_EQ(lines->Count(), 4);
    lines->Add("d");
    EXPECT_EQ(lines->Text(), "a\nb\nc\n\nd\n");
    // From a, b, c, empty, d: deleting the first leaves b, c, empty, d; B replaces b; x goes in
    // before c. The indexes refer to the list as each previous call left it.
    lines->Delete(0);
    lines->SetString(0, "B");
    lines->Insert(1, "x");
    EXPECT_EQ(Text(*Memo), "B\nx\nc\n\nd");
    lines->Clear();
    EXPECT_EQ(lines->Count(), 0);
    EXPECT_EQ(Memo->QueryTextLength(), 0);
}

// A memo that shows its retained line list.
class TRetainingMemo : public TMemo
{
public:
    using TMemo::TMemo;
    TStringList& Retained() { return RetainedLines(); }
};

TEST_F(TMemoTest, LinesWaitInTheRetainedListUntilAWindowIsSetUp)
{
    // Needs a form of its own, because the fixture's form is already shown and a control on it
    // gets its window at once.
    TForm hidden(nullptr);
    auto* memo = new TRetainingMemo(&hidden);
    memo->SetParent(&hidden);
    memo->GetLines()->Add("one");
    memo->GetLines()->Add("two");
    EXPECT_EQ(memo->Retained().Count(), 2);
    EXPECT_EQ(memo->QueryTextLength(), 0) << "no window yet";

    hidden.Show();
    // The lines move into the window and the list is emptied, so the text is held in one place at
    // a time. Destroying the window moves them back, with the line added meanwhile.
    EXPECT_EQ(memo->Retained().Count(), 0);
    EXPECT_EQ(Text(*memo), "one\ntwo");
    memo->GetLines()->Add("three");

    memo->DestroyWindow();
    EXPECT_FALSE(memo->HandleAllocated());
    ASSERT_EQ(memo->Retained().Count(), 3);
    EXPECT_EQ(memo->Retained().Strings(2), "three");
    EXPECT_EQ(memo->GetLines()->Count(), 3) << "Lines read the retained list now";
}

// Search and insert.

TEST_F(TMemoTest, SearchFindsForwardWithoutWrapAround)
{
    struct TCase
    {
        const char* Text;
        bool CaseSensitive;
        TSearchStart Start;
        int Cursor;
        bool Found;
        int Anchor;
        int End;
    };
    // Words start at 0, 6 and 12, ü is at 18 and the text ends at 20. From Top the cursor does not
    // matter; from Cursor a match may begin right at it, as 12 shows, while 13 finds nothing. A
    // failed search, and one for an empty string, leaves the selection alone. Case folding covers
    // ü and Ü too.
    const TCase cases[] = {
        {"hello", false, TSearchStart::Top, 20, true, 0, 5},
        {"hello", true, TSearchStart::Top, 20, true, 6, 11},
        {"HELLO", true, TSearchStart::Top, 0, true, 12, 17},
        {"hello", false, TSearchStart::Cursor, 1, true, 6, 11},
        {"hello", false, TSearchStart::Cursor, 12, true, 12, 17},
        {"hello", false, TSearchStart::Cursor, 13, false, 13, 13},
        {"\xC3\xBC", false, TSearchStart::Top, 0, true, 18, 19},
        {"\xC3\x9C", false, TSearchStart::Top, 0, true, 18, 19},
        {"\xC3\x9C", true, TSearchStart::Top, 0, false, 0, 0},
        {"", false, TSearchStart::Top, 3, false, 3, 3},
    };
    Load(*Memo, "Hello hello HELLO \xC3\xBC.", TMemoFormat::CFText);
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.Text + "\" from " +
                     (c.Start == TSearchStart::Top ? "top" : "cursor ") + std::to_string(c.Cursor));
        Memo->SetSel(c.Cursor, c.Cursor);
        EXPECT_EQ(Memo->Search(c.Text, c.CaseSensitive, c.Start), c.Found);
        EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), c.Anchor);
        EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), c.End) << "the cursor at the match's end";
    }
}

TEST_F(TMemoTest, InsertReplacesTheSelectionAndLeavesTheCursorAfterIt)
{
    Load(*Memo, "one two three", TMemoFormat::CFText);
    // Selects "two " from its end to its start. The two characters put in, three bytes, leave an
    // empty selection at 4 + 2 = 6, where the next Insert continues.
    Memo->SetSel(8, 4);
    EXPECT_TRUE(Memo->Insert("2\xC3\xA9"));
    EXPECT_EQ(Text(*Memo), "one 2\xC3\xA9three");
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 6);
    EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), 6);
    EXPECT_TRUE(Memo->Insert("!"));
    EXPECT_EQ(Text(*Memo), "one 2\xC3\xA9!three");
}

// Undo, the changed flag, the change event.

TEST_F(TMemoTest, UndoRevertsTheLastChangeAndResetEmptiesTheHistory)
{
    Type("ab");
    // Moving the cursor between the two words splits the typing into two undo steps. Undo then
    // takes back "cd" as a whole and leaves "ab".
    Key(Qt::Key_Home);
    Type("cd");
    EXPECT_EQ(Text(*Memo), "cdab");
    EXPECT_TRUE(Memo->Undo());
    EXPECT_EQ(Text(*Memo), "ab");
    // The step that typed "ab" is still in the history here; after the reset it can no longer be
    // undone.
    Memo->ResetUndo();
    EXPECT_FALSE(Memo->Undo());
    EXPECT_EQ(Text(*Memo), "ab");
}

TEST_F(TMemoTest, TheChangedFlagIsSetByChangesAndClearedOnlyByHand)
{
    EXPECT_FALSE(Memo->QueryChanged());
    Key(Qt::Key_Right);
    EXPECT_FALSE(Memo->QueryChanged()) << "moving the cursor changes nothing";
    Type("x");
    EXPECT_TRUE(Memo->QueryChanged());
    Memo->SetChanged(false);
    EXPECT_FALSE(Memo->QueryChanged());
    // The text is empty again, just as at the start, but the flag is set all the same: it records
    // that a change happened, not whether the text differs.
    Memo->Undo();
    EXPECT_TRUE(Memo->QueryChanged()) << "undoing is a change too";
    Memo->SetChanged(false);
    Memo->SetChanged(true);
    EXPECT_TRUE(Memo->QueryChanged());
}

TEST_F(TMemoTest, OnChangeFiresOncePerChangeAsItHappens)
{
    int changes = 0;
    Memo->OnChange = [&](TObject* sender)
    {
        EXPECT_EQ(sender, Memo);
        ++changes;
    };
    Type("abc");
    EXPECT_EQ(changes, 3);
    Key(Qt::Key_Left);
    Memo->SetSel(0, 2);
    EXPECT_EQ(changes, 3) << "cursor and selection are no changes";
    // Replacing "ab" removes and inserts, yet must be reported once. Undoing it is again a single
    // change.
    Memo->Insert("Z");
    EXPECT_EQ(changes, 4) << "one event for the replaced selection";
    Memo->Undo();
    EXPECT_EQ(changes, 5);
    int ipt = 0;
    Memo->Import("in", 2, ipt);
    EXPECT_EQ(changes, 6);
    // Lets anything that was put off run, so that a second, delayed report would show in the
    // count.
    Application->ProcessMessages();
    EXPECT_EQ(changes, 6) << "nothing reported twice later";
}

// Read-only.

TEST_F(TMemoTest, AReadOnlyControlRefusesEveryChangeUndoIncluded)
{
    // The preparation makes each attempt able to do damage: Tab would insert, Cut and Delete have
    // a selection, Paste has a clipboard, and Undo has typed text to revert. The flag is cleared
    // last, so that only the attempts could set it.
    Memo->SetWantTabs(true);
    Type("text");
    Memo->SetSel(1, 3);
    Memo->Copy();
    Memo->SetReadOnly(true);
    Memo->SetChanged(false);
    int changes = 0;
    Memo->OnChange = [&](TObject*) { ++changes; };

    struct TAttempt
    {
        const char* Name;
        std::function<void()> Do;
    };
    const TAttempt attempts[] = {
        {"typing", [&] { Type("x"); }},
        {"Backspace", [&] { Key(Qt::Key_Backspace); }},
        {"Delete", [&] { Key(Qt::Key_Delete); }},
        {"Enter", [&] { Key(Qt::Key_Return); }},
        {"Tab", [&] { Key(Qt::Key_Tab); }},
        {"Ctrl+X", [&] { Key(Qt::Key_X, Qt::ControlModifier); }},
        {"Ctrl+V", [&] { Key(Qt::Key_V, Qt::ControlModifier); }},
        {"an input method", [&] { Commit(QStringLiteral("\u00e9")); }},
        {"Undo", [&] { EXPECT_FALSE(Memo->Undo()); }},
        {"Insert", [&] { EXPECT_FALSE(Memo->Insert("new")); }},
        {"Cut", [&] { Memo->Cut(); }},
        {"Paste", [&] { Memo->Paste(); }},
    };
    for (const TAttempt& attempt : attempts)
    {
        SCOPED_TRACE(attempt.Name);
        attempt.Do();
        EXPECT_EQ(Text(*Memo), "text");
    }
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(Memo->QueryChanged());
}

TEST_F(TMemoTest, AnEditThatWouldGrowTheTextPastItsLimitIsRefused)
{
    const std::string text = "0123456789";
    struct TEdit
    {
        const char* Name;
        // The text after the edit, when it is taken.
        std::string After;
        std::function<void()> Do;
    };
    // After also sets the limit: its size in bytes is just enough, one less is too little. The é
    // counts as two, so 12 bytes are needed. Insert over the selection puts three characters for
    // two and needs 11, so the length of the result decides, not that of the inserted text.
    const TEdit edits[] = {
        {"typing", text + "x", [&] { Type("x"); }},
        {"Enter", text + "\n", [&] { Key(Qt::Key_Return); }},
        {"an input method", text + "\xC3\xA9", [&] { Commit(QStringLiteral("\u00e9")); }},
        {"Ctrl+V",
         text + "pasted",
         [&]
         {
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             Key(Qt::Key_V, Qt::ControlModifier);
         }},
        {"Paste",
         text + "pasted",
         [&]
         {
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             Memo->Paste();
         }},
        {"Insert", text + "ins", [&] { Memo->Insert("ins"); }},
        {"Insert over a shorter selection",
         "0123456ins9",
         [&]
         {
             Memo->SetSel(7, 9);
             Memo->Insert("ins");
         }},
        {"ReplaceAll growing the text",
         "0123four56789",
         [&] { Memo->ReplaceAll("4", false, TSearchStart::Top, "four"); }},
        {"text dropped from outside",
         text + "dropped",
         [&]
         {
             // The point lies far right on the first line, beyond the ten digits, so the drop
             // lands at the end of the text as After expects.
             const bool taken =
                 DropText(QStringLiteral("dropped"), QPoint(Viewport()->width() - 5, 5));
             // The source learns whether its text was taken.
             EXPECT_EQ(taken, Text(*Memo) != text);
         }},
    };
    for (const TEdit& edit : edits)
        for (const bool fits : {true, false})
        {
            SCOPED_TRACE(std::string(edit.Name) + (fits ? ", at the limit" : ", one byte over"));
            Replace(Memo);
            Application->ProcessMessages();
            Load(*Memo, text, TMemoFormat::NoTrans);
            // The cursor goes to the end because most entries expect their text appended; entries
            // that need another selection set it themselves.
            Memo->SetSel(10, 10);
            Memo->SetChanged(false);
            int changes = 0;
            Memo->OnChange = [&](TObject*) { ++changes; };
            {
                // The limit lives in its own block, around the edit alone, so that loading before
                // it and the checks after it do not run under it.
                const TTextLimitFor limit(edit.After.size() - (fits ? 0 : 1));
                edit.Do();
            }
            // The handler refers to changes, which ends with this pass, while the control stays
            // until the next Replace.
            Memo->OnChange = nullptr;
            EXPECT_EQ(Text(*Memo), fits ? edit.After : text);
            EXPECT_EQ(Memo->QueryChanged(), fits);
            EXPECT_EQ(changes, fits ? 1 : 0);
        }
}

TEST_F(TMemoTest, AtTheTextLimitWhatDoesNotGrowTheTextIsStillTaken)
{
    Load(*Memo, "0123456789 4 4", TMemoFormat::NoTrans);
    // The text is longer than the limit already: it may still be cut down.
    const TTextLimitFor limit(8);
    // The text has 14 bytes against a limit of 8. Backspace makes it 13, exchanging 4 for x keeps
    // 13, and "ab" for "012" gives 12. None of these grows the text, so all are taken though the
    // result is still too long.
    Memo->SetSel(14, 14);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(*Memo), "0123456789 4 ");
    EXPECT_EQ(Memo->ReplaceAll("4", false, TSearchStart::Top, "x"), 2);
    EXPECT_EQ(Text(*Memo), "0123x56789 x ");
    Memo->SetSel(0, 3);
    EXPECT_TRUE(Memo->Insert("ab"));
    EXPECT_EQ(Text(*Memo), "ab3x56789 x ");
    // Undo brings back a text that was there before, whatever its length.
    EXPECT_TRUE(Memo->Undo());
    EXPECT_EQ(Text(*Memo), "0123x56789 x ");
    // Overwriting takes a character for each one typed.
    SetSystemInsertMode(false);
    Memo->SetSel(0, 0);
    Type("AB");
    EXPECT_EQ(Text(*Memo), "AB23x56789 x ");
}

// The clipboard.

TEST_F(TMemoTest, CopyAndPasteKeepEveryByte)
{
    // A QString could not carry the FF or the C3 before 28 back as they were, so text copied
    // within the program has to survive as bytes, NUL and lone CR included.
    const std::string bytes = "a\0b\xFF\xC3\x28\rc\xE2\x82\xAC"s;
    Load(*Memo, bytes, TMemoFormat::NoTrans);
    Memo->SelectAll();
    Memo->Copy();
    Memo->SetSel(Memo->QueryTextLength(), Memo->QueryTextLength());
    Memo->Paste();
    EXPECT_EQ(Text(*Memo), bytes + bytes);

    // The text is now the bytes twice over. Cutting it all and pasting it twice gives them four
    // times, through the keys instead of the methods.
    Memo->SelectAll();
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(*Memo), "");
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(*Memo), bytes + bytes + bytes + bytes);
}

TEST_F(TMemoTest, TextFromOtherProgramsGetsTheControlsLineEnds)
{
    QApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\u00fc"));
    Memo->Paste();
    EXPECT_EQ(Text(*Memo), "one\ntwo\xC3\xBC");
    Memo->SelectAll();
    Memo->Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo\u00fc"));
}

// Keys.

TEST_F(TMemoTest, KeysTheMenuHasActOnceAndOnlyInTheMenu)
{
    struct TShortcut
    {
        const char* Name;
        int Key;
        Qt::KeyboardModifiers Modifiers;
    };
    const TShortcut shortcuts[] = {
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
        {"Shift+Del", Qt::Key_Delete, Qt::ShiftModifier},
        {"Ctrl+Ins", Qt::Key_Insert, Qt::ControlModifier},
        {"Shift+Ins", Qt::Key_Insert, Qt::ShiftModifier},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
    };
    // The actions sit on the window, so their shortcuts apply while the memo has the focus. Qt
    // first offers such a key to the focused widget; if the memo claimed it, the action would not
    // trigger.
    QWidget* window = Form.Widget()->window();
    for (const TShortcut& shortcut : shortcuts)
    {
        SCOPED_TRACE(shortcut.Name);
        Replace(Memo);
        Type("hello world");
        // The selection, the text and the clipboard are set so that an action by the memo itself
        // would show: copying replaces "clip", cutting or pasting alters the text, selecting all
        // moves the cursor.
        Memo->SetSel(0, 5);
        QApplication::clipboard()->setText(QStringLiteral("clip"));
        auto* action = new QAction(window);
        action->setShortcut(QKeySequence(static_cast<int>(shortcut.Modifiers) | shortcut.Key));
        window->addAction(action);
        int triggered = 0;
        QObject::connect(action, &QAction::triggered, [&] { ++triggered; });

        Key(shortcut.Key, shortcut.Modifiers);
        EXPECT_EQ(triggered, 1);
        EXPECT_EQ(Text(*Memo), "hello world");
        EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), 0);
        EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 5);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
        // Removes the shortcut and its connection before triggered, which the connected function
        // refers to, goes out of scope.
        delete action;
    }
}

TEST_F(TMemoTest, TheControlHasNoSelectAllOrUndoKeysOfItsOwn)
{
    Type("abc");
    Memo->SetSel(1, 1);
    // No action takes these keys here, unlike in the test above, so they reach the control and
    // must do nothing.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Memo->QuerySel(MLFQS_MAXSEL) - Memo->QuerySel(MLFQS_MINSEL), 0);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Backspace, Qt::AltModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(*Memo), "abc");
}

TEST_F(TMemoTest, CtrlZUndoesOnceWhenTheProgramTakesIt)
{
    // The handler leaves the code as it is, so the control still gets Ctrl+Z afterwards. A second
    // undo of its own would remove "ab" as well.
    Memo->OnScan = [&](TObject*, TKeyCode& code)
    {
        if (code == kbCtrlZ)
            Memo->Undo();
    };
    Type("ab");
    Key(Qt::Key_Home);
    Type("cd");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(*Memo), "ab");
}

TEST_F(TMemoTest, OnScanSeesEveryKeyPressOnceBeforeTheControl)
{
    std::vector<TKeyCode> codes;
    std::vector<std::string> textSeen;
    Memo->OnScan = [&](TObject*, TKeyCode& code)
    {
        codes.push_back(code);
        textSeen.push_back(Text(*Memo));
    };
    Key(Qt::Key_A);
    Key(Qt::Key_F2);
    Key(Qt::Key_F3);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    // The shift keys are keys too, reported as they go down.
    const std::vector<TKeyCode> expected = {'a',
                                            kbF2,
                                            kbF3,
                                            kbVirtualKey | VK_CTRL | kbCtrl,
                                            kbCtrlZ,
                                            kbVirtualKey | VK_SHIFT | kbShift,
                                            kbVirtualKey | VK_CTRL | kbCtrl | kbShift,
                                            kbVirtualKey | VK_END | kbCtrl | kbShift};
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(textSeen.front(), "") << "the handler runs before the control types the a";
    EXPECT_EQ(Text(*Memo), "a");
}

TEST_F(TMemoTest, AHandlerCanWithholdAKey)
{
    Memo->OnScan = [](TObject*, TKeyCode& code)
    {
        // The code is passed by reference, and setting it to 0 keeps the control from acting on
        // the key.
        if (code == 'x')
            code = 0;
    };
    Type("axb");
    EXPECT_EQ(Text(*Memo), "ab");
}

// Rewrites Ctrl+Home into Ctrl+End before the control sees it.
class TRewritingMemo : public TMemo
{
public:
    using TMemo::TMemo;

protected:
    void KeyMessage(TMessage& Msg) override
    {
        // Stored before the rewrite, so Messages keeps the key as it arrived. The rewrite changes
        // the high word of Param2, where the virtual key is, and keeps the low word; the inherited
        // handling must come last to act on the new key.
        Messages.push_back(Msg);
        if (Msg.Param2Hi() == VK_HOME && (Msg.Param1Lo() & KC_CTRL))
            Msg.Param2 = (Msg.Param2 & 0xFFFF) | (static_cast<std::uint32_t>(VK_END) << 16);
        TMemo::KeyMessage(Msg);
    }

public:
    std::vector<TMessage> Messages;
};

TEST_F(TMemoTest, AKeyMessageOverrideSeesPressAndReleaseAndMayRewriteTheKey)
{
    auto* memo = new TRewritingMemo(&Form);
    memo->SetWindowPos(10, 10, 400, 300);
    memo->SetParent(&Form);
    memo->SetFocus();
    Load(*memo, "one\ntwo", TMemoFormat::NoTrans);
    // Starts in the middle, so that moving to the start, 0, and to the end, 7, can be told apart
    // from not moving.
    memo->SetSel(3, 3);
    std::vector<TKeyCode> scanned;
    memo->OnScan = [&](TObject*, TKeyCode& code) { scanned.push_back(code); };

    QTest::keyClick(memo->Widget(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(memo->QuerySel(MLFQS_CURSORSEL), 7) << "moved to the end, not the start";
    // The key event comes for presses only, while KeyMessage gets the releases too: two codes
    // against four messages.
    ASSERT_EQ(scanned.size(), 2u) << "Ctrl, then the key";
    EXPECT_EQ(scanned[1], kbVirtualKey | VK_END | kbCtrl) << "the key event sees the new key";
    // Ctrl down, Home down, Home up, Ctrl up.
    ASSERT_EQ(memo->Messages.size(), 4u);
    for (const TMessage& message : memo->Messages)
        EXPECT_EQ(message.Msg, WM_CHAR);
    EXPECT_EQ(memo->Messages[1].Param1Lo() & KC_KEYUP, 0);
    EXPECT_NE(memo->Messages[1].Param1Lo() & KC_CTRL, 0);
    EXPECT_NE(memo->Messages[2].Param1Lo() & KC_KEYUP, 0);
    EXPECT_EQ(memo->Messages[2].Param2Hi(), VK_HOME);
}

TEST_F(TMemoTest, CharacterMessagesSentFromCodeActLikeKeys)
{
    Load(*Memo, "abc", TMemoFormat::NoTrans);
    Memo->SetSel(0, 0);
    // Shift with End selects the whole text from the cursor at 0. The x sent next then replaces
    // the selection, as a typed one would.
    TMessage end = MakeCharMessage(KC_VIRTUALKEY | KC_SHIFT, 0, VK_END);
    Memo->SendMsg(end);
    EXPECT_EQ(Memo->QuerySel(MLFQS_ANCHORSEL), 0);
    EXPECT_EQ(Memo->QuerySel(MLFQS_CURSORSEL), 3);
    TMessage x = MakeCharMessage(KC_CHAR, 'x', 0);
    Memo->SendMsg(x);
    EXPECT_EQ(Text(*Memo), "x");
}

TEST_F(TMemoTest, InsertTogglesTheInsertModeOfEveryControl)
{
    Load(*Memo, "abc", TMemoFormat::NoTrans);
    Memo->SetSel(0, 0);
    Key(Qt::Key_Insert);
    EXPECT_FALSE(SystemInsertMode());
    Type("X");
    EXPECT_EQ(Text(*Memo), "Xbc");

    TMemo* other = NewMemo();
    Load(*other, "123", TMemoFormat::NoTrans);
    other->SetSel(0, 0);
    other->SetFocus();
    QTest::keyClicks(other->Widget(), QStringLiteral("Y"));
    EXPECT_EQ(Text(*other), "Y23") << "the other control overwrites too";
    // Pressed in the other control, but it switches the first one back as well. Its cursor is
    // still after the X, so Z goes in at 1 without taking the b.
    QTest::keyClick(other->Widget(), Qt::Key_Insert);
    EXPECT_TRUE(SystemInsertMode());
    Memo->SetFocus();
    Type("Z");
    EXPECT_EQ(Text(*Memo), "XZbc");
}

TEST_F(TMemoTest, TabInsertsATabOnlyWhenTheControlWantsTabs)
{
    // Gives Tab somewhere to go. Creating a memo does not set the focus, but the test asks for it
    // again to be sure that the first one has it.
    TMemo* next = NewMemo();
    Memo->SetFocus();
    Memo->SetWantTabs(true);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text(*Memo), "\t");
    EXPECT_TRUE(Memo->Focused());
    Memo->SetWantTabs(false);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text(*Memo), "\t");
    EXPECT_TRUE(next->Focused());
}

// Input methods.

TEST_F(TMemoTest, AComposedCharacterArrivesAsItsUtf8Bytes)
{
    Commit(QStringLiteral("\u00e9"));
    Commit(QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(Text(*Memo), "\xC3\xA9\xF0\x9F\x98\x80");

    // Text still being composed is not part of the control's text: the a vanishes when the à is
    // committed.
    QInputMethodEvent preedit(QStringLiteral("a"), {});
    QApplication::sendEvent(W(), &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e0"));
    QApplication::sendEvent(W(), &commit);
    EXPECT_EQ(Text(*Memo), "\xC3\xA9\xF0\x9F\x98\x80\xC3\xA0");
}

TEST_F(TMemoTest, TheInputMethodSeesTheCurrentLineOnly)
{
    Load(*Memo, "first line\n\nsecond \xC3\xBC line\nthird", TMemoFormat::NoTrans);
    // The current line starts at 12, after ten letters and two line ends. Cursor and anchor are
    // reported within that line, 20 - 12 = 8 and 0; only the absolute position counts from the
    // start of the text.
    Memo->SetSel(12, 20);
    EXPECT_EQ(W()->inputMethodQuery(Qt::ImSurroundingText).toString(),
              QStringLiteral("second \u00fc line"));
    EXPECT_EQ(W()->inputMethodQuery(Qt::ImCursorPosition).toInt(), 8);
    EXPECT_EQ(W()->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 0);
    EXPECT_EQ(W()->inputMethodQuery(Qt::ImCurrentSelection).toString(),
              QStringLiteral("second \u00fc"));
    EXPECT_EQ(W()->inputMethodQuery(Qt::ImAbsolutePosition).toInt(), 20);
}

// The mouse and drops.

TEST_F(TMemoTest, MouseUpReportsAfterTheCursorHasMoved)
{
    Load(*Memo, "one\ntwo\nthree", TMemoFormat::NoTrans);
    Memo->SetSel(0, 0);
    int ups = 0;
    int cursorSeen = -1;
    int ySeen = -1;
    Memo->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int, int y)
    {
        EXPECT_EQ(button, TMouseButton::Left);
        ++ups;
        cursorSeen = Memo->QuerySel(MLFQS_CURSORSEL);
        ySeen = y;
    };
    const int lineHeight = Memo->FontHeight();
    // Half a line height into the third line, so that rounding cannot move the click to a
    // neighbouring line.
    const QPoint point(60, lineHeight * 2 + lineHeight / 2);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(cursorSeen, Memo->QuerySel(MLFQS_CURSORSEL));
    EXPECT_EQ(Memo->LineFromChar(cursorSeen), 2);
    // The click is in viewport coordinates, the event in the control's own with y growing upwards.
    // mapTo adds the offset of the viewport; in a control 300 high, a widget y of 50 would be
    // reported as 249.
    const int widgetY = Viewport()->mapTo(W(), point).y();
    EXPECT_EQ(ySeen, Memo->GetHeight() - 1 - widgetY) << "from the lower-left corner";
}

TEST_F(TMemoTest, AFileDroppedFromOutsideArrivesAsAnExternalObject)
{
    std::vector<TDragState> states;
    std::string container;
    std::string file;
    int drops = 0;
    Memo->OnDragOver = [&](TObject*, TObject* source, int, int, TDragState state, bool& accept)
    {
        states.push_back(state);
        accept = Is<TExternalDragDropObject>(source);
    };
    Memo->OnDragDrop = [&](TObject*, TObject* source, int, int)
    {
        auto* dropped = dynamic_cast<TExternalDragDropObject*>(source);
        // Leaves the handler only, not the test, and drops then stays 0, which the check below
        // reports.
        ASSERT_NE(dropped, nullptr);
        container = dropped->GetContainerName();
        file = dropped->GetFileName();
        ++drops;
    };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/someone/my notes/todo list.txt"))});
    const QPoint at(30, 30);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &drop);
    // The drop itself is no third drag state; it arrives through OnDragDrop alone.
    EXPECT_EQ(states, (std::vector<TDragState>{TDragState::DragEnter, TDragState::DragMove}));
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(container, "/home/someone/my notes");
    EXPECT_EQ(file, "todo list.txt");
    EXPECT_EQ(container + "/" + file, "/home/someone/my notes/todo list.txt");
    EXPECT_EQ(Text(*Memo), "") << "the file's name is not typed into the text";
}

TEST_F(TMemoTest, TextDroppedFromOutsideGoesIntoTheText)
{
    EXPECT_TRUE(DropText(QStringLiteral("dropped"), QPoint(5, 5)));
    EXPECT_EQ(Text(*Memo), "dropped");
}

TEST_F(TMemoTest, TheContextMenuIsTheControlsPopupMenuNeverTheWidgetsOwn)
{
    const QPoint at(20, 20);
    QContextMenuEvent withoutMenu(QContextMenuEvent::Mouse, at, Viewport()->mapToGlobal(at));
    QApplication::sendEvent(Viewport(), &withoutMenu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    auto* popup = new TPopupMenu(&Form);
    auto* item = new TMenuItem(&Form);
    item->SetCaption("Select ~All");
    popup->Items()->Add(item);
    int opened = 0;
    popup->OnPopup = [&](TObject*) { ++opened; };
    Memo->SetPopupMenu(popup);
    QContextMenuEvent withMenu(QContextMenuEvent::Mouse, at, Viewport()->mapToGlobal(at));
    QApplication::sendEvent(Viewport(), &withMenu);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(popup->GetPopupComponent(), Memo);
    // An open popup would go on taking the input meant for later tests.
    if (QWidget* shown = QApplication::activePopupWidget())
        shown->close();
}

// Looks: font, colours, border, scroll bars, repainting.

TEST_F(TMemoTest, AFontChangeIsReportedAndTakenByTheText)
{
    int changes = 0;
    Memo->OnFontChange = [&](TObject*) { ++changes; };
    PFont small = FromQFont(QApplication::font());
    small->SetPointSize(8);
    Memo->SetFont(small);
    const int smallHeight = Memo->FontHeight();
    // A font is a shared object, and the control holds on to the one it was given. Resizing a copy
    // makes the second SetFont a real change of font.
    PFont large = small->Copy();
    large->SetPointSize(24);
    Memo->SetFont(large);
    EXPECT_EQ(changes, 2);
    // The size triples from 8 to 24 points; asking for more than double leaves room for rounding
    // in the font's metrics.
    EXPECT_GT(Memo->FontHeight(), smallHeight * 2);
    EXPECT_EQ(Memo->GetFont()->GetPointSize(), 24);
}

// Draws the widget into an image and reads one pixel. The callers pick a point well inside the
// control and use an empty memo, so neither border nor text is hit.
TColor PixelAt(QWidget* widget, QPoint point)
{
    return FromQColor(widget->grab().toImage().pixelColor(point));
}

TEST_F(TMemoTest, ColoursAreTheControlsAndSystemColoursFollowThePalette)
{
    Memo->SetBorderStyle(TBorderStyle::None);
    Memo->SetColor(0x00FF00);
    Application->ProcessMessages();
    EXPECT_EQ(PixelAt(W(), QPoint(200, 200)), 0x00FF00u);
    EXPECT_EQ(Memo->GetColor(), 0x00FF00u);

    Form.SetColor(0x0000FF);
    Memo->SetParentColor(true);
    Application->ProcessMessages();
    EXPECT_EQ(PixelAt(W(), QPoint(200, 200)), 0x0000FFu) << "the parent's colour";

    // A system colour is looked up in the palette, so the palette change below has to show without
    // another SetColor. The palette belongs to the whole application and is put back for the tests
    // that follow.
    Memo->SetColor(clEntryField);
    const QPalette original = QApplication::palette();
    QPalette changed = original;
    changed.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(changed);
    Application->ProcessMessages();
    EXPECT_EQ(PixelAt(W(), QPoint(200, 200)), 0x123456u);
    QApplication::setPalette(original);
}

TEST_F(TMemoTest, TheBorderCanBeSwitchedOff)
{
    auto* frame = static_cast<QFrame*>(W());
    EXPECT_EQ(Memo->GetBorderStyle(), TBorderStyle::Single);
    EXPECT_GT(frame->frameWidth(), 0);
    Memo->SetBorderStyle(TBorderStyle::None);
    EXPECT_EQ(frame->frameWidth(), 0);
}

TEST_F(TMemoTest, ScrollBarsShowOnlyWhereAllowed)
{
    std::string text;
    // Two hundred lines are far more than fit into the control's height, so the bar has something
    // to scroll and its absence at the end is due to the style.
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    Load(*Memo, text, TMemoFormat::NoTrans);
    auto* area = static_cast<QAbstractScrollArea*>(W());
    Memo->SetScrollBars(TScrollStyle::Vertical);
    Application->ProcessMessages();
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    Memo->SetScrollBars(TScrollStyle::None);
    Application->ProcessMessages();
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

TEST_F(TMemoTest, UpdatesPauseBetweenBeginAndTheLastEnd)
{
    // The calls nest: two begins need two ends before painting resumes. Load relies on this when
    // it is called within a caller's own pair.
    Memo->BeginUpdate();
    Memo->BeginUpdate();
    EXPECT_FALSE(W()->updatesEnabled());
    Memo->EndUpdate();
    EXPECT_FALSE(W()->updatesEnabled());
    Memo->EndUpdate();
    EXPECT_TRUE(W()->updatesEnabled());
}

// Accessibility.

TEST_F(TMemoTest, AccessibilityToolsReadTheTextInCharacters)
{
    Load(*Memo, "first\nsecond \xC3\xBC\xF0\x9F\x98\x80!", TMemoFormat::NoTrans);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(W());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().multiLine);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 17) << "UTF-16 units: the emoji is two";
    EXPECT_EQ(text->text(0, 17), QString::fromUtf8("first\nsecond \xC3\xBC\xF0\x9F\x98\x80!"));
    // The selection ends right before the emoji, where characters and UTF-16 units still agree.
    // Behind it the two counts differ by one.
    Memo->SetSel(6, 14);
    EXPECT_EQ(text->cursorPosition(), 14);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 14);
    // Offset 8 is the c of "second". The line comes without its line end and starts at 6, past
    // "first" and the LF.
    EXPECT_EQ(text->textAtOffset(8, QAccessible::LineBoundary, &start, &end),
              QString::fromUtf8("second \xC3\xBC\xF0\x9F\x98\x80!"));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(text->textAtOffset(8, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("second"));
    text->setSelection(0, 0, 5);
    EXPECT_EQ(Memo->QuerySel(MLFQS_MAXSEL), 5);
    Memo->SetReadOnly(true);
    EXPECT_TRUE(accessible->state().readOnly);
}

// Form resources.

TEST_F(TMemoTest, PublishesItsPropertiesForFormResources)
{
    // Properties and events are looked up by their names as strings, so renaming or dropping one
    // shows only at run time, here as a null result.
    const TClassInfo& info = TMemo::ClassInfo();
    for (const char* name : {"Lines", "WordWrap", "ScrollBars", "BorderStyle", "ReadOnly",
                             "WantTabs", "Color", "PenColor", "Font"})
        EXPECT_NE(info.FindProperty(name), nullptr) << name;
    for (const char* name :
         {"OnChange", "OnScan", "OnDragOver", "OnDragDrop", "OnMouseUp", "OnFontChange"})
        EXPECT_NE(info.FindEvent(name), nullptr) << name;
}
} // namespace
