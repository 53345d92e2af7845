#pragma once
// The memo's text in characters and lines, for the memo's own sources only: the byte store
// seen as the view and the memo use it. A line ends at LF, at CR LF and at a lone CR; a
// position counts characters (an invalid byte is one).

#include "MemoLayout.h"
#include "TByteBlock.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class TTextStore;

class TMemoDocument : public TLineSource
{
public:
    TMemoDocument();
    ~TMemoDocument() override;

    TTextStore& Store() const { return *FStore; }

    long Length() const;
    size_t ByteLength() const;
    int LineCount() const override;
    long LineStart(int line) const;
    // The position of the line's end (or of the text's end for the last line).
    long LineEnd(int line) const;
    int LineOf(long position) const;
    long LineLength(int line) const override { return LineEnd(line) - LineStart(line); }
    std::string LineBytes(int line, long first, long count) const override;

    long ByteOf(long position) const;
    long PositionOfByte(size_t byte) const;
    std::string Bytes(long start, long end) const;
    // UTF-16 units, for accessibility tools and input methods.
    long Utf16Of(long position) const;
    long PositionOfUtf16(long unit) const;
    long Utf16Length() const;

    // What a change did to the lines: the first line touched, the last line it touched
    // before, how many lines it added (or, negative, removed).
    struct TChange
    {
        long Start = 0;
        long RemovedEnd = 0;
        long InsertedEnd = 0;
        int Line = 0;
        int LastOldLine = 0;
        int LineDelta = 0;
    };
    // Replaces the characters start..end by bytes; recorded for undo while recording is on.
    // A typed change joins the typed change just before it, when it continues it.
    TChange Replace(long start, long end, const char* bytes, size_t size, bool typed = false);
    // Changes between the two calls undo as one step.
    void BeginUndoGroup();
    void EndUndoGroup();
    bool CanUndo() const;
    // Undoes the last step (its changes told to the listener); answers where the caret
    // goes, or nothing when there was nothing to undo.
    std::optional<long> Undo();
    void ResetUndo();
    // Told of every change, undo included.
    std::function<void(const TChange&)> OnChanged;

    // The first occurrence of needle from a position on, letters compared without case
    // unless caseSensitive: its start and end.
    std::optional<std::pair<long, long>> Find(long from, const std::string& needle,
                                              bool caseSensitive) const;

    // Replaces every occurrence from a position on in one change and one undo step;
    // answers how many, and the position after the last. Replaces nothing (0) when the
    // text would grow past maxBytes.
    std::pair<long, long> ReplaceAll(long from, const std::string& needle, bool caseSensitive,
                                     const std::string& replacement, size_t maxBytes);

    // Puts bytes in at a position (CR LF made one line end when crlf) and advances it past
    // them; into a text with nothing to undo, as its first state.
    void Import(long& position, const char* bytes, size_t size, bool crlf);
    // Copies characters from position on into buffer, at most count bytes, never part of a
    // character (or of a CR LF when line ends are written as CR LF); answers the bytes
    // written and the characters they hold.
    std::pair<size_t, long> Export(long position, char* buffer, size_t count, bool crlf) const;
    // The bytes of start..end, line ends as CR LF when crlf.
    size_t ExportLength(long start, long end, bool crlf) const;
    void Reserve(size_t bytes);
    // The text's store taken out whole, an empty one left in its place; and a store put in
    // place of the present one, which is answered. Each is told as one change of the whole
    // text. The undo history goes with the store.
    std::unique_ptr<TTextStore> ReleaseStore();
    std::unique_ptr<TTextStore> TakeStore(std::unique_ptr<TTextStore> store);
    // The block whose bytes the imports to come bring, taken over so that they stay where
    // they lie (see TTextStore::Adopt).
    void Adopt(TByteBlock block);

private:
    void Listen();

    std::unique_ptr<TTextStore> FStore;
    // The line count as the last change left it.
    int FLineCount = 1;
    // The length in characters as the last change left it.
    long FLength = 0;
};
