#pragma once
// The "rnHeaders" block of a form resource: a header's sections as stored, little-endian.
//   count n (32 bits, signed: below 1 means none), then n records of
//   text length t (1 byte), t bytes of text, Style, Width, MinWidth, MaxWidth (32 bits each),
//   AllowClick, AllowSize (1 byte each), Alignment (32 bits).
// No toolkit here: the fuzz targets build this file alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct THeaderSectionRecord
{
    std::string Text;
    std::int32_t Style = 0;
    std::int32_t Width = 100;
    std::int32_t MinWidth = 0;
    std::int32_t MaxWidth = 10000;
    bool AllowClick = true;
    bool AllowSize = true;
    std::int32_t Alignment = 0;
    friend bool operator==(const THeaderSectionRecord&, const THeaderSectionRecord&) = default;
};

// The records of a whole block. A block that does not hold exactly its count of records
// (no count, a count it has no room for, a record cut short, bytes after the last record) is
// refused with an Exception naming the block and the fault; nothing is read past length.
std::vector<THeaderSectionRecord> ReadHeaderSectionsBlock(const void* data, size_t length);

// The bytes of a block; texts longer than the length byte can say are cut at 255 bytes
// (before a UTF-8 sequence that would not fit whole).
std::string WriteHeaderSectionsBlock(const std::vector<THeaderSectionRecord>& records);

// The longest start of text that fits in a length byte without splitting a UTF-8 sequence.
std::string CutHeaderSectionText(const std::string& text);
