/*
 * Shows a memo's text as a scrollable widget that works in rows, not pixels, vertically: FTop is
 * the first row shown and FLeft the pixels scrolled sideways. FLayout turns document positions
 * into rows and x coordinates, and the painting, caret and mouse lookups go through it. The scroll
 * bars mirror FTop and FLeft; FSettingBars tells the view's own bar updates from the user's.
 * Changes of size, font, wrap or bar policy meet in UpdateGeometry. TextChanged runs when the
 * document already holds the new text, corrects layout, selection and top row at once, and leaves
 * the bars dirty until SyncScrollBars.
 */
#include "MemoView.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace
{
// Space between the frame and the text, on either side.
constexpr int Margin = 2;

// Our own clipboard and drag format: the bytes exactly, NULs and all.
const QString MemoMimeType = QStringLiteral("application/x-qe-text");

// Orders rows as they stand on the screen, by line, then segment, then display line. So {2, 0, 5}
// comes before {2, 1, 0}: the later segment outweighs the larger Sub.
bool Before(const TRowPos& a, const TRowPos& b)
{
    if (a.Line != b.Line)
        return a.Line < b.Line;
    if (a.Segment != b.Segment)
        return a.Segment < b.Segment;
    return a.Sub < b.Sub;
}
} // namespace

// The layout keeps a reference to FDocument and reads lines from it on demand. Until SetFont runs
// it reports a line height of 1, so the font is handed over here, before rows are counted.
TMemoView::TMemoView() : FLayout(FDocument)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // Qt does not clear the background of a widget with this attribute, so paintEvent has to fill
    // the whole area it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FLayout.SetFont(font());
}

TMemoView::~TMemoView() = default;

// Data for the clipboard and for drags.

QMimeData* TMemoView::MimeOf(const std::string& bytes)
{
    auto* data = new QMimeData();
    const QByteArray array(bytes.data(), static_cast<qsizetype>(bytes.size()));
    data->setData(MemoMimeType, array);
    data->setText(QString::fromUtf8(array));
    return data;
}

bool TMemoView::IsOwnFormat(const QMimeData* data)
{
    return data && data->hasFormat(MemoMimeType);
}

// The own format wins when present, because the text form may have lost bytes. Plain text has its
// CR LF pairs made into LF, so "a\r\nb" arrives as three bytes; a lone CR stays. No usable data
// gives nullopt, while empty text gives an empty string.
std::optional<std::string> TMemoView::BytesOf(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    if (data->hasFormat(MemoMimeType))
    {
        const QByteArray bytes = data->data(MemoMimeType);
        return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    if (!data->hasText())
        return std::nullopt;
    QByteArray bytes = data->text().toUtf8();
    bytes.replace("\r\n", "\n");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string TMemoView::SelectedBytes() const
{
    return FDocument.Bytes(SelectionStart(), SelectionEnd());
}

// Appearance.

void TMemoView::SetWordWrap(bool value)
{
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    // Segment rows differ between the two modes, so the old Segment and Sub could name a row that
    // no longer exists; just the line is kept. Emptying FSegmentsOf makes UpdateGeometry see a
    // size mismatch and recount the bar units for the new mode.
    FTop = {FTop.Line, 0, 0};
    FSegmentsOf.clear();
    FUnitsBefore.clear();
    FLeft = 0;
    UpdateGeometry();
}

void TMemoView::SetScrollBarsAllowed(bool horizontal, bool vertical)
{
    FAllowHorizontal = horizontal;
    FAllowVertical = vertical;
    UpdateGeometry();
}

void TMemoView::SetColors(const QColor& text, const QColor& paper, const QColor& selectionText,
                          const QColor& selectionPaper)
{
    FText = text;
    FPaper = paper;
    FSelectionText = selectionText;
    FSelectionPaper = selectionPaper;
    viewport()->update();
}

void TMemoView::SetOverwrite(bool value)
{
    if (value == FOverwrite)
        return;
    FOverwrite = value;
    viewport()->update();
}

// Geometry and scrolling.

int TMemoView::VisibleRows() const
{
    // Counts whole rows: a height of 100 with rows of 16 gives 6, and the cut-off seventh is left
    // out. At least 1, so that paging and LastTop work in a viewport lower than a row.
    return std::max(1, viewport()->height() / FLayout.LineHeight());
}

// Gives the layout the current wrap width, so it has to run before display lines are counted. The
// resize event sent here leads through resizeEvent to UpdateGeometry and back into this method;
// the busy flag there ends that round.
void TMemoView::PrepareLayout()
{
    // A widget not shown yet has not been told its size: tell it now, so that display lines
    // asked for while a form is set up are those it will show.
    if (testAttribute(Qt::WA_PendingResizeEvent))
    {
        QResizeEvent resize(size(), QSize());
        QApplication::sendEvent(this, &resize);
        setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    FLayout.SetWrapWidth(FWordWrap ? std::max(1, viewport()->width() - 2 * Margin) : 0);
}

void TMemoView::UpdateGeometry()
{
    // Setting a bar policy can resize the viewport, and PrepareLayout can send a resize event;
    // both come back here through resizeEvent. The nested call returns at once, and the outer one
    // carries on with the width that resulted.
    static bool busy = false;
    if (busy)
        return;
    busy = true;
    PrepareLayout();
    setHorizontalScrollBarPolicy(FAllowHorizontal && !FWordWrap ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(FAllowVertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The policies may have changed the viewport's width.
    FLayout.SetWrapWidth(FWordWrap ? std::max(1, viewport()->width() - 2 * Margin) : 0);
    if (static_cast<int>(FSegmentsOf.size()) != FDocument.LineCount())
        RecountBarUnits(-1, 0, 0);
    UpdateScrollBars();
    busy = false;
    viewport()->update();
}

// The furthest row that FTop may take: with it on top, the last row of the text is the last whole
// row in view. With 20 visible rows it steps back 19 from the end. A shorter text makes Step stop
// at the first row, so nothing scrolls.
TRowPos TMemoView::LastTop()
{
    TRowPos last{FDocument.LineCount() - 1, 0, 0};
    last.Segment = FLayout.SegmentCount(last.Line) - 1;
    last.Sub = FLayout.DisplayLines(last.Line, last.Segment) - 1;
    return FLayout.Step(last, -(VisibleRows() - 1));
}

// The vertical bar counts document lines; with wrap on, while the text has few lines, a long
// line counts its segments, so that a long line has a bar to drag through as well.

void TMemoView::RecountBarUnits(int line, int lastOldLine, int lineDelta)
{
    const int lines = FDocument.LineCount();
    if (!FWordWrap || lines > BarUnitLines)
    {
        FSegmentsOf.clear();
        FUnitsBefore.clear();
        return;
    }
    // The document already has its new line count, so the count that FSegmentsOf should still have
    // is worked out backwards. If it does not match, or line is negative as UpdateGeometry passes
    // it, every line is counted again.
    const int oldLines = lines - lineDelta;
    if (static_cast<int>(FSegmentsOf.size()) != oldLines || line < 0 || line > oldLines)
    {
        FSegmentsOf.resize(static_cast<size_t>(lines));
        for (int l = 0; l < lines; ++l)
            FSegmentsOf[static_cast<size_t>(l)] = FLayout.SegmentCount(l);
    }
    else
    {
        const auto first = FSegmentsOf.begin() + line;
        FSegmentsOf.erase(first, FSegmentsOf.begin() + std::min(lastOldLine + 1, oldLines));
        std::vector<int> renewed;
        for (int l = line; l <= lastOldLine + lineDelta && l < lines; ++l)
            renewed.push_back(FLayout.SegmentCount(l));
        FSegmentsOf.insert(FSegmentsOf.begin() + line, renewed.begin(), renewed.end());
    }
    // Running totals with a leading 0 and the grand total at the end: segment counts 1, 3, 1 give
    // 0, 1, 4, 5.
    FUnitsBefore.assign(1, 0);
    FUnitsBefore.reserve(FSegmentsOf.size() + 1);
    for (const int segments : FSegmentsOf)
        FUnitsBefore.push_back(FUnitsBefore.back() + segments);
}

// The bar value of a row: its line number when no units are kept, otherwise the units before its
// line plus its segment. Sub is not part of it, so all display lines of a segment share one value.
int TMemoView::BarValue(const TRowPos& row) const
{
    if (FUnitsBefore.empty() || static_cast<size_t>(row.Line) >= FSegmentsOf.size())
        return row.Line;
    return FUnitsBefore[static_cast<size_t>(row.Line)] + row.Segment;
}

TRowPos TMemoView::RowOfBar(int value) const
{
    if (FUnitsBefore.empty())
        return {value, 0, 0};
    const auto after = std::upper_bound(FUnitsBefore.begin(), FUnitsBefore.end() - 1, value);
    const int line = static_cast<int>(after - FUnitsBefore.begin()) - 1;
    return {line, value - FUnitsBefore[static_cast<size_t>(line)], 0};
}

void TMemoView::UpdateScrollBars()
{
    FBarsDirty = false;
    // Setting range and value makes the bars call scrollContentsBy. Without this flag that would
    // take FTop back from the bar and lose its Sub.
    FSettingBars = true;
    const TRowPos last = LastTop();
    if (Before(last, FTop))
        FTop = last;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, BarValue(last));
    vertical->setPageStep(VisibleRows());
    vertical->setSingleStep(1);
    vertical->setValue(BarValue(FTop));
    QScrollBar* horizontal = horizontalScrollBar();
    if (FWordWrap)
    {
        horizontal->setRange(0, 0);
        FLeft = 0;
    }
    else
    {
        // The bar's maximum is what does not fit: a text 900 wide in a viewport of 404 has room
        // 400 and scrolls up to 500. FLeft is clamped to it before it is set as the value.
        const int room = std::max(0, viewport()->width() - 2 * Margin);
        horizontal->setRange(0, std::max(0, FScrollWidth - room));
        horizontal->setPageStep(std::max(1, room));
        horizontal->setSingleStep(std::max(1, FLayout.LineHeight()));
        FLeft = std::clamp(FLeft, 0, horizontal->maximum());
        horizontal->setValue(FLeft);
    }
    FSettingBars = false;
}

void TMemoView::ScrollToRow(TRowPos top)
{
    // The bar's range must match the text before its value is set below, or setValue would cut the
    // value to the old range.
    SyncScrollBars();
    const TRowPos last = LastTop();
    if (Before(last, top))
        top = last;
    if (top == FTop)
        return;
    FTop = top;
    FSettingBars = true;
    verticalScrollBar()->setValue(BarValue(FTop));
    FSettingBars = false;
    viewport()->update();
}

void TMemoView::scrollContentsBy(int, int)
{
    if (FSettingBars)
        return;
    const int value = verticalScrollBar()->value();
    // A changed value means that the user moved the vertical bar. An equal one may come from a
    // sideways scroll, and FTop then stays, since going through RowOfBar would reset its Sub to 0.
    if (value != BarValue(FTop))
    {
        FTop = RowOfBar(value);
        const TRowPos last = LastTop();
        if (Before(last, FTop))
            FTop = last;
    }
    FLeft = FWordWrap ? 0 : horizontalScrollBar()->value();
    viewport()->update();
}

void TMemoView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateGeometry();
}

// The y of a row in the viewport, found by stepping down from FTop. The walk goes a little past
// the visible rows, so a partly shown row is found too; a row above the top or further down gives
// nullopt, at a cost bound to the viewport's height.
std::optional<int> TMemoView::RowY(const TRowPos& row)
{
    if (Before(row, FTop))
        return std::nullopt;
    const int rows = VisibleRows() + 1;
    TRowPos at = FTop;
    for (int i = 0; i <= rows; ++i)
    {
        if (at == row)
            return i * FLayout.LineHeight();
        if (FLayout.IsLastRow(at) || Before(row, at))
            return std::nullopt;
        at = FLayout.Step(at, 1);
    }
    return std::nullopt;
}

TRowPos TMemoView::RowAtY(int y, long* beyond)
{
    // Floor, not integer division, so that a point just above the viewport belongs to the row
    // before FTop: y = -1 with rows of 16 gives -1, where division would give 0. What Step could
    // not go, because the text ended, is reported in beyond.
    const long n = static_cast<long>(std::floor(static_cast<double>(y) / FLayout.LineHeight()));
    long moved = 0;
    const TRowPos row = FLayout.Step(FTop, n, &moved);
    if (beyond)
        *beyond = n - moved;
    return row;
}

qreal TMemoView::ContentX(qreal x) const
{
    return x - Margin + FLeft;
}

TRowPos TMemoView::RowOfPosition(long position)
{
    const int line = FDocument.LineOf(position);
    return FLayout.RowOf(line, position - FDocument.LineStart(line));
}

long TMemoView::PositionAtRow(const TRowPos& row, qreal x)
{
    return FDocument.LineStart(row.Line) + FLayout.CharacterAt(row, x);
}

// With nearest, a point outside the text takes the closest row. Without it, a point above the
// first row, below the last or left of the viewport gives -1; a point to the right of a row's text
// still gets a character.
long TMemoView::PositionAt(QPoint point, bool nearest)
{
    long beyond = 0;
    const TRowPos row = RowAtY(point.y(), &beyond);
    if (!nearest && (beyond != 0 || point.x() < 0))
        return -1;
    return PositionAtRow(row, ContentX(point.x()));
}

QRect TMemoView::CharacterRect(long position)
{
    const TRowPos row = RowOfPosition(position);
    const std::optional<int> y = RowY(row);
    const int line = row.Line;
    const long inLine = position - FDocument.LineStart(line);
    const qreal x = FLayout.XOf(line, inLine);
    // At the end of a row there is no next character to measure, so half the font's point size
    // stands in as the width. The two x values may come in either order, as in right-to-left text,
    // hence the min and abs below.
    qreal next = x + FLayout.Font().pointSizeF() / 2;
    if (inLine < FDocument.LineLength(line) && FLayout.RowOf(line, inLine + 1) == row)
        next = FLayout.XOf(line, inLine + 1);
    const int left = static_cast<int>(std::floor(std::min(x, next))) + Margin - FLeft;
    const int width = std::max(1, static_cast<int>(std::ceil(std::abs(next - x))));
    // A row out of view gets a rectangle wholly above the viewport, so painting or updating it
    // shows nothing.
    return QRect(left, y.value_or(-FLayout.LineHeight() * 2), width, FLayout.LineHeight());
}

void TMemoView::EnsureVisible(long position)
{
    SyncScrollBars();
    const TRowPos row = RowOfPosition(position);
    if (Before(row, FTop))
        ScrollToRow(row);
    else
    {
        const std::optional<int> y = RowY(row);
        // Not above FTop and not found means below the view. The row is then made the last whole
        // row, which moves the text as little as needed.
        if (!y || *y + FLayout.LineHeight() > viewport()->height())
            ScrollToRow(FLayout.Step(row, -(VisibleRows() - 1)));
    }
    if (!FWordWrap)
    {
        const int line = row.Line;
        const int x = static_cast<int>(FLayout.XOf(line, position - FDocument.LineStart(line)));
        const int room = std::max(1, viewport()->width() - 2 * Margin);
        int left = FLeft;
        // Leaves some text in sight around the caret. With room 300, FLeft 0 and x 400, left
        // becomes 402 - 200 = 202. FScrollWidth must then reach at least left + room = 502, or
        // UpdateScrollBars would clamp the new FLeft back.
        if (x < left)
            left = std::max(0, x - room / 3);
        else if (x + 2 > left + room)
            left = x + 2 - room * 2 / 3;
        // The bar reaches as far as the caret has been, even before the line was measured.
        FScrollWidth = std::max(FScrollWidth, std::max(x + 2, left + room));
        if (left != FLeft)
        {
            FLeft = left;
            UpdateScrollBars();
            viewport()->update();
        }
        else if (horizontalScrollBar()->maximum() < FScrollWidth - room)
            UpdateScrollBars();
    }
}

// Display lines as the memo counts them.

long TMemoView::DisplayLineOf(long position)
{
    const int line = FDocument.LineOf(position);
    if (!FWordWrap)
        return line;
    PrepareLayout();
    return FLayout.DisplayLinesBefore(line) +
           FLayout.DisplayLineInLine(line, position - FDocument.LineStart(line));
}

long TMemoView::PositionOfDisplayLine(long displayLine)
{
    if (displayLine <= 0)
        return 0;
    const int lines = FDocument.LineCount();
    if (!FWordWrap)
        return displayLine >= lines ? FDocument.Length()
                                    : FDocument.LineStart(static_cast<int>(displayLine));
    PrepareLayout();
    // The document line that holds it: display lines before each line are counted as far as
    // needed and kept.
    int low = 0;
    int high = lines - 1;
    // A display line past the end gives the end of the text. This asks for the rows of every line,
    // so the first call after a change may lay out much text.
    if (FLayout.DisplayLinesBefore(lines - 1) + FLayout.DisplayLinesOfLine(lines - 1) <=
        displayLine)
        return FDocument.Length();
    while (low < high)
    {
        const int middle = low + (high - low + 1) / 2;
        if (FLayout.DisplayLinesBefore(middle) <= displayLine)
            low = middle;
        else
            high = middle - 1;
    }
    const TRowPos row = FLayout.Step({low, 0, 0}, displayLine - FLayout.DisplayLinesBefore(low));
    return FDocument.LineStart(row.Line) + FLayout.RowStart(row);
}

// Changes of the text.

void TMemoView::TextChanged(long start, long removedEnd, long insertedEnd, int line,
                            int lastOldLine, int lineDelta)
{
    // The layout is told first, since the calls below ask it about segments and rows of the new
    // text.
    FLayout.TextChanged(line, start - FDocument.LineStart(line), lastOldLine, lineDelta);
    // Carries a position over the change. With start 10, removedEnd 14 and insertedEnd 12,
    // position 20 becomes 18 and 12, inside the removed text, becomes 10. A position at start
    // stays, so text inserted right at the caret does not push it on.
    auto follow = [&](long p)
    {
        if (p <= start)
            return p;
        if (p >= removedEnd)
            return p + (insertedEnd - removedEnd);
        return start;
    };
    FAnchor = follow(FAnchor);
    FCaret = follow(FCaret);
    // A top line after the change moves with its text, so the view does not jump. One among the
    // changed lines after the first falls back to the first changed line.
    if (FTop.Line > lastOldLine)
        FTop.Line += lineDelta;
    else if (FTop.Line > line)
        FTop = {line, 0, 0};
    FTop.Line = std::clamp(FTop.Line, 0, FDocument.LineCount() - 1);
    if (FTop.Segment >= FLayout.SegmentCount(FTop.Line))
        FTop = {FTop.Line, 0, 0};
    else
        FTop.Sub = std::min(FTop.Sub, FLayout.DisplayLines(FTop.Line, FTop.Segment) - 1);
    FDesiredX = -1;
    RecountBarUnits(line, lastOldLine, lineDelta);
    // The bars follow once the changes of a series (a load in pieces) are made.
    if (!FBarsDirty)
    {
        FBarsDirty = true;
        QMetaObject::invokeMethod(this, [this] { SyncScrollBars(); }, Qt::QueuedConnection);
    }
    viewport()->update();
}

void TMemoView::SyncScrollBars()
{
    if (FBarsDirty)
        UpdateScrollBars();
}

// The caret.

void TMemoView::SetSelection(long anchor, long caret, bool ensureVisible)
{
    const long length = FDocument.Length();
    anchor = std::clamp(anchor, 0L, length);
    caret = std::clamp(caret, 0L, length);
    const bool moved = anchor != FAnchor || caret != FCaret;
    FAnchor = anchor;
    FCaret = caret;
    if (ensureVisible)
        EnsureVisible(FCaret);
    RestartBlink();
    viewport()->update();
    if (moved)
        CaretMoved();
}

void TMemoView::RestartBlink()
{
    FCaretShown = true;
    // The flash time covers both shown and hidden, so each phase gets half: 1000 ms toggles every
    // 500. At zero or less the caret stays on without a timer.
    const int interval = QApplication::cursorFlashTime() / 2;
    if (hasFocus() && interval > 0)
        FBlink.start(interval, this);
    else
        FBlink.stop();
}

QRect TMemoView::CaretRect()
{
    QRect rect = CharacterRect(FCaret);
    // QRect's bottom() is the last row inside, so these are the lowest two pixel rows: top 0 and
    // height 16 give 14 and 15.
    if (FOverwrite)
        return QRect(rect.left(), rect.bottom() - 1, std::max(rect.width(), 2), 2);
    const int width = std::max(1, static_cast<int>(std::lround(devicePixelRatioF())));
    return QRect(rect.left(), rect.top(), width, rect.height());
}

void TMemoView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == FBlink.timerId())
    {
        FCaretShown = !FCaretShown;
        // Only the caret's few pixels are painted again; nothing is laid out anew.
        viewport()->update(CaretRect().adjusted(-1, 0, 1, 0));
        return;
    }
    if (event->timerId() == FAutoScroll.timerId())
    {
        const QPoint at = FLastMouse;
        // The further the mouse is outside, the faster it scrolls: y = -20 with rows of 16 goes up
        // 2 rows a tick. The selection is then extended even though the mouse may be still,
        // because other text now lies under it.
        const int height = viewport()->height();
        long rows = 0;
        if (at.y() < 0)
            rows = -(1 + (-at.y()) / FLayout.LineHeight());
        else if (at.y() >= height)
            rows = 1 + (at.y() - height) / FLayout.LineHeight();
        if (rows != 0)
            ScrollToRow(FLayout.Step(FTop, rows));
        DragSelectTo(at);
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void TMemoView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void TMemoView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    FBlink.stop();
    FCaretShown = false;
    viewport()->update();
}

void TMemoView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
    {
        FLayout.SetFont(font());
        // The width was measured in the old font; painting and EnsureVisible let it grow again.
        FScrollWidth = 0;
        UpdateGeometry();
    }
}

// Painting.

void TMemoView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, FPaper);
    painter.setPen(FText);
    painter.setFont(FLayout.Font());
    const int height = FLayout.LineHeight();
    const int width = viewport()->width();
    const long selectionStart = SelectionStart();
    const long selectionEnd = SelectionEnd();
    QTextCharFormat selected;
    selected.setBackground(FSelectionPaper);
    selected.setForeground(FSelectionText);
    int widest = FScrollWidth;

    // Draws rows first..first+rows-1 of a segment, the first at y, the segment at x.
    auto drawSegment = [&](int line, int segment, qreal x, int first, int rows, int y)
    {
        const long lineStart = FDocument.LineStart(line);
        const long lineLength = FDocument.LineLength(line);
        TLaidSegment& laid = FLayout.Segment(line, segment);
        QList<QTextLayout::FormatRange> ranges;
        // Cuts the selection to this segment, in characters of the line. For a line starting at
        // 1000 and a segment at 4096 of 4096 characters, selection 3000 to 6000 becomes 4096 to
        // 5000. UnitOf then turns these into the UTF-16 units that Qt counts in.
        const long from = std::max(selectionStart - lineStart, laid.First);
        const long to = std::min(selectionEnd - lineStart, laid.First + laid.Count);
        if (to > from)
        {
            QTextLayout::FormatRange range;
            range.start = laid.Display.UnitOf(from - laid.First);
            range.length = laid.Display.UnitOf(to - laid.First) - range.start;
            range.format = selected;
            ranges.append(range);
        }
        // Each row once: drawn twice, the edges of its letters would darken.
        const QRectF clip = QRectF(area.left(), y, area.width(), rows * height) & QRectF(area);
        laid.Layout.draw(&painter, QPointF(x, y - first * height), ranges, clip);
        // A selected line end shows as a small block after the text.
        const int last = laid.DisplayLines() - 1;
        if (segment + 1 >= FLayout.SegmentCount(line) && first + rows - 1 >= last &&
            selectionStart <= lineStart + lineLength && selectionEnd > lineStart + lineLength)
        {
            const QTextLine text = laid.Layout.lineAt(last);
            const qreal end = x + text.cursorToX(text.textStart() + text.textLength());
            painter.fillRect(QRectF(end, y + (last - first) * height, height / 2.0, height),
                             FSelectionPaper);
        }
    };

    // The rows that the area touches, drawn a segment at a time.
    TRowPos row = FTop;
    std::optional<TRowPos> groupStart;
    int groupY = 0;
    int groupRows = 0;
    auto flush = [&]
    {
        if (groupStart)
            drawSegment(groupStart->Line, groupStart->Segment, Margin, groupStart->Sub, groupRows,
                        groupY);
        groupStart.reset();
        groupRows = 0;
    };
    // Walks all visible rows, even those outside the area, because a row is reached by stepping
    // from FTop. With wrap on, neighbouring rows of one segment are collected and drawn with one
    // call.
    for (int y = 0; y < viewport()->height(); y += height)
    {
        if (y + height > area.top() && y < area.bottom() + 1)
        {
            if (FWordWrap)
            {
                if (groupStart &&
                    (groupStart->Line != row.Line || groupStart->Segment != row.Segment))
                    flush();
                if (!groupStart)
                {
                    groupStart = row;
                    groupY = y;
                }
                ++groupRows;
            }
            else
            {
                const long lineLength = FDocument.LineLength(row.Line);
                const int segments = FLayout.SegmentCount(row.Line);
                qreal x = Margin - FLeft;
                for (int segment = 0; segment < segments && x < width; ++segment)
                {
                    const qreal segmentWidth = FLayout.SegmentWidth(row.Line, segment);
                    if (x + segmentWidth >= 0)
                        drawSegment(row.Line, segment, x, 0, 1, y);
                    x += segmentWidth;
                    if (x >= width && segment + 1 < segments)
                    {
                        // The rest of a long line, estimated until it is seen.
                        const TLaidSegment& laid = FLayout.Segment(row.Line, segment);
                        // With 4096 characters 28672 wide, the average is 7, so 5904 characters
                        // still to come add 41328. The x is used for the scroll width alone from
                        // here on.
                        const qreal average = laid.Count > 0 ? segmentWidth / laid.Count : 0;
                        x += average * (lineLength - laid.First - laid.Count);
                        break;
                    }
                }
                widest = std::max(widest, static_cast<int>(std::ceil(x + FLeft - Margin)) + 2);
            }
        }
        if (FLayout.IsLastRow(row))
            break;
        row = FLayout.Step(row, 1);
    }
    // The last group has no following segment to flush it.
    flush();

    auto drawCaret = [&](long position, bool insertShape)
    {
        const QRect rect = CharacterRect(position);
        if (insertShape || !FOverwrite)
            painter.fillRect(QRect(rect.left(), rect.top(),
                                   std::max(1, static_cast<int>(std::lround(devicePixelRatioF()))),
                                   rect.height()),
                             FText);
        else
            painter.fillRect(QRect(rect.left(), rect.bottom() - 1, std::max(rect.width(), 2), 2),
                             FText);
    };
    // A drop mark takes the place of the caret and keeps the insert shape in overwrite mode too.
    // While an input method composes text, the caret is not drawn here.
    if (FDropCaret >= 0)
        drawCaret(FDropCaret, true);
    else if (hasFocus() && FCaretShown && FPreedit.isEmpty())
        drawCaret(FCaret, false);

    if (!FWordWrap && widest > FScrollWidth)
    {
        FScrollWidth = widest;
        // Queued, because a new range can show a bar and resize the viewport, which must not
        // happen in the middle of painting.
        QMetaObject::invokeMethod(this, [this] { UpdateScrollBars(); }, Qt::QueuedConnection);
    }
}
