/*
 * Converts between the bytes of a stored header block and a list of section records. Reading
 * either returns the full list or throws; a partial list is never handed back. Both directions go
 * through the fields in the same order, so a change to the layout has to be made in the reader,
 * the writer and RecordFixedBytes together.
 */
#include "HeaderSectionsBlock.h"

#include "Exception.h"

namespace
{
// Four numbers before the flags take 16 bytes, the two flags 2 and Alignment 4, which makes the
// 22.
constexpr size_t RecordFixedBytes = 23; // the length byte and 22 bytes of settings
constexpr size_t MaxTextBytes = 255;

const std::string BlockName = "\"rnHeaders\"";

// Takes values from the front of the block without checking bounds; the caller must compare Left
// with what it is about to read.
class TBlockReader
{
public:
    TBlockReader(const unsigned char* data, size_t length) : FData(data), FLength(length) {}

    size_t Left() const { return FLength - FPosition; }
    std::uint8_t Byte() { return FData[FPosition++]; }
    // Puts the number together from its lowest byte up, so the result does not depend on the
    // machine's byte order: 02 00 00 00 is 2.
    std::int32_t Int32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(FData[FPosition++]) << (8 * i);
        return static_cast<std::int32_t>(value);
    }
    std::string Text(size_t length)
    {
        std::string text(reinterpret_cast<const char*>(FData + FPosition), length);
        FPosition += length;
        return text;
    }

private:
    const unsigned char* FData;
    size_t FLength;
    size_t FPosition = 0;
};

void PutInt32(std::string& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
} // namespace

std::vector<THeaderSectionRecord> ReadHeaderSectionsBlock(const void* data, size_t length)
{
    TBlockReader reader(static_cast<const unsigned char*>(data), length);
    if (reader.Left() < 4)
        throw Exception(BlockName + ": the block ends inside its count");
    const std::int32_t stored = reader.Int32();
    // A negative count becomes 0 before the cast, which would otherwise make it huge.
    const size_t count = stored < 1 ? 0 : static_cast<size_t>(stored);
    // Dividing avoids an overflow in count * 23 and bounds the reserve below by the block's real
    // size: 50 bytes left allow at most 2 sections.
    if (count > reader.Left() / RecordFixedBytes)
        throw Exception(BlockName + ": the block has no room for " + std::to_string(count) +
                        " sections");

    std::vector<THeaderSectionRecord> records;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const auto cut = [&]
        {
            return Exception(BlockName + ": the block ends inside section " +
                             std::to_string(i + 1) + " of " + std::to_string(count));
        };
        if (reader.Left() < 1)
            throw cut();
        const size_t textLength = reader.Byte();
        // The length byte is already consumed, so the text and the 22 bytes of settings must still
        // be there; the reads below rely on this one test.
        if (reader.Left() < textLength + RecordFixedBytes - 1)
            throw cut();
        THeaderSectionRecord record;
        record.Text = reader.Text(textLength);
        record.Style = reader.Int32();
        record.Width = reader.Int32();
        record.MinWidth = reader.Int32();
        record.MaxWidth = reader.Int32();
        record.AllowClick = reader.Byte() != 0;
        record.AllowSize = reader.Byte() != 0;
        record.Alignment = reader.Int32();
        records.push_back(std::move(record));
    }
    if (reader.Left() > 0)
        throw Exception(BlockName + ": the block has " + std::to_string(reader.Left()) +
                        " bytes after its last section");
    return records;
}

std::string WriteHeaderSectionsBlock(const std::vector<THeaderSectionRecord>& records)
{
    std::string out;
    PutInt32(out, static_cast<std::int32_t>(records.size()));
    for (const THeaderSectionRecord& record : records)
    {
        const std::string text = CutHeaderSectionText(record.Text);
        // The cut text has at most 255 bytes, so its size fits the length byte.
        out.push_back(static_cast<char>(text.size()));
        out += text;
        PutInt32(out, record.Style);
        PutInt32(out, record.Width);
        PutInt32(out, record.MinWidth);
        PutInt32(out, record.MaxWidth);
        out.push_back(record.AllowClick ? 1 : 0);
        out.push_back(record.AllowSize ? 1 : 0);
        PutInt32(out, record.Alignment);
    }
    return out;
}

std::string CutHeaderSectionText(const std::string& text)
{
    if (text.size() <= MaxTextBytes)
        return text;
    // text[end] is the first byte left out, and it exists because the text is longer than 255. If
    // a two-byte character fills positions 254 and 255, end steps back to 254 and the whole
    // character is dropped.
    size_t end = MaxTextBytes;
    // Back over continuation bytes to the start of the sequence that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}
