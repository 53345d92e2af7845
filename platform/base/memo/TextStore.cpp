// The memo's text store: pieces of immutable blocks in a summing tree, undo as the pieces a
// change took out.

#include "TextStore.h"

#include "TextStorePieces.h"
#include "TextStoreSearch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
bool IsTrail(unsigned char c)
{
    // Bytes 0x80 to 0xBF continue a UTF-8 character. One of them at the start of a piece is what
    // makes Normalize look back across the seam.
    return (c & 0xC0) == 0x80;
}

// One recorded change. The pieces Old stood where the NewBytes bytes at Start stand now;
// the change itself (as its caller made it) replaced CoreOld bytes at Core with CoreNew.
struct TUndoStep
{
    // Start, NewBytes and Old describe the whole pieces that Splice rebuilt, a wider stretch than
    // the change itself. Undo swaps exactly that stretch, so Old goes back into the tree with
    // nothing to cut.
    size_t Start = 0;
    size_t NewBytes = 0;
    std::vector<TPiece> Old;
    // The change in its caller's terms. It serves the listener, the range Undo returns and the
    // test for continued typing, not the restoring of the text.
    size_t Core = 0;
    size_t CoreOld = 0;
    size_t CoreNew = 0;
};

// What one call of Undo takes back. Steps stand in the order they were made and are undone from
// the last; Record creates an entry only together with its first step, so Steps is not empty.
// Typing stays false for an entry made inside an undo group, so later typing does not extend it.
struct TUndoGroup
{
    std::vector<TUndoStep> Steps;
    bool Typing = false;
};

// Whether next continues last as typing does.
bool Continues(const TUndoStep& last, const TUndoStep& next)
{
    const bool lastInserts = last.CoreOld == 0 && last.CoreNew > 0;
    const bool lastErases = last.CoreOld > 0 && last.CoreNew == 0;
    const bool nextInserts = next.CoreOld == 0 && next.CoreNew > 0;
    const bool nextErases = next.CoreOld > 0 && next.CoreNew == 0;
    // Typed text goes on where the last insertion ended: after 1 byte inserted at 10, the next
    // must be inserted at 11.
    if (lastInserts && nextInserts)
        return next.Core == last.Core + last.CoreNew;
    // Erasing backwards ends where the last erasure began (byte 10, then byte 9: 9 + 1 == 10);
    // erasing forwards stays at the same offset.
    if (lastErases && nextErases)
        return next.Core + next.CoreOld == last.Core || next.Core == last.Core;
    // A step that both removes and inserts continues nothing, nor does an insertion after an
    // erasure.
    return false;
}

size_t BytesOf(const std::vector<TPiece>& pieces)
{
    size_t n = 0;
    for (const TPiece& p : pieces)
        n += p.Length;
    return n;
}
} // namespace

// The text is the pieces of Tree read in order, and their bytes lie in Blocks. An edit goes
// through Splice and an undo through Apply; both replace pieces in the tree and then call Tell.
struct TTextStore::TImpl
{
    TByteBlocks Blocks;
    TPieceTree Tree;
    std::vector<TUndoGroup> Undo;
    // Nesting depth of BeginUndoGroup calls. While it is above 0, Record ignores the merge mode
    // and gathers the steps in one entry.
    int GroupDepth = 0;
    bool GroupOpen = false; // the outermost open group has its entry in Undo
    // Goes up with each change, an undo included, so going back to an earlier text does not bring
    // back its number.
    std::uint64_t Revision = 0;
    std::function<void(const TTextChange&)> Listener;

    size_t Size() const { return static_cast<size_t>(Tree.Totals().Bytes); }

    // Copies bytes [start, end) to out, which must have room for end - start bytes. The callers
    // keep end within the text.
    void Copy(size_t start, size_t end, unsigned char* out) const
    {
        if (start >= end)
            return;
        Tree.ForEachFrom(start,
                         [&](const TPiece& piece, std::uint64_t offset)
                         {
                             // Only the first piece can begin before start, and only the last can
                             // reach past end. With pieces [0, 100) and [100, 150), the range 90
                             // to 120 copies 10 bytes of the first and 20 of the second.
                             const size_t from = start > offset ? start - offset : 0;
                             const size_t to = std::min<size_t>(piece.Length, end - offset);
                             std::memcpy(out, Blocks.Data(piece) + from, to - from);
                             out += to - from;
                             return offset + piece.Length < end;
                         });
    }

    size_t LineOfByte(size_t byte) const
    {
        TPieceTree::TFound found;
        if (!Tree.Find(TMeasure::Bytes, byte, found))
            return static_cast<size_t>(Tree.Totals().LineEnds);
        const unsigned char* s = Blocks.Data(found.Piece);
        const size_t k = byte - found.Before.Bytes;
        return static_cast<size_t>(found.Before.LineEnds) +
               static_cast<size_t>(std::count(s, s + k, '\n'));
    }

    // Characters (or UTF-16 units) that start before byte.
    size_t CountBefore(size_t byte, bool units) const
    {
        TPieceTree::TFound found;
        if (!Tree.Find(TMeasure::Bytes, byte, found))
            return static_cast<size_t>(units ? Tree.Totals().Units : Tree.Totals().Characters);
        size_t count = static_cast<size_t>(units ? found.Before.Units : found.Before.Characters);
        const size_t k = byte - found.Before.Bytes;
        const TPiece& p = found.Piece;
        // As many characters as bytes means one byte for each, and one UTF-16 unit too, so no byte
        // needs to be looked at.
        if (p.Characters == p.Length)
            return count + k;
        const unsigned char* s = Blocks.Data(p);
        if (p.Valid)
            return count + WellFormedCountBefore(s, k, units);
        // A character that begins before k is counted even if k lies inside it: for the 3 bytes E2
        // 82 AC, k = 1 already gives 1. CharacterStart and CharacterEnd build on this.
        for (size_t i = 0; i < k;)
        {
            const size_t w = s[i] < 0x80 ? 1 : TextCharacterBytes(s + i, p.Length - i);
            // A character of 4 bytes takes two UTF-16 units, a surrogate pair.
            count += units && w == 4 ? 2 : 1;
            i += w;
        }
        return count;
    }

    // The first byte of character (or UTF-16 unit) n; a unit inside a character gives
    // that character.
    size_t ByteOfCount(size_t n, bool units) const
    {
        TPieceTree::TFound found;
        // No piece holds a number at or past the total, which therefore maps to the end of the
        // text.
        if (!Tree.Find(units ? TMeasure::Units : TMeasure::Characters, n, found))
            return Size();
        size_t k = n - static_cast<size_t>(units ? found.Before.Units : found.Before.Characters);
        const TPiece& p = found.Piece;
        if (p.Characters == p.Length)
            return static_cast<size_t>(found.Before.Bytes) + k;
        const unsigned char* s = Blocks.Data(p);
        size_t i = 0;
        // The quick way counts characters only; units go through the loop below even in a
        // well-formed piece.
        if (p.Valid && !units)
            return static_cast<size_t>(found.Before.Bytes) + WellFormedByteOf(s, p.Length, k);
        while (i < p.Length)
        {
            const size_t w = s[i] < 0x80 ? 1 : TextCharacterBytes(s + i, p.Length - i);
            const size_t u = units && w == 4 ? 2 : 1;
            // The wanted unit lies in the character at i. For a 4-byte character u is 2, so k = 0
            // and k = 1 both stop at its first byte.
            if (k < u)
                break;
            k -= u;
            i += w;
        }
        return static_cast<size_t>(found.Before.Bytes) + i;
    }

    // Byte offsets where a piece starts: the start of the piece that holds byte, or the end.
    size_t PieceStart(size_t byte) const
    {
        TPieceTree::TFound found;
        if (!Tree.Find(TMeasure::Bytes, byte, found))
            return Size();
        return static_cast<size_t>(found.Before.Bytes);
    }
    // The offset just past the piece that holds byte, or the end of the text.
    size_t PieceEnd(size_t byte) const
    {
        TPieceTree::TFound found;
        if (!Tree.Find(TMeasure::Bytes, byte, found))
            return Size();
        return static_cast<size_t>(found.Before.Bytes) + found.Piece.Length;
    }

    // The pieces of [start, end), which lie on piece boundaries, with their offsets.
    void PiecesOf(size_t start, size_t end, std::vector<std::pair<TPiece, size_t>>& out) const
    {
        if (start >= end)
            return;
        Tree.ForEachFrom(start,
                         [&](const TPiece& piece, std::uint64_t offset)
                         {
                             out.emplace_back(piece, static_cast<size_t>(offset));
                             // The walk stops with the piece that reaches end. If end falls inside
                             // a piece, that piece is still handed out whole, which ReplaceAll
                             // makes use of.
                             return offset + piece.Length < end;
                         });
    }

    std::vector<TPiece> Normalize(const std::vector<TPiece>& in, const unsigned char* after,
                                  size_t afterBytes);

    // The one way the text changes: bytes [start, end) give way to the pieces middle.
    void Splice(size_t start, size_t end, const std::vector<TPiece>& middle, bool record,
                TUndoMerge merge);
    void Apply(TUndoStep& step, std::optional<TTextRange>& changed);
    void Record(TUndoStep step, TUndoMerge merge);
    // What a change is about to replace, in lines of both kinds.
    struct TLinesBefore
    {
        size_t FirstLine = 0;
        size_t RemovedLineEnds = 0;
        size_t FirstBreakLine = 0;
        size_t RemovedBreaks = 0;
    };
    // Must run before the tree changes, as it counts the line ends and breaks of the text about to
    // go.
    TLinesBefore LinesOf(size_t start, size_t end) const
    {
        TLinesBefore lines;
        lines.FirstLine = LineOfByte(start);
        lines.RemovedLineEnds = LineOfByte(end) - lines.FirstLine;
        lines.FirstBreakLine = BreakLineOfByte(start);
        lines.RemovedBreaks = BreakLineOfByte(end) - lines.FirstBreakLine;
        return lines;
    }
    // Runs after the tree has changed: the inserted line ends are those now found in [start, start
    // + inserted), while lines still describes the old text.
    void Tell(size_t start, size_t removed, size_t inserted, const TLinesBefore& lines)
    {
        // Raised before the listener is called, so the listener already reads the new number, and
        // raised without a listener too.
        ++Revision;
        if (!Listener)
            return;
        TTextChange change;
        change.Start = start;
        change.RemovedBytes = removed;
        change.InsertedBytes = inserted;
        change.FirstLine = lines.FirstLine;
        change.RemovedLineEnds = lines.RemovedLineEnds;
        change.InsertedLineEnds = LineOfByte(start + inserted) - lines.FirstLine;
        change.FirstBreakLine = lines.FirstBreakLine;
        change.RemovedBreaks = lines.RemovedBreaks;
        change.InsertedBreaks = BreakLineOfByte(start + inserted) - lines.FirstBreakLine;
        Listener(change);
    }

    // Works as LineOfByte does, with breaks instead of LFs. Adding up the counts of separate
    // pieces relies on no CR LF being split between two of them, which Normalize sees to.
    size_t BreakLineOfByte(size_t byte) const
    {
        TPieceTree::TFound found;
        if (!Tree.Find(TMeasure::Bytes, byte, found))
            return static_cast<size_t>(Tree.Totals().Breaks);
        return static_cast<size_t>(found.Before.Breaks) +
               BreaksBefore(Blocks.Data(found.Piece), found.Piece.Length,
                            byte - static_cast<size_t>(found.Before.Bytes));
    }

    std::vector<TPiece> PiecesOfBytes(std::string_view bytes)
    {
        std::vector<TPiece> pieces;
        if (bytes.empty())
            return pieces;
        // Room provides space in a block, and Commit turns the bytes written there into pieces.
        // The bytes must be in place before Commit.
        std::memcpy(Blocks.Room(bytes.size()), bytes.data(), bytes.size());
        Blocks.Commit(bytes.size(), pieces);
        return pieces;
    }

    // Calls found(start, end) for each match from from on, each search resuming after the
    // last match, until it answers false.
    template <typename F> void FindMatches(const TTextNeedle& needle, size_t from, F&& found) const;
};

// Mends the seams of a run of pieces that will stand after a character boundary: where a
// character of the joined text would lie across a seam, its bytes become a piece of their
// own. Joins neighbours that are one run of a block. after: the bytes that follow the run
// in the text (at most 4; fewer when the text ends).
std::vector<TPiece> TTextStore::TImpl::Normalize(const std::vector<TPiece>& in,
                                                 const unsigned char* after, size_t afterBytes)
{
    std::vector<TPiece> out;
    out.reserve(in.size());
    // Being reversed, the queue takes a piece back at its front with push_back, so whatever
    // remains of a cut piece is the next one examined.
    std::vector<TPiece> queue(in.rbegin(), in.rend()); // the pieces still to come, last first
    while (!queue.empty())
    {
        TPiece p = queue.back();
        queue.pop_back();
        // The tests below read the first byte of p, so an empty piece must not get that far.
        if (p.Length == 0)
            continue;
        // Breaks are counted piece by piece, so a CR LF must not be divided. "ab\r" followed by
        // "\ncd" becomes "ab", "\r\n" and "cd".
        if (!out.empty() && Blocks.Data(p)[0] == '\n' &&
            Blocks.Data(out.back())[out.back().Length - 1] == '\r')
        {
            // A CR LF across the seam becomes a piece of its own.
            TPiece& last = out.back();
            if (last.Length == 1)
                out.pop_back();
            else
                last = Slice(Blocks, last, 0, last.Length - 1);
            // The rest of p goes back to the queue rather than to out, so its own start is checked
            // against the new piece.
            if (p.Length > 1)
                queue.push_back(Slice(Blocks, p, 1, p.Length));
            const unsigned char crlf[] = {'\r', '\n'};
            out.push_back(Blocks.Add(crlf, 2));
            continue;
        }
        // Only a continuation byte after the seam can belong to a character that began before it;
        // with any other byte the seam stands.
        if (!out.empty() && IsTrail(Blocks.Data(p)[0]))
        {
            // Up to 3 bytes before the seam and 4 after it.
            unsigned char buf[8];
            // Collects the k bytes before the seam, going backwards and perhaps over several short
            // pieces. Three are enough, as a character has at most 4 bytes and at least one of
            // them lies after the seam.
            size_t k = 0;
            for (auto it = out.rbegin(); it != out.rend() && k < 3; ++it)
                for (size_t i = it->Length; i > 0 && k < 3; --i)
                {
                    // Each byte found lies before those already held, so they move up by one to
                    // keep the order of the text.
                    std::memmove(buf + 1, buf, k);
                    buf[0] = Blocks.Data(*it)[i - 1];
                    ++k;
                }
            size_t m = 0;
            bool ownBytes = true; // the bytes after the seam so far come from the run
            auto take = [&](const TPiece& q)
            {
                for (size_t i = 0; i < q.Length && m < 4; ++i)
                    buf[k + m++] = Blocks.Data(q)[i];
            };
            take(p);
            for (auto it = queue.rbegin(); it != queue.rend() && m < 4; ++it)
                take(*it);
            // Bytes up to here come from the run and can be taken out of it. Those added from
            // after only help to judge the character, as they stay outside the run.
            const size_t fromRun = m;
            for (size_t i = 0; i < afterBytes && m < 4; ++i)
                buf[k + m++] = after[i];
            // Steps back over continuation bytes to the nearest byte that can begin a character.
            // If there is none among the k bytes, no character crosses the seam.
            size_t lead = k;
            while (lead > 0 && IsTrail(buf[lead - 1]))
                --lead;
            if (lead > 0)
            {
                --lead;
                // With E2 82 before the seam and AC after it, back is 2 and w is 3, so the
                // character crosses and needs one byte from the right.
                const size_t w = TextCharacterBytes(buf + lead, k - lead + m);
                const size_t back = k - lead;
                // If w is below back the subtraction wraps round to a huge number; the test w >
                // back below keeps that case out.
                ownBytes = w - back <= fromRun;
                if (w > back && ownBytes)
                {
                    // The character's bytes leave the pieces on both sides.
                    for (size_t n = back; n > 0;)
                    {
                        TPiece& last = out.back();
                        if (last.Length <= n)
                        {
                            n -= last.Length;
                            out.pop_back();
                        }
                        else
                        {
                            last = Slice(Blocks, last, 0, last.Length - n);
                            n = 0;
                        }
                    }
                    // p returns to the queue so that the loop can take the character's remaining
                    // bytes from p and from the pieces after it in the same way.
                    queue.push_back(p);
                    for (size_t n = w - back; n > 0;)
                    {
                        TPiece& next = queue.back();
                        if (next.Length <= n)
                        {
                            n -= next.Length;
                            queue.pop_back();
                        }
                        else
                        {
                            next = Slice(Blocks, next, n, next.Length);
                            n = 0;
                        }
                    }
                    // The bytes came from different pieces and need not be neighbours in a block,
                    // so the whole character is written anew from buf.
                    out.push_back(Blocks.Add(buf + lead, w));
                    continue;
                }
            }
        }
        TPiece* last = out.empty() ? nullptr : &out.back();
        // Text added bit by bit can land side by side in one block, and here it grows into one
        // piece instead of many. The counts simply add up because the steps above have mended the
        // seam. Only the copy in out is altered, so pieces kept for undo keep their lengths.
        if (last && last->Block == p.Block && last->Offset + last->Length == p.Offset &&
            last->Length + p.Length <= MaxPieceBytes)
        {
            last->Length += p.Length;
            last->LineEnds += p.LineEnds;
            last->Characters += p.Characters;
            last->Units += p.Units;
            last->Breaks += p.Breaks;
            last->Valid = last->Valid && p.Valid;
        }
        else
            out.push_back(p);
    }
    return out;
}

// Expects start <= end within the text. It rebuilds the pieces around the change, swaps them into
// the tree, tells the listener and then records the step; this order matters, since line counts
// need the old text and the step needs the pieces taken out.
void TTextStore::TImpl::Splice(size_t start, size_t end, const std::vector<TPiece>& middle,
                               bool record, TUndoMerge merge)
{
    const size_t size = Size();
    // The change is made on whole pieces that reach at least 3 bytes beyond it on both
    // sides: no character outside them can join one inside.
    const size_t regionStart = start < 3 ? 0 : PieceStart(start - 3);
    // With pieces [0, 98) and [98, 300) and a change at 100, byte 97 pulls in the first piece and
    // byte 102 the second, so the region is [0, 300).
    const size_t regionEnd = end + 2 < size ? PieceEnd(end + 2) : size;
    std::vector<std::pair<TPiece, size_t>> old;
    PiecesOf(regionStart, regionEnd, old);
    std::vector<TPiece> joined;
    joined.reserve(old.size() + middle.size() + 2);
    // A piece that the change falls inside is used twice: for piece [0, 10) and change [4, 6),
    // this loop keeps bytes 0 to 4 and the loop after middle keeps 6 to 10.
    for (const auto& [piece, offset] : old)
        if (offset < start)
            joined.push_back(offset + piece.Length <= start
                                 ? piece
                                 : Slice(Blocks, piece, 0, start - offset));
    joined.insert(joined.end(), middle.begin(), middle.end());
    for (const auto& [piece, offset] : old)
        if (offset + piece.Length > end)
            joined.push_back(offset >= end ? piece
                                           : Slice(Blocks, piece, end - offset, piece.Length));
    unsigned char after[4];
    // Near the end of the text fewer than 4 bytes follow, or none, and Copy then does nothing.
    const size_t afterBytes = std::min<size_t>(4, size - regionEnd);
    Copy(regionEnd, regionEnd + afterBytes, after);
    std::vector<TPiece> pieces = Normalize(joined, after, afterBytes);

    const TLinesBefore lines = LinesOf(start, end);
    TUndoStep step;
    step.Start = regionStart;
    // Normalize regroups bytes without adding or losing any, so this equals the region's old
    // length less CoreOld plus CoreNew.
    step.NewBytes = BytesOf(pieces);
    step.Core = start;
    step.CoreOld = end - start;
    step.CoreNew = BytesOf(middle);
    // The pieces taken out are the whole undo record. Blocks are immutable, so they still describe
    // the old bytes.
    step.Old = Tree.Splice(regionStart, regionEnd, pieces);
    // The listener sees the new text, while the step is not in Undo yet.
    Tell(start, step.CoreOld, step.CoreNew, lines);
    if (record)
        Record(std::move(step), merge);
}

void TTextStore::TImpl::Record(TUndoStep step, TUndoMerge merge)
{
    if (GroupDepth > 0)
    {
        // The entry is made with the group's first step, so a group in which nothing changed
        // leaves nothing to undo.
        if (!GroupOpen)
        {
            Undo.emplace_back();
            GroupOpen = true;
        }
        Undo.back().Steps.push_back(std::move(step));
        return;
    }
    // Both the last entry and this step must be typing, and the step is compared with the latest
    // one of that entry, not with its first.
    if (merge == TUndoMerge::Typing && !Undo.empty() && Undo.back().Typing &&
        Continues(Undo.back().Steps.back(), step))
    {
        Undo.back().Steps.push_back(std::move(step));
        return;
    }
    Undo.emplace_back();
    Undo.back().Typing = merge == TUndoMerge::Typing;
    Undo.back().Steps.push_back(std::move(step));
}

// Takes one step back: the CoreNew bytes at Core give way to the CoreOld bytes that stood there.
// Start and NewBytes fit only the text as this step left it, so later steps must have been undone
// first.
void TTextStore::TImpl::Apply(TUndoStep& step, std::optional<TTextRange>& changed)
{
    const TLinesBefore lines = LinesOf(step.Core, step.Core + step.CoreNew);
    Tree.Splice(step.Start, step.Start + step.NewBytes, step.Old);
    Tell(step.Core, step.CoreNew, step.CoreOld, lines);
    const TTextRange now{step.Core, step.Core + step.CoreOld};
    // The first step undone sets the range; the ones after it widen it.
    if (!changed)
    {
        changed = now;
        return;
    }
    // What an earlier-undone step changed moves with this one.
    const size_t oldEnd = step.Core + step.CoreNew;
    // Moves an offset from before this undo to after it. If bytes 10 and 9 were erased in turn,
    // undoing the second gives 9 to 10. Undoing the first puts a byte back at 10, so end 10 moves
    // to 11 and the range becomes 9 to 11.
    auto shift = [&](size_t p)
    { return p >= oldEnd ? p - step.CoreNew + step.CoreOld : std::min(p, now.End); };
    changed = TTextRange{std::min(now.Start, shift(changed->Start)),
                         std::max(now.End, shift(changed->End))};
}

template <typename F>
void TTextStore::TImpl::FindMatches(const TTextNeedle& needle, size_t from, F&& found) const
{
    const size_t size = Size();
    if (needle.Empty())
        return;
    // Bytes read beyond the window, so that a match beginning near its end can be seen whole.
    const size_t overlap = needle.Overlap();
    // Starts at 64 KB and doubles up to 1 MB: a near match costs little copying, and a long search
    // needs fewer rounds.
    size_t window = size_t(1) << 16;
    std::unique_ptr<unsigned char[]> buffer;
    size_t capacity = 0;
    size_t pos = from;
    while (pos < size)
    {
        const size_t n = std::min(window + overlap, size - pos);
        if (n > capacity)
        {
            capacity = n;
            buffer.reset(new unsigned char[capacity]);
        }
        Copy(pos, pos + n, buffer.get());
        const bool last = pos + n == size;
        // A match has to begin within the window itself; one that begins in the overlap is left to
        // the next round. The last round has no next, so there the whole buffer counts.
        const size_t limit = last ? n : window;
        size_t at = 0;
        while (at < limit)
        {
            const auto match = needle.Find(buffer.get() + at, n - at, limit - at);
            if (!match)
                break;
            if (!found(pos + at + match->first, pos + at + match->second))
                return;
            // match is relative to at, so this lands on the end of the match. Matches therefore
            // never overlap: "aa" is found twice in "aaaa", at 0 and 2.
            at += match->second;
        }
        if (last)
            return;
        // A match may have ended inside the overlap, past limit, and the next round must not
        // search those bytes again. The loop below then moves on to a character start, so no
        // window begins in the middle of a character.
        size_t next = std::max(limit, at);
        while (next < n && !TextCharacterStartsAt(buffer.get(), n, next))
            ++next;
        pos += next;
        window = std::min(window * 2, size_t(1) << 20);
    }
}

TTextStore::TTextStore() : FImpl(std::make_unique<TImpl>()) {}

TTextStore::~TTextStore() = default;

size_t TTextStore::Bytes() const
{
    return FImpl->Size();
}

size_t TTextStore::Characters() const
{
    return static_cast<size_t>(FImpl->Tree.Totals().Characters);
}

size_t TTextStore::LineEnds() const
{
    return static_cast<size_t>(FImpl->Tree.Totals().LineEnds);
}

size_t TTextStore::Utf16Units() const
{
    return static_cast<size_t>(FImpl->Tree.Totals().Units);
}

size_t TTextStore::ByteOfCharacter(size_t character) const
{
    return FImpl->ByteOfCount(character, false);
}

size_t TTextStore::CharacterOfByte(size_t byte) const
{
    return FImpl->CountBefore(byte, false);
}

size_t TTextStore::ByteOfUtf16(size_t unit) const
{
    return FImpl->ByteOfCount(unit, true);
}

size_t TTextStore::Utf16OfByte(size_t byte) const
{
    return FImpl->CountBefore(byte, true);
}

size_t TTextStore::CharacterStart(size_t byte) const
{
    if (byte >= Bytes())
        return Bytes();
    // The character that holds byte starts before byte + 1, so it is the last one counted. In
    // "a€b", where € fills bytes 1 to 3, byte 2 gives a count of 2, hence character 1, which
    // starts at byte 1.
    return ByteOfCharacter(CharacterOfByte(byte + 1) - 1);
}

size_t TTextStore::CharacterEnd(size_t byte) const
{
    if (byte >= Bytes())
        return Bytes();
    // The count without the 1 taken off is the number of the next character, whose start is this
    // one's end. After the last character it equals the total, which gives the end of the text.
    return ByteOfCharacter(CharacterOfByte(byte + 1));
}

// Rounds up to a character start and leaves an offset that is one already. An offset past the end
// becomes the end.
size_t TTextStore::FirstCharacterFrom(size_t byte) const
{
    return CharacterStart(byte) == byte ? byte : CharacterEnd(byte);
}

size_t TTextStore::LineStart(size_t line) const
{
    if (line == 0)
        return 0;
    const size_t end = LineEnd(line - 1);
    // LineEnd gives the LF itself, so the line begins one byte later. A line number past the last
    // gives the end of the text.
    return end < Bytes() ? end + 1 : Bytes();
}

size_t TTextStore::LineEnd(size_t line) const
{
    TPieceTree::TFound found;
    // Line ends are numbered from 0, so number line is the LF that closes this line. The last line
    // has none and ends with the text.
    if (!FImpl->Tree.Find(TMeasure::LineEnds, line, found))
        return Bytes();
    const auto* s = reinterpret_cast<const char*>(FImpl->Blocks.Data(found.Piece));
    size_t k = line - static_cast<size_t>(found.Before.LineEnds);
    const char* p = s;
    for (;; ++p)
    {
        // Passes over k LFs and stops at the next one. Find chose a piece that holds it, so memchr
        // does not come back empty. For k = 1 in "a\nb\nc" it passes offset 1 and stops at 3.
        p = static_cast<const char*>(std::memchr(p, '\n', found.Piece.Length - (p - s)));
        if (k-- == 0)
            break;
    }
    return static_cast<size_t>(found.Before.Bytes) + static_cast<size_t>(p - s);
}

size_t TTextStore::LineOfByte(size_t byte) const
{
    return FImpl->LineOfByte(byte);
}

size_t TTextStore::Breaks() const
{
    return static_cast<size_t>(FImpl->Tree.Totals().Breaks);
}

size_t TTextStore::BreakLineStart(size_t line) const
{
    if (line == 0)
        return 0;
    TPieceTree::TFound found;
    if (!FImpl->Tree.Find(TMeasure::Breaks, line - 1, found))
        return Bytes();
    // For a CR LF, BreakAt gives the offset of the LF, so adding 1 leads past both bytes.
    return static_cast<size_t>(found.Before.Bytes) +
           BreakAt(FImpl->Blocks.Data(found.Piece), found.Piece.Length,
                   line - 1 - static_cast<size_t>(found.Before.Breaks)) +
           1;
}

size_t TTextStore::BreakLineEnd(size_t line) const
{
    TPieceTree::TFound found;
    if (!FImpl->Tree.Find(TMeasure::Breaks, line, found))
        return Bytes();
    const unsigned char* s = FImpl->Blocks.Data(found.Piece);
    // In "x\r\ny" at is 2 and the step back below makes it 1. LineEnd would answer 2 there, since
    // it counts the CR as part of the line.
    size_t at = BreakAt(s, found.Piece.Length, line - static_cast<size_t>(found.Before.Breaks));
    // The CR of a CR LF is in the same piece as its LF.
    if (at > 0 && s[at] == '\n' && s[at - 1] == '\r')
        --at;
    return static_cast<size_t>(found.Before.Bytes) + at;
}

size_t TTextStore::BreakLineOfByte(size_t byte) const
{
    return FImpl->BreakLineOfByte(byte);
}

unsigned char TTextStore::ByteAt(size_t byte) const
{
    TPieceTree::TFound found;
    // Past the end the answer is 0, which a zero byte in the text gives as well; a caller that
    // must tell them apart compares with Bytes.
    if (!FImpl->Tree.Find(TMeasure::Bytes, byte, found))
        return 0;
    return FImpl->Blocks.Data(found.Piece)[byte - found.Before.Bytes];
}

void TTextStore::CopyBytes(size_t start, size_t end, char* out) const
{
    FImpl->Copy(start, std::min(end, Bytes()), reinterpret_cast<unsigned char*>(out));
}

std::string TTextStore::Text(size_t start, size_t end) const
{
    end = std::min(end, Bytes());
    if (start >= end)
        return {};
    std::string text(end - start, '\0');
    CopyBytes(start, end, text.data());
    return text;
}

// Hands visit the bytes where they lie in the blocks, without copying. A chunk ends where its
// piece or the range does, so its length follows from earlier edits. The walk ends early when
// visit answers false.
void TTextStore::ForEachChunk(size_t start, size_t end,
                              const std::function<bool(const char*, size_t)>& visit) const
{
    end = std::min(end, Bytes());
    if (start >= end)
        return;
    FImpl->Tree.ForEachFrom(start,
                            [&](const TPiece& piece, std::uint64_t offset)
                            {
                                const size_t from = start > offset ? start - offset : 0;
                                const size_t to = std::min<size_t>(piece.Length, end - offset);
                                const auto* data = reinterpret_cast<const char*>(
                                    FImpl->Blocks.Data(piece) + from);
                                return visit(data, to - from) && offset + piece.Length < end;
                            });
}

void TTextStore::Insert(size_t at, std::string_view bytes, TUndoMerge merge)
{
    Replace(at, at, bytes, merge);
}

void TTextStore::Erase(size_t start, size_t end, TUndoMerge merge)
{
    Replace(start, end, {}, merge);
}

void TTextStore::Replace(size_t start, size_t end, std::string_view bytes, TUndoMerge merge)
{
    // Offsets beyond the text are drawn back to its end, and an end before start becomes start,
    // which makes the call a plain insertion.
    start = std::min(start, Bytes());
    end = std::clamp(end, start, Bytes());
    // Nothing to remove or insert leaves no undo step, no new revision and no call of the
    // listener.
    if (start == end && bytes.empty())
        return;
    FImpl->Splice(start, end, FImpl->PiecesOfBytes(bytes), true, merge);
}

void TTextStore::BeginUndoGroup()
{
    // Only the outermost call starts a new entry; groups inside it add their steps to the same
    // one.
    if (FImpl->GroupDepth++ == 0)
        FImpl->GroupOpen = false;
}

void TTextStore::EndUndoGroup()
{
    // A call without a matching begin is ignored, so the depth cannot fall below 0.
    if (FImpl->GroupDepth > 0)
        --FImpl->GroupDepth;
}

bool TTextStore::CanUndo() const
{
    return !FImpl->Undo.empty();
}

std::optional<TTextRange> TTextStore::Undo()
{
    TImpl& d = *FImpl;
    if (d.Undo.empty())
        return std::nullopt;
    // The entry leaves the list before its steps are applied, so a listener that asks CanUndo
    // hears about what is left. Apply records nothing, so the undone steps are gone for good.
    TUndoGroup group = std::move(d.Undo.back());
    d.Undo.pop_back();
    // In an open group the entry just removed may be the group's own. Its next step then starts a
    // new entry instead of joining an older one.
    d.GroupOpen = false;
    std::optional<TTextRange> changed;
    // From last to first, as each step's offsets hold only once the steps after it are undone.
    for (auto step = group.Steps.rbegin(); step != group.Steps.rend(); ++step)
        d.Apply(*step, changed);
    return changed;
}

void TTextStore::ResetUndo()
{
    FImpl->Undo.clear();
    // Without this, the next step of an open group would be added to the last entry of an empty
    // list.
    FImpl->GroupOpen = false;
}

std::optional<TTextRange> TTextStore::Search(std::string_view needle, bool caseSensitive,
                                             size_t from) const
{
    const TTextNeedle prepared(needle, caseSensitive);
    std::optional<TTextRange> result;
    FImpl->FindMatches(prepared, FirstCharacterFrom(from),
                       [&](size_t start, size_t end)
                       {
                           result = TTextRange{start, end};
                           // The first match is enough, so the search ends here.
                           return false;
                       });
    return result;
}

TReplaceAllResult TTextStore::ReplaceAll(std::string_view needle, bool caseSensitive,
                                         size_t from, std::string_view replacement,
                                         size_t maxBytes)
{
    TImpl& d = *FImpl;
    const TTextNeedle prepared(needle, caseSensitive);
    from = FirstCharacterFrom(from);
    // All matches are gathered before anything changes, so their offsets all refer to the same
    // text and a replacement that contains the needle is not searched again.
    std::vector<TTextRange> matches;
    d.FindMatches(prepared, from,
                  [&](size_t start, size_t end)
                  {
                      matches.push_back({start, end});
                      return true;
                  });
    TReplaceAllResult result{matches.size(), from};
    if (matches.empty())
        return result;
    size_t matched = 0;
    for (const TTextRange& match : matches)
        matched += match.End - match.Start;
    const size_t added = matches.size() * replacement.size();
    // The limit applies only if the text would grow. With 100 bytes, 10 matches of 2 and a
    // replacement of 5, the new size is 100 - 20 + 50 = 130. Above maxBytes the text stays
    // untouched and the count is 0.
    if (added > matched && Bytes() - matched + added > maxBytes)
        return TReplaceAllResult{0, from, true};
    const size_t first = matches.front().Start;
    const size_t last = matches.back().End;
    // One walk over the pieces between the first match and the last. Long stretches
    // between matches stay the pieces they are; short ones are copied along with the
    // replacements into new pieces, so that a change of many close matches does not leave
    // a piece for each.
    constexpr size_t ShortStretch = 512;
    std::vector<std::pair<TPiece, size_t>> old;
    d.PiecesOf(d.PieceStart(first), last, old);
    std::vector<TPiece> middle;
    std::string pending;
    // Turns the collected bytes into pieces. It has to run before a kept piece is added to middle,
    // or the text would change its order.
    auto flush = [&]
    {
        const std::vector<TPiece> pieces = d.PiecesOfBytes(pending);
        middle.insert(middle.end(), pieces.begin(), pieces.end());
        pending.clear();
    };
    // Index into old that only moves forward, which works because keep is called with rising
    // offsets.
    size_t piece = 0;
    auto keep = [&](size_t start, size_t end)
    {
        const bool copy = end - start < ShortStretch;
        if (!copy)
            flush();
        while (start < end)
        {
            // Skips the pieces that end at or before start; the one reached holds start.
            while (old[piece].second + old[piece].first.Length <= start)
                ++piece;
            const auto& [p, offset] = old[piece];
            const size_t to = std::min(end, offset + p.Length);
            if (copy)
                pending.append(reinterpret_cast<const char*>(d.Blocks.Data(p)) + (start - offset),
                               to - start);
            else
                middle.push_back(start == offset && to == offset + p.Length
                                     ? p
                                     : Slice(d.Blocks, p, start - offset, to - offset));
            start = to;
        }
    };
    for (size_t i = 0; i < matches.size(); ++i)
    {
        if (i > 0)
            keep(matches[i - 1].End, matches[i].Start);
        pending.append(replacement);
        // Keeps the collected text from growing with the number of matches.
        if (pending.size() >= MaxPieceBytes * 16)
            flush();
    }
    flush();
    // The offset just past the last replacement in the new text.
    result.End = first + BytesOf(middle);
    // The whole replacement is one splice, so it is one undo step and one call of the listener.
    d.Splice(first, last, middle, true, TUndoMerge::Never);
    return result;
}

void TTextStore::Reserve(size_t bytes)
{
    FImpl->Blocks.Reserve(bytes);
}

void TTextStore::Adopt(TByteBlock block)
{
    // Read before Release gives the memory up to the blocks.
    const size_t capacity = block.Capacity();
    FImpl->Blocks.Adopt(block.Release(), capacity);
}

size_t TTextStore::Import(size_t at, const char* bytes, size_t size, TTextFormat format)
{
    TImpl& d = *FImpl;
    at = std::min(at, Bytes());
    if (size == 0)
        return at;
    // Straight into the blocks, CR LF turned into LF on the way; a lone CR stays. Bytes of
    // a block taken over stay where they are, or move towards its start as CRs drop out.
    unsigned char* inPlace = d.Blocks.InPlaceRoom(bytes, size);
    // The incoming size is enough room, as the conversion only drops bytes.
    auto* room = reinterpret_cast<char*>(inPlace ? inPlace : d.Blocks.Room(size));
    auto move = [&](char* to, const char* from, size_t n)
    {
        if (to == from)
            return;
        // In place, source and target can overlap, which memcpy does not allow.
        if (inPlace)
            std::memmove(to, from, n);
        else
            std::memcpy(to, from, n);
    };
    size_t n = size;
    if (format == TTextFormat::CFText)
    {
        const char* p = bytes;
        const char* end = bytes + size;
        char* out = room;
        while (p < end)
        {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
            const char* stop = cr ? cr : end;
            move(out, p, static_cast<size_t>(stop - p));
            out += stop - p;
            if (!cr)
                break;
            // Only a CR directly before an LF is dropped, and the LF comes along with the next
            // run: "a\r\nb\rc" shrinks from 6 bytes to 5. A CR that is the last byte given stays,
            // even if the next import begins with an LF.
            if (!(cr + 1 < end && cr[1] == '\n'))
                *out++ = '\r';
            p = cr + 1;
        }
        n = static_cast<size_t>(out - room);
    }
    else
        move(room, bytes, size);
    std::vector<TPiece> pieces;
    d.Blocks.Commit(n, pieces);
    if (n == 0)
        return at;
    // With no undo steps, as when a text is first loaded, the import leaves none either. Once
    // there are some it must be recorded, because their offsets hold only if each later change is
    // undone before them.
    d.Splice(at, at, pieces, CanUndo(), TUndoMerge::Never);
    return at + n;
}

// Fills buffer with at most count bytes, adds no terminator and moves at on to the next byte to
// export, so repeated calls walk through the text. at should stand on a character start, where
// this method leaves it.
size_t TTextStore::Export(size_t& at, char* buffer, size_t count, TTextFormat format) const
{
    const size_t size = Bytes();
    size_t i = std::min(at, size);
    if (i >= size || count == 0)
        return 0;
    const bool crlf = format == TTextFormat::CFText;
    size_t out = 0;
    // Whole runs between line ends go across at once.
    FImpl->Tree.ForEachFrom(
        i,
        [&](const TPiece& piece, std::uint64_t offset)
        {
            const auto* data = reinterpret_cast<const char*>(FImpl->Blocks.Data(piece));
            size_t from = i - offset;
            while (from < piece.Length && out < count)
            {
                size_t run = std::min<size_t>(piece.Length - from, count - out);
                // The run stops before an LF, so that a CR can be put in front of it.
                if (crlf)
                    if (const void* lf = std::memchr(data + from, '\n', run))
                        run = static_cast<size_t>(static_cast<const char*>(lf) - (data + from));
                if (run > 0)
                {
                    std::memcpy(buffer + out, data + from, run);
                    out += run;
                    from += run;
                    i += run;
                    continue;
                }
                // A CR LF that does not fit whole waits for the next call.
                if (out + 2 > count)
                    return false;
                buffer[out++] = '\r';
                buffer[out++] = '\n';
                ++from;
                ++i;
            }
            return out < count;
        });
    // The piece ends on a whole character.
    if (i < size)
    {
        // Takes back the bytes of a character cut by the end of the buffer. With "ab€" and count
        // 4, two bytes of € were copied; i goes from 4 to 2 and out from 4 to 2. If not even one
        // character fits, the result is 0 and at stays.
        const size_t whole = CharacterStart(i);
        out -= i - whole;
        i = whole;
    }
    at = i;
    return out;
}

size_t TTextStore::FormatLength(size_t start, size_t end, TTextFormat format) const
{
    end = std::min(end, Bytes());
    if (start >= end)
        return 0;
    // Each LF in the range grows by a CR in the CR LF form: "a\nb\n" has 4 bytes and 2 LFs, so it
    // needs 6.
    return end - start +
           (format == TTextFormat::CFText ? LineOfByte(end) - LineOfByte(start) : 0);
}

std::uint64_t TTextStore::Revision() const
{
    return FImpl->Revision;
}

void TTextStore::SetChangeListener(std::function<void(const TTextChange&)> listener)
{
    // Replaces the earlier listener; an empty function ends the calls, as Tell checks for one.
    FImpl->Listener = std::move(listener);
}
