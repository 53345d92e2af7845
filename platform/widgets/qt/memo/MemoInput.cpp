// The memo view's input: keys, the mouse, the wheel, input methods, drag and drop.

#include "MemoView.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
// The input method sees this many characters at most on either side of the caret: a line
// may be the whole document.
constexpr long SurroundingReach = 2048;

// Marks count as part of a word, so that a letter followed by a combining accent is not split in
// two.
bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}
} // namespace

// Edits.

bool TMemoView::ReplaceSelection(const std::string& bytes, bool typed)
{
    // Without a selection both ends are the caret, and the bytes are simply inserted there.
    return ReplaceText(SelectionStart(), SelectionEnd(), bytes, typed);
}

bool TMemoView::Type(const QString& text)
{
    if (ReadOnlyText())
        return false;
    const QByteArray utf8 = text.toUtf8();
    std::string bytes(utf8.constData(), static_cast<size_t>(utf8.size()));
    long start = SelectionStart();
    long end = SelectionEnd();
    // Overwriting applies to a bare caret only; a selection is replaced whole in either mode.
    if (FOverwrite && start == end)
    {
        // Overwriting takes as many characters as are typed, never a line end.
        const int line = FDocument.LineOf(start);
        const long lineEnd = FDocument.LineEnd(line);
        // Counted in code points, because positions count characters and not UTF-16 units. Two
        // characters typed with one left before the line's end take away just that one.
        const long characters = QStringView(text).toUcs4().size();
        end = std::min(lineEnd, start + characters);
    }
    // Marked as typed, so that successive keys can join into one undo step.
    return ReplaceText(start, end, bytes, true);
}

// Caret movement.

long TMemoView::StepCharacter(long position, int direction, bool word)
{
    const int line = FDocument.LineOf(position);
    const long lineStart = FDocument.LineStart(line);
    const long lineEnd = FDocument.LineEnd(line);
    // At a line's edge the step crosses the whole line break, CR LF included, and at the text's
    // edge it stays put. A word step stops there as well.
    if (direction > 0 && position >= lineEnd)
        return line + 1 < FDocument.LineCount() ? FDocument.LineStart(line + 1) : position;
    if (direction < 0 && position <= lineStart)
        return line > 0 ? FDocument.LineEnd(line - 1) : position;
    const long inLine = position - lineStart;
    // A line is laid out in segments, so a long one need not be laid out whole; positions below
    // count from the segment's first character.
    const int segment = FLayout.SegmentOf(line, inLine);
    TLaidSegment& laid = FLayout.Segment(line, segment);
    // At a segment's edge the step is taken in the neighbour.
    if (direction < 0 && inLine == laid.First && segment > 0)
    {
        TLaidSegment& previous = FLayout.Segment(line, segment - 1);
        // The count of the previous segment's characters is its end, the same place in the text as
        // this segment's start.
        const int unit = previous.Display.UnitOf(previous.Count);
        const int to = previous.Layout.previousCursorPosition(
            unit, word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
        return lineStart + previous.First + previous.Display.CharacterOf(to);
    }
    const int unit = laid.Display.UnitOf(inLine - laid.First);
    if (!word)
    {
        // The layout decides where a caret may stand, so a base letter and its combining marks are
        // passed in one step. UnitOf and CharacterOf translate between the text's characters and
        // the units of the displayed string.
        const int to = direction > 0 ? laid.Layout.nextCursorPosition(unit)
                                     : laid.Layout.previousCursorPosition(unit);
        return lineStart + laid.First + laid.Display.CharacterOf(to);
    }
    // Words: to the start of the next word, or of this or the previous one.
    const QString& text = laid.Display.Text;
    int at = unit;
    if (direction > 0)
    {
        // A run of punctuation counts as a word of its own. In "foo  bar" a step from 0 passes the
        // letters to 3 and then the spaces to 5; from 3 the first loop stops at once and the
        // second leads to 5 as well.
        const bool inWord = at < text.size() && IsWordCharacter(text[at]);
        while (at < text.size() && inWord == IsWordCharacter(text[at]) && !text[at].isSpace())
            ++at;
        while (at < text.size() && text[at].isSpace())
            ++at;
    }
    else
    {
        // Backwards the spaces go first and the run before them after, so in "foo  bar" a step
        // from 5 ends at 0.
        while (at > 0 && text[at - 1].isSpace())
            --at;
        const bool inWord = at > 0 && IsWordCharacter(text[at - 1]);
        while (at > 0 && inWord == IsWordCharacter(text[at - 1]) && !text[at - 1].isSpace())
            --at;
    }
    return lineStart + laid.First + laid.Display.CharacterOf(at);
}

// Grows a range from the character at the position to both sides while the characters are of the
// same kind. It looks within one laid-out segment, so a run that crosses a segment's edge is cut
// there.
std::pair<long, long> TMemoView::WordAt(long position)
{
    const int line = FDocument.LineOf(position);
    const long lineStart = FDocument.LineStart(line);
    const long inLine = position - lineStart;
    TLaidSegment& laid = FLayout.Segment(line, FLayout.SegmentOf(line, inLine));
    const QString& text = laid.Display.Text;
    int at = laid.Display.UnitOf(inLine - laid.First);
    // Behind the last character that character itself is taken, so a click past the end of a line
    // finds its last word.
    if (at >= text.size() && at > 0)
        --at;
    // An empty line has no character to start from; the answer is an empty range, and the lambda
    // below is never run on it.
    if (text.isEmpty())
        return {position, position};
    auto same = [&](int i)
    {
        if (IsWordCharacter(text[at]))
            return IsWordCharacter(text[i]);
        // Tabs and other blanks form separate runs, so a double click on a tab does not take the
        // spaces beside it.
        if (text[at].isSpace())
            return text[i].isSpace() &&
                   (text[i] != QLatin1Char('\t')) == (text[at] != QLatin1Char('\t'));
        // What is neither word nor blank belongs together: in "a+=b" the middle two characters are
        // one run.
        return !IsWordCharacter(text[i]) && !text[i].isSpace();
    };
    int start = at;
    int end = at + 1;
    while (start > 0 && same(start - 1))
        --start;
    while (end < text.size() && same(end))
        ++end;
    return {lineStart + laid.First + laid.Display.CharacterOf(start),
            lineStart + laid.First + laid.Display.CharacterOf(end)};
}

// Moves by rows as displayed, so a wrapped line is walked through row by row.
long TMemoView::DisplayMove(long position, long rows)
{
    const TRowPos row = RowOfPosition(position);
    // A negative value means that no column is set. It is taken from the first vertical move and
    // kept for those that follow, so that passing a short row does not pull the caret to the left
    // for good.
    if (FDesiredX < 0)
        FDesiredX = FLayout.XOf(row.Line, position - FDocument.LineStart(row.Line));
    long moved = 0;
    const TRowPos target = FLayout.Step(row, rows, &moved);
    // With no row left in that direction, the caret goes to the start of the first row or to the
    // end of the last.
    if (moved == 0)
        return rows < 0 ? FDocument.LineStart(row.Line) + FLayout.RowStart(row)
                        : FDocument.LineStart(row.Line) + FLayout.RowEnd(row);
    return PositionAtRow(target, FDesiredX);
}

// Extending keeps the anchor and moves the caret alone. Any move but a vertical one forgets the
// wanted column, so the next vertical move takes it from the caret.
void TMemoView::MoveTo(long position, bool extend, bool keepDesiredX)
{
    if (!keepDesiredX)
        FDesiredX = -1;
    SetSelection(extend ? FAnchor : position, position);
}

// Answers true when the key has been dealt with, even if nothing changed, and false when it is
// left to the caller.
bool TMemoView::ProcessKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Other modifiers, such as the one that marks the number pad, are dropped and make no
    // difference below.
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool plain = !ctrl && !alt;
    const long caret = FCaret;
    switch (key)
    {
    case Qt::Key_Left:
    case Qt::Key_Right:
    {
        if (alt)
            return false;
        const int direction = key == Qt::Key_Right ? 1 : -1;
        // An arrow without Shift or Ctrl first collapses a selection to its side in that
        // direction, without a further step.
        if (!shift && !ctrl && FAnchor != FCaret)
            MoveTo(direction > 0 ? SelectionEnd() : SelectionStart(), false);
        else
            MoveTo(StepCharacter(caret, direction, ctrl), shift);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    {
        if (alt)
            return false;
        const int direction = key == Qt::Key_Down ? 1 : -1;
        if (ctrl)
        {
            if (shift)
                return false;
            // Ctrl with an arrow scrolls by one row and leaves the caret where it is, even if it
            // goes out of sight.
            ScrollToRow(FLayout.Step(FTop, direction));
            return true;
        }
        MoveTo(DisplayMove(caret, direction), shift, true);
        return true;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    {
        if (alt || ctrl)
            return false;
        // One row less than the view holds, so a row of the old page stays visible: 20 rows move
        // by 19. At least one row is moved, however low the view is.
        const long rows = (key == Qt::Key_PageDown ? 1 : -1) * std::max(1, VisibleRows() - 1);
        // The view and the caret move by the same number of rows, so the caret keeps its height in
        // the view where the text allows.
        ScrollToRow(FLayout.Step(FTop, rows));
        MoveTo(DisplayMove(caret, rows), shift, true);
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
    {
        if (alt)
            return false;
        const bool end = key == Qt::Key_End;
        if (ctrl)
        {
            MoveTo(end ? FDocument.Length() : 0, shift);
            return true;
        }
        const TRowPos row = RowOfPosition(caret);
        const long lineStart = FDocument.LineStart(row.Line);
        long target = lineStart + (end ? FLayout.RowEnd(row) : FLayout.RowStart(row));
        // The end of a wrapped row is the start of the next: stop before its last character.
        if (end && !(FLayout.RowEnd(row) >= FDocument.LineLength(row.Line)) &&
            target > lineStart + FLayout.RowStart(row))
            --target;
        MoveTo(target, shift);
        return true;
    }
    case Qt::Key_Backspace:
    {
        // With Shift as without: a capital typed too many goes the same way.
        if (!plain)
            return false;
        // A read-only text still takes the key, which then does nothing, so that it is not passed
        // on for some other use.
        if (ReadOnlyText())
            return true;
        if (FAnchor != FCaret)
            ReplaceSelection(std::string());
        else if (caret > 0)
        {
            // One character back; a CR LF goes whole.
            const int line = FDocument.LineOf(caret);
            // This takes a single character, so a combining mark goes without its base letter;
            // Delete takes all that a step to the right covers.
            long from = caret - 1;
            if (caret == FDocument.LineStart(line) && line > 0)
                from = FDocument.LineEnd(line - 1);
            ReplaceText(from, caret, std::string(), false);
        }
        return true;
    }
    case Qt::Key_Delete:
    {
        // Shift with Delete is left to the caller, unlike Shift with Backspace.
        if (!plain || shift)
            return false;
        if (ReadOnlyText())
            return true;
        if (FAnchor != FCaret)
            ReplaceSelection(std::string());
        else if (caret < FDocument.Length())
            ReplaceText(caret, StepCharacter(caret, 1, false), std::string(), false);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            return false;
        if (!ReadOnlyText())
            ReplaceSelection("\n", true);
        return true;
    case Qt::Key_Tab:
        if (!plain || shift)
            return false;
        if (!ReadOnlyText())
            ReplaceSelection("\t", true);
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Insert:
        return false;
    default:
        break;
    }
    // With Ctrl or Alt held, a key is a command and not text.
    if (!plain || text.isEmpty())
        return false;
    // One control character makes the whole text unfit for typing; line ends and tabs have come
    // through their own keys above.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    Type(text);
    return true;
}

// The mouse.

void TMemoView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::MiddleButton)
    {
        // Only some window systems keep a separate clipboard for the selection. The caret is
        // placed first, so that the text goes in where the mouse points.
        if (QApplication::clipboard()->supportsSelection())
        {
            SetSelection(PositionAt(at), PositionAt(at));
            PasteFrom(true);
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const long position = PositionAt(at);
    FDesiredX = -1;
    FLastMouse = at;
    // Shift extends the selection from its anchor. A press inside the selection changes nothing
    // yet: mouseMoveEvent may turn it into a drag, and mouseReleaseEvent otherwise places the
    // caret. Any other press starts a new selection.
    if (event->modifiers() & Qt::ShiftModifier)
    {
        SetSelection(FAnchor, position);
        FSelecting = true;
        FWordSelecting = false;
    }
    else if (FAnchor != FCaret && position >= SelectionStart() && position < SelectionEnd())
        FDragStart = at;
    else
    {
        SetSelection(position, position);
        FSelecting = true;
        FWordSelecting = false;
    }
    event->accept();
}

void TMemoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        event->ignore();
        return;
    }
    const auto [start, end] = WordAt(PositionAt(event->position().toPoint()));
    // The word is remembered, because a drag that follows selects by words and must keep this one
    // selected whichever way it goes.
    FWordAnchorStart = start;
    FWordAnchorEnd = end;
    FWordSelecting = true;
    FSelecting = true;
    // A drag start left pending would make the release collapse the word just selected.
    FDragStart.reset();
    SetSelection(start, end);
    event->accept();
}

void TMemoView::DragSelectTo(QPoint point)
{
    const long position = PositionAt(point);
    if (!FWordSelecting)
    {
        SetSelection(FAnchor, position);
        return;
    }
    const auto [start, end] = WordAt(position);
    // When the mouse is before the first word, the anchor goes to that word's end. With the word
    // 10 to 15, reaching the word 3 to 6 selects from 15 back to 3, and reaching 20 to 24 selects
    // from 10 to 24.
    if (position < FWordAnchorStart)
        SetSelection(FWordAnchorEnd, start);
    else
        SetSelection(FWordAnchorStart, std::max(end, FWordAnchorEnd));
}

void TMemoView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    FLastMouse = at;
    if (FDragStart && (event->buttons() & Qt::LeftButton))
    {
        // Small movements of the hand during a click do not start a drag.
        if ((at - *FDragStart).manhattanLength() >= QApplication::startDragDistance())
        {
            // Cleared before the drag, which runs its own event loop until the drop; the press is
            // used up by then.
            FDragStart.reset();
            StartSelectionDrag();
        }
        return;
    }
    if (!FSelecting || !(event->buttons() & Qt::LeftButton))
        return;
    DragSelectTo(at);
    // Outside the view a timer goes on every 50 ms, since a mouse that rests there sends no more
    // events; back inside, it is not needed.
    if (viewport()->rect().contains(at))
        FAutoScroll.stop();
    else if (!FAutoScroll.isActive())
        FAutoScroll.start(50, this);
}

void TMemoView::mouseReleaseEvent(QMouseEvent* event)
{
    FAutoScroll.stop();
    if (event->button() == Qt::LeftButton && FDragStart)
    {
        // A click inside the selection without a drag places the caret.
        const long position = PositionAt(*FDragStart);
        FDragStart.reset();
        SetSelection(position, position);
    }
    // A selection made with the mouse is offered to the selection clipboard where there is one,
    // ready for a middle click. It must come before FSelecting is cleared.
    if (FSelecting && FAnchor != FCaret && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setMimeData(MimeOf(SelectedBytes()), QClipboard::Selection);
    FSelecting = false;
    FWordSelecting = false;
}

void TMemoView::wheelEvent(QWheelEvent* event)
{
    // Scrolls, and never zooms: Ctrl changes nothing.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int rows = 0;
    int across = 0;
    if (!pixels.isNull())
    {
        // A positive delta means scrolling up, towards lower rows, hence the sign. Touchpads give
        // pixels, which are preferred when present.
        rows = -pixels.y() / FLayout.LineHeight();
        across = -pixels.x();
    }
    else
    {
        // A notch of a usual wheel is 120 units; with 3 lines set, -120 gives 3 rows down.
        rows = -angle.y() * QApplication::wheelScrollLines() / 120;
        across = -angle.x() * FLayout.LineHeight() / 40;
    }
    // Shift turns the wheel sideways. The rows become the distance across and are multiplied by
    // the line height, since the scroll bar counts pixels while rows count lines.
    if (event->modifiers() & Qt::ShiftModifier && across == 0)
        std::swap(rows, across), across *= FLayout.LineHeight();
    if (rows != 0)
        ScrollToRow(FLayout.Step(FTop, rows));
    // Wrapped text has nothing to the side to scroll to.
    if (across != 0 && !FWordWrap)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + across);
    event->accept();
}

// Drag and drop of text.

void TMemoView::StartSelectionDrag()
{
    // Both ends are noted before the drag, since the selection may change while it runs.
    const long start = SelectionStart();
    const long end = SelectionEnd();
    auto* drag = new QDrag(this);
    drag->setMimeData(MimeOf(SelectedBytes()));
    // A read-only text may be copied from but not moved away.
    const Qt::DropActions actions =
        ReadOnlyText() ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction;
    const Qt::DropAction done = drag->exec(actions, Qt::MoveAction);
    // Moved into another window: the text leaves this one.
    if (done == Qt::MoveAction && drag->target() && drag->target() != viewport() &&
        drag->target() != this && !ReadOnlyText())
        ReplaceText(start, end, std::string(), false);
}

void TMemoView::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag is welcome only if it carries text that can be read as bytes and the memo may be
    // changed.
    if (!ReadOnlyText() && BytesOf(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMemoView::dragMoveEvent(QDragMoveEvent* event)
{
    if (ReadOnlyText() || !BytesOf(event->mimeData()))
    {
        event->ignore();
        return;
    }
    // Marks where the text would go in; -1 stands for no mark. Scrolling to it lets a drag reach
    // text outside the view.
    FDropCaret = PositionAt(event->position().toPoint());
    EnsureVisible(FDropCaret);
    viewport()->update();
    // Within the memo a drag moves the text unless Ctrl is held; from elsewhere the source's
    // proposal stands.
    if (event->source() == this || event->source() == viewport())
        event->setDropAction(
            (event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    else
        event->setDropAction(event->proposedAction());
    event->accept();
}

void TMemoView::dragLeaveEvent(QDragLeaveEvent* event)
{
    FDropCaret = -1;
    viewport()->update();
    event->accept();
}

void TMemoView::dropEvent(QDropEvent* event)
{
    // Cleared before anything else, so that the mark vanishes however the drop ends.
    FDropCaret = -1;
    viewport()->update();
    const std::optional<std::string> bytes = BytesOf(event->mimeData());
    if (ReadOnlyText() || !bytes)
    {
        event->ignore();
        return;
    }
    const long target = PositionAt(event->position().toPoint());
    const bool inside = event->source() == this || event->source() == viewport();
    if (!inside)
    {
        // A drop the text refuses (it would grow too long) is not taken: a source that
        // moves its text must keep it.
        if (!ReplaceText(target, target, *bytes, false))
        {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // Selects the dropped text, counting on ReplaceText to have left the caret behind it.
        SetSelection(target, FCaret);
        return;
    }
    // This memo's own selection, moved or copied here.
    const long start = SelectionStart();
    const long end = SelectionEnd();
    const bool move = !(event->modifiers() & Qt::ControlModifier);
    // The move is carried out below, so a copy is reported to the source; StartSelectionDrag then
    // has no text to take away a second time.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // A drop on the selection itself, its edges included, leaves the text as it is.
    if (target >= start && target <= end)
        return;
    const long length = end - start;
    if (move)
    {
        // One change: from the first place touched to the last.
        const long from = std::min(start, target);
        const long to = std::max(end, target);
        std::string moved;
        if (target > end)
            moved = FDocument.Bytes(end, target) + *bytes;
        else
            moved = *bytes + FDocument.Bytes(target, start);
        if (ReplaceText(from, to, moved, false))
        {
            // Moved forwards, the text lands earlier by its own length, which has left the place
            // before it: in that example at 6 - 2 = 4. Moved backwards, it starts at the target.
            const long placed = target > end ? target - length : target;
            SetSelection(placed, placed + length);
        }
        return;
    }
    if (ReplaceText(target, target, *bytes, false))
        SetSelection(target, target + length);
}

// Input methods.

void TMemoView::inputMethodEvent(QInputMethodEvent* event)
{
    if (ReadOnlyText())
    {
        event->ignore();
        return;
    }
    // Committed text goes in before the preedit is set, because it moves the caret that the
    // preedit is attached to. A replacement may come with no text at all and then only removes.
    if (!event->commitString().isEmpty() || event->replacementLength() > 0)
    {
        if (event->replacementLength() > 0)
        {
            // The input method counts in UTF-16 units from the caret, so the sum is made in units
            // and only then turned into positions.
            const long unit = FDocument.Utf16Of(FCaret) + event->replacementStart();
            const long from = FDocument.PositionOfUtf16(std::max(0L, unit));
            const long to = FDocument.PositionOfUtf16(unit + event->replacementLength());
            // Selecting the range makes Type replace it, in overwrite mode too.
            SetSelection(from, to);
        }
        Type(event->commitString());
    }
    // Text still being composed is shown by the layout alone and never enters the document, so it
    // leaves no trace in the undo history.
    FPreedit = event->preeditString();
    // The cursor stands behind the composed text unless the input method says otherwise.
    int cursor = static_cast<int>(FPreedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor)
            cursor = attribute.start;
    const int line = FDocument.LineOf(FCaret);
    // Line -1 takes the preedit out of the layout again.
    if (FPreedit.isEmpty())
        FLayout.SetPreedit(-1, 0, QString(), 0);
    else
        FLayout.SetPreedit(line, FCaret - FDocument.LineStart(line), FPreedit, cursor);
    EnsureVisible(FCaret);
    viewport()->update();
    event->accept();
}

QVariant TMemoView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // CharacterRect is not a const method, while this query has to be one.
    auto* self = const_cast<TMemoView*>(this);
    switch (query)
    {
    case Qt::ImSurroundingText:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
    case Qt::ImCurrentSelection:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    {
        // The current line, but no more than a few thousand characters of it.
        const int line = FDocument.LineOf(FCaret);
        // Both ends stay within the caret's line and within reach of the caret. All the answers
        // below share this start, so text and offsets agree.
        const long start = std::max(FDocument.LineStart(line), FCaret - SurroundingReach);
        const long end = std::min(FDocument.LineEnd(line), FCaret + SurroundingReach);
        auto text = [&](long from, long to)
        {
            // A selection may begin or end outside the stretch; what lies beyond is left out.
            from = std::clamp(from, start, end);
            to = std::clamp(to, start, end);
            if (to <= from)
                return QString();
            const std::string bytes = FDocument.Bytes(from, to);
            return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        };
        switch (query)
        {
        case Qt::ImSurroundingText:
            return text(start, end);
        case Qt::ImTextBeforeCursor:
            return text(start, FCaret);
        case Qt::ImTextAfterCursor:
            return text(FCaret, end);
        case Qt::ImCurrentSelection:
            return text(SelectionStart(), SelectionEnd());
        case Qt::ImCursorPosition:
            // The length of the text before the caret is the offset in UTF-16 units, which the
            // input method counts in.
            return static_cast<int>(text(start, FCaret).size());
        default:
            // An anchor outside the stretch is reported at its nearer edge.
            return static_cast<int>(text(start, FAnchor).size());
        }
    }
    case Qt::ImAbsolutePosition:
        return static_cast<int>(FCaret);
    case Qt::ImCursorRectangle:
    {
        const QRect rect = self->CharacterRect(FCaret);
        // The rectangle is known in the viewport's coordinates, but the query is answered in the
        // widget's own.
        return QRect(viewport()->mapTo(self, rect.topLeft()), QSize(1, rect.height()));
    }
    case Qt::ImFont:
        return FLayout.Font();
    case Qt::ImEnabled:
        return true;
    case Qt::ImReadOnly:
        return ReadOnlyText();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
        // An invalid value states no limit.
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
