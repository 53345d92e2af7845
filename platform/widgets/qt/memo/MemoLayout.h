#pragma once
// Layout of the memo's text, for the memo's own sources only.
//
// Only what is asked for is laid out: a line when it is shown, when the caret or a click is
// on it, or when a question about display lines reaches it. A long line is laid out in
// segments of a fixed number of characters, so that whatever happens inside a line of many
// megabytes costs the segments around it. With word wrap on, a segment breaks into display
// lines at the wrap width; the end of a segment ends a display line too.
//
// Places in a line are characters from the line's start (an invalid byte is one character).
// Laid-out segments are kept until the text or the geometry changes, and only a bounded
// number of them.

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Where the layout reads the text from.
class TLineSource
{
public:
    virtual ~TLineSource() = default;
    virtual int LineCount() const = 0;
    // The characters of a line, its line end not counted.
    virtual long LineLength(int line) const = 0;
    // The bytes of count characters of a line from its character first.
    virtual std::string LineBytes(int line, long first, long count) const = 0;
};

// The display text of bytes: a valid UTF-8 sequence is its character, an invalid byte a
// replacement mark, a control character its visible picture; a tab stays a tab. Units maps
// each character to its first UTF-16 unit, with one entry more for the end; it is left empty
// when every character is one unit.
struct TDisplayText
{
    QString Text;
    std::vector<int> Units;

    int UnitOf(long character) const
    {
        return Units.empty() ? static_cast<int>(character) : Units[static_cast<size_t>(character)];
    }
    long CharacterOf(int unit) const;
};
TDisplayText MakeDisplayText(const std::string& bytes);

// A segment of a line, laid out.
struct TLaidSegment
{
    long First = 0;
    long Count = 0;
    TDisplayText Display;
    QTextLayout Layout;
    std::uint64_t Used = 0;

    int DisplayLines() const { return Layout.lineCount(); }
    // The display line inside the segment that holds a character of it (at a wrap point,
    // the line that starts there).
    int SubLineOf(long character) const;
};

// A place on the screen of the text: a document line, a segment of it, a display line of
// the segment.
struct TRowPos
{
    int Line = 0;
    int Segment = 0;
    int Sub = 0;

    friend bool operator==(const TRowPos&, const TRowPos&) = default;
};

class TMemoLayout
{
public:
    // Characters in a segment of a long line.
    static constexpr long SegmentLength = 4096;

    explicit TMemoLayout(const TLineSource& source) : FSource(source) {}

    // The font (kerning off, so that segment widths add up), the width that text wraps at
    // (0: no wrapping).
    void SetFont(const QFont& font);
    const QFont& Font() const { return FFont; }
    void SetWrapWidth(int width);
    int WrapWidth() const { return FWrapWidth; }
    int LineHeight() const { return FLineHeight; }
    int Ascent() const { return FAscent; }
    qreal TabDistance() const { return FTabDistance; }

    // Text between the characters of a change went; the lines after it moved by lineDelta.
    // Laid-out segments of the changed line before character 'from' are kept.
    void TextChanged(int line, long from, int lastOldLine, int lineDelta);
    void Clear();
    // The input method's text being composed, shown at a place without being in the text.
    void SetPreedit(int line, long character, const QString& text, int cursor);
    int PreeditLine() const { return FPreeditText.isEmpty() ? -1 : FPreeditLine; }

    int SegmentCount(int line) const;
    int SegmentOf(int line, long character) const;
    // The laid-out segment; valid until the next call that lays out.
    TLaidSegment& Segment(int line, int segment);
    // Display lines of a segment, of a whole line, and of every line before a line.
    int DisplayLines(int line, int segment);
    int DisplayLinesOfLine(int line);
    long DisplayLinesBefore(int line);
    // The display line that a character of a line is on, counted from the line's first.
    long DisplayLineInLine(int line, long character);
    // The row holding character of a line.
    TRowPos RowOf(int line, long character);
    // The row n display lines after (or, when negative, before) a row, held inside the
    // text; moved tells how many rows it went.
    TRowPos Step(TRowPos row, long n, long* moved = nullptr);
    bool IsLastRow(const TRowPos& row);
    // The first and the end character (in the line) of a row.
    long RowStart(const TRowPos& row);
    long RowEnd(const TRowPos& row);
    // The x of a character in its row (from the row's left edge, segment offsets included).
    qreal XOf(int line, long character);
    // The character of a row nearest to x.
    long CharacterAt(const TRowPos& row, qreal x);
    // The x where a segment of a line starts when nothing wraps.
    qreal SegmentX(int line, int segment);
    // The width of a segment when nothing wraps, from the font's advances without laying
    // the segment out: a click far into a long line measures the segments before it, but
    // lays out only its own.
    qreal SegmentWidth(int line, int segment);

private:
    struct TLineEntry
    {
        long Length = 0;
        std::vector<std::unique_ptr<TLaidSegment>> Segments;
        std::vector<int> Counts;  // display lines of each segment, -1 while unknown
        std::vector<qreal> Widths; // natural widths, -1 while unknown
    };
    TLineEntry& Entry(int line);
    std::unique_ptr<TLaidSegment> LayOut(int line, long first, long count) const;
    void Trim();
    qreal Advance(char32_t c);
    // Measures the segments from .. to-1 of a line.
    void MeasureSegments(int line, int from, int to);

    const TLineSource& FSource;
    QFont FFont;
    int FWrapWidth = 0;
    int FLineHeight = 1;
    int FAscent = 0;
    qreal FTabDistance = 8;
    std::unordered_map<int, TLineEntry> FLines;
    size_t FLaidOut = 0;
    std::uint64_t FClock = 0;
    // Display lines of the lines from the start, as far as asked.
    std::vector<long> FBefore{0};
    int FPreeditLine = -1;
    long FPreeditAt = 0;
    QString FPreeditText;
    int FPreeditCursor = 0;
    // Advances of the font: printable ASCII in a table, the rest as met.
    qreal FAsciiAdvances[128] = {};
    std::int32_t FAsciiFixed[128] = {};
    std::unordered_map<char32_t, qreal> FAdvances;
};
