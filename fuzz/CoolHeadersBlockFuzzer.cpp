// Feeds arbitrary bytes to the "rnCoolHeaders" block reader, for a bar with as many sections
// as the first input byte says: a refusal is the platform's Exception and nothing else; an
// accepted block with every flag 0 or 1 writes back byte for byte; whatever is written reads
// back to the same records.

#include "CoolHeadersBlock.h"
#include "Exception.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t sections = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<TCoolSectionRecord> records;
    try
    {
        records = ReadCoolHeadersBlock(input.data(), input.size(), sections);
    }
    catch (const Exception&)
    {
        return 0;
    }
    Check(input.size() == 4 + CoolSectionRecordBytes * records.size(), "the whole block is read");
    Check(records.size() <= sections, "no more records than sections");

    bool flagsAreBits = true;
    for (size_t k = 0; k < records.size(); ++k)
        flagsAreBits = flagsAreBits &&
                       static_cast<unsigned char>(input[4 + CoolSectionRecordBytes * k + 12]) <= 1;
    const std::string written = WriteCoolHeadersBlock(records);
    if (flagsAreBits)
        Check(written == input, "an accepted block writes back byte for byte");
    Check(ReadCoolHeadersBlock(written.data(), written.size(), sections) == records,
          "a written block reads back");
    return 0;
}
