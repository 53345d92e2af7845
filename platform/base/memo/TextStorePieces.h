#pragma once
// The text store's pieces: spans of immutable byte blocks, kept in order in a balanced tree
// (a treap) whose nodes sum bytes, line ends, characters and UTF-16 units. Pieces stay short
// (MaxPieceBytes), so that any lookup is a walk down the tree plus a scan of one piece.
//
// Every piece boundary falls between two characters of the whole text, and never between
// the CR and the LF of a CR LF; a piece's counts are those of its bytes read alone, and
// with that rule they add up to the text's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr size_t MaxPieceBytes = 4096;

struct TTextCounts
{
    std::uint64_t Bytes = 0;
    std::uint64_t LineEnds = 0;
    std::uint64_t Characters = 0;
    std::uint64_t Units = 0;
    std::uint64_t Breaks = 0; // LFs and lone CRs

    TTextCounts& operator+=(const TTextCounts& o)
    {
        Bytes += o.Bytes;
        LineEnds += o.LineEnds;
        Breaks += o.Breaks;
        Characters += o.Characters;
        Units += o.Units;
        return *this;
    }
};

// The counts of n bytes read alone; valid tells whether they are well-formed UTF-8, in
// which every byte that is no trail byte starts a character.
TTextCounts CountBytes(const unsigned char* s, size_t n, bool& valid);

// The line breaks in s[0, k) of a piece of n bytes: LFs, and CRs that no LF follows.
size_t BreaksBefore(const unsigned char* s, size_t n, size_t k);
// The offset of the last byte of break k (0-based) in a piece of n bytes, or n.
size_t BreakAt(const unsigned char* s, size_t n, size_t k);

// In well-formed UTF-8: the characters (or UTF-16 units) that start in s[0, k), and the
// offset of character k in s[0, n) (n when there are fewer).
size_t WellFormedCountBefore(const unsigned char* s, size_t k, bool units);
size_t WellFormedByteOf(const unsigned char* s, size_t n, size_t k);

struct TPiece
{
    std::uint32_t Block = 0;
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
    std::uint32_t LineEnds = 0;
    std::uint32_t Characters = 0;
    std::uint32_t Units = 0;
    std::uint32_t Breaks = 0;
    bool Valid = true; // well-formed UTF-8
};

// Append-only storage. A block never moves or shrinks, so pieces may point into it for as
// long as the store lives.
//
// A block may also be taken over whole with the bytes still to come already in it (a file
// read into it): imports of those bytes, in order, are then put where they lie (InPlaceRoom),
// and nothing else is ever written into it.
class TByteBlocks
{
public:
    const unsigned char* Data(const TPiece& piece) const
    {
        return reinterpret_cast<const unsigned char*>(FBlocks[piece.Block].Data.get()) +
               piece.Offset;
    }
    // Room for n bytes at the end of the block that appends (a new block when it has too
    // little).
    unsigned char* Room(size_t n);
    // When the n bytes at bytes are the next ones of the block taken over, the room they go
    // to there (at or before them, so that a conversion that only shortens can run in place);
    // otherwise nullptr.
    unsigned char* InPlaceRoom(const char* bytes, size_t n);
    // Takes n bytes written into the last room as pieces.
    void Commit(size_t n, std::vector<TPiece>& out);
    // Copies bytes in and answers their piece (n at most MaxPieceBytes).
    TPiece Add(const unsigned char* bytes, size_t n);
    void Reserve(size_t n);
    // Takes over capacity bytes at data, the text to come.
    void Adopt(std::unique_ptr<char[]> data, size_t capacity);

private:
    static constexpr size_t None = static_cast<size_t>(-1);
    struct TBlock
    {
        std::unique_ptr<char[]> Data;
        size_t Size = 0;
        size_t Capacity = 0;
    };
    void NewBlock(size_t capacity);

    std::vector<TBlock> FBlocks;
    size_t FAppending = None; // the block that Room writes into
    size_t FCommitting = None; // the block of the last room
    size_t FAdopted = None;
    size_t FAdoptedNext = 0; // where the next bytes to come lie in the block taken over
};

TPiece MakePiece(const TByteBlocks& blocks, std::uint32_t block, std::uint32_t offset,
                 std::uint32_t length);
// The piece's bytes [from, to), counted anew.
TPiece Slice(const TByteBlocks& blocks, const TPiece& piece, size_t from, size_t to);

// The measure a lookup walks by.
enum class TMeasure
{
    Bytes,
    LineEnds,
    Breaks,
    Characters,
    Units
};

class TPieceTree
{
public:
    using TNodeId = std::uint32_t;

    TTextCounts Totals() const { return Sums(FRoot); }
    bool Empty() const { return FRoot == 0; }

    // The piece that holds the unit with index value (0-based) of the measure, its index
    // in the measure's count before it, and the counts of everything before it. False when
    // value is at or past the total.
    struct TFound
    {
        TPiece Piece;
        TTextCounts Before;
    };
    bool Find(TMeasure measure, std::uint64_t value, TFound& found) const;

    // Visits the pieces from the one that holds byte start on, in order, with each piece's
    // start offset; visit answers false to stop.
    template <typename F> void ForEachFrom(std::uint64_t start, F&& visit) const;

    // Takes the pieces of bytes [start, end) out (both must be piece boundaries) and puts
    // replacement in their place; answers the pieces taken out.
    std::vector<TPiece> Splice(std::uint64_t start, std::uint64_t end,
                               const std::vector<TPiece>& replacement);

private:
    struct TNode
    {
        TPiece Piece;
        TNodeId Left = 0;
        TNodeId Right = 0;
        std::uint32_t Priority = 0;
        TTextCounts Sum;
    };

    TTextCounts Sums(TNodeId n) const { return n ? FNodes[n].Sum : TTextCounts{}; }
    void Update(TNodeId n);
    TNodeId NewNode(const TPiece& piece);
    void Split(TNodeId t, std::uint64_t bytes, TNodeId& left, TNodeId& right);
    TNodeId Merge(TNodeId a, TNodeId b);
    TNodeId Build(const std::vector<TPiece>& pieces);
    void Collect(TNodeId t, std::vector<TPiece>& out);

    std::vector<TNode> FNodes = std::vector<TNode>(1);
    std::vector<TNodeId> FFree;
    TNodeId FRoot = 0;
    std::uint32_t FRandom = 2463534242u;
};

template <typename F> void TPieceTree::ForEachFrom(std::uint64_t start, F&& visit) const
{
    // An explicit stack of the nodes whose piece and right subtree are still to come (a
    // treap of any size this store can hold is far less deep).
    TNodeId stack[256];
    std::uint64_t stackOffset[256];
    int depth = 0;
    TNodeId n = FRoot;
    std::uint64_t base = 0;
    while (n)
    {
        const TNode& node = FNodes[n];
        const std::uint64_t left = Sums(node.Left).Bytes;
        if (start < base + left)
        {
            stack[depth] = n;
            stackOffset[depth++] = base + left;
            n = node.Left;
        }
        else if (start < base + left + node.Piece.Length)
        {
            stack[depth] = n;
            stackOffset[depth++] = base + left;
            break;
        }
        else
        {
            base += left + node.Piece.Length;
            n = node.Right;
        }
    }
    while (depth > 0)
    {
        const TNodeId top = stack[--depth];
        const std::uint64_t offset = stackOffset[depth];
        const TNode& node = FNodes[top];
        if (!visit(node.Piece, offset))
            return;
        // The leftmost path of the right subtree comes next.
        std::uint64_t at = offset + node.Piece.Length;
        for (TNodeId r = node.Right; r; r = FNodes[r].Left)
        {
            stack[depth] = r;
            stackOffset[depth++] = at + Sums(FNodes[r].Left).Bytes;
        }
    }
}
