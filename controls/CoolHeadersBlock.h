#pragma once
// The "rnCoolHeaders" block of a form resource: what the cool bar's sections add to the
// header's "rnHeaders" block, little-endian and packed:
//   count n (32 bits, unsigned), then n records of
//   Image, HotImage, DisabledImage (32 bits each, signed), Disabled (1 byte: non-zero is true).
// No toolkit here: the fuzz target builds this file alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TCoolSectionRecord
{
    std::int32_t Image = -1;
    std::int32_t HotImage = -1;
    std::int32_t DisabledImage = -1;
    bool Disabled = false;
    friend bool operator==(const TCoolSectionRecord&, const TCoolSectionRecord&) = default;
};

constexpr size_t CoolSectionRecordBytes = 13;

// The records of a whole block, for a bar with sectionCount sections. A block without its
// count, ending inside a record, with bytes after its last record, or with more records than
// there are sections is refused with an Exception naming the block and the fault; nothing is
// read past length and nothing is allocated before the count is known to fit.
std::vector<TCoolSectionRecord> ReadCoolHeadersBlock(const void* data, size_t length,
                                                     size_t sectionCount);

std::string WriteCoolHeadersBlock(const std::vector<TCoolSectionRecord>& records);
