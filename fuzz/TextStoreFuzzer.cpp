// The editing control's text store, driven by a script of edits read from the input and
// checked after each step against a plain string: text, counts, positions, undo, Change
// All, import and export. A script that starts with the byte 0xAD first has the store take
// over a block of bytes from the script and import it in pieces, as a file read into a block
// is loaded.

#include "FuzzSupport.h"
#include "memo/TextStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Reads the input from front to back. Past its end Byte gives 0, so an operation that runs out of
// script still finishes with defined values. The bytes are not copied: data has to outlive the
// script.
class TScript
{
public:
    TScript(const std::uint8_t* data, size_t size) : FData(data), FSize(size) {}
    bool More() const { return FAt < FSize; }
    unsigned Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    // The + 1 makes most itself a possible result, so an edit can also land at the end of the
    // text; with most 0 the result is 0.
    size_t Offset(size_t most) { return (Byte() << 8 | Byte()) % (most + 1); }
    std::string Bytes(size_t most)
    {
        std::string out;
        // The first byte gives the length: with most 3, a byte of 6 asks for 6 % 4 = 2 bytes. The
        // end of the script cuts it short.
        for (size_t n = Byte() % (most + 1); n > 0 && More(); --n)
            out += static_cast<char>(Byte());
        return out;
    }

private:
    const std::uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
};

// The byte offset of each character, with the text's size as a last entry, so that character k
// runs from starts[k] to starts[k + 1]. A one-byte and a two-byte character give {0, 1, 3}; an
// empty text gives {0}.
std::vector<size_t> Starts(const std::string& text)
{
    std::vector<size_t> starts;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size(); i += TextCharacterBytes(s + i, text.size() - i))
        starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

// Change All with case, on the model: whole characters only, resuming after each match.
size_t ReplaceAll(std::string& text, const std::string& needle, size_t from,
                  const std::string& with)
{
    // An empty needle would match without moving k on, and the loop below would not end.
    if (needle.empty())
        return 0;
    const auto starts = Starts(text);
    std::string out;
    size_t copied = 0;
    size_t count = 0;
    auto k = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), from) - starts.begin());
    while (k + 1 < starts.size())
    {
        const size_t at = starts[k];
        const size_t end = at + needle.size();
        // The match must also end where a character ends, or a needle holding part of a character
        // would match inside a whole one.
        if (end <= text.size() && text.compare(at, needle.size(), needle) == 0 &&
            std::binary_search(starts.begin(), starts.end(), end))
        {
            out.append(text, copied, at - copied);
            out += with;
            copied = end;
            ++count;
            // Stops at end at the latest, which the search above found among the starts. With "aa"
            // replaced by "b", "aaa" matches at 0, goes on at 2 and becomes "ba", one replacement.
            while (starts[k] < end)
                ++k;
        }
        else
            ++k;
    }
    out.append(text, copied, std::string::npos);
    text = out;
    return count;
}

// Works out the counts and positions anew from the model, so a wrong index in the store shows at
// the step that broke it.
void Compare(const TTextStore& store, const std::string& model)
{
    Check(store.Text() == model, "the text");
    const auto starts = Starts(model);
    Check(store.Characters() == starts.size() - 1, "the character count");
    Check(store.LineEnds() == static_cast<size_t>(std::count(model.begin(), model.end(), '\n')),
          "the line-end count");
    size_t units = 0;
    for (size_t k = 0; k + 1 < starts.size(); ++k)
    {
        Check(store.ByteOfCharacter(k) == starts[k], "the byte of a character");
        Check(store.CharacterOfByte(starts[k]) == k, "the character of a byte");
        Check(store.Utf16OfByte(starts[k]) == units, "the UTF-16 units before a character");
        // Four-byte characters lie beyond the first 65536 code points and take a surrogate pair in
        // UTF-16.
        units += starts[k + 1] - starts[k] == 4 ? 2 : 1;
    }
    Check(store.Utf16Units() == units, "the UTF-16 unit count");
    // Lines that also end at lone CRs.
    size_t line = 0;
    for (size_t i = 0; i <= model.size(); ++i)
    {
        Check(store.BreakLineOfByte(i) == line, "the line of a byte");
        if (i < model.size() &&
            (model[i] == '\n' || (model[i] == '\r' && (i + 1 == model.size() || model[i + 1] != '\n'))))
        {
            ++line;
            Check(store.BreakLineStart(line) == i + 1, "the start of a line");
        }
    }
    Check(store.Breaks() == line, "the line count");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    TScript script(data, size);
    TTextStore store;
    std::string model;
    if (size > 0 && data[0] == 0xAD)
    {
        script.Byte();
        const TTextFormat format = script.Byte() % 2 ? TTextFormat::CFText : TTextFormat::NoTrans;
        const std::string bytes = script.Bytes(255);
        TByteBlock block(bytes.size());
        if (!bytes.empty())
            std::memcpy(block.Data(), bytes.data(), bytes.size());
        block.SetSize(bytes.size());
        // Taken before the block moves into the store and read from after it, so the store has to
        // keep the block's bytes at their address.
        const char* base = block.Data();
        store.Adopt(std::move(block));
        // Pieces of sizes from the script, cut anywhere but inside a CR LF, which a
        // conversion would then see as two line ends.
        size_t at = 0;
        for (size_t p = 0; p < bytes.size();)
        {
            // Pieces of 1 to 64 bytes, so p always advances: at p = 0 a script byte of 70 gives q
            // = 1 + 70 % 64 = 7.
            size_t q = std::min(bytes.size(), p + 1 + script.Byte() % 64);
            if (format == TTextFormat::CFText && q < bytes.size() && bytes[q - 1] == '\r' &&
                bytes[q] == '\n')
                ++q;
            std::string stored;
            for (size_t i = p; i < q; ++i)
                if (!(format == TTextFormat::CFText && bytes[i] == '\r' && i + 1 < q &&
                      bytes[i + 1] == '\n'))
                    stored += bytes[i];
            at = store.Import(at, base + p, q - p, format);
            model += stored;
            Check(at == model.size(), "the offset after an import from the block");
            p = q;
        }
        Check(!store.CanUndo(), "nothing to undo after the load");
        Compare(store, model);
    }
    std::vector<std::string> undo; // the text before each undo group
    int depth = 0;
    bool groupOpen = false;
    // Models undo grouping. Outside a group each change gets an entry of its own; inside one the
    // first change does, and groupOpen keeps later ones from adding more.
    auto record = [&](const std::string& before)
    {
        if (depth == 0 || !groupOpen)
            undo.push_back(before);
        if (depth > 0)
            groupOpen = true;
    };
    while (script.More())
    {
        const std::string before = model;
        switch (script.Byte() % 8)
        {
        case 0:
        {
            const size_t at = script.Offset(model.size());
            const std::string bytes = script.Bytes(8);
            if (bytes.empty())
                break;
            store.Insert(at, bytes);
            model.insert(at, bytes);
            record(before);
            break;
        }
        case 1:
        {
            const size_t start = script.Offset(model.size());
            // Offsets are plain bytes, so an erase of up to 15 bytes may cut a character in two.
            const size_t end = std::min(model.size(), start + script.Byte() % 16);
            if (start == end)
                break;
            store.Erase(start, end);
            model.erase(start, end - start);
            record(before);
            break;
        }
        case 2:
        {
            Check(store.CanUndo() == !undo.empty(), "whether there is something to undo");
            // A change made after an undo, though still inside the same group, needs a new entry.
            groupOpen = false;
            if (store.Undo())
            {
                model = undo.back();
                undo.pop_back();
            }
            break;
        }
        case 3:
            if (depth++ == 0)
                groupOpen = false;
            store.BeginUndoGroup();
            break;
        case 4:
            // An end without a begin still goes to the store; the model's depth stays at 0.
            if (depth > 0)
                --depth;
            store.EndUndoGroup();
            break;
        case 5:
        {
            const size_t from = store.FirstCharacterFrom(script.Offset(model.size()));
            const std::string needle = script.Bytes(3);
            const std::string with = script.Bytes(3);
            const size_t count = ReplaceAll(model, needle, from, with);
            Check(store.ReplaceAll(needle, true, from, with).Count == count, "the replacements");
            // However many replacements were made, one undo takes them back together.
            if (count > 0)
                record(before);
            break;
        }
        case 6:
        {
            const size_t at = script.Offset(model.size());
            const std::string bytes = script.Bytes(12);
            const TTextFormat format = script.Byte() % 2 ? TTextFormat::CFText : TTextFormat::NoTrans;
            std::string stored;
            for (size_t i = 0; i < bytes.size(); ++i)
                if (!(format == TTextFormat::CFText && bytes[i] == '\r' && i + 1 < bytes.size() &&
                      bytes[i + 1] == '\n'))
                    stored += bytes[i];
            // Read before the import: a store without history takes the text in as its first
            // state, which adds nothing to undo.
            const bool recorded = store.CanUndo();
            // The offset advances by the bytes stored, not those given: "a\r\nb" imported as
            // CFText at 5 ends at 8.
            Check(store.Import(at, bytes.data(), bytes.size(), format) == at + stored.size(),
                  "the offset after an import");
            model.insert(at, stored);
            if (recorded && !stored.empty())
                record(before);
            break;
        }
        case 7:
        {
            // Export in pieces of a size from the script, in the CR LF format.
            const size_t piece = 4 + script.Byte() % 16;
            std::string expected;
            for (char c : model)
                expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
            Check(store.FormatLength(0, store.Bytes(), TTextFormat::CFText) == expected.size(),
                  "the exported length");
            std::string out;
            std::vector<char> buffer(piece);
            size_t at = 0;
            // Export moves at on by itself and returns 0 at the end of the text.
            while (size_t n = store.Export(at, buffer.data(), piece, TTextFormat::CFText))
                out.append(buffer.data(), n);
            Check(out == expected, "the exported text");
            break;
        }
        }
        Compare(store, model);
    }
    return 0;
}
