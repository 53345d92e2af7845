/*
 * Turns lines of the text source into laid-out segments and answers where characters and display
 * rows lie. A line is cut into segments of SegmentLength characters, each laid out on its own, so
 * a long line costs only the parts that are asked for. Entry holds the per-line cache, Segment
 * fills it through LayOut, and Trim drops the layouts used least recently. With wrapping, rows are
 * found from display-line counts and their running sums in FBefore; without it, each line is one
 * row and segments are placed side by side by measured widths. Changes of text, font, width or
 * composed text must reach this class, or the caches go stale.
 */
#include "MemoLayout.h"

#include "memo/TextStore.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Laid-out segments kept at most; a screen needs a few dozen.
constexpr size_t KeptSegments = 800;
// Lines whose display lines are known, at most (beside those laid out).
constexpr size_t KeptLines = 100000;

// What a character shows as: control characters as their pictures, characters that would
// break or hide the line as the replacement mark.
char32_t Shown(char32_t c)
{
    // A tab stays a tab so that the layout can expand it; 0x01 becomes 0x2401, its control
    // picture.
    if (c < 0x20)
        return c == '\t' ? c : 0x2400 + c;
    if (c == 0x7F)
        return 0x2421;
    if ((c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029 || (c & 0xFFFE) == 0xFFFE)
        return 0xFFFD;
    return c;
}
// Whether the four bytes at s are printable ASCII.
bool Printable4(const unsigned char* s)
{
    std::uint32_t word;
    // Copied because s may not be aligned for a 32-bit read.
    std::memcpy(&word, s, 4);
    // No byte at or above 0x7F, none below 0x20.
    const std::uint32_t high = (word | (word + 0x01010101u)) & 0x80808080u;
    const std::uint32_t low = (word - 0x20202020u) & ~word & 0x80808080u;
    return high == 0 && low == 0;
}

// The character that the bytes at s show as (n bytes may be read); width: its bytes.
char32_t ShownAt(const unsigned char* s, size_t n, size_t& width)
{
    width = TextCharacterBytes(s, n);
    if (width > 1)
        return Shown(TextCodePoint(s, width));
    return s[0] >= 0x80 ? 0xFFFD : Shown(s[0]);
}
} // namespace

// Finds the last character that starts at or before the unit. For an "a", a character outside the
// basic plane and a "b", Units is {0, 1, 3, 4}, so units 1 and 2, the two surrogates, both give
// character 1.
long TDisplayText::CharacterOf(int unit) const
{
    // Units is filled only once a surrogate pair occurs; until then characters and units have the
    // same numbers.
    if (Units.empty())
        return unit;
    const auto it = std::upper_bound(Units.begin(), Units.end(), unit);
    return static_cast<long>(it - Units.begin()) - 1;
}

// Decodes the bytes into UTF-16 and keeps one character of the source as one shown character.
// Units, when needed, records the unit at which each character starts.
TDisplayText MakeDisplayText(const std::string& bytes)
{
    TDisplayText display;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    display.Text.reserve(static_cast<qsizetype>(n));
    bool wide = false;
    size_t i = 0;
    while (i < n)
    {
        if (s[i] >= 0x20 && s[i] < 0x7F)
        {
            if (wide)
                display.Units.push_back(static_cast<int>(display.Text.size()));
            display.Text.append(QChar(s[i]));
            ++i;
            continue;
        }
        size_t width = 1;
        const char32_t c = ShownAt(s + i, n - i, width);
        if (c >= 0x10000)
        {
            if (!wide)
            {
                // From here on the characters and units part.
                wide = true;
                display.Units.reserve(n + 1);
                // The characters so far took one unit each, so their entries are simply 0, 1, 2
                // and so on.
                for (qsizetype u = 0; u < display.Text.size(); ++u)
                    display.Units.push_back(static_cast<int>(u));
            }
            display.Units.push_back(static_cast<int>(display.Text.size()));
            display.Text.append(QChar::highSurrogate(c));
            display.Text.append(QChar::lowSurrogate(c));
        }
        else
        {
            if (wide)
                display.Units.push_back(static_cast<int>(display.Text.size()));
            display.Text.append(QChar(static_cast<char16_t>(c)));
        }
        i += width;
    }
    // A closing entry gives the position after the last character a unit too, which a caret at the
    // end of the segment needs.
    if (wide)
        display.Units.push_back(static_cast<int>(display.Text.size()));
    return display;
}

// Finds the last row that starts at or before the character, which counts from the start of the
// segment. A character at a wrap point therefore belongs to the row it starts, not to the one
// before it.
int TLaidSegment::SubLineOf(long character) const
{
    const int unit = Display.UnitOf(std::clamp(character, 0L, Count));
    int low = 0;
    int high = Layout.lineCount() - 1;
    while (low < high)
    {
        // Rounded up, because low = middle would otherwise repeat forever once high is low + 1.
        const int middle = (low + high + 1) / 2;
        if (Layout.lineAt(middle).textStart() <= unit)
            low = middle;
        else
            high = middle - 1;
    }
    return std::max(0, low);
}

void TMemoLayout::SetFont(const QFont& font)
{
    FFont = font;
    // Without kerning, the width of a text is taken as the sum of its characters' advances, which
    // MeasureSegments relies on.
    FFont.setKerning(false);
    const QFontMetricsF metrics(FFont);
    FLineHeight = std::max(1, static_cast<int>(std::ceil(metrics.ascent() + metrics.descent())));
    FAscent = static_cast<int>(std::ceil(metrics.ascent()));
    // At least 1, since MeasureSegments divides by it.
    FTabDistance = std::max<qreal>(1, 8 * metrics.horizontalAdvance(QLatin1Char(' ')));
    for (int c = 0x20; c < 0x7F; ++c)
    {
        FAsciiAdvances[c] = metrics.horizontalAdvance(QLatin1Char(static_cast<char>(c)));
        // Whole 64ths of a pixel let long runs be added as integers: an advance of 7.25 is kept as
        // 464.
        FAsciiFixed[c] = static_cast<std::int32_t>(std::lround(FAsciiAdvances[c] * 64));
    }
    FAdvances.clear();
    Clear();
}

void TMemoLayout::SetWrapWidth(int width)
{
    // A width of 0 or less turns wrapping off; the other methods test FWrapWidth for 0.
    width = std::max(0, width);
    if (width == FWrapWidth)
        return;
    FWrapWidth = width;
    Clear();
}

void TMemoLayout::Clear()
{
    FLines.clear();
    FLaidOut = 0;
    FBefore.assign(1, 0);
}

void TMemoLayout::TextChanged(int line, long from, int lastOldLine, int lineDelta)
{
    // The sum for line itself counts only the lines above it, so it survives the edit; the later
    // ones do not.
    FBefore.resize(std::min(FBefore.size(), static_cast<size_t>(line) + 1));
    std::unordered_map<int, TLineEntry> moved;
    moved.reserve(FLines.size());
    for (auto& [number, entry] : FLines)
    {
        if (number < line)
            moved.emplace(number, std::move(entry));
        else if (number > lastOldLine)
            moved.emplace(number + lineDelta, std::move(entry));
        else if (number == line && lastOldLine == line && lineDelta == 0)
        {
            // The segments before the change keep their layout.
            const long kept = from / SegmentLength;
            TLineEntry renewed;
            renewed.Length = FSource.LineLength(line);
            const size_t count = static_cast<size_t>(
                std::max(1L, (renewed.Length + SegmentLength - 1) / SegmentLength));
            renewed.Segments.resize(count);
            renewed.Counts.assign(count, -1);
            renewed.Widths.assign(count, -1);
            // Besides stopping at the changed segment, this leaves out the last segment of both
            // the old and the new line, so what is carried over is full segments.
            for (size_t k = 0; k < count && static_cast<long>(k) < kept &&
                               k + 1 < entry.Segments.size() && k + 1 < count;
                 ++k)
            {
                renewed.Segments[k] = std::move(entry.Segments[k]);
                renewed.Counts[k] = entry.Counts[k];
                renewed.Widths[k] = entry.Widths[k];
            }
            moved.emplace(number, std::move(renewed));
        }
    }
    FLines = std::move(moved);
    // Counted afresh, because layouts in dropped entries and in changed segments went away without
    // being subtracted.
    FLaidOut = 0;
    for (const auto& [number, entry] : FLines)
        for (const auto& segment : entry.Segments)
            if (segment)
                ++FLaidOut;
}

// Composed text is shown in the layout but is not in the source, so both the line that had it and
// the line that gets it lose their layouts, counts and widths. The entries themselves stay, as the
// line lengths have not changed.
void TMemoLayout::SetPreedit(int line, long character, const QString& text, int cursor)
{
    const int old = PreeditLine();
    FPreeditLine = line;
    FPreeditAt = character;
    FPreeditText = text;
    FPreeditCursor = cursor;
    for (int affected : {old, PreeditLine()})
        if (affected >= 0)
        {
            auto it = FLines.find(affected);
            if (it != FLines.end())
            {
                for (auto& segment : it->second.Segments)
                    if (segment)
                    {
                        segment.reset();
                        --FLaidOut;
                    }
                std::fill(it->second.Counts.begin(), it->second.Counts.end(), -1);
                std::fill(it->second.Widths.begin(), it->second.Widths.end(), -1);
            }
            // The composed text may change how many rows the line takes, which shifts the sums
            // after it.
            FBefore.resize(std::min(FBefore.size(), static_cast<size_t>(affected) + 1));
        }
}

// Answers without creating an entry, so callers can ask about lines that are not cached. An empty
// line still has one segment, which gives the caret a row.
int TMemoLayout::SegmentCount(int line) const
{
    const auto it = FLines.find(line);
    if (it != FLines.end())
        return static_cast<int>(it->second.Segments.size());
    const long length = FSource.LineLength(line);
    return static_cast<int>(std::max(1L, (length + SegmentLength - 1) / SegmentLength));
}

int TMemoLayout::SegmentOf(int line, long character) const
{
    // The clamp matters at the end of a line whose length is an exact multiple: at 2 *
    // SegmentLength the division gives 2, but the segments are 0 and 1, so the end belongs to
    // segment 1.
    return std::clamp(static_cast<int>(character / SegmentLength), 0, SegmentCount(line) - 1);
}

// Returns the cached entry or makes one with nothing laid out, where -1 marks a count or width as
// unknown. The reference survives further insertions into the map, but not a Trim that erases the
// line.
TMemoLayout::TLineEntry& TMemoLayout::Entry(int line)
{
    auto it = FLines.find(line);
    if (it != FLines.end())
        return it->second;
    TLineEntry entry;
    entry.Length = FSource.LineLength(line);
    const size_t count =
        static_cast<size_t>(std::max(1L, (entry.Length + SegmentLength - 1) / SegmentLength));
    entry.Segments.resize(count);
    entry.Counts.assign(count, -1);
    entry.Widths.assign(count, -1);
    return FLines.emplace(line, std::move(entry)).first->second;
}

// Builds a layout without storing it, so DisplayLines can use it just to count rows. First stays
// relative to the line, while positions within Layout are units relative to the segment.
std::unique_ptr<TLaidSegment> TMemoLayout::LayOut(int line, long first, long count) const
{
    auto laid = std::make_unique<TLaidSegment>();
    laid->First = first;
    laid->Count = count;
    laid->Display = MakeDisplayText(FSource.LineBytes(line, first, count));
    laid->Layout.setText(laid->Display.Text);
    laid->Layout.setFont(FFont);
    laid->Layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(FWrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                      : QTextOption::NoWrap);
    option.setTabStopDistance(FTabDistance);
    option.setTextDirection(Qt::LeftToRight);
    laid->Layout.setTextOption(option);
    if (line == PreeditLine() && FPreeditAt >= first &&
        (FPreeditAt < first + count || FPreeditAt == FSource.LineLength(line)))
        laid->Layout.setPreeditArea(laid->Display.UnitOf(FPreeditAt - first), FPreeditText);
    laid->Layout.beginLayout();
    qreal y = 0;
    for (;;)
    {
        QTextLine row = laid->Layout.createLine();
        if (!row.isValid())
            break;
        // The width must be set before the next createLine, since it decides where this row ends
        // and the next begins. Without wrapping it is wide enough to hold the segment in one row.
        row.setLineWidth(FWrapWidth > 0 ? FWrapWidth : 1e9);
        // Rows are spaced by FLineHeight, not by their own height, so a fallback font with taller
        // glyphs does not move the rows below.
        row.setPosition(QPointF(0, y));
        y += FLineHeight;
    }
    laid->Layout.endLayout();
    return laid;
}

// Keeps the cache bounded in two steps: lines without a layout, then the older half of the
// layouts. It can erase entries and layouts, so references from Entry or Segment must be fetched
// again afterwards.
void TMemoLayout::Trim()
{
    // Lines that only hold a count go first when there are many.
    if (FLines.size() > KeptLines)
        std::erase_if(FLines,
                      [](const auto& item)
                      {
                          return item.second.Segments.size() == 1 && !item.second.Segments[0];
                      });
    if (FLaidOut < KeptSegments)
        return;
    std::vector<std::uint64_t> stamps;
    for (const auto& [number, entry] : FLines)
        for (const auto& segment : entry.Segments)
            if (segment)
                stamps.push_back(segment->Used);
    // The median stamp is the cut: with stamps 1 to 800 it is 401, so 400 layouts go. Cutting half
    // at a time spares a scan of the whole cache for each new segment.
    std::nth_element(stamps.begin(), stamps.begin() + stamps.size() / 2, stamps.end());
    const std::uint64_t cut = stamps[stamps.size() / 2];
    for (auto it = FLines.begin(); it != FLines.end();)
    {
        bool any = false;
        for (auto& segment : it->second.Segments)
        {
            if (segment && segment->Used < cut)
            {
                // The count and the width stay in the entry, so a long line can still answer about
                // its rows without this layout.
                segment.reset();
                --FLaidOut;
            }
            any = any || segment;
        }
        // Short lines keep nothing worth holding once their layout went.
        if (!any && it->second.Segments.size() == 1)
            it = FLines.erase(it);
        else
            ++it;
    }
}

// Returns the layout of a segment, making it if needed, and stamps it as the most recently used.
// The index is clamped to the line. The reference holds until a later call trims or discards the
// layout.
TLaidSegment& TMemoLayout::Segment(int line, int segment)
{
    TLineEntry* entry = &Entry(line);
    segment = std::clamp(segment, 0, static_cast<int>(entry->Segments.size()) - 1);
    if (!entry->Segments[static_cast<size_t>(segment)])
    {
        Trim();
        // Fetched again because Trim may just have erased this entry: a short line without a
        // layout is what it removes.
        entry = &Entry(line);
        const long first = segment * SegmentLength;
        auto laid = LayOut(line, first, std::min(SegmentLength, entry->Length - first));
        entry->Counts[static_cast<size_t>(segment)] = laid->DisplayLines();
        entry->Segments[static_cast<size_t>(segment)] = std::move(laid);
        ++FLaidOut;
    }
    TLaidSegment& laid = *entry->Segments[static_cast<size_t>(segment)];
    // The stamp grows with each use, and Trim compares it to find the older half.
    laid.Used = ++FClock;
    return laid;
}

// Number of rows in one segment. A known count is returned without a layout, which keeps stepping
// and summing over many lines cheap.
int TMemoLayout::DisplayLines(int line, int segment)
{
    if (FWrapWidth == 0)
        return 1;
    auto it = FLines.find(line);
    if (it == FLines.end() && SegmentCount(line) == 1 && line != PreeditLine())
    {
        // Counted without keeping the layout: a question about far lines lays out many.
        // The count stays with the line.
        if (FLines.size() > KeptLines)
            Trim();
        TLineEntry& entry = Entry(line);
        // The temporary layout is freed at the end of this statement and is not added to FLaidOut.
        entry.Counts[0] = LayOut(line, 0, entry.Length)->DisplayLines();
        return entry.Counts[0];
    }
    TLineEntry& entry = Entry(line);
    const int known = entry.Counts[static_cast<size_t>(std::clamp(
        segment, 0, static_cast<int>(entry.Counts.size()) - 1))];
    if (known >= 0)
        return known;
    return Segment(line, segment).DisplayLines();
}

int TMemoLayout::DisplayLinesOfLine(int line)
{
    if (FWrapWidth == 0)
        return 1;
    int lines = 0;
    const int segments = SegmentCount(line);
    for (int segment = 0; segment < segments; ++segment)
        lines += DisplayLines(line, segment);
    return lines;
}

long TMemoLayout::DisplayLinesBefore(int line)
{
    if (FWrapWidth == 0)
        return line;
    // LineCount itself is allowed and gives the total number of rows.
    line = std::clamp(line, 0, FSource.LineCount());
    while (FBefore.size() <= static_cast<size_t>(line))
    {
        // The last sum belongs to line size - 1, so adding that line's rows gives the sum for the
        // line after it.
        const int next = static_cast<int>(FBefore.size()) - 1;
        FBefore.push_back(FBefore.back() + DisplayLinesOfLine(next));
    }
    return FBefore[static_cast<size_t>(line)];
}

// Adds the rows of the segments before the character to its row within its own segment. Together
// with DisplayLinesBefore this gives the row in the whole text.
long TMemoLayout::DisplayLineInLine(int line, long character)
{
    if (FWrapWidth == 0)
        return 0;
    const int segment = SegmentOf(line, character);
    long lines = 0;
    for (int k = 0; k < segment; ++k)
        lines += DisplayLines(line, k);
    const TLaidSegment& laid = Segment(line, segment);
    return lines + laid.SubLineOf(character - laid.First);
}

TRowPos TMemoLayout::RowOf(int line, long character)
{
    if (FWrapWidth == 0)
        return {line, 0, 0};
    const int segment = SegmentOf(line, character);
    const TLaidSegment& laid = Segment(line, segment);
    return {line, segment, laid.SubLineOf(character - laid.First)};
}

// Moves by n rows, up when n is negative, and stops at the first or last row. moved receives the
// signed number of rows really covered, which is smaller than asked at either end. With wrapping
// it goes segment by segment, so the cost follows the distance, not the size of the text.
TRowPos TMemoLayout::Step(TRowPos row, long n, long* moved)
{
    long done = 0;
    const int lines = FSource.LineCount();
    if (FWrapWidth == 0)
    {
        const long target = std::clamp(static_cast<long>(row.Line) + n, 0L, lines - 1L);
        done = target - row.Line;
        row = {static_cast<int>(target), 0, 0};
    }
    else
    {
        while (n > 0)
        {
            const int count = DisplayLines(row.Line, row.Segment);
            // Rows left below this one in the segment. From Sub 1 of 3 rows with n = 4, left is 1:
            // entering the next segment uses up 2 rows, and the 2 that remain are taken from its
            // row 0.
            const long left = count - 1 - row.Sub;
            if (n <= left)
            {
                row.Sub += static_cast<int>(n);
                done += n;
                break;
            }
            TRowPos next = row;
            if (row.Segment + 1 < SegmentCount(row.Line))
                next = {row.Line, row.Segment + 1, 0};
            else if (row.Line + 1 < lines)
                next = {row.Line + 1, 0, 0};
            else
            {
                row.Sub = count - 1;
                done += left;
                break;
            }
            done += left + 1;
            n -= left + 1;
            row = next;
        }
        while (n < 0)
        {
            if (-n <= row.Sub)
            {
                row.Sub += static_cast<int>(n);
                done += n;
                break;
            }
            TRowPos previous = row;
            if (row.Segment > 0)
                previous = {row.Line, row.Segment - 1, 0};
            else if (row.Line > 0)
                previous = {row.Line - 1, SegmentCount(row.Line - 1) - 1, 0};
            else
            {
                done -= row.Sub;
                row.Sub = 0;
                break;
            }
            // Going up enters a segment at its bottom row. From Sub 1 with n = -3 into a segment
            // of 4 rows, 2 steps lead to its Sub 3 and the last one to Sub 2.
            previous.Sub = DisplayLines(previous.Line, previous.Segment) - 1;
            done -= row.Sub + 1;
            n += row.Sub + 1;
            row = previous;
        }
    }
    if (moved)
        *moved = done;
    return row;
}

// Checks the line first, so rows are counted only for the last line of the text.
bool TMemoLayout::IsLastRow(const TRowPos& row)
{
    if (row.Line + 1 < FSource.LineCount())
        return false;
    if (FWrapWidth == 0)
        return true;
    return row.Segment + 1 >= SegmentCount(row.Line) &&
           row.Sub + 1 >= DisplayLines(row.Line, row.Segment);
}

long TMemoLayout::RowStart(const TRowPos& row)
{
    if (FWrapWidth == 0)
        return 0;
    const TLaidSegment& laid = Segment(row.Line, row.Segment);
    const QTextLine line = laid.Layout.lineAt(std::clamp(row.Sub, 0, laid.DisplayLines() - 1));
    return laid.First + laid.Display.CharacterOf(line.textStart());
}

// The end is exclusive. For a wrapped row it is the character at which the next row starts, so a
// space at the break still counts to this row.
long TMemoLayout::RowEnd(const TRowPos& row)
{
    if (FWrapWidth == 0)
        return FSource.LineLength(row.Line);
    const TLaidSegment& laid = Segment(row.Line, row.Segment);
    const int sub = std::clamp(row.Sub, 0, laid.DisplayLines() - 1);
    if (sub + 1 >= laid.DisplayLines())
        return laid.First + laid.Count;
    const QTextLine line = laid.Layout.lineAt(sub);
    return laid.First + laid.Display.CharacterOf(line.textStart() + line.textLength());
}

// Gives the x of a character from the left edge of its row. The layout contains the composed text
// but the character number does not, so the unit is shifted first. With 3 units composed at
// character 5 and its cursor at 2, plain text at character 5 uses unit 7 and character 6 uses unit
// 9.
qreal TMemoLayout::XOf(int line, long character)
{
    const int segment = SegmentOf(line, character);
    const TLaidSegment& laid = Segment(line, segment);
    const long inSegment = std::clamp(character - laid.First, 0L, laid.Count);
    int unit = laid.Display.UnitOf(inSegment);
    if (line == PreeditLine() && laid.First + inSegment == FPreeditAt)
        unit += FPreeditCursor;
    else if (line == PreeditLine() && laid.First + inSegment > FPreeditAt)
        unit += static_cast<int>(FPreeditText.size());
    const QTextLine row = laid.Layout.lineAt(laid.SubLineOf(inSegment));
    const qreal x = row.cursorToX(unit);
    // Without wrapping, the segments of a line stand side by side, so the widths of those before
    // it are added.
    return FWrapWidth == 0 ? SegmentX(line, segment) + x : x;
}

// The inverse of XOf for a given row. Without wrapping, the segment in the row is ignored and
// found from x instead, by walking over the widths.
long TMemoLayout::CharacterAt(const TRowPos& row, qreal x)
{
    int segment = row.Segment;
    if (FWrapWidth == 0)
    {
        const int segments = SegmentCount(row.Line);
        segment = 0;
        qreal left = 0;
        // Stops at the last segment at the latest, so an x beyond the end of the line is resolved
        // there.
        while (segment + 1 < segments && left + SegmentWidth(row.Line, segment) <= x)
        {
            left += SegmentWidth(row.Line, segment);
            ++segment;
        }
        x -= left;
    }
    const TLaidSegment& laid = Segment(row.Line, segment);
    const QTextLine line =
        laid.Layout.lineAt(FWrapWidth == 0 ? 0 : std::clamp(row.Sub, 0, laid.DisplayLines() - 1));
    int unit = line.xToCursor(x);
    // Inside the text being composed: its start.
    if (row.Line == PreeditLine())
    {
        const int at = laid.Display.UnitOf(std::clamp(FPreeditAt - laid.First, 0L, laid.Count));
        // Units after the composed text lose its length, and those within it fall back to its
        // start: with 3 units at 5, unit 7 gives 5 and unit 9 gives 6.
        if (unit > at)
            unit = std::max(at, unit - static_cast<int>(FPreeditText.size()));
    }
    long character = laid.Display.CharacterOf(unit);
    // A wrapped row ends before the point where the next row starts.
    const bool lastOfSegment = line.lineNumber() + 1 >= laid.DisplayLines();
    if (FWrapWidth > 0 && !lastOfSegment)
    {
        const long end = laid.Display.CharacterOf(line.textStart() + line.textLength());
        // If the row holds characters 10 to 19, a hit beyond its right edge gives 20, which
        // SubLineOf would place on the next row, so it becomes 19. The test on end keeps an empty
        // row from stepping back before its own start.
        if (character >= end && end > laid.Display.CharacterOf(line.textStart()))
            character = end - 1;
    }
    return laid.First + character;
}

// Measures a character once per font; SetFont empties the cache.
qreal TMemoLayout::Advance(char32_t c)
{
    const auto it = FAdvances.find(c);
    if (it != FAdvances.end())
        return it->second;
    const QFontMetricsF metrics(FFont);
    const qreal advance = metrics.horizontalAdvance(QString::fromUcs4(&c, 1));
    FAdvances.emplace(c, advance);
    return advance;
}

// Width of a segment in pixels, measured from the text without laying it out. XOf and CharacterAt
// use it to place the segments of an unwrapped line.
qreal TMemoLayout::SegmentWidth(int line, int segment)
{
    TLineEntry& entry = Entry(line);
    segment = std::clamp(segment, 0, static_cast<int>(entry.Widths.size()) - 1);
    if (entry.Widths[static_cast<size_t>(segment)] < 0)
        MeasureSegments(line, segment, segment + 1);
    return Entry(line).Widths[static_cast<size_t>(segment)];
}

// Fills Widths for the segments from up to, but not including, to. Characters are measured as
// MakeDisplayText shows them, so that the sums match the layout.
void TMemoLayout::MeasureSegments(int line, int from, int to)
{
    TLineEntry& entry = Entry(line);
    const long first = from * SegmentLength;
    const long end = std::min(entry.Length, to * SegmentLength);
    // One read for the whole stretch: many segments cost one conversion of positions.
    const std::string bytes = FSource.LineBytes(line, first, end - first);
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    int segment = from;
    long left = std::min(SegmentLength, entry.Length - first);
    qreal x = 0;
    auto close = [&]
    {
        // The text being composed widens its segment.
        const long start = segment * SegmentLength;
        if (line == PreeditLine() && FPreeditAt >= start && FPreeditAt <= start + SegmentLength)
            for (const QChar c : FPreeditText)
                x += Advance(c.unicode());
        entry.Widths[static_cast<size_t>(segment)] = x;
        ++segment;
        x = 0;
        left = std::min(SegmentLength, entry.Length - segment * SegmentLength);
    };
    for (size_t i = 0; i < n;)
    {
        if (s[i] >= 0x20 && s[i] < 0x7F)
        {
            // A run of printable ASCII, summed in 1/64 pixels: the common case, kept fast.
            const size_t stop = i + std::min(n - i, static_cast<size_t>(left));
            std::int64_t sums[4] = {};
            size_t j = i;
            for (; j + 4 <= stop && Printable4(s + j); j += 4)
                for (int k = 0; k < 4; ++k)
                    sums[k] += FAsciiFixed[s[j + k]];
            while (j < stop && s[j] >= 0x20 && s[j] < 0x7F)
                sums[0] += FAsciiFixed[s[j++]];
            x += static_cast<qreal>(sums[0] + sums[1] + sums[2] + sums[3]) / 64;
            left -= static_cast<long>(j - i);
            i = j;
            if (left == 0 && segment < to)
                close();
            continue;
        }
        if (s[i] == '\t')
        {
            // Moves to the next tab stop, counted from the start of the segment, where its layout
            // also starts. With stops 64 apart, 70 and 64 both go to 128; the small addend keeps
            // an x a rounding error below a stop from moving by almost nothing.
            x = (std::floor(x / FTabDistance + 1e-9) + 1) * FTabDistance;
            ++i;
        }
        else
        {
            size_t width = 1;
            x += Advance(ShownAt(s + i, n - i, width));
            i += width;
        }
        if (--left == 0 && segment < to)
            close();
    }
    // An empty line has no bytes for the loop, yet its single segment must get a width, or it
    // would stay unknown.
    while (segment < to)
        close();
}

// Left edge of a segment in an unwrapped line: the sum of the widths before it. segment may be at
// most the number of segments.
qreal TMemoLayout::SegmentX(int line, int segment)
{
    TLineEntry& entry = Entry(line);
    int unknown = 0;
    while (unknown < segment && entry.Widths[static_cast<size_t>(unknown)] >= 0)
        ++unknown;
    // One call from the first unknown width onwards reads the text once; known widths further on
    // are simply measured again.
    if (unknown < segment)
        MeasureSegments(line, unknown, segment);
    qreal x = 0;
    for (int k = 0; k < segment; ++k)
        x += SegmentWidth(line, k);
    return x;
}
