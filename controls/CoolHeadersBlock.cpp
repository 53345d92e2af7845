/*
 * Converts the cool bar sections' extra data between a packed little-endian block and a vector of
 * records. Reading checks the block's length against its count, then the count against the bar,
 * and only then allocates and decodes; a mismatch throws. Writing emits the same layout, so its
 * output reads back to equal records if the bar has enough sections.
 */
#include "CoolHeadersBlock.h"

#include "Exception.h"

namespace
{
const std::string BlockName = "\"rnCoolHeaders\"";

// Assembles the value by shifts, so neither the host's byte order nor the alignment of data
// matters. The caller must ensure four readable bytes.
std::int32_t Int32At(const unsigned char* data)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

void PutInt32(std::string& out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
} // namespace

std::vector<TCoolSectionRecord> ReadCoolHeadersBlock(const void* data, size_t length,
                                                     size_t sectionCount)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (length < 4)
        throw Exception(BlockName + ": the block ends inside its count");
    // Going through the unsigned type keeps a count of FF FF FF FF at 4294967295; widened directly
    // it would be negative.
    const auto count = static_cast<std::uint64_t>(static_cast<std::uint32_t>(Int32At(bytes)));
    const std::uint64_t records = (length - 4) / CoolSectionRecordBytes;
    const std::uint64_t rest = (length - 4) % CoolSectionRecordBytes;
    // For length 35, 31 bytes follow the count: 2 whole records and 5 bytes over. A count of 3
    // fails here, naming section 3; a count of 2 fails below with 5 extra bytes.
    if (records < count)
        throw Exception(BlockName + ": the block ends inside section " +
                        std::to_string(records + 1) + " of " + std::to_string(count));
    if (records > count || rest > 0)
        throw Exception(BlockName + ": the block has " +
                        std::to_string(length - 4 - count * CoolSectionRecordBytes) +
                        " bytes after its last section");
    if (count > sectionCount)
        throw Exception(BlockName + ": the block has " + std::to_string(count) +
                        " sections for a bar of " + std::to_string(sectionCount));

    std::vector<TCoolSectionRecord> out;
    out.reserve(static_cast<size_t>(count));
    for (const unsigned char* at = bytes + 4; out.size() < count; at += CoolSectionRecordBytes)
        out.push_back(TCoolSectionRecord{Int32At(at), Int32At(at + 4), Int32At(at + 8), at[12] != 0});
    return out;
}

std::string WriteCoolHeadersBlock(const std::vector<TCoolSectionRecord>& records)
{
    std::string out;
    PutInt32(out, static_cast<std::int32_t>(records.size()));
    for (const TCoolSectionRecord& record : records)
    {
        PutInt32(out, record.Image);
        PutInt32(out, record.HotImage);
        PutInt32(out, record.DisabledImage);
        out.push_back(record.Disabled ? 1 : 0);
    }
    return out;
}
