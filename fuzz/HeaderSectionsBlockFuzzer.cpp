// Feeds arbitrary bytes to the "rnHeaders" block reader: a refusal is the platform's
// Exception and nothing else; an accepted block with every flag 0 or 1 writes back byte for
// byte; whatever is written reads back to the same records.

#include "Exception.h"
#include "HeaderSectionsBlock.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool FlagsAreBits(const std::string& input, const std::vector<THeaderSectionRecord>& records)
{
    size_t position = 4;
    for (const THeaderSectionRecord& record : records)
    {
        position += 1 + record.Text.size() + 16;
        for (int i = 0; i < 2; ++i)
            if (static_cast<unsigned char>(input[position + i]) > 1)
                return false;
        position += 2 + 4;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<THeaderSectionRecord> records;
    try
    {
        records = ReadHeaderSectionsBlock(input.data(), input.size());
    }
    catch (const Exception&)
    {
        return 0;
    }
    std::int32_t count = 0;
    std::memcpy(&count, input.data(), 4);
    Check(records.size() == (count < 1 ? 0u : static_cast<size_t>(count)), "one record per count");

    const std::string written = WriteHeaderSectionsBlock(records);
    if (count >= 0 && FlagsAreBits(input, records))
        Check(written == input, "an accepted block writes back byte for byte");
    Check(ReadHeaderSectionsBlock(written.data(), written.size()) == records,
          "a written block reads back");
    return 0;
}
