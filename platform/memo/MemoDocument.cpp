/*
 * Presents a byte-addressed text store as a memo addressed by character positions and line
 * numbers. Calls turn positions into byte offsets, let the store do the work and turn its byte
 * results back into positions. The store ends lines at LF alone, so a sorted list of the CRs with
 * no LF after them is kept beside it, and line lookups merge the two. A change of the text comes
 * back through the listener set in the constructor, which brings that list, the line count and the
 * length up to date before it tells OnChanged.
 */
#include "MemoDocument.h"

#include "TextStore.h"

#include <algorithm>
#include <cstring>

TMemoDocument::TMemoDocument() : FStore(std::make_unique<TTextStore>())
{
    // The listener holds this, so the document has to stay at one address for as long as the store
    // can call it.
    FStore->SetChangeListener(
        [this](const TTextChange& change)
        {
            // Has to come first: the line count and each LineOfOffset below read FLoneCrs, which
            // still describes the text before the change.
            UpdateLoneCrs(change.Start, change.RemovedBytes, change.InsertedBytes);
            const int oldLines = FLineCount;
            FLineCount = static_cast<int>(FStore->Lines() + FLoneCrs.size());
            const size_t end = change.Start + change.InsertedBytes;
            const long start = static_cast<long>(FStore->CharacterOfByte(change.Start));
            const long insertedEnd = static_cast<long>(FStore->CharacterOfByte(end));
            const long length = Length();
            TChange told;
            told.Start = start;
            told.InsertedEnd = insertedEnd;
            // The removed text is gone, so its length in characters is worked out from the totals.
            // With 10 characters before, 12 after and 5 inserted, 10 - 12 + 5 = 3 were removed.
            // FLength must therefore keep the old length until this is done.
            told.RemovedEnd = start + (FLength - length) + (insertedEnd - start);
            // The lines touched, a line more on either side: a CR and an LF on the two sides
            // of the change may have met or parted.
            told.LineDelta = FLineCount - oldLines;
            told.Line = static_cast<int>(LineOfOffset(change.Start > 0 ? change.Start - 1 : 0));
            told.Line = std::max(0, told.Line - 1);
            const int lastNew = std::min(FLineCount - 1, static_cast<int>(LineOfOffset(end)) + 1);
            told.LastOldLine = std::clamp(lastNew - told.LineDelta, told.Line, oldLines - 1);
            FLength = length;
            // Called last, so a handler that reads the document finds length and lines already
            // matching the new text.
            if (OnChanged)
                OnChanged(told);
        });
}

// Drops the entries the change could affect, moves the later ones and scans the new bytes again.
// It runs after the text has changed, so start and inserted describe the current text while
// removed describes the old one. Inserting an LF at 2 in "a\r" drops the entry at 1, and the scan
// of [1, 3) does not put it back, because an LF now follows.
void TMemoDocument::UpdateLoneCrs(size_t start, size_t removed, size_t inserted)
{
    // A CR just before the change may have met an LF, or lost one.
    const size_t from = start > 0 ? start - 1 : 0;
    auto first = std::lower_bound(FLoneCrs.begin(), FLoneCrs.end(), from);
    auto last = std::lower_bound(first, FLoneCrs.end(), start + removed);
    const auto at = FLoneCrs.erase(first, last);
    // These entries lie at or beyond start + removed, so the subtraction can't go below zero.
    for (auto it = at; it != FLoneCrs.end(); ++it)
        *it = *it - removed + inserted;
    std::vector<size_t> found;
    const size_t bytes = FStore->Bytes();
    const size_t end = std::min(bytes, start + inserted);
    if (from < end)
        FStore->ForEachChunk(from, end,
                             [&, offset = from](const char* data, size_t size) mutable
                             {
                                 for (const char* p = data;
                                      (p = static_cast<const char*>(
                                           std::memchr(p, '\r', size - (p - data))));
                                      ++p)
                                 {
                                     const size_t cr = offset + static_cast<size_t>(p - data);
                                     // Asks the store for the next byte rather than the chunk,
                                     // because the LF may lie beyond the chunk or the scanned
                                     // range. A CR that ends the text counts as lone.
                                     if (cr + 1 >= bytes || FStore->ByteAt(cr + 1) != '\n')
                                         found.push_back(cr);
                                 }
                                 offset += size;
                                 return true;
                             });
    if (!found.empty())
    {
        // The entries left lie either before from or at and beyond the end of the inserted bytes,
        // so the new ones go in as one block and the list stays sorted.
        const auto place = std::lower_bound(FLoneCrs.begin(), FLoneCrs.end(), found.front());
        FLoneCrs.insert(place, found.begin(), found.end());
    }
}

size_t TMemoDocument::LoneCrsBefore(size_t byte) const
{
    return static_cast<size_t>(std::lower_bound(FLoneCrs.begin(), FLoneCrs.end(), byte) -
                               FLoneCrs.begin());
}

// Counts the line ends before byte. A CR LF counts once, through its LF, and the bytes of a line
// end still belong to the line they end.
size_t TMemoDocument::LineOfOffset(size_t byte) const
{
    return FStore->LineOfByte(byte) + LoneCrsBefore(byte);
}

// The byte just after the n-th line end, which is where line n starts; n must not exceed the
// number of line ends. In "a\rb\nc\rd" the lone CRs are at 1 and 5 and the LF at 3. For n = 2 the
// search runs from 1 to 2, finds that the CR at 5 is not before the LF at 3, and settles on one CR
// and one LF; the later is at 3, so the result is 4.
size_t TMemoDocument::BreakEnd(size_t n) const
{
    if (n == 0)
        return 0;
    if (FLoneCrs.empty())
        return FStore->LineStart(n);
    // The n-th line end is the k-th lone CR or the (n-k)-th LF, whichever comes later, for
    // the k at which the two lists interleave.
    const size_t lineEnds = FStore->LineEnds();
    auto lf = [&](size_t j) { return FStore->LineStart(j) - 1; }; // j from 1
    // At least this many of the n line ends must be CRs, as there are too few LFs. Both bounds
    // together keep n - k between 1 and lineEnds, so lf is asked for an LF that exists.
    size_t low = n > lineEnds ? n - lineEnds : 0;
    size_t high = std::min(n, FLoneCrs.size());
    // The smallest k for which the (k+1)-th CR does not come before the (n-k)-th LF.
    while (low < high)
    {
        const size_t k = low + (high - low) / 2;
        if (FLoneCrs[k] < lf(n - k))
            low = k + 1;
        else
            high = k;
    }
    size_t at = 0;
    if (low > 0)
        at = FLoneCrs[low - 1];
    if (n - low > 0)
        at = std::max(at, lf(n - low));
    return at + 1;
}

size_t TMemoDocument::EndOfLine(size_t n) const
{
    if (n + 1 >= static_cast<size_t>(FLineCount))
        return FStore->Bytes();
    size_t end = BreakEnd(n + 1) - 1;
    // A CR before the LF is part of the line end.
    if (FStore->ByteAt(end) == '\n' && end > BreakEnd(n) && FStore->ByteAt(end - 1) == '\r')
        --end;
    return end;
}

TMemoDocument::~TMemoDocument() = default;

long TMemoDocument::Length() const
{
    return static_cast<long>(FStore->Characters());
}

size_t TMemoDocument::ByteLength() const
{
    return FStore->Bytes();
}

int TMemoDocument::LineCount() const
{
    return FLineCount;
}

long TMemoDocument::LineStart(int line) const
{
    // One past the last line is let through and gives the length of the text, so the start of the
    // next line can be asked for on the last line too.
    line = std::clamp(line, 0, FLineCount);
    if (line >= FLineCount)
        return Length();
    return static_cast<long>(FStore->CharacterOfByte(BreakEnd(static_cast<size_t>(line))));
}

long TMemoDocument::LineEnd(int line) const
{
    line = std::clamp(line, 0, FLineCount - 1);
    return static_cast<long>(FStore->CharacterOfByte(EndOfLine(static_cast<size_t>(line))));
}

int TMemoDocument::LineOf(long position) const
{
    return static_cast<int>(LineOfOffset(static_cast<size_t>(ByteOf(position))));
}

long TMemoDocument::ByteOf(long position) const
{
    // A negative position counts as 0, and one past the end gives the byte length, so callers need
    // not check the range.
    return static_cast<long>(FStore->ByteOfCharacter(static_cast<size_t>(std::max(0L, position))));
}

long TMemoDocument::PositionOfByte(size_t byte) const
{
    return static_cast<long>(FStore->CharacterOfByte(byte));
}

std::string TMemoDocument::Bytes(long start, long end) const
{
    if (end <= start)
        return std::string();
    return FStore->Text(static_cast<size_t>(ByteOf(start)), static_cast<size_t>(ByteOf(end)));
}

std::string TMemoDocument::LineBytes(int line, long first, long count) const
{
    // Counts characters from the start of the line without stopping at its end: a large count runs
    // on through the line end into the following lines.
    const long start = LineStart(line) + first;
    return Bytes(start, start + count);
}

long TMemoDocument::Utf16Of(long position) const
{
    return static_cast<long>(FStore->Utf16OfByte(static_cast<size_t>(ByteOf(position))));
}

long TMemoDocument::PositionOfUtf16(long unit) const
{
    // A unit in the middle of a surrogate pair gives the position of the character the pair stands
    // for.
    return PositionOfByte(FStore->ByteOfUtf16(static_cast<size_t>(std::max(0L, unit))));
}

long TMemoDocument::Utf16Length() const
{
    return static_cast<long>(FStore->Utf16Units());
}

TMemoDocument::TChange TMemoDocument::Replace(long start, long end, const char* bytes,
                                              size_t size, bool typed)
{
    TChange last;
    auto listener = OnChanged;
    OnChanged = [&](const TChange& change)
    {
        last = change;
        if (listener)
            listener(change);
    };
    const size_t from = static_cast<size_t>(ByteOf(start));
    const size_t to = static_cast<size_t>(ByteOf(std::max(start, end)));
    FStore->Replace(from, to, std::string_view(bytes, size),
                    typed ? TUndoMerge::Typing : TUndoMerge::Never);
    OnChanged = std::move(listener);
    return last;
}

// Moves position past the inserted text, so successive pieces can be imported one after another.
void TMemoDocument::Import(long& position, const char* bytes, size_t size, bool crlf)
{
    const size_t at = static_cast<size_t>(ByteOf(position));
    const size_t after =
        FStore->Import(at, bytes, size, crlf ? TTextFormat::CFText : TTextFormat::NoTrans);
    position = PositionOfByte(after);
}

void TMemoDocument::BeginUndoGroup()
{
    FStore->BeginUndoGroup();
}

void TMemoDocument::EndUndoGroup()
{
    FStore->EndUndoGroup();
}

bool TMemoDocument::CanUndo() const
{
    return FStore->CanUndo();
}

std::optional<long> TMemoDocument::Undo()
{
    const std::optional<TTextRange> range = FStore->Undo();
    if (!range)
        return std::nullopt;
    // The end of the changed range, measured in the text as it is after the undo.
    return PositionOfByte(range->End);
}

void TMemoDocument::ResetUndo()
{
    FStore->ResetUndo();
}

std::optional<std::pair<long, long>> TMemoDocument::Find(long from, const std::string& needle,
                                                         bool caseSensitive) const
{
    const std::optional<TTextRange> found =
        FStore->Search(needle, caseSensitive, static_cast<size_t>(ByteOf(from)));
    if (!found)
        return std::nullopt;
    return std::make_pair(PositionOfByte(found->Start), PositionOfByte(found->End));
}

std::pair<long, long> TMemoDocument::ReplaceAll(long from, const std::string& needle,
                                                bool caseSensitive, const std::string& replacement)
{
    const TReplaceAllResult result = FStore->ReplaceAll(
        needle, caseSensitive, static_cast<size_t>(ByteOf(from)), replacement);
    // The store has already replaced the text here, so the position refers to the new text.
    return {static_cast<long>(result.Count), PositionOfByte(result.End)};
}

// Returns the bytes written and the characters consumed. The two differ when a character takes
// several bytes or an LF is written as CR LF, so a caller advances its position by the second.
std::pair<size_t, long> TMemoDocument::Export(long position, char* buffer, size_t count,
                                              bool crlf) const
{
    size_t at = static_cast<size_t>(ByteOf(position));
    const size_t written =
        FStore->Export(at, buffer, count, crlf ? TTextFormat::CFText : TTextFormat::NoTrans);
    return {written, PositionOfByte(at) - position};
}

size_t TMemoDocument::ExportLength(long start, long end, bool crlf) const
{
    return FStore->FormatLength(static_cast<size_t>(ByteOf(start)), static_cast<size_t>(ByteOf(end)),
                                crlf ? TTextFormat::CFText : TTextFormat::NoTrans);
}

void TMemoDocument::Reserve(size_t bytes)
{
    FStore->Reserve(bytes);
}
