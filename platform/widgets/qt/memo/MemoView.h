#pragma once
// The memo's window: a scroll area that shows the text of a document, for the memo's own
// sources only.
//
// The vertical scroll bar counts document lines. With word wrap on, the top of the view is a
// document line and a display line inside it, and only the lines shown are wrapped; without
// wrap, the top is a document line and the horizontal bar scrolls in pixels. The caret and
// the anchor are character positions; the view holds its document, and every change of the text goes through ReplaceText,
// which the memo implements.

#include "MemoDocument.h"
#include "MemoLayout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

class QMimeData;

class TMemoView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    TMemoView();
    ~TMemoView() override;

    TMemoDocument& Document() { return FDocument; }
    const TMemoDocument& Document() const { return FDocument; }
    TMemoLayout& Layout() { return FLayout; }

    // Selection and caret.
    long Anchor() const { return FAnchor; }
    long Caret() const { return FCaret; }
    long SelectionStart() const { return std::min(FAnchor, FCaret); }
    long SelectionEnd() const { return std::max(FAnchor, FCaret); }
    // Moves the caret (and the anchor), shows it and tells the listeners.
    void SetSelection(long anchor, long caret, bool ensureVisible = true);

    // Appearance.
    void SetWordWrap(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetScrollBarsAllowed(bool horizontal, bool vertical);
    void SetColors(const QColor& text, const QColor& paper, const QColor& selectionText,
                   const QColor& selectionPaper);
    void SetOverwrite(bool value);
    bool Overwrite() const { return FOverwrite; }
    int LineHeight() const { return FLayout.LineHeight(); }

    // The text changed between start and the old end, now start..start+inserted; the
    // caret and anchor move with it. The memo calls this after every change of the text.
    void TextChanged(long start, long removedEnd, long insertedEnd, int line, int lastOldLine,
                     int lineDelta);

    // Display lines as the memo answers in them.
    long DisplayLineOf(long position);
    long PositionOfDisplayLine(long displayLine);

    // Geometry for tools and input methods: a character's rectangle in viewport coordinates
    // and the character at a viewport point (-1 past the text, nearest otherwise).
    QRect CharacterRect(long position);
    long PositionAt(QPoint point, bool nearest = true);
    void EnsureVisible(long position);

    // Keys of the memo's own processing; false when the key does nothing here.
    bool ProcessKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    // Changes from outside the view (accessibility tools), refused while read-only.
    bool ReplaceRange(long start, long end, const std::string& bytes)
    {
        return ReplaceText(start, end, bytes, false);
    }
    bool IsReadOnly() const { return ReadOnlyText(); }

    // Set once a tool has asked for the view's accessible interface: from then on the view
    // tells of its changes and caret moves.
    void SetToolsListen() { FToolsListen = true; }
    bool ToolsListen() const { return FToolsListen; }

    // The selected bytes.
    std::string SelectedBytes() const;

    // Clipboard data of bytes, and bytes of clipboard data (text from other programs gets
    // the memo's line ends).
    static QMimeData* MimeOf(const std::string& bytes);
    static std::optional<std::string> BytesOf(const QMimeData* data);
    static bool IsOwnFormat(const QMimeData* data);

protected:
    // The one way the view changes the text: false when refused (read-only).
    virtual bool ReplaceText(long start, long end, const std::string& bytes, bool typed) = 0;
    virtual bool ReadOnlyText() const = 0;
    // Paste from a clipboard mode.
    virtual void PasteFrom(bool selection) = 0;
    // Told after the caret or the selection moved.
    virtual void CaretMoved() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Edits the view makes of itself.
    bool Type(const QString& text);
    bool ReplaceSelection(const std::string& bytes, bool typed = false);

private:
    // Scrolling.
    void UpdateGeometry();
    // The size and the wrap width the text is laid out at, without touching the bars.
    void PrepareLayout();
    void UpdateScrollBars();
    void SyncScrollBars();
    void RecountBarUnits(int line, int lastOldLine, int lineDelta);
    int BarValue(const TRowPos& row) const;
    TRowPos RowOfBar(int value) const;
    void ScrollToRow(TRowPos top);
    TRowPos LastTop();
    int VisibleRows() const;
    // The viewport y of a row, if it is on the screen (or just beyond it).
    std::optional<int> RowY(const TRowPos& row);
    TRowPos RowAtY(int y, long* beyond = nullptr);
    qreal ContentX(qreal x) const;
    long PositionAtRow(const TRowPos& row, qreal x);

    // Caret.
    void RestartBlink();
    QRect CaretRect();
    void MoveTo(long position, bool extend, bool keepDesiredX = false);
    long StepCharacter(long position, int direction, bool word);
    long DisplayMove(long position, long rows);
    TRowPos RowOfPosition(long position);
    std::pair<long, long> WordAt(long position);

    // Mouse.
    void DragSelectTo(QPoint point);
    void StartSelectionDrag();

    TMemoDocument FDocument;
    TMemoLayout FLayout;
    long FAnchor = 0;
    long FCaret = 0;
    qreal FDesiredX = -1;
    TRowPos FTop;
    int FLeft = 0;
    int FScrollWidth = 0;
    bool FWordWrap = true;
    bool FAllowHorizontal = true;
    bool FAllowVertical = true;
    bool FOverwrite = false;
    bool FSettingBars = false;
    // Up to this many lines, the bar counts the segments of each line.
    static constexpr int BarUnitLines = 20000;
    std::vector<int> FSegmentsOf;
    std::vector<int> FUnitsBefore;
    bool FBarsDirty = false;
    QColor FText = Qt::black;
    QColor FPaper = Qt::white;
    QColor FSelectionText = Qt::white;
    QColor FSelectionPaper = Qt::darkBlue;
    bool FCaretShown = true;
    QBasicTimer FBlink;
    QBasicTimer FAutoScroll;
    // Mouse state.
    bool FSelecting = false;
    bool FWordSelecting = false;
    long FWordAnchorStart = 0;
    long FWordAnchorEnd = 0;
    std::optional<QPoint> FDragStart;
    QPoint FLastMouse;
    // The drop place shown while something is dragged over the text.
    long FDropCaret = -1;
    // The input method's text being composed.
    QString FPreedit;
    bool FToolsListen = false;
};
