/*
 * Presents a byte store as text counted in characters and lines. A request turns its positions
 * into byte offsets through ByteOf, lets the store do the work, and turns the answers back through
 * PositionOfByte or the store's own conversions. Changes come back the other way: the listener set
 * by Listen recasts each as a TChange and hands it to OnChanged. The remembered length and line
 * count describe the text before a change, so they are brought up to date only when a change is
 * told.
 */
#include "MemoDocument.h"

#include "memo/TextStore.h"

#include <algorithm>

// An empty store has no breaks and no characters, which matches the initial line count of 1 and
// length of 0.
TMemoDocument::TMemoDocument() : FStore(std::make_unique<TTextStore>())
{
    Listen();
}

// Has to be called for every store that becomes FStore, or its changes would go untold. The
// listener runs when the store already holds the new text, so the old extents must be worked out
// from the remembered numbers.
void TMemoDocument::Listen()
{
    FStore->SetChangeListener(
        [this](const TTextChange& change)
        {
            const int oldLines = FLineCount;
            FLineCount = LineCount();
            const long start = static_cast<long>(FStore->CharacterOfByte(change.Start));
            const long insertedEnd = static_cast<long>(
                FStore->CharacterOfByte(change.Start + change.InsertedBytes));
            const long length = Length();
            TChange told;
            told.Start = start;
            told.InsertedEnd = insertedEnd;
            // The removed characters are gone and can no longer be counted, so their end follows
            // from the lengths. If 5 characters at 10 give way to 2 and the length falls from 100
            // to 97, this is 10 + 3 + 2 = 15.
            told.RemovedEnd = start + (FLength - length) + (insertedEnd - start);
            told.LineDelta = FLineCount - oldLines;
            // A CR and an LF that met or parted at the change's edges touch the line before.
            told.Line = std::max(0, static_cast<int>(change.FirstBreakLine) - 1);
            told.LastOldLine =
                std::clamp(static_cast<int>(change.FirstBreakLine + change.RemovedBreaks),
                           told.Line, std::max(told.Line, oldLines - 1));
            // Stored before the handler runs, so a change made from within it starts from the
            // right length.
            FLength = length;
            if (OnChanged)
                OnChanged(told);
        });
}

// Defined here, where the store's type is complete; the header only declares it.
TMemoDocument::~TMemoDocument() = default;

std::unique_ptr<TTextStore> TMemoDocument::ReleaseStore()
{
    return TakeStore(std::make_unique<TTextStore>());
}

std::unique_ptr<TTextStore> TMemoDocument::TakeStore(std::unique_ptr<TTextStore> store)
{
    const long oldLength = FLength;
    const int oldLines = FLineCount;
    std::swap(FStore, store);
    // From here on the parameter holds the old store. A null store passed in is replaced by an
    // empty one, so FStore is never null.
    if (!FStore)
        FStore = std::make_unique<TTextStore>();
    // The old store's listener points to this document and must go before the store leaves, or
    // later changes to it would be told here.
    store->SetChangeListener(nullptr);
    Listen();
    // Told as one change of the whole text.
    FLength = Length();
    FLineCount = LineCount();
    TChange told;
    // Start and Line keep their default of 0, since the change covers the text from its beginning.
    told.RemovedEnd = oldLength;
    told.InsertedEnd = FLength;
    told.LastOldLine = oldLines - 1;
    told.LineDelta = FLineCount - oldLines;
    if (OnChanged)
        OnChanged(told);
    return store;
}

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
    // Breaks separate lines, so there is one line more than breaks, and an empty text has one
    // line.
    return static_cast<int>(FStore->Breaks() + 1);
}

long TMemoDocument::LineStart(int line) const
{
    return static_cast<long>(
        FStore->CharacterOfByte(FStore->BreakLineStart(static_cast<size_t>(std::max(0, line)))));
}

long TMemoDocument::LineEnd(int line) const
{
    return static_cast<long>(
        FStore->CharacterOfByte(FStore->BreakLineEnd(static_cast<size_t>(std::max(0, line)))));
}

int TMemoDocument::LineOf(long position) const
{
    return static_cast<int>(FStore->BreakLineOfByte(static_cast<size_t>(ByteOf(position))));
}

long TMemoDocument::ByteOf(long position) const
{
    // A negative position counts as the start; cast to an unsigned type it would become a huge
    // number.
    return static_cast<long>(FStore->ByteOfCharacter(static_cast<size_t>(std::max(0L, position))));
}

long TMemoDocument::PositionOfByte(size_t byte) const
{
    return static_cast<long>(FStore->CharacterOfByte(byte));
}

std::string TMemoDocument::Bytes(long start, long end) const
{
    // An empty or reversed range gives an empty string.
    if (end <= start)
        return std::string();
    return FStore->Text(static_cast<size_t>(ByteOf(start)), static_cast<size_t>(ByteOf(end)));
}

std::string TMemoDocument::LineBytes(int line, long first, long count) const
{
    // The range is not cut at the line's end, so the caller keeps first and count within the line.
    const long start = LineStart(line) + first;
    return Bytes(start, start + count);
}

long TMemoDocument::Utf16Of(long position) const
{
    // The way leads over bytes: after a letter and a four-byte character, position 2 is byte 5 and
    // unit 3.
    return static_cast<long>(FStore->Utf16OfByte(static_cast<size_t>(ByteOf(position))));
}

long TMemoDocument::PositionOfUtf16(long unit) const
{
    return PositionOfByte(FStore->ByteOfUtf16(static_cast<size_t>(std::max(0L, unit))));
}

long TMemoDocument::Utf16Length() const
{
    return static_cast<long>(FStore->Utf16Units());
}

// The store returns no description of the change, so OnChanged is wrapped for the duration of the
// call to catch it, and still passes it on. When the store tells of no change, the answer is a
// TChange of zeros.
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
    // An end before the start counts as the start, which makes the call a plain insertion.
    const size_t to = static_cast<size_t>(ByteOf(std::max(start, end)));
    FStore->Replace(from, to, std::string_view(bytes, size),
                    typed ? TUndoMerge::Typing : TUndoMerge::Never);
    // The handler of before is put back, so one assigned to OnChanged during the call would be
    // lost.
    OnChanged = std::move(listener);
    return last;
}

void TMemoDocument::Import(long& position, const char* bytes, size_t size, bool crlf)
{
    const size_t at = static_cast<size_t>(ByteOf(position));
    const size_t after =
        FStore->Import(at, bytes, size, crlf ? TTextFormat::CFText : TTextFormat::NoTrans);
    // Taken from where the store stopped and not from size, since a CR LF made one line end takes
    // less room than it came with.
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
    // The caret goes behind the text that the undo touched.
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
                                                bool caseSensitive, const std::string& replacement,
                                                size_t maxBytes)
{
    const TReplaceAllResult result = FStore->ReplaceAll(
        needle, caseSensitive, static_cast<size_t>(ByteOf(from)), replacement, maxBytes);
    return {static_cast<long>(result.Count), PositionOfByte(result.End)};
}

std::pair<size_t, long> TMemoDocument::Export(long position, char* buffer, size_t count,
                                              bool crlf) const
{
    size_t at = static_cast<size_t>(ByteOf(position));
    const size_t written =
        FStore->Export(at, buffer, count, crlf ? TTextFormat::CFText : TTextFormat::NoTrans);
    // The store moves the byte offset on as it writes, and the characters are counted from that.
    // For three characters, a letter, a line end and a letter, written with CR LF, the answer is 4
    // bytes and 3 characters.
    return {written, PositionOfByte(at) - position};
}

size_t TMemoDocument::ExportLength(long start, long end, bool crlf) const
{
    // Takes the same format choice as Export, so the length fits what Export writes for the same
    // range.
    return FStore->FormatLength(static_cast<size_t>(ByteOf(start)), static_cast<size_t>(ByteOf(end)),
                                crlf ? TTextFormat::CFText : TTextFormat::NoTrans);
}

void TMemoDocument::Reserve(size_t bytes)
{
    FStore->Reserve(bytes);
}

void TMemoDocument::Adopt(TByteBlock block)
{
    FStore->Adopt(std::move(block));
}
