#pragma once
// The memo's text store: the document as bytes, kept exactly as they came (a NUL, a byte
// that is no UTF-8, a lone CR), with LF ending a line. It knows nothing of windows or of
// Qt, so that it can be tested and measured on its own.
//
// Offsets are bytes unless a name says otherwise. Besides bytes the store counts
// characters (a valid UTF-8 sequence is one character, every other byte one of its own),
// logical lines (a line ends with an LF; the text has one line more than it has LFs) and
// UTF-16 units (a four-byte character is two units, every other character one). Every
// conversion clamps to the text; a byte inside a character belongs to that character.
//
// Changes are recorded for undo in groups; a change outside an explicit group is a group of
// its own. Refusing changes (a read-only control) is the caller's business.

#include "TByteBlock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// How bytes cross the store's edge. CFText: a CR LF coming in becomes one LF, and each LF
// goes out as CR LF (a lone CR is a byte like any other). NoTrans: bytes as they are.
enum class TTextFormat
{
    CFText,
    NoTrans
};

// A span of bytes, [Start, End).
struct TTextRange
{
    size_t Start = 0;
    size_t End = 0;
    bool operator==(const TTextRange&) const = default;
};

// One change of the text, told after it has happened: RemovedBytes bytes at Start gave way
// to InsertedBytes bytes. FirstLine is the logical line that holds Start; the change took
// RemovedLineEnds LFs away and brought InsertedLineEnds, so the lines after it moved by the
// difference. The Break fields say the same of the lines that also end at CRs; a CR and an
// LF that meet or part at the change's edges change the line before FirstBreakLine too.
struct TTextChange
{
    size_t Start = 0;
    size_t RemovedBytes = 0;
    size_t InsertedBytes = 0;
    size_t FirstLine = 0;
    size_t RemovedLineEnds = 0;
    size_t InsertedLineEnds = 0;
    size_t FirstBreakLine = 0;
    size_t RemovedBreaks = 0;
    size_t InsertedBreaks = 0;
    bool operator==(const TTextChange&) const = default;
};

// Whether a change may join the undo group before it. Typing joins a preceding typing group
// when it continues it: an insertion where the last insertion ended, an erasure that ends
// where the last erasure started (Backspace) or starts there (Delete).
enum class TUndoMerge
{
    Never,
    Typing
};

struct TReplaceAllResult
{
    size_t Count = 0;
    // The byte after the last replacement (the start offset when there was none).
    size_t End = 0;
    // The replacements would have made the text longer than allowed: none was made.
    bool TooLong = false;
};

class TTextStore
{
public:
    TTextStore();
    ~TTextStore();
    TTextStore(const TTextStore&) = delete;
    TTextStore& operator=(const TTextStore&) = delete;

    // Sizes.
    size_t Bytes() const;
    size_t Characters() const;
    size_t LineEnds() const;
    size_t Lines() const { return LineEnds() + 1; }
    size_t Utf16Units() const;

    // Characters and UTF-16 units against bytes. ByteOfCharacter(n) is the first byte of
    // character n (Bytes() for n at or past the end); CharacterOfByte(b) counts the
    // characters that start before b.
    size_t ByteOfCharacter(size_t character) const;
    size_t CharacterOfByte(size_t byte) const;
    size_t ByteOfUtf16(size_t unit) const;
    size_t Utf16OfByte(size_t byte) const;
    // The first byte of the character that holds byte, and the first byte after it.
    size_t CharacterStart(size_t byte) const;
    size_t CharacterEnd(size_t byte) const;
    // byte when a character starts there, else the start of the next one.
    size_t FirstCharacterFrom(size_t byte) const;

    // Logical lines, counted from 0. LineStart of a line past the last is Bytes();
    // LineEnd is the offset of the line's LF, or Bytes() for the last line.
    size_t LineStart(size_t line) const;
    size_t LineEnd(size_t line) const;
    size_t LineOfByte(size_t byte) const;

    // Lines as a reader sees them: a line ends at an LF, at a CR LF (one break) or at a CR
    // that no LF follows. Breaks() counts the breaks; BreakLineStart of a line past the last
    // is Bytes(); BreakLineEnd is the offset where the line's break begins (the CR of a
    // CR LF), or Bytes() for the last line; a byte between the CR and the LF of a CR LF
    // belongs to the line that the pair ends.
    size_t Breaks() const;
    size_t BreakLineStart(size_t line) const;
    size_t BreakLineEnd(size_t line) const;
    size_t BreakLineOfByte(size_t byte) const;

    // Reading. Chunks come in text order, each contiguous and non-empty; visit answers
    // false to stop early. The pointers are valid until the next change.
    unsigned char ByteAt(size_t byte) const;
    void CopyBytes(size_t start, size_t end, char* out) const;
    std::string Text(size_t start, size_t end) const;
    std::string Text() const { return Text(0, Bytes()); }
    void ForEachChunk(size_t start, size_t end,
                      const std::function<bool(const char* data, size_t size)>& visit) const;

    // Editing (bytes taken as they are, no line-end translation).
    void Insert(size_t at, std::string_view bytes, TUndoMerge merge = TUndoMerge::Never);
    void Erase(size_t start, size_t end, TUndoMerge merge = TUndoMerge::Never);
    void Replace(size_t start, size_t end, std::string_view bytes,
                 TUndoMerge merge = TUndoMerge::Never);

    // Undo. Groups nest; the changes between the outermost Begin and End undo as one.
    void BeginUndoGroup();
    void EndUndoGroup();
    bool CanUndo() const;
    // Reverts the last group; answers the bytes that now stand where it changed the text
    // (empty at the place where an insertion was taken out), or nothing when there was
    // nothing to undo.
    std::optional<TTextRange> Undo();
    void ResetUndo();

    // The first match at or after from (no wrap-around). A match is a run of whole
    // characters. Without case, letters compare by Unicode simple case folding and an
    // invalid byte matches only itself. An empty needle finds nothing.
    std::optional<TTextRange> Search(std::string_view needle, bool caseSensitive,
                                     size_t from) const;
    // Replaces every match from from to the end, comparing as Search does, each search
    // resuming after the replacement: one pass, one change, one undo group. When the text
    // would grow past maxBytes, nothing is replaced (Count 0, TooLong).
    TReplaceAllResult ReplaceAll(std::string_view needle, bool caseSensitive, size_t from,
                                 std::string_view replacement,
                                 size_t maxBytes = static_cast<size_t>(-1));

    // Transfer. Reserve makes room for a text of that many bytes ahead of a series of
    // imports. Import puts bytes in at an offset in a format and answers the offset after
    // them; into a store with nothing to undo an import is the text's first state and
    // records no undo. Export copies from at, at most count bytes in the format, never part
    // of a character nor half of an exported CR LF; it advances at and answers the bytes
    // written. FormatLength: the bytes [start, end) take in the format.
    void Reserve(size_t bytes);
    // Takes the block over for the imports to come: imports of its bytes from its start
    // on, one after the other, are put in where they lie (the line-end conversion works in
    // place) rather than copied, so the text is held once. Its bytes must not change
    // otherwise from here on; other imports are copied as always.
    void Adopt(TByteBlock block);
    size_t Import(size_t at, const char* bytes, size_t size, TTextFormat format);
    size_t Export(size_t& at, char* buffer, size_t count, TTextFormat format) const;
    size_t FormatLength(size_t start, size_t end, TTextFormat format) const;

    // Changes: a counter that every change advances, and a listener told of each change
    // (undo included) after it is made.
    std::uint64_t Revision() const;
    void SetChangeListener(std::function<void(const TTextChange&)> listener);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The bytes of the character that starts at s; avail bytes may be read (at least 1).
inline size_t TextCharacterBytes(const unsigned char* s, size_t avail)
{
    const unsigned char lead = s[0];
    if (lead < 0x80)
        return 1;
    const size_t width = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    auto trail = [](unsigned char c) { return c >= 0x80 && c < 0xC0; };
    if (width == 1 || width > avail || !trail(s[1]))
        return 1;
    if (width == 2)
        return 2;
    if (width == 3)
    {
        if (!trail(s[2]))
            return 1;
        if (lead == 0xE0 && (s[1] & 0xE0) == 0x80)
            return 1; // overlong
        if (lead == 0xED && (s[1] & 0xE0) == 0xA0)
            return 1; // surrogate
        return 3;
    }
    if (!trail(s[2]) || !trail(s[3]))
        return 1;
    if ((s[1] & 0x0F) == 0x0F && s[2] == 0xBF && (s[3] == 0xBE || s[3] == 0xBF))
        return 4; // a non-character, taken whole
    if (lead == 0xF4 && s[1] > 0x8F)
        return 1; // beyond U+10FFFF
    if (lead == 0xF0 && (s[1] & 0xF0) == 0x80)
        return 1; // overlong
    return 4;
}
// The character of a valid sequence of bytes (1 to 4) as a code point.
char32_t TextCodePoint(const unsigned char* s, size_t bytes);
// Unicode simple case folding of a code point.
char32_t TextCaseFold(char32_t c);
