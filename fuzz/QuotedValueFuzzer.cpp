// Walks arbitrary lines with the token reader and checks that it always makes progress,
// stays within the line, and that quoting a token's value gives it back.

#include "KIPStringUtility.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: the quote character; second: the start position (signed); then the line.
    const char quote = static_cast<char>(data[0]);
    int position = static_cast<std::int8_t>(data[1]);
    const std::string line(reinterpret_cast<const char*>(data) + 2, size - 2);
    const int length = static_cast<int>(line.size());

    std::string value;
    for (;;)
    {
        const int before = position < 1 ? 1 : position;
        GetNextQuotedValue(line, position, value, quote);
        Check(value.size() <= 255, "values are short strings");
        if (before > length)
        {
            Check(value.empty(), "nothing is read beyond the end");
            Check(position == before, "the position stays where the line ended");
            break;
        }
        Check(position > before, "every call uses up at least one character");
        Check(position <= length + 1, "the position stays within the line");

        // A blank as quote character is skipped as a separator before it can open a token.
        // Only a doubling that was not cut to a short string (at 255 bytes, or a few bytes
        // earlier so that no UTF-8 character is split) can give the whole value back.
        const std::string doubled = DoubleCharOccurrences(value, quote);
        const size_t quotes = static_cast<size_t>(std::count(value.begin(), value.end(), quote));
        if (quote != ' ' && value.size() + quotes <= 253)
        {
            const std::string quoted = std::string(1, quote) + doubled + std::string(1, quote);
            int again = 1;
            std::string back;
            GetNextQuotedValue(quoted, again, back, quote);
            Check(back == value, "a quoted value reads back unchanged");
            Check(again == static_cast<int>(quoted.size()) + 1, "the quoted value is one token");
        }
    }
    return 0;
}
