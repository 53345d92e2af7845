// The text store's pieces and their tree.

#include "TextStorePieces.h"

#include "TextStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// Text is kept as bytes in large blocks, and a tree of pieces, each a run of bytes inside one
// block, gives the reading order. New bytes are written into the room at the end of the last
// block; committing them cuts them into counted pieces, which Splice then puts in place of a byte
// range. Each node sums the bytes, line ends, characters and units of its subtree, so a search by
// one of these measures walks a single path from the root. The tree works from the stored counts
// and does not read the text.
TTextCounts CountBytes(const unsigned char* s, size_t n, bool& valid)
{
    TTextCounts counts;
    counts.Bytes = n;
    valid = true;
    std::uint64_t characters = 0;
    std::uint64_t wide = 0;
    std::uint64_t lineEnds = 0;
    constexpr std::uint64_t High = 0x8080808080808080ull;
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    size_t i = 0;
    while (i < n)
    {
        // Runs of ASCII eight bytes at a time, their LFs counted on the way.
        if (i + 8 <= n)
        {
            // Copying with memcpy lets the word start at an address that is not a multiple of
            // eight.
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (!(word & High))
            {
                // The XOR turns an LF into a zero byte. Adding 0x7F to the low seven bits then
                // sets the high bit of every other byte and cannot carry into the next one. For
                // 0x0A: 0, then 0x7F, inverted 0x80, shifted 1. For 'A': 0x4B, then 0xCA, and in
                // the end 0.
                const std::uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Aull;
                // The high bit of each byte that was an LF, summed across the word.
                const std::uint64_t hits = ~(((x & Low7) + Low7) | x | Low7) >> 7;
                // The product adds the eight ones and zeros up in its top byte, so three LFs give
                // 3; the sum is at most 8 and cannot overflow.
                lineEnds += (hits * 0x0101010101010101ull) >> 56;
                i += 8;
                characters += 8;
                continue;
            }
        }
        if (s[i] < 0x80)
        {
            lineEnds += s[i] == '\n';
            ++i;
            ++characters;
            continue;
        }
        // A width of 1 for a byte of 0x80 or above marks the text as not valid, but the byte still
        // counts as one character and the scan goes on.
        const size_t w = TextCharacterBytes(s + i, n - i);
        valid = valid && w > 1;
        wide += w == 4;
        ++characters;
        i += w;
    }
    counts.LineEnds = lineEnds;
    counts.Characters = characters;
    // A four-byte character takes two UTF-16 units, so "a" followed by one makes 2 characters and
    // 3 units.
    counts.Units = characters + wide;
    return counts;
}

TPiece MakePiece(const TByteBlocks& blocks, std::uint32_t block, std::uint32_t offset,
                 std::uint32_t length)
{
    TPiece piece{block, offset, length, 0, 0, 0, true};
    // The piece already holds its block and offset here, since Data finds the bytes by them. The
    // narrowing below loses nothing: no count exceeds the length, which has 32 bits itself.
    const TTextCounts counts = CountBytes(blocks.Data(piece), length, piece.Valid);
    piece.LineEnds = static_cast<std::uint32_t>(counts.LineEnds);
    piece.Characters = static_cast<std::uint32_t>(counts.Characters);
    piece.Units = static_cast<std::uint32_t>(counts.Units);
    return piece;
}

// The ends are relative to the piece: from 10 to 25 of a piece at offset 100 gives offset 110 and
// length 15. The bytes are counted anew, because the whole piece's counts do not tell how they
// spread over its parts.
TPiece Slice(const TByteBlocks& blocks, const TPiece& piece, size_t from, size_t to)
{
    return MakePiece(blocks, piece.Block, piece.Offset + static_cast<std::uint32_t>(from),
                     static_cast<std::uint32_t>(to - from));
}

// Gives n bytes in a row to write to; the block's size does not change until Commit. When a new
// block is started, the rest of the old one stays unused, as only the last block is written to.
unsigned char* TByteBlocks::Room(size_t n)
{
    // Growing by whole blocks: the text is never copied to make room.
    if (FBlocks.empty() || FBlocks.back().Capacity - FBlocks.back().Size < n)
        NewBlock(std::max<size_t>(n, size_t(1) << 20));
    return FBlocks.back().Data.get() + FBlocks.back().Size;
}

// Call this after writing to the room, with no new block started in between and n no larger than
// the room asked for. The pieces are appended to out; n of 0 adds none.
void TByteBlocks::Commit(size_t n, std::vector<TPiece>& out)
{
    TBlock& block = FBlocks.back();
    const auto index = static_cast<std::uint32_t>(FBlocks.size() - 1);
    const unsigned char* data = block.Data.get();
    size_t at = block.Size;
    const size_t end = block.Size + n;
    while (at < end)
    {
        // If the limit falls on the third byte of a three-byte character, back reaches 2 and the
        // piece ends before that character. Four continuation bytes in a row are not UTF-8, and
        // the cut then stays at the limit.
        size_t cut = std::min(end, at + MaxPieceBytes);
        // Cut before a byte that starts a character whatever comes before it, when one is
        // near, so that the pieces need no mending at their seams.
        if (cut < end)
            for (size_t back = 0; back < 4 && cut - back > at + 1; ++back)
                if ((data[cut - back] & 0xC0) != 0x80)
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

// Takes n from 1 to MaxPieceBytes, for which Commit makes exactly one piece.
TPiece TByteBlocks::Add(const unsigned char* bytes, size_t n)
{
    unsigned char* room = Room(n);
    std::memcpy(room, bytes, n);
    std::vector<TPiece> pieces;
    Commit(n, pieces);
    return pieces.front();
}

void TByteBlocks::NewBlock(size_t capacity)
{
    // Pieces address a block with 32 bits.
    if (capacity > 0xFFFFFFFFu)
        throw std::length_error("a text of more than 4 GB");
    // Not filled: the bytes are written once, by the text that comes in.
    TBlock block;
    block.Data.reset(new unsigned char[capacity]);
    block.Capacity = capacity;
    // The list may move its entries as it grows, but the bytes stay at their address, so pointers
    // to them remain good.
    FBlocks.push_back(std::move(block));
}

// Makes sure that n more bytes fit in one block; a new block gets 64 KB on top for later
// additions.
void TByteBlocks::Reserve(size_t n)
{
    if (FBlocks.empty() || FBlocks.back().Capacity - FBlocks.back().Size < n)
        NewBlock(n + (size_t(1) << 16));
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
    case TMeasure::Characters:
        return c.Characters;
    case TMeasure::Units:
        return c.Units;
    }
    return 0;
}

TTextCounts CountsOf(const TPiece& p)
{
    return {p.Length, p.LineEnds, p.Characters, p.Units};
}
} // namespace

// Finds the piece holding item number value, counted from 0, and the totals before that piece.
// With pieces of 2, 0 and 3 line ends, value 2 passes the first, becomes 0, passes the empty one
// as 0 < 0 fails, and stops at the third with 2 line ends before it.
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

// Both children's sums must be right already, so changes are carried from the bottom up.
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
        id = static_cast<TNodeId>(FNodes.size());
        // This may move all nodes, so a reference to a node must not be kept across a call; ids
        // stay good.
        FNodes.emplace_back();
    }
    TNode& node = FNodes[id];
    node.Piece = piece;
    node.Left = node.Right = 0;
    // A xorshift step. Random priorities keep the tree shallow on average whatever the order of
    // edits; a state of 0 would stay 0 for ever.
    FRandom ^= FRandom << 13;
    FRandom ^= FRandom >> 17;
    FRandom ^= FRandom << 5;
    node.Priority = FRandom;
    node.Sum = CountsOf(piece);
    return id;
}

// Nodes are moved whole, so bytes must fall on a border between pieces. With lengths 5, 3 and 4, a
// split at 8 leaves 5 and 3 on the left and 4 on the right.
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

// All of a comes before all of b in the text. The root of higher priority stays on top, which
// keeps the heap order that Split and Build also keep.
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
        // With priorities 5, 3, 8 the second node becomes the right child of the first; the third
        // pops both and takes the first as its left child. A popped node's subtree no longer
        // changes, so its sum can be made now.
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

// Appends the subtree's pieces in text order and frees its ids, so the subtree must already be cut
// off the tree.
void TPieceTree::Collect(TNodeId t, std::vector<TPiece>& out)
{
    if (!t)
        return;
    Collect(FNodes[t].Left, out);
    out.push_back(FNodes[t].Piece);
    Collect(FNodes[t].Right, out);
    FFree.push_back(t);
}

// Both ends must lie on piece borders, with start no greater than end. Equal ends only insert, and
// an empty replacement only removes. The removed pieces come back in order.
std::vector<TPiece> TPieceTree::Splice(std::uint64_t start, std::uint64_t end,
                                       const std::vector<TPiece>& replacement)
{
    TNodeId left, rest, middle, right;
    Split(FRoot, start, left, rest);
    // The rest begins at start, hence the difference: a range from 5 to 8 is cut off as its first
    // 3 bytes.
    Split(rest, end - start, middle, right);
    std::vector<TPiece> removed;
    Collect(middle, removed);
    FRoot = Merge(Merge(left, Build(replacement)), right);
    return removed;
}
