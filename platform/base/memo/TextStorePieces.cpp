// The text store's pieces and their tree.

#include "TextStorePieces.h"

#include "TextStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{
// Eight bytes at a time: each test leaves the high bit set in the bytes it holds for.
constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t High = 0x8080808080808080ull;
constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;

// Reads eight bytes at any alignment, so s[0] to s[7] must be readable. The byte order does not
// matter: the tests treat each byte by itself, and the marks are only combined or counted.
std::uint64_t Load(const unsigned char* s)
{
    std::uint64_t w;
    std::memcpy(&w, s, 8);
    return w;
}
// The sum in a byte is at most 0x7F + 0x7F = 0xFE, so nothing carries into the next byte and the
// marks are exact, as counting them with Sum requires.
std::uint64_t IsZero(std::uint64_t x)
{
    return ~(((x & Low7) + Low7) | x | Low7);
}
std::uint64_t Is(std::uint64_t w, unsigned char k)
{
    return IsZero(w ^ (Ones * k));
}
// Bytes at least k, for k of 0x80 or more.
std::uint64_t AtLeast(std::uint64_t w, unsigned k)
{
    // For k = 0xF0 each byte gets 0x10 added: 0xF0 gives 0x70 + 0x10 = 0x80 and is marked, 0xEF
    // gives 0x7F and is not. The "and" with w drops bytes below 0x80, whose low bits could reach
    // the mark too.
    return w & ((w & Low7) + Ones * (0x100 - k)) & High;
}
std::uint64_t Trail(std::uint64_t w)
{
    // The shift brings bit 6 under bit 7, which must be set while bit 6 is clear. The bit that
    // crosses into the next byte lands in its bit 0 and is masked off.
    return w & ~(w << 1) & High;
}
std::uint64_t Sum(std::uint64_t bits)
{
    // Needs marks in the high bits alone: they become ones, and the multiplication adds all eight
    // into the top byte.
    return ((bits >> 7) * Ones) >> 56;
}

// One byte of the well-formedness test below.
bool BadAt(const unsigned char* s, size_t i)
{
    const unsigned c = s[i];
    // Zero stands for a byte before the start and asks for no trail byte, so a trail byte at the
    // very start is bad.
    const unsigned p1 = i >= 1 ? s[i - 1] : 0;
    const unsigned p2 = i >= 2 ? s[i - 2] : 0;
    const unsigned p3 = i >= 3 ? s[i - 3] : 0;
    const bool wanted = p1 >= 0xC0 || p2 >= 0xE0 || p3 >= 0xF0;
    const bool trail = (c & 0xC0) == 0x80;
    return wanted != trail || c == 0xC0 || c == 0xC1 || c >= 0xF5 || (p1 == 0xE0 && c < 0xA0) ||
           (p1 == 0xED && c > 0x9F) || (p1 == 0xF0 && c < 0x90) || (p1 == 0xF4 && c > 0x8F);
}

// Whether n bytes, read alone, are well-formed UTF-8: every byte is checked against the
// three before it (a trail byte exactly where a lead asks for one, no byte that never
// starts a character, second bytes in their lead's range), with no walk from character to
// character that would wait on each character's length.
bool WellFormed(const unsigned char* s, size_t n)
{
    size_t i = 0;
    // The words below are also loaded one to three bytes back, which the first bytes do not have;
    // they are tested singly.
    for (; i < n && i < 8; ++i)
        if (BadAt(s, i))
            return false;
    std::uint64_t bad = 0;
    for (; i + 8 <= n; i += 8)
    {
        const std::uint64_t w0 = Load(s + i);
        const std::uint64_t w1 = Load(s + i - 1);
        const std::uint64_t w2 = Load(s + i - 2);
        const std::uint64_t w3 = Load(s + i - 3);
        // w1, w2 and w3 hold, at each byte's place, the bytes one, two and three before it, so
        // this marks the places where a trail byte must stand.
        const std::uint64_t wanted = AtLeast(w1, 0xC0) | AtLeast(w2, 0xE0) | AtLeast(w3, 0xF0);
        bad |= wanted ^ Trail(w0);
        // Clearing the lowest bit lets one comparison catch both C0 and C1.
        bad |= Is(w0 & ~Ones, 0xC0) | AtLeast(w0, 0xF5);
        const std::uint64_t a0 = AtLeast(w0, 0xA0);
        const std::uint64_t n0 = AtLeast(w0, 0x90);
        bad |= (Is(w1, 0xE0) & ~a0) | (Is(w1, 0xED) & a0) | (Is(w1, 0xF0) & ~n0) |
               (Is(w1, 0xF4) & n0);
    }
    if (bad & High)
        return false;
    for (; i < n; ++i)
        if (BadAt(s, i))
            return false;
    // No sequence runs past the end.
    return !(n >= 1 && s[n - 1] >= 0xC0) && !(n >= 2 && s[n - 2] >= 0xE0) &&
           !(n >= 3 && s[n - 3] >= 0xF0);
}
} // namespace

// The first pass settles text without high bits and well-formed text; other text is walked again
// character by character.
TTextCounts CountBytes(const unsigned char* s, size_t n, bool& valid)
{
    TTextCounts counts;
    counts.Bytes = n;
    // Line ends, and bytes that are no trail byte, and lead bytes of four-byte sequences.
    std::uint64_t lineEnds = 0;
    std::uint64_t starts = 0;
    std::uint64_t wide = 0;
    std::uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const std::uint64_t w = Load(s + i);
        high |= w;
        lineEnds += Sum(Is(w, '\n'));
        starts += 8 - Sum(Trail(w));
        wide += Sum(AtLeast(w, 0xF0));
    }
    for (; i < n; ++i)
    {
        high |= s[i];
        lineEnds += s[i] == '\n';
        starts += (s[i] & 0xC0) != 0x80;
        wide += s[i] >= 0xF0;
    }
    counts.LineEnds = lineEnds;
    // A CR in the last byte counts as a break here, so a CR LF divided between two pieces would
    // count twice.
    counts.Breaks = lineEnds + (std::memchr(s, '\r', n) ? BreaksBefore(s, n, n) - lineEnds : 0);
    valid = true;
    if (!(high & High))
    {
        counts.Characters = counts.Units = n;
        return counts;
    }
    if (WellFormed(s, n))
    {
        // Every byte that is no trail byte starts a character.
        counts.Characters = starts;
        // One character each of one, three and four bytes gives 3 starts and 1 wide: 3 characters,
        // 4 units.
        counts.Units = starts + wide;
        return counts;
    }
    std::uint64_t characters = 0;
    // In malformed text a byte from F0 up need not begin a four-byte character, so the count
    // starts over.
    wide = 0;
    for (i = 0; i < n;)
    {
        // The look-ahead ends with these bytes: a final E2 82 counts as two characters and makes
        // valid false.
        const size_t w = s[i] < 0x80 ? 1 : TextCharacterBytes(s + i, n - i);
        valid = valid && (w > 1 || s[i] < 0x80);
        wide += w == 4;
        ++characters;
        i += w;
    }
    counts.Characters = characters;
    counts.Units = characters + wide;
    return counts;
}

// Looks past k, up to n, for the LF after a CR. In "a\r\nb" the count is 0 for k = 2 and 1 for k =
// 3.
size_t BreaksBefore(const unsigned char* s, size_t n, size_t k)
{
    if (!std::memchr(s, '\r', n))
        return static_cast<size_t>(std::count(s, s + k, '\n'));
    size_t breaks = 0;
    for (size_t i = 0; i < k; ++i)
        breaks += s[i] == '\n' || (s[i] == '\r' && (i + 1 == n || s[i + 1] != '\n'));
    return breaks;
}

size_t BreakAt(const unsigned char* s, size_t n, size_t k)
{
    if (!std::memchr(s, '\r', n))
    {
        const auto* p = reinterpret_cast<const char*>(s);
        const char* end = p + n;
        for (; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
            if (k-- == 0)
                return static_cast<size_t>(p - reinterpret_cast<const char*>(s));
        return n;
    }
    // k counts down only at a break, and a CR LF is met at its LF: in "a\r\nb\rc" break 0 is at 2,
    // break 1 at 4, and k = 2 answers 6.
    for (size_t i = 0; i < n; ++i)
        if ((s[i] == '\n' || (s[i] == '\r' && (i + 1 == n || s[i + 1] != '\n'))) && k-- == 0)
            return i;
    return n;
}

// A character counts as soon as its first byte lies before k, with both its units if it has two.
size_t WellFormedCountBefore(const unsigned char* s, size_t k, bool units)
{
    std::uint64_t count = 0;
    size_t i = 0;
    for (; i + 8 <= k; i += 8)
    {
        const std::uint64_t w = Load(s + i);
        count += 8 - Sum(Trail(w));
        if (units)
            count += Sum(AtLeast(w, 0xF0));
    }
    for (; i < k; ++i)
        count += ((s[i] & 0xC0) != 0x80) + (units && s[i] >= 0xF0);
    return static_cast<size_t>(count);
}

size_t WellFormedByteOf(const unsigned char* s, size_t n, size_t k)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const size_t starts = 8 - static_cast<size_t>(Sum(Trail(Load(s + i))));
        // Character k starts in this word, so the byte loop finds it. In ASCII, k = 10 passes one
        // word, leaving 2, and the scan from byte 8 answers 10.
        if (k < starts)
            break;
        k -= starts;
    }
    for (; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80 && k-- == 0)
            return i;
    return n;
}

// The place is filled in first because Data needs it. No count exceeds the length, so 32 bits hold
// them all.
TPiece MakePiece(const TByteBlocks& blocks, std::uint32_t block, std::uint32_t offset,
                 std::uint32_t length)
{
    TPiece piece{block, offset, length, 0, 0, 0, 0, true};
    const TTextCounts counts = CountBytes(blocks.Data(piece), length, piece.Valid);
    piece.LineEnds = static_cast<std::uint32_t>(counts.LineEnds);
    piece.Breaks = static_cast<std::uint32_t>(counts.Breaks);
    piece.Characters = static_cast<std::uint32_t>(counts.Characters);
    piece.Units = static_cast<std::uint32_t>(counts.Units);
    return piece;
}

// Copies no bytes but scans them again. A cut inside a character makes the slice invalid even when
// the piece was valid.
TPiece Slice(const TByteBlocks& blocks, const TPiece& piece, size_t from, size_t to)
{
    return MakePiece(blocks, piece.Block, piece.Offset + static_cast<std::uint32_t>(from),
                     static_cast<std::uint32_t>(to - from));
}

unsigned char* TByteBlocks::Room(size_t n)
{
    // Growing by whole blocks: the text is never copied to make room.
    if (FAppending == None || FBlocks[FAppending].Capacity - FBlocks[FAppending].Size < n)
        NewBlock(std::max<size_t>(n, size_t(1) << 20));
    FCommitting = FAppending;
    // Taken only after NewBlock, which may move the block records (not their bytes). Size stays
    // put until Commit, so each room must be committed before the next is asked for.
    TBlock& block = FBlocks[FAppending];
    return reinterpret_cast<unsigned char*>(block.Data.get()) + block.Size;
}

unsigned char* TByteBlocks::InPlaceRoom(const char* bytes, size_t n)
{
    if (FAdopted == None)
        return nullptr;
    TBlock& block = FBlocks[FAdopted];
    // Only the next bytes in order: bytes further on are still to come, and the room
    // before them must not reach over bytes that are not yet in.
    if (bytes != block.Data.get() + FAdoptedNext || n > block.Capacity - FAdoptedNext)
        return nullptr;
    // The reading place moves by n, Size only by what is committed. If 10 bytes shrink to 8, the
    // next import must start at byte 10 and is written from byte 8. A commit larger than n would
    // run over bytes still to come.
    FAdoptedNext += n;
    FCommitting = FAdopted;
    return reinterpret_cast<unsigned char*>(block.Data.get()) + block.Size;
}

// Appends to out and leaves what it holds. If a three-byte character starts at 4094, the cut at
// 4096 moves back to 4094. The last piece ends where the bytes end, even inside a character.
void TByteBlocks::Commit(size_t n, std::vector<TPiece>& out)
{
    TBlock& block = FBlocks[FCommitting];
    const auto index = static_cast<std::uint32_t>(FCommitting);
    const auto* data = reinterpret_cast<const unsigned char*>(block.Data.get());
    size_t at = block.Size;
    const size_t end = block.Size + n;
    while (at < end)
    {
        size_t cut = std::min(end, at + MaxPieceBytes);
        // Cut before a byte that starts a character whatever comes before it, when one is
        // near, so that the pieces need no mending at their seams.
        if (cut < end)
            for (size_t back = 0; back < 4 && cut - back > at + 1; ++back)
                if ((data[cut - back] & 0xC0) != 0x80 &&
                    !(data[cut - back] == '\n' && data[cut - back - 1] == '\r'))
                {
                    cut -= back;
                    break;
                }
        out.push_back(MakePiece(*this, index, static_cast<std::uint32_t>(at),
                                static_cast<std::uint32_t>(cut - at)));
        at = cut;
    }
    block.Size = end;
}

TPiece TByteBlocks::Add(const unsigned char* bytes, size_t n)
{
    unsigned char* room = Room(n);
    std::memcpy(room, bytes, n);
    std::vector<TPiece> pieces;
    Commit(n, pieces);
    // n must be from 1 to MaxPieceBytes: zero would leave no piece to answer, more could leave
    // several.
    return pieces.front();
}

void TByteBlocks::NewBlock(size_t capacity)
{
    // Pieces address a block with 32 bits.
    if (capacity > 0xFFFFFFFFu)
        throw std::length_error("a text of more than 4 GB");
    // Not filled: the bytes are written once, by the text that comes in.
    TBlock block;
    block.Data.reset(new char[capacity]);
    block.Capacity = capacity;
    FBlocks.push_back(std::move(block));
    // Later rooms come from the new block; the rest of the previous one stays unused.
    FAppending = FBlocks.size() - 1;
}

void TByteBlocks::Reserve(size_t n)
{
    // The extra 65536 bytes leave room for additions after the reserved text without another
    // block.
    if (FAppending == None || FBlocks[FAppending].Capacity - FBlocks[FAppending].Size < n)
        NewBlock(n + (size_t(1) << 16));
}

void TByteBlocks::Adopt(std::unique_ptr<char[]> data, size_t capacity)
{
    if (capacity > 0xFFFFFFFFu)
        throw std::length_error("a text of more than 4 GB");
    if (!data || capacity == 0)
        return;
    TBlock block;
    block.Data = std::move(data);
    block.Capacity = capacity;
    // Size stays 0: the bytes become text only through InPlaceRoom and Commit. FAppending is left
    // alone, so Room does not write here.
    FBlocks.push_back(std::move(block));
    FAdopted = FBlocks.size() - 1;
    FAdoptedNext = 0;
}

namespace
{
std::uint64_t MeasureOf(const TTextCounts& c, TMeasure m)
{
    switch (m)
    {
    case TMeasure::Bytes:
        return c.Bytes;
    case TMeasure::LineEnds:
        return c.LineEnds;
    case TMeasure::Breaks:
        return c.Breaks;
    case TMeasure::Characters:
        return c.Characters;
    case TMeasure::Units:
        return c.Units;
    }
    return 0;
}

TTextCounts CountsOf(const TPiece& p)
{
    // The order is that of the fields in TTextCounts, with Breaks last; a swap would compile and
    // give wrong sums.
    return {p.Length, p.LineEnds, p.Characters, p.Units, p.Breaks};
}
} // namespace

// Walks down, taking off value what lies to the left. The index inside the piece is the original
// value less Before's count: for LF 4 with 3 before, it is LF 1 of the piece.
bool TPieceTree::Find(TMeasure measure, std::uint64_t value, TFound& found) const
{
    found.Before = {};
    TNodeId n = FRoot;
    if (value >= MeasureOf(Sums(n), measure))
        return false;
    while (n)
    {
        const TNode& node = FNodes[n];
        const TTextCounts left = Sums(node.Left);
        const std::uint64_t l = MeasureOf(left, measure);
        if (value < l)
        {
            n = node.Left;
            continue;
        }
        value -= l;
        found.Before += left;
        const TTextCounts own = CountsOf(node.Piece);
        const std::uint64_t p = MeasureOf(own, measure);
        // Strictly less, so a piece with none of the measure is passed over.
        if (value < p)
        {
            found.Piece = node.Piece;
            return true;
        }
        value -= p;
        found.Before += own;
        n = node.Right;
    }
    return false;
}

// Both children's sums must be right already, so changes are summed from the bottom up.
void TPieceTree::Update(TNodeId n)
{
    TNode& node = FNodes[n];
    TTextCounts sum = Sums(node.Left);
    sum += CountsOf(node.Piece);
    sum += Sums(node.Right);
    node.Sum = sum;
}

TPieceTree::TNodeId TPieceTree::NewNode(const TPiece& piece)
{
    TNodeId id;
    if (!FFree.empty())
    {
        id = FFree.back();
        FFree.pop_back();
    }
    else
    {
        // Node 0 is there from the start and means "no node", so new ids begin at 1.
        id = static_cast<TNodeId>(FNodes.size());
        FNodes.emplace_back();
    }
    TNode& node = FNodes[id];
    node.Piece = piece;
    node.Left = node.Right = 0;
    // A xorshift generator: from a nonzero seed it does not reach zero. The random priorities keep
    // the tree shallow whatever the order of edits.
    FRandom ^= FRandom << 13;
    FRandom ^= FRandom >> 17;
    FRandom ^= FRandom << 5;
    node.Priority = FRandom;
    node.Sum = CountsOf(piece);
    return id;
}

// bytes must be a piece boundary. With 10 bytes to the left and a piece of 5, a split at 10 sends
// this node right and one at 15 keeps it left; 12 would make the subtraction below wrap.
void TPieceTree::Split(TNodeId t, std::uint64_t bytes, TNodeId& left, TNodeId& right)
{
    if (!t)
    {
        left = right = 0;
        return;
    }
    TNode& node = FNodes[t];
    const std::uint64_t l = Sums(node.Left).Bytes;
    if (bytes <= l)
    {
        TNodeId a, b;
        Split(node.Left, bytes, a, b);
        FNodes[t].Left = b;
        Update(t);
        left = a;
        right = t;
    }
    else
    {
        TNodeId a, b;
        Split(node.Right, bytes - l - node.Piece.Length, a, b);
        FNodes[t].Right = a;
        Update(t);
        left = t;
        right = b;
    }
}

// All of a must come before all of b in the text. The root with the higher priority stays on top.
TPieceTree::TNodeId TPieceTree::Merge(TNodeId a, TNodeId b)
{
    if (!a || !b)
        return a ? a : b;
    if (FNodes[a].Priority > FNodes[b].Priority)
    {
        const TNodeId r = Merge(FNodes[a].Right, b);
        FNodes[a].Right = r;
        Update(a);
        return a;
    }
    const TNodeId l = Merge(a, FNodes[b].Left);
    FNodes[b].Left = l;
    Update(b);
    return b;
}

TPieceTree::TNodeId TPieceTree::Build(const std::vector<TPiece>& pieces)
{
    // A Cartesian tree over the pieces in order: one pass with a stack of the right spine.
    std::vector<TNodeId> spine;
    for (const TPiece& piece : pieces)
    {
        const TNodeId n = NewNode(piece);
        TNodeId last = 0;
        // Nodes of lower priority become the new node's left subtree. With priorities 5, 9, 7 the
        // second takes the first as left child and the third becomes its right child.
        while (!spine.empty() && FNodes[spine.back()].Priority < FNodes[n].Priority)
        {
            last = spine.back();
            spine.pop_back();
            Update(last);
        }
        FNodes[n].Left = last;
        if (!spine.empty())
            FNodes[spine.back()].Right = n;
        spine.push_back(n);
    }
    // The spine's sums, from its bottom up (the nodes popped above were finished then).
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        Update(*it);
    return spine.empty() ? 0 : spine.front();
}

void TPieceTree::Collect(TNodeId t, std::vector<TPiece>& out)
{
    if (!t)
        return;
    Collect(FNodes[t].Left, out);
    out.push_back(FNodes[t].Piece);
    Collect(FNodes[t].Right, out);
    // The id may be reused by NewNode from now on, so the subtree must already be cut off from the
    // tree.
    FFree.push_back(t);
}

std::vector<TPiece> TPieceTree::Splice(std::uint64_t start, std::uint64_t end,
                                       const std::vector<TPiece>& replacement)
{
    TNodeId left, rest, middle, right;
    Split(FRoot, start, left, rest);
    // rest begins at start, hence the relative offset. When start equals end, middle is empty and
    // the splice only inserts.
    Split(rest, end - start, middle, right);
    std::vector<TPiece> removed;
    Collect(middle, removed);
    FRoot = Merge(Merge(left, Build(replacement)), right);
    // The pieces still point at bytes that stay in their blocks, so they can be spliced in again
    // as they are.
    return removed;
}
