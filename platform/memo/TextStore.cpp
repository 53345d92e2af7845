// The memo's text store.

#include "TextStore.h"

#include "TextStoreSearch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// One recorded change: at Start, Removed gave way to InsertedBytes bytes.
struct TUndoStep
{
    size_t Start = 0;
    std::string Removed;
    size_t InsertedBytes = 0;
};

struct TUndoGroup
{
    // In the order they were made; undoing walks them backwards.
    std::vector<TUndoStep> Steps;
    // Set on an entry made by typing outside a group; only such an entry can take in further
    // typing.
    bool Typing = false;
};
} // namespace

// Keeps the text in one string without an index: lines, characters and UTF-16 units are counted by
// scanning, so each lookup costs time in proportion to the text it passes.
struct TTextStore::TImpl
{
    std::string Text;
    std::vector<TUndoGroup> Undo;
    int GroupDepth = 0;
    bool GroupOpen = false; // the outermost group has its entry in Undo
    bool Recording = true;
    std::uint64_t Revision = 0;
    std::function<void(const TTextChange&)> Listener;

    // Counts the characters that start in [start, end), even if the last one runs past end. For a
    // two-byte character at 0, the range [0, 1) already gives 1, which CharacterStart relies on.
    size_t CharactersIn(size_t start, size_t end, bool utf16) const
    {
        const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
        size_t count = 0;
        size_t i = start;
        // Characters are counted from the start of the text: one that begins before start
        // and runs past it is not counted here.
        i = CharacterStartAtOrAfter(start);
        while (i < end)
        {
            const size_t w = TextCharacterBytes(s + i, Text.size() - i);
            // A character of four bytes lies beyond U+FFFF and takes a surrogate pair in UTF-16.
            count += utf16 && w == 4 ? 2 : 1;
            i += w;
        }
        return count;
    }

    size_t CharacterStartAtOrAfter(size_t byte) const
    {
        const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
        while (byte < Text.size() && !TextCharacterStartsAt(s, Text.size(), byte))
            ++byte;
        return byte;
    }

    // The byte offset after count characters or units. A count that falls inside a surrogate pair
    // gives the start of that character, and one beyond the text gives its size.
    size_t ByteOfCount(size_t count, bool utf16) const
    {
        const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
        size_t i = 0;
        size_t n = 0;
        while (i < Text.size())
        {
            const size_t w = TextCharacterBytes(s + i, Text.size() - i);
            const size_t units = utf16 && w == 4 ? 2 : 1;
            if (n + units > count)
                return i;
            n += units;
            i += w;
        }
        return i;
    }

    size_t LineEndsIn(size_t start, size_t end) const
    {
        return static_cast<size_t>(std::count(Text.begin() + static_cast<std::ptrdiff_t>(start),
                                              Text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    }

    // The one way the text changes: [start, end) gives way to bytes.
    void Splice(size_t start, size_t end, std::string_view bytes, bool record, TUndoMerge merge)
    {
        end = std::clamp(end, start, Text.size());
        TTextChange change;
        change.Start = start;
        change.RemovedBytes = end - start;
        change.InsertedBytes = bytes.size();
        // The line counts and the removed bytes have to be taken before Text.replace, while the
        // old text is still there.
        change.FirstLine = LineEndsIn(0, start);
        change.RemovedLineEnds = LineEndsIn(start, end);
        change.InsertedLineEnds = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        if (record && Recording)
            RecordStep({start, Text.substr(start, end - start), bytes.size()}, merge);
        Text.replace(start, end - start, bytes.data(), bytes.size());
        ++Revision;
        // The listener runs inside the change, with the text, the undo entry and the revision
        // already in place.
        if (Listener)
            Listener(change);
    }

    void RecordStep(TUndoStep step, TUndoMerge merge)
    {
        if (GroupDepth > 0)
        {
            // The entry is made at the first step rather than in BeginUndoGroup, so a group
            // without changes leaves nothing to undo.
            if (!GroupOpen)
            {
                Undo.emplace_back();
                GroupOpen = true;
            }
            Undo.back().Steps.push_back(std::move(step));
            return;
        }
        // Reading Steps.back() is sound because an entry gets its first step as soon as it is
        // made. Entries made by a group have Typing false, so typing after a group doesn't join
        // it.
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

    // Whether next carries on where last stopped. A step that both removes and inserts joins
    // nothing, and neither does a switch between inserting and erasing.
    static bool Continues(const TUndoStep& last, const TUndoStep& next)
    {
        const bool lastInserts = last.Removed.empty() && last.InsertedBytes > 0;
        const bool lastErases = !last.Removed.empty() && last.InsertedBytes == 0;
        const bool nextInserts = next.Removed.empty() && next.InsertedBytes > 0;
        const bool nextErases = !next.Removed.empty() && next.InsertedBytes == 0;
        if (lastInserts && nextInserts)
            return next.Start == last.Start + last.InsertedBytes;
        if (lastErases && nextErases)
            return next.Start + next.Removed.size() == last.Start || next.Start == last.Start;
        return false;
    }
};

TTextStore::TTextStore() : FImpl(std::make_unique<TImpl>()) {}

TTextStore::~TTextStore() = default;

size_t TTextStore::Bytes() const
{
    return FImpl->Text.size();
}

size_t TTextStore::Characters() const
{
    return FImpl->CharactersIn(0, Bytes(), false);
}

size_t TTextStore::LineEnds() const
{
    return FImpl->LineEndsIn(0, Bytes());
}

size_t TTextStore::Utf16Units() const
{
    return FImpl->CharactersIn(0, Bytes(), true);
}

size_t TTextStore::ByteOfCharacter(size_t character) const
{
    return FImpl->ByteOfCount(character, false);
}

size_t TTextStore::CharacterOfByte(size_t byte) const
{
    return FImpl->CharactersIn(0, std::min(byte, Bytes()), false);
}

size_t TTextStore::ByteOfUtf16(size_t unit) const
{
    return FImpl->ByteOfCount(unit, true);
}

size_t TTextStore::Utf16OfByte(size_t byte) const
{
    return FImpl->CharactersIn(0, std::min(byte, Bytes()), true);
}

size_t TTextStore::CharacterStart(size_t byte) const
{
    if (byte >= Bytes())
        return Bytes();
    // Counting up to byte + 1 takes in the character that holds byte, so one less is its index.
    // With a one-byte character followed by a two-byte one, byte 2 gives a count of 2, index 1 and
    // start 1.
    return ByteOfCharacter(CharacterOfByte(byte + 1) - 1);
}

size_t TTextStore::CharacterEnd(size_t byte) const
{
    if (byte >= Bytes())
        return Bytes();
    return FImpl->CharacterStartAtOrAfter(byte + 1);
}

// Finds the line-th LF from the start of the text and returns the byte after it. A line beyond the
// last gives the size of the text.
size_t TTextStore::LineStart(size_t line) const
{
    if (line == 0)
        return 0;
    size_t at = 0;
    for (size_t n = 0; n < line; ++n)
    {
        const size_t lf = FImpl->Text.find('\n', at);
        if (lf == std::string::npos)
            return Bytes();
        at = lf + 1;
    }
    return at;
}

size_t TTextStore::LineEnd(size_t line) const
{
    const size_t start = LineStart(line);
    const size_t lf = FImpl->Text.find('\n', start);
    // Stops at the LF itself, so a CR in front of it still counts as part of the line.
    return lf == std::string::npos ? Bytes() : lf;
}

size_t TTextStore::LineOfByte(size_t byte) const
{
    // An LF at byte itself is not counted: it belongs to the line it ends.
    return FImpl->LineEndsIn(0, std::min(byte, Bytes()));
}

unsigned char TTextStore::ByteAt(size_t byte) const
{
    // Past the end this gives 0, which lets a caller look one byte beyond the text without
    // checking.
    return byte < Bytes() ? static_cast<unsigned char>(FImpl->Text[byte]) : 0;
}

void TTextStore::CopyBytes(size_t start, size_t end, char* out) const
{
    end = std::min(end, Bytes());
    if (start < end)
        std::memcpy(out, FImpl->Text.data() + start, end - start);
}

std::string TTextStore::Text(size_t start, size_t end) const
{
    end = std::min(end, Bytes());
    if (start >= end)
        return {};
    return FImpl->Text.substr(start, end - start);
}

// Hands over the whole range as one piece, or makes no call for an empty range. The pointer refers
// into the text and holds only until the text changes.
void TTextStore::ForEachChunk(size_t start, size_t end,
                              const std::function<bool(const char*, size_t)>& visit) const
{
    end = std::min(end, Bytes());
    if (start < end)
        visit(FImpl->Text.data() + start, end - start);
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
    // start is brought into range first, as it is the lower bound for clamping end.
    start = std::min(start, Bytes());
    end = std::clamp(end, start, Bytes());
    // A change of nothing leaves no undo entry, raises no revision and isn't reported.
    if (start == end && bytes.empty())
        return;
    FImpl->Splice(start, end, bytes, true, merge);
}

void TTextStore::BeginUndoGroup()
{
    // Groups nest: an inner one adds its steps to the entry of the outermost, so only that one
    // resets GroupOpen.
    if (FImpl->GroupDepth++ == 0)
        FImpl->GroupOpen = false;
}

void TTextStore::EndUndoGroup()
{
    // An end without a begin is ignored, which keeps the depth from going negative.
    if (FImpl->GroupDepth > 0)
        --FImpl->GroupDepth;
}

bool TTextStore::CanUndo() const
{
    return !FImpl->Undo.empty();
}

// Takes back the latest entry and returns the range it touched, in the offsets of the resulting
// text. The steps go in reverse, because each one's offsets refer to the text as it stood right
// after that step. They are spliced without recording, so undoing adds no entry of its own.
std::optional<TTextRange> TTextStore::Undo()
{
    TImpl& d = *FImpl;
    if (d.Undo.empty())
        return std::nullopt;
    // Moved out of the list, so the removed bytes stay alive while Splice reads them and calls the
    // listener.
    TUndoGroup group = std::move(d.Undo.back());
    d.Undo.pop_back();
    // The group ends here: the next change starts a new one.
    d.GroupOpen = false;
    std::optional<TTextRange> changed;
    for (auto step = group.Steps.rbegin(); step != group.Steps.rend(); ++step)
    {
        d.Splice(step->Start, step->Start + step->InsertedBytes, step->Removed, false,
                 TUndoMerge::Never);
        const TTextRange now{step->Start, step->Start + step->Removed.size()};
        if (!changed)
            changed = now;
        else
        {
            // What was changed after this step moves with it.
            const size_t oldEnd = step->Start + step->InsertedBytes;
            // Carries an offset from before this splice to after it. Say 3 bytes were erased at 0
            // and then 2 inserted at 10. Undoing the insertion gives the range [10, 10); undoing
            // the erasure puts 3 bytes back at 0, so 10 becomes 13 and the range grows to [0, 13).
            auto shift = [&](size_t p)
            { return p >= oldEnd ? p - step->InsertedBytes + step->Removed.size() : std::min(p, now.End); };
            changed = TTextRange{std::min(now.Start, shift(changed->Start)),
                                 std::max(now.End, shift(changed->End))};
        }
    }
    return changed;
}

void TTextStore::ResetUndo()
{
    FImpl->Undo.clear();
    // Without this, a group still under way would add its next step to Undo.back() of an empty
    // list.
    FImpl->GroupOpen = false;
}

std::optional<TTextRange> TTextStore::Search(std::string_view needle, bool caseSensitive,
                                             size_t from) const
{
    const TTextNeedle prepared(needle, caseSensitive);
    // Rounded up to a character start, as Find needs a window that begins on one.
    from = FImpl->CharacterStartAtOrAfter(std::min(from, Bytes()));
    const auto* s = reinterpret_cast<const unsigned char*>(FImpl->Text.data());
    // The window runs to the end of the text, so limit can equal its size and no overlap is
    // needed.
    const auto match = prepared.Find(s + from, Bytes() - from, Bytes() - from);
    if (!match)
        return std::nullopt;
    return TTextRange{from + match->first, from + match->second};
}

// Collects the new text from the first match to the last in middle and splices it in once, giving
// one undo step and one report. With "a" replaced by "bb" in "xaya", middle becomes "bbybb", bytes
// [1, 4) give way to it, and End is 1 + 5 = 6.
TReplaceAllResult TTextStore::ReplaceAll(std::string_view needle, bool caseSensitive,
                                         size_t from, std::string_view replacement)
{
    TImpl& d = *FImpl;
    const TTextNeedle prepared(needle, caseSensitive);
    from = d.CharacterStartAtOrAfter(std::min(from, Bytes()));
    TReplaceAllResult result{0, from};
    if (prepared.Empty())
        return result;
    // Stays valid through the loop because the text isn't touched until the final splice.
    const auto* s = reinterpret_cast<const unsigned char*>(d.Text.data());
    std::string middle;
    size_t copied = from;
    size_t first = 0;
    size_t last = 0;
    for (size_t at = from; at < Bytes();)
    {
        const auto match = prepared.Find(s + at, Bytes() - at, Bytes() - at);
        if (!match)
            break;
        const size_t start = at + match->first;
        const size_t end = at + match->second;
        // Text before the first match is left out of middle, so it is neither removed nor
        // recorded.
        if (result.Count == 0)
            first = copied = start;
        middle.append(d.Text, copied, start - copied);
        middle.append(replacement);
        copied = last = end;
        ++result.Count;
        result.End = first + middle.size();
        // Goes on in the old text behind the match, so a replacement that contains the needle is
        // not matched again.
        at = end;
    }
    if (result.Count == 0)
        return result;
    d.Splice(first, last, middle, true, TUndoMerge::Never);
    return result;
}

void TTextStore::Reserve(size_t bytes)
{
    FImpl->Text.reserve(bytes);
}

// Returns the offset just after the inserted bytes, counted after translation. For CFText a CR
// directly before an LF is dropped: "a\r\nb\rc" becomes "a\nb\rc".
size_t TTextStore::Import(size_t at, const char* bytes, size_t size, TTextFormat format)
{
    at = std::min(at, Bytes());
    std::string translated;
    std::string_view in(bytes, size);
    if (format == TTextFormat::CFText && std::memchr(bytes, '\r', size))
    {
        translated.reserve(size);
        const char* p = bytes;
        const char* end = bytes + size;
        while (p < end)
        {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
            if (!cr)
            {
                translated.append(p, end);
                break;
            }
            translated.append(p, cr);
            if (!(cr + 1 < end && cr[1] == '\n'))
                translated.push_back('\r');
            // The LF after a dropped CR is not skipped; it is copied with the next run.
            p = cr + 1;
        }
        in = translated;
    }
    if (in.empty())
        return at;
    // Recorded only if there is already something to undo. Older steps hold offsets into the text
    // before this insertion, so it has to be undone ahead of them; with no steps there are no
    // offsets to keep right.
    FImpl->Splice(at, at, in, CanUndo(), TUndoMerge::Never);
    return at + in.size();
}

// Fills buffer with up to count bytes and moves at to where the next piece begins; at is expected
// on a character start. A buffer too small for the next character or CR LF pair gives 0 and leaves
// at unmoved.
size_t TTextStore::Export(size_t& at, char* buffer, size_t count, TTextFormat format) const
{
    const std::string& text = FImpl->Text;
    const bool crlf = format == TTextFormat::CFText;
    size_t out = 0;
    size_t i = std::min(at, text.size());
    while (i < text.size() && out < count)
    {
        const char* from = text.data() + i;
        size_t run = std::min(text.size() - i, count - out);
        if (crlf)
        {
            const void* lf = std::memchr(from, '\n', run);
            if (lf)
                run = static_cast<size_t>(static_cast<const char*>(lf) - from);
        }
        // A run of 0 happens only for CFText with an LF at i, which is then written as a pair
        // below.
        if (run > 0)
        {
            std::memcpy(buffer + out, from, run);
            out += run;
            i += run;
            continue;
        }
        // The pair is not split: with one byte of room left, the LF waits for the next call.
        if (out + 2 > count)
            break;
        buffer[out++] = '\r';
        buffer[out++] = '\n';
        ++i;
    }
    // The piece ends on a whole character.
    const size_t whole = i >= text.size() ? i : CharacterStart(i);
    // The bytes from whole to i were copied one for one, so the same number comes off out. For a
    // one-byte character followed by a two-byte one and a count of 2, i is 2, whole is 1, and 1
    // byte is returned.
    out -= i - whole;
    at = whole;
    return out;
}

size_t TTextStore::FormatLength(size_t start, size_t end, TTextFormat format) const
{
    end = std::min(end, Bytes());
    if (start >= end)
        return 0;
    // Each LF grows by one byte when written as CR LF, so "a\nb" takes 4 bytes, as Export writes
    // it.
    return end - start + (format == TTextFormat::CFText ? FImpl->LineEndsIn(start, end) : 0);
}

std::uint64_t TTextStore::Revision() const
{
    return FImpl->Revision;
}

void TTextStore::SetChangeListener(std::function<void(const TTextChange&)> listener)
{
    FImpl->Listener = std::move(listener);
}
