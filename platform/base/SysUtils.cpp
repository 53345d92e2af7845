/*
 * Parses a decimal integer in one pass, left to right, and leaves formatting to the standard
 * library.
 */
#include "SysUtils.h"

#include "Exception.h"

#include <cctype>

std::int32_t StrToInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
    {
        value = value * 10 + (text[i++] - '0');
        // Checked at each digit, so a long digit string cannot overflow the 64 bits. 2147483648
        // still passes here, since "-2147483648" is valid.
        if (value > 2147483648LL)
            throw EConvertError("'" + text + "' is not a valid integer value");
        ++digits;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    // "+" has no digits, "1 2" stops at the 2, and 2147483648 needs its minus.
    if (digits == 0 || i != text.size() || (!negative && value > 2147483647LL))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}
