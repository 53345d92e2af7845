/*
 * Answers accessibility tools about a memo view and sends them its events. Tools speak in UTF-16
 * offsets while the view and its document count characters, so offsets are converted by Position
 * on the way in and by Offset on the way out, and no text is kept here. InstallMemoAccessibility
 * registers the factory, through which Qt gets an interface for a view; making that interface
 * marks the view as listened to, and the notify functions then send its events.
 */
#include "MemoAccessible.h"

#include "MemoView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace
{
// Around an offset, the boundaries of words and sentences are looked for this many
// characters either way at most: a line may be the whole document.
constexpr long BoundaryReach = 4096;

class TMemoAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface
{
public:
    // Being asked for an interface is the sign that a tool looks at this view, so the view is
    // marked here; MemoToolsListen reads that mark.
    explicit TMemoAccessible(TMemoView* view)
        : QAccessibleWidget(view, QAccessible::EditableText)
    {
        view->SetToolsListen();
    }

    // Each base of the class has its own address within the object, so the pointer must be cast to
    // the interface asked for before it becomes a void pointer; a bare this would be read as the
    // wrong type.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        // Both flags come from the same question, asked anew at each call, so they stay opposites
        // when the view changes mode.
        s.editable = !View()->IsReadOnly();
        s.readOnly = View()->IsReadOnly();
        s.selectableText = true;
        return s;
    }

    // The value of a document is its text, which may be very large: tools read it through
    // the text interface, in the pieces they need.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString();
        return QAccessibleWidget::text(t);
    }

    // Selection.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // There is one selection at most, with index 0; any other index, or a bare caret, leaves
        // both offsets at 0.
        if (selectionIndex != 0 || selectionCount() == 0)
            return;
        *startOffset = Offset(View()->SelectionStart());
        *endOffset = Offset(View()->SelectionEnd());
    }
    int selectionCount() const override
    {
        return View()->SelectionStart() == View()->SelectionEnd() ? 0 : 1;
    }
    void addSelection(int startOffset, int endOffset) override
    {
        // With room for one selection only, adding one replaces the present one.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        // The selection collapses onto the caret, which therefore stays where it is.
        if (selectionIndex == 0)
            View()->SetSelection(View()->Caret(), View()->Caret());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // The start becomes the anchor and the end the caret, so a tool may pass them reversed to
        // have the caret in front.
        if (selectionIndex == 0)
            View()->SetSelection(Position(startOffset), Position(endOffset));
    }

    // Cursor.
    int cursorPosition() const override { return Offset(View()->Caret()); }
    void setCursorPosition(int position) override
    {
        const long at = Position(position);
        View()->SetSelection(at, at);
    }

    // Text.
    QString text(int startOffset, int endOffset) const override
    {
        return TextBetween(Position(startOffset), Position(endOffset));
    }
    int characterCount() const override
    {
        // Counted in UTF-16 units, as the offsets are: a character outside the basic plane counts
        // as two.
        return static_cast<int>(View()->Document().Utf16Length());
    }

    // The defaults of these read the whole text; a line (or a stretch of one) is enough for
    // every boundary but none.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        const int count = characterCount();
        if (boundaryType == QAccessible::NoBoundary)
        {
            *startOffset = 0;
            *endOffset = count;
            return text(0, count);
        }
        // An offset equal to the count is valid: the caret can stand behind the last character.
        if (offset < 0 || offset > count)
            return QString();
        const TMemoDocument& document = View()->Document();
        const long position = Position(offset);
        const int line = document.LineOf(position);
        const long lineStart = document.LineStart(line);
        // The line's end is taken as the next line's start, so its line break belongs to it and
        // the pieces join without gaps.
        const long lineEnd =
            line + 1 < document.LineCount() ? document.LineStart(line + 1) : document.Length();
        if (boundaryType == QAccessible::LineBoundary ||
            boundaryType == QAccessible::ParagraphBoundary)
        {
            *startOffset = Offset(lineStart);
            *endOffset = Offset(lineEnd);
            return TextBetween(lineStart, lineEnd);
        }
        // In a line of 100000 characters from 0 on, position 50000 gives the stretch 45904 to
        // 54096. A word or sentence reaching beyond the stretch is cut at its edge.
        const long from = std::max(lineStart, position - BoundaryReach);
        const long to = std::min(lineEnd, position + BoundaryReach);
        const QString stretch = TextBetween(from, to);
        // The finder counts from the stretch's start; base turns its answers back into offsets in
        // the whole text.
        const int base = Offset(from);
        QTextBoundaryFinder::BoundaryType type = QTextBoundaryFinder::Grapheme;
        if (boundaryType == QAccessible::WordBoundary)
            type = QTextBoundaryFinder::Word;
        else if (boundaryType == QAccessible::SentenceBoundary)
            type = QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(type, stretch);
        const int inside = std::clamp(offset - base, 0, static_cast<int>(stretch.size()));
        finder.setPosition(inside);
        // In "hello world" offset 2 gives the word 0 to 5, and offset 5, already a boundary, gives
        // the space 5 to 6.
        int start = finder.isAtBoundary() ? inside : finder.toPreviousBoundary();
        // The search backwards may have moved the finder, so it is set again before looking
        // forwards.
        finder.setPosition(inside);
        int end = finder.toNextBoundary();
        if (start < 0)
            start = 0;
        // The finder answers -1 when no boundary follows, as at the stretch's very end; the piece
        // is then empty or runs to that end.
        if (end < 0)
            end = static_cast<int>(stretch.size());
        *startOffset = base + start;
        *endOffset = base + end;
        return stretch.mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override
    {
        int start = 0;
        int end = 0;
        textAtOffset(offset, boundaryType, &start, &end);
        // The start is -1 for an offset out of range and 0 for the first piece; neither has a
        // piece before it. In "one two" offset 5 lies in the word 4 to 7, so unit 3 is asked about
        // and the space 3 to 4 is the answer.
        if (start <= 0)
        {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override
    {
        int start = 0;
        int end = 0;
        textAtOffset(offset, boundaryType, &start, &end);
        // A piece that ends with the text has no successor; without a boundary type the piece is
        // the whole text, so this holds there too.
        if (end < 0 || end >= characterCount())
        {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return textAtOffset(end, boundaryType, startOffset, endOffset);
    }

    // Geometry, in screen coordinates.
    QRect characterRect(int offset) const override
    {
        const QRect rect = View()->CharacterRect(Position(offset));
        return QRect(View()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const long position =
            View()->PositionAt(View()->viewport()->mapFromGlobal(point), false);
        // A negative position means no character at that point and is passed on as -1; converted,
        // it would become offset 0.
        return position < 0 ? -1 : Offset(position);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The start is shown last, so it wins when both ends do not fit into the view.
        View()->EnsureVisible(Position(endIndex));
        View()->EnsureVisible(Position(startIndex));
    }
    // The text has no formatting to report: one run without attributes covers it all.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // Editing, refused while read-only like every other change.
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        const QByteArray bytes = text.toUtf8();
        View()->ReplaceRange(Position(startOffset), Position(endOffset),
                             std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    }

private:
    // The cast holds because the factory makes this object for memo views only.
    TMemoView* View() const { return static_cast<TMemoView*>(widget()); }
    int Offset(long position) const
    {
        return static_cast<int>(View()->Document().Utf16Of(position));
    }
    long Position(int offset) const { return View()->Document().PositionOfUtf16(offset); }
    QString TextBetween(long start, long end) const
    {
        const std::string bytes = View()->Document().Bytes(start, end);
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
};

// Qt asks with the object's class name and then those of its base classes; a null answer lets it
// go on to other factories. The interface made here passes to Qt, which deletes it.
QAccessibleInterface* MemoAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TMemoView") && object && object->isWidgetType())
        return new TMemoAccessible(static_cast<TMemoView*>(object));
    return nullptr;
}
} // namespace

void InstallMemoAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(MemoAccessibleFactory);
}

bool MemoToolsListen(TMemoView* view)
{
    return QAccessible::isActive() || view->ToolsListen();
}

int MemoUtf16Offset(TMemoView* view, long position)
{
    // Checked first, so that edits cost no conversion while nobody listens.
    if (!MemoToolsListen(view))
        return -1;
    return static_cast<int>(view->Document().Utf16Of(position));
}

// Inserting and removing are separate events in Qt, so a replacement takes two calls. The offset
// is in UTF-16 units, as MemoUtf16Offset gives it.
void NotifyMemoTextChanged(TMemoView* view, int offset, const QString& text, bool inserted)
{
    if (!MemoToolsListen(view))
        return;
    if (inserted)
    {
        QAccessibleTextInsertEvent event(view, offset, text);
        QAccessible::updateAccessibility(&event);
    }
    else
    {
        QAccessibleTextRemoveEvent event(view, offset, text);
        QAccessible::updateAccessibility(&event);
    }
}

void NotifyMemoCursorMoved(TMemoView* view)
{
    if (!MemoToolsListen(view))
        return;
    // The caret is read from the view here, so the call must come after the caret has been set.
    QAccessibleTextCursorEvent event(view, static_cast<int>(view->Document().Utf16Of(view->Caret())));
    QAccessible::updateAccessibility(&event);
}
