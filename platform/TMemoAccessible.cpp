/*
 * Gives memo widgets an accessible interface whose offsets are UTF-16 units, while Scintilla works
 * in bytes. InstallMemoAccessibility registers a factory with Qt, and the factory makes one
 * TMemoAccessible for a memo widget when Qt asks for its interface. Queries turn incoming offsets
 * into bytes through Byte, ask Scintilla, and turn the answers back through Offset; both rely on a
 * line index that Map allocates on first use. The notify functions go the other way and pass edits
 * and caret moves on to Qt. They share that index with the interface: until it exists,
 * MemoUtf16Offset answers -1 and caret moves stay silent.
 */
#include "TMemoAccessible.h"

#include "TMemoText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>

namespace
{
using S = QsciScintillaBase;

// Inherits three interfaces in one object, so Qt's text and editing queries reach the same widget
// and the same position map.
class TMemoAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface
{
public:
    // Builds the map without touching the index, so creating the interface costs the document
    // nothing.
    explicit TMemoAccessible(QsciScintillaBase* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText), FEdit(edit),
          FMap(edit, TTextUnit::Utf16)
    {
    }

    // The result is a bare void pointer, so each cast must first pick the matching base: the base
    // subobjects lie at different addresses, and returning plain this would make Qt call through
    // the wrong table.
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
        s.editable = !ReadOnly();
        s.readOnly = ReadOnly();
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
        // Only index 0 can exist. For another index, or when nothing is selected, both results
        // stay 0.
        if (selectionIndex != 0 || selectionCount() == 0)
            return;
        *startOffset = Offset(Send(S::SCI_GETSELECTIONSTART));
        *endOffset = Offset(Send(S::SCI_GETSELECTIONEND));
    }
    int selectionCount() const override
    {
        // Scintilla reports equal start and end when there is only a caret, which counts as no
        // selection.
        return Send(S::SCI_GETSELECTIONSTART) == Send(S::SCI_GETSELECTIONEND) ? 0 : 1;
    }
    void addSelection(int startOffset, int endOffset) override
    {
        // One selection is supported, so adding one replaces whatever was selected.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        // Setting anchor and caret to the same place drops the selection and leaves the caret
        // where it was.
        const long caret = Send(S::SCI_GETCURRENTPOS);
        Send(S::SCI_SETSEL, caret, caret);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        // The start becomes the anchor and the end the caret. Byte clamps first, so a negative
        // offset arrives as 0 and not as one of the negative values SCI_SETSEL treats specially.
        Send(S::SCI_SETSEL, Byte(startOffset), Byte(endOffset));
    }

    // Cursor.
    int cursorPosition() const override { return Offset(Send(S::SCI_GETCURRENTPOS)); }
    void setCursorPosition(int position) override { Send(S::SCI_GOTOPOS, Byte(position)); }

    // Text.
    QString text(int startOffset, int endOffset) const override
    {
        const long start = Byte(startOffset);
        const long end = Byte(endOffset);
        if (end <= start)
            return QString();
        // The pointer leads into Scintilla's own buffer and holds only until the next call that
        // changes or moves the text, so it is decoded into a QString at once.
        const auto* bytes = Map().Range(start, end - start);
        return QString::fromUtf8(reinterpret_cast<const char*>(bytes), end - start);
    }
    int characterCount() const override { return static_cast<int>(Map().TotalUnits()); }

    // The defaults of these read the whole text; a line is enough for every boundary but
    // none.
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
        // An offset equal to count is accepted: it is the caret position after the last character.
        if (offset < 0 || offset > count)
            return QString();
        // The line is found in bytes and its limits are converted back. The end is the start of
        // the next line, so line break characters belong to the piece: in "ab\ncd", offset 4 gives
        // 3 to 5 and offset 1 gives 0 to 3.
        const long line = Send(S::SCI_LINEFROMPOSITION, Byte(offset));
        const int lineStart = Offset(Send(S::SCI_POSITIONFROMLINE, line));
        const int lineEnd = Offset(Send(S::SCI_POSITIONFROMLINE, line + 1));
        if (boundaryType == QAccessible::LineBoundary ||
            boundaryType == QAccessible::ParagraphBoundary)
        {
            *startOffset = lineStart;
            *endOffset = lineEnd;
            return text(lineStart, lineEnd);
        }
        const QString lineText = text(lineStart, lineEnd);
        QTextBoundaryFinder::BoundaryType type = QTextBoundaryFinder::Grapheme;
        if (boundaryType == QAccessible::WordBoundary)
            type = QTextBoundaryFinder::Word;
        else if (boundaryType == QAccessible::SentenceBoundary)
            type = QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(type, lineText);
        // Both offsets and QString indexes are UTF-16 units, so a plain subtraction gives the
        // index in the line. The clamp keeps it inside the decoded string.
        const int inLine = std::clamp(offset - lineStart, 0, static_cast<int>(lineText.size()));
        finder.setPosition(inLine);
        // Looking backwards moves the finder, hence the second setPosition before looking
        // forwards. For words in "one two", offset 5 is no boundary: the previous one is 4, the
        // next 7, and the piece is "two". Offset 3 is a boundary itself and gives the space, 3 to
        // 4.
        int start = finder.isAtBoundary() ? inLine : finder.toPreviousBoundary();
        finder.setPosition(inLine);
        int end = finder.toNextBoundary();
        // The finder answers -1 when no boundary is left, as at the end of the text or on an empty
        // last line; the line's own limits then stand in.
        if (start < 0)
            start = 0;
        if (end < 0)
            end = static_cast<int>(lineText.size());
        *startOffset = lineStart + start;
        *endOffset = lineStart + end;
        return lineText.mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override
    {
        int start = 0;
        int end = 0;
        // Finds the piece around offset, then asks for the one holding the unit just before it.
        // With words in "one two", offset 5 starts at 4, so offset 3 is asked next. A start of 0
        // (nothing before) and -1 (offset out of range) both end here.
        textAtOffset(offset, boundaryType, &start, &end);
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
        // The end is exclusive, so it is already the first offset of the following piece. An end
        // at the character count means nothing follows.
        textAtOffset(offset, boundaryType, &start, &end);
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
        const long position = Byte(offset);
        // The width is the distance to the next character's left edge. At a line end the next
        // position lies on another line and the difference may be zero or negative, so the width
        // is kept to at least 1.
        const long next = Send(S::SCI_POSITIONAFTER, position);
        const int x = static_cast<int>(Send(S::SCI_POINTXFROMPOSITION, 0, position));
        const int y = static_cast<int>(Send(S::SCI_POINTYFROMPOSITION, 0, position));
        const int nextX = static_cast<int>(Send(S::SCI_POINTXFROMPOSITION, 0, next));
        const int height =
            static_cast<int>(Send(S::SCI_TEXTHEIGHT, Send(S::SCI_LINEFROMPOSITION, position)));
        const QPoint topLeft = Edit()->viewport()->mapToGlobal(QPoint(x, y));
        return QRect(topLeft, QSize(std::max(1, nextX - x), height));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = Edit()->viewport()->mapFromGlobal(point);
        // This message answers -1 when no character is close to the point, and that is passed on
        // in place of an offset.
        const long position = Send(S::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
        return position < 0 ? -1 : Offset(position);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The second argument is the position Scintilla favours when the range does not fit the
        // view, so the start goes there.
        Send(S::SCI_SCROLLRANGE, Byte(endIndex), Byte(startIndex));
    }
    // Reports the whole text as one run without attributes.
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
        // Deleting and inserting both come through here, so this one check covers all three edits.
        if (ReadOnly())
            return;
        const QByteArray bytes = text.toUtf8();
        // The target is separate from the selection, so the user's selection need not be set to
        // make the edit. The length is passed in bytes of UTF-8, not in QString units, and lets
        // the text contain null characters.
        Send(S::SCI_SETTARGETRANGE, Byte(startOffset), Byte(endOffset));
        Edit()->SendScintilla(S::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()),
                              bytes.constData());
    }

private:
    QsciScintillaBase* Edit() const { return static_cast<QsciScintillaBase*>(widget()); }
    long Send(unsigned int message, long wParam = 0, long lParam = 0) const
    {
        return Edit()->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
    }
    bool ReadOnly() const { return Send(S::SCI_GETREADONLY) != 0; }
    // The text may have changed since the last question: nothing is carried over.
    int Offset(long position) const
    {
        // Map must run before FMap is used, since it allocates the index that the conversion
        // reads. For a line of a 2-byte character, a 4-byte one and "x", byte 6 becomes 1 + 2 =
        // offset 3.
        Map().Invalidate();
        return static_cast<int>(FMap.UnitFromByte(position));
    }
    long Byte(int offset) const
    {
        Map().Invalidate();
        // Offsets outside the text clamp to its start or end. In the same line, offset 2 falls
        // inside the surrogate pair and gives byte 6, the end of that character.
        return FMap.ByteFromUnit(offset);
    }

    // The UTF-16 index costs time on every inserted line and memory for every line: a widget
    // gets one only when a tool first asks it about its text (the toolkit makes this
    // interface for every widget it shows, tool or not). It goes with the widget (the
    // interface outlives the widget's Scintilla part, so it cannot release it).
    TPositionMap& Map() const
    {
        if (!FIndexed)
        {
            FEdit->SendScintilla(S::SCI_ALLOCATELINECHARACTERINDEX,
                                 static_cast<unsigned long>(S::SC_LINECHARACTERINDEX_UTF16));
            FIndexed = true;
            FMap.Invalidate();
        }
        return FMap;
    }

    QsciScintillaBase* FEdit;
    // Mutable, like the map, because const queries allocate the index and refresh the cached
    // position.
    mutable bool FIndexed = false;
    mutable TPositionMap FMap;
};

QAccessibleInterface* MemoAccessibleFactory(const QString& className, QObject* object)
{
    // The name is compared before the cast, which relies on it. A null result lets Qt try its
    // other factories.
    if (className == QLatin1String("TMemoWidget") && object && object->isWidgetType())
        return new TMemoAccessible(static_cast<QsciScintillaBase*>(object));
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

int MemoUtf16Offset(QsciScintillaBase* edit, long position)
{
    // Only checks for the index and never allocates it, so caret moves in a widget no tool has
    // queried stay cheap. The map below is new on each call and thus has no old cache to drop.
    if (!(edit->SendScintilla(S::SCI_GETLINECHARACTERINDEX) & S::SC_LINECHARACTERINDEX_UTF16))
        return -1;
    TPositionMap map(edit, TTextUnit::Utf16);
    return static_cast<int>(map.UnitFromByte(position));
}

void NotifyMemoTextChanged(QsciScintillaBase* edit, int offset, const QString& text, bool inserted)
{
    // Leaves before an event is built when no tool is active. The offset is sent as given, so the
    // caller must supply a valid one.
    if (!QAccessible::isActive())
        return;
    if (inserted)
    {
        QAccessibleTextInsertEvent event(edit, offset, text);
        QAccessible::updateAccessibility(&event);
    }
    else
    {
        // The caller hands over the removed text, because it can no longer be read from the
        // document once it is gone.
        QAccessibleTextRemoveEvent event(edit, offset, text);
        QAccessible::updateAccessibility(&event);
    }
}

void NotifyMemoCursorMoved(QsciScintillaBase* edit)
{
    if (!QAccessible::isActive())
        return;
    const int offset = MemoUtf16Offset(edit, edit->SendScintilla(S::SCI_GETCURRENTPOS));
    if (offset < 0)
        return;
    QAccessibleTextCursorEvent event(edit, offset);
    QAccessible::updateAccessibility(&event);
}
